/*
 * Serialises and parses the game's key-value records in two forms. The binary form is a width-code
 * byte, then for each pair a key-length byte, the key, a big-endian value length and the value.
 * The tag text form is "<key>value</key>". KeyList collects incoming bytes through AddData,
 * detects the form once and, for binary data, copies complete pairs into parallel arrays. Key
 * lookups go through chains of same-key positions, and removed pairs are only marked until an
 * index-based call sweeps them out. KeyListReader walks one whole list in place through
 * string_views and never copies the pairs.
 */
#include "puzzle/KeyList.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "framework/Core.h"
#include "framework/Notifier.h"

namespace {

// The binary form stores a key's length in a single byte.
constexpr size_t kMaxKeyLength = 255;
// A 4-byte length is read as a signed 32-bit number, so nothing longer can be
// written and read back.
constexpr size_t kMaxValueLength = 0x7FFFFFFF;
// The text form is only taken when its tags sit close to the start: binary
// data may hold the odd "<" or ">" byte.
constexpr size_t kLastOpeningTagStart = 28;  // the 29th byte
// The closing '>' must come within 32 bytes of its '<', both for the first opening tag and for the
// first closing tag.
constexpr size_t kMaxTagSpan = 32;

// Width codes 1, 2 and 4 are the only ones the binary parser accepts.
bool StartsWithWidthCode(std::string_view data) {
  if (data.empty()) return false;
  const unsigned char first = static_cast<unsigned char>(data[0]);
  return first == 1 || first == 2 || first == 4;
}

// The message names the unreadable code, or 0 when there was no byte to read it from.
void ReportUnknownFormat(int32_t code) {
  fw::MessageBox("Critical err: Input Format unknown: " + fw::Str(static_cast<int64_t>(code)));
}

}  // namespace

int32_t KeyListValue::IntegerValue() const { return fw::ValInt(text); }
double KeyListValue::DoubleValue() const { return fw::Val(text); }
bool KeyListValue::BooleanValue() const { return fw::TextEquals(text, "True"); }

// Both switches are set, so GetData writes the binary form with the narrowest width and detection
// in AddData is skipped.
KeyList KeyList::Binary() {
  KeyList list;
  list.BinaryFormat = true;
  list.OptimizeBinaryLengthData = true;
  return list;
}

KeyList::KeyList() { iFarthestBufferPosition = 0; }

// Detection runs only while the form is unknown, so later pieces never switch it. Parsing resumes
// at iFarthestBufferPosition, so an entry cut off by a previous piece is read whole once its
// remaining bytes arrive.
void KeyList::AddData(std::string_view data) {
  sDataBuffer.append(data);
  if (iFormatType == 0 && !bUnknownFormat) DetermineInputFormat();
  if (BinaryFormat) iFarthestBufferPosition = ParseBinaryData();
}

// For example "<gr1>2</gr1>" gives a=0, b=4, c=6 and d=11, and d-c=5 is within the span, so the
// data is text. Data whose first byte is 1 returns false before any search.
bool KeyList::IsTextFormData(std::string_view buf) {
  // A list this game wrote starts with its width code; the text form starts
  // with a tag. Tags inside the values (a name like "<i>Ann</i>", a puzzle
  // text in the text form) must never make such a list unreadable.
  if (StartsWithWidthCode(buf)) return false;
  size_t a = buf.find('<');
  if (a == std::string_view::npos || a > kLastOpeningTagStart) return false;
  size_t b = buf.find('>', a + 1);
  if (b == std::string_view::npos || b - a > kMaxTagSpan) return false;
  // Without any closing tag the data is binary: a length byte that happens to
  // read as "<" followed by one that reads as ">" must not make a binary
  // record unreadable.
  size_t c = buf.find("</", b + 1);
  if (c == std::string_view::npos) return false;
  size_t d = buf.find('>', c + 1);
  return d != std::string_view::npos && d - c <= kMaxTagSpan;
}

// A list already set to binary skips the check. -2 marks the text form and -1 marks binary data
// whose width byte has not yet been read.
void KeyList::DetermineInputFormat() {
  if (!BinaryFormat && IsTextFormData(sDataBuffer)) {
    iFormatType = -2;
    BinaryFormat = false;
    return;
  }
  iFormatType = -1;
  BinaryFormat = true;
}

// A stray trailing byte, or an entry still cut off, leaves the position short of the buffer size.
bool KeyList::ParsedWhole() const {
  return BinaryFormat && HasValidWidth() && !bUnknownFormat && iFarthestBufferPosition == sDataBuffer.size();
}

// Returns the position just after the last complete pair. For example, with bytes 01 03 'g' 'r'
// '1' 01 '2': the width byte moves w to 1, keyLength=3, lengthField=5, valueLength=1, valueStart=6
// and end=7.
size_t KeyList::ParseBinaryData() {
  size_t w = iFarthestBufferPosition;
  const size_t length = sDataBuffer.size();
  if (bUnknownFormat) {
    ReportUnknownFormat(iFormatType);
    return w;
  }
  if (iFormatType == -1) {
    if (w >= length) {
      // No first byte to take the width code from yet.
      ReportUnknownFormat(0);
      return w;
    }
    // The first byte is the width code, and it is consumed here so pairs start after it.
    iFormatType = static_cast<unsigned char>(sDataBuffer[w]);
    ++w;
  }
  // An unknown code is remembered in bUnknownFormat, so every later AddData reports it again and
  // parses nothing.
  if (!HasValidWidth()) {
    bUnknownFormat = true;
    ReportUnknownFormat(iFormatType);
    return w;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(sDataBuffer.data());
  const uint64_t width = static_cast<uint64_t>(iFormatType);
  while (w < length) {
    // Positions in 64 bits: a length near 2^31 must read as "not arrived yet",
    // never wrap around to a position inside the buffer.
    const uint64_t keyLength = bytes[w];
    const uint64_t lengthField = w + 1 + keyLength;
    // Breaking leaves w at the start of the incomplete entry, so the next call retries that entry
    // from its first byte.
    if (lengthField + width > length) break;
    uint64_t valueLength = 0;
    for (uint64_t i = 0; i < width; ++i) valueLength = (valueLength << 8) | bytes[lengthField + i];
    if (width == 4 && valueLength > kMaxValueLength) break;  // negative as a signed length
    const uint64_t valueStart = lengthField + width;
    const uint64_t end = valueStart + valueLength;
    if (end > length) break;
    // New pairs are not yet in the key chains; FindChain adds them at the next lookup.
    sItemKey.emplace_back(sDataBuffer, w + 1, keyLength);
    sItemContent.emplace_back(sDataBuffer, valueStart, valueLength);
    bItemGone.push_back(false);
    w = end;
  }
  return w;
}

// nextSameKey has one slot per pair already taken into the chains, so its size is where the
// catching up starts. try_emplace opens a chain for a new folded key; otherwise the pair is linked
// after that chain's last member.
KeyList::KeyChains::iterator KeyList::FindChain(std::string_view key) {
  // Keys compare ignoring ASCII letter case (fw::TextEquals): the chains are
  // filed under the folded key.
  for (size_t i = nextSameKey.size(); i < sItemKey.size(); ++i) {
    nextSameKey.push_back(std::string::npos);
    if (bItemGone[i]) continue;
    auto [chain, added] = keyChains.try_emplace(fw::Lowercase(sItemKey[i]), KeyChain{i, i});
    if (!added) {
      nextSameKey[chain->second.last] = i;
      chain->second.last = i;
    }
  }
  return keyChains.find(fw::Lowercase(key));
}

// The slot stays in the arrays so chain positions remain valid, but its strings are emptied so the
// memory is freed before the sweep.
void KeyList::MarkGone(size_t position) {
  bItemGone[position] = true;
  ++iGoneCount;
  sItemKey[position] = std::string();
  sItemContent[position] = std::string();
}

// When first equals last the chain had one pair, so the whole chain is erased rather than left
// empty.
void KeyList::TakeFirst(KeyChains::iterator chain) {
  const size_t first = chain->second.first;
  MarkGone(first);
  if (first == chain->second.last) keyChains.erase(chain);
  else chain->second.first = nextSameKey[first];
}

// Compacts the surviving pairs to the front in order. The chains hold positions that have now
// shifted, so they are cleared along with nextSameKey, and FindChain rebuilds them from index 0.
void KeyList::DropGonePairs() {
  if (iGoneCount == 0) return;
  size_t kept = 0;
  for (size_t i = 0; i < sItemKey.size(); ++i) {
    if (bItemGone[i]) continue;
    if (kept != i) {
      sItemKey[kept] = std::move(sItemKey[i]);
      sItemContent[kept] = std::move(sItemContent[i]);
    }
    ++kept;
  }
  sItemKey.resize(kept);
  sItemContent.resize(kept);
  bItemGone.assign(kept, false);
  iGoneCount = 0;
  keyChains.clear();
  nextSameKey.clear();
}

// The value is moved out before TakeFirst because MarkGone empties the stored content.
std::string KeyList::GetItem(std::string_view key, bool& found) {
  found = false;
  if (BinaryFormat) {
    const auto chain = FindChain(key);
    if (chain == keyChains.end()) return {};
    found = true;
    const size_t i = chain->second.first;
    if (!RemoveItemsAsFound) return sItemContent[i];
    std::string value = std::move(sItemContent[i]);
    TakeFirst(chain);
    return value;
  }
  // The text form matches the tag exactly, with case intact, and always searches from the buffer
  // start. The max keeps the consumed position from moving backwards when an earlier tag is read
  // after a later one.
  const std::string open = "<" + std::string(key) + ">";
  const std::string close = "</" + std::string(key) + ">";
  size_t f = sDataBuffer.find(open);
  if (f == std::string::npos) return {};
  size_t s = f + open.size();
  size_t m = sDataBuffer.find(close, s);
  if (m == std::string::npos) return {};
  found = true;
  iFarthestBufferPosition = std::max(iFarthestBufferPosition, m + close.size());
  return sDataBuffer.substr(s, m - s);
}

std::string KeyList::GetItem(std::string_view key) {
  bool found = false;
  return GetItem(key, found);
}

bool KeyList::GetItem(std::string_view key, KeyListValue& value) {
  bool found = false;
  value.text = GetItem(key, found);
  return found;
}

KeyListValue KeyList::GetItemV(std::string_view key) { return KeyListValue{GetItem(key)}; }

// In the binary form, the arriving check needs the key-length byte at the resume position to equal
// the key's size and all the key bytes to be present. The value may still be missing.
bool KeyList::HasItem(std::string_view key) {
  if (!BinaryFormat) return sDataBuffer.find("<" + std::string(key) + ">") != std::string::npos;
  if (FindChain(key) != keyChains.end()) return true;
  if (!HasValidWidth() || bUnknownFormat) return false;
  const size_t w = iFarthestBufferPosition;
  if (w >= sDataBuffer.size()) return false;
  const size_t keyLength = static_cast<unsigned char>(sDataBuffer[w]);
  if (keyLength != key.size() || w + 1 + keyLength > sDataBuffer.size()) return false;
  return fw::TextEquals(std::string_view(sDataBuffer).substr(w + 1, keyLength), key);
}

// Parsed binary pairs already live in the arrays, so dropping the consumed bytes loses nothing.
void KeyList::ReduceBuffer() {
  sDataBuffer.erase(0, std::min(iFarthestBufferPosition, sDataBuffer.size()));
  iFarthestBufferPosition = 0;
}

// Sweeping first keeps pairs that were taken out of the written data.
std::string KeyList::GetData() {
  DropGonePairs();
  return ToString(sItemKey, sItemContent, BinaryFormat);
}

// In the text form keys are written lowercased, and each pair costs two copies of the key, the
// value and five tag characters.
std::string KeyList::ToString(const std::vector<std::string>& keys,
                              const std::vector<std::string>& values, bool binary) {
  std::string out;
  if (!binary) {
    size_t total = 0;
    for (size_t i = 0; i < keys.size(); ++i) total += 2 * keys[i].size() + values[i].size() + 5;
    out.reserve(total);
    for (size_t i = 0; i < keys.size(); ++i) {
      const std::string key = fw::Lowercase(keys[i]);
      out += '<';
      out += key;
      out += '>';
      out += values[i];
      out += "</";
      out += key;
      out += '>';
    }
    return out;
  }

  int32_t width = 4;
  if (OptimizeBinaryLengthData) {
    size_t longest = 0;
    for (const auto& v : values) longest = std::max(longest, v.size());
    // For example, a longest value of 300 bytes is over 0xFF but within 0xFFFF, so the width is 2.
    width = longest <= 0xFF ? 1 : longest <= 0xFFFF ? 2 : 4;
  }
  iFormatType = width;

  size_t total = 1;
  for (size_t i = 0; i < keys.size(); ++i) total += 1 + keys[i].size() + width + values[i].size();
  out.reserve(total);
  // Without OptimizeBinaryLengthData the width byte is written only by the first call, so later
  // results carry no header.
  if (!bDidSaveHeader || OptimizeBinaryLengthData) out += static_cast<char>(width);
  bDidSaveHeader = true;
  for (size_t i = 0; i < keys.size(); ++i) {
    // AddItem refuses keys over 255 bytes, and parsed keys came from one byte, so the length fits
    // in this byte.
    out += static_cast<char>(keys[i].size());
    out += keys[i];
    const uint32_t n = static_cast<uint32_t>(values[i].size());
    // Big-endian: with width 2 and n=300 the bytes are 0x01 and 0x2C.
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) out += static_cast<char>((n >> shift) & 0xFF);
    out += values[i];
  }
  return out;
}

bool KeyList::AddItem(std::string_view key, std::string_view value) {
  if (key.size() > kMaxKeyLength || value.size() > kMaxValueLength) return false;
  sItemKey.emplace_back(key);
  sItemContent.emplace_back(value);
  bItemGone.push_back(false);
  return true;
}

bool KeyList::AddItem(std::string_view key, bool value) {
  return AddItem(key, std::string_view(value ? "True" : "False"));
}

void KeyList::BinGetItem(int32_t index, std::string& key, std::string& value) {
  key = GetItemKey(index);
  value = GetItem(index);
}

// This is -1 for an empty list.
int32_t KeyList::BinUbound() const { return ItemCount() - 1; }

// Pairs marked gone are subtracted without sweeping, so the count matches the indexes the next
// indexed call will see.
int32_t KeyList::ItemCount() const { return static_cast<int32_t>(sItemKey.size() - iGoneCount); }

// The sweep must come before indexing, otherwise an index would count pairs that were already
// taken out.
std::string KeyList::GetItemKey(int32_t index) {
  if (index < 0) throw std::out_of_range("KeyList index");
  DropGonePairs();
  return sItemKey.at(static_cast<size_t>(index));
}

std::string KeyList::GetItem(int32_t index) {
  if (index < 0) throw std::out_of_range("KeyList index");
  DropGonePairs();
  return sItemContent.at(static_cast<size_t>(index));
}

void KeyList::RemoveAllItems() {
  sItemKey.clear();
  sItemContent.clear();
  bItemGone.clear();
  iGoneCount = 0;
  keyChains.clear();
  nextSameKey.clear();
}

// Every pair in the key's chain is marked gone, then the chain is dropped, so later lookups see
// none of them.
void KeyList::RemoveItem(std::string_view key) {
  const auto chain = FindChain(key);
  if (chain == keyChains.end()) return;
  for (size_t i = chain->second.first; i != std::string::npos; i = nextSameKey[i]) MarkGone(i);
  keyChains.erase(chain);
}

// For example, 0.5 becomes ".5", -0.5 becomes "-.5" and 3 becomes "3".
std::string KeyList::StrLong(double value) {
  // Non-numbers cannot come back through the decimal reader; store them as 0.
  if (!std::isfinite(value)) return {};
  constexpr int kMaxFractionDigits = 25;
  // The shortest text that reads back exactly, unless it needs more fraction
  // digits than the pattern allows; then the value rounded at the 25th.
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  std::string text(buf, res.ptr);
  size_t point = text.find('.');
  // For example, 1e-26 is shortest as 26 fraction digits, so it is printed again at 25 digits.
  // That rounds to all zeros, which become "0" and then "".
  if (point != std::string::npos && text.size() - point - 1 > kMaxFractionDigits) {
    res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, kMaxFractionDigits);
    text.assign(buf, res.ptr);
    point = text.find('.');
  }
  if (point != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  bool negative = !text.empty() && text[0] == '-';
  if (negative) text.erase(0, 1);
  // "#" prints no digit for a zero integer part.
  if (text == "0") text.clear();
  else if (text.rfind("0.", 0) == 0) text.erase(0, 1);
  // A negative value that rounds to zero has no digit left to sign.
  if (negative && !text.empty()) text.insert(0, 1, '-');
  return text;
}

// ---- KeyListReader ----

KeyListReader::KeyListReader(std::string_view data) : data_(data) {
  // The text form is checked first, so data starting with "<" is never read as a width code. Empty
  // data reports code 0.
  if (KeyList::IsTextFormData(data_)) {
    text_ = true;
    return;
  }
  if (data_.empty()) {
    ReportUnknownFormat(0);
    return;
  }
  width_ = static_cast<unsigned char>(data_[0]);
  if (width_ != 1 && width_ != 2 && width_ != 4) {
    ReportUnknownFormat(width_);
    width_ = 0;
    return;
  }
  // Pairs start after the width byte.
  pos_ = 1;
}

// Uses the same bounds as ParseBinaryData. On a cut-off entry it returns false with pos_
// unchanged, so AtWholeEnd stays false.
bool KeyListReader::NextEntry(std::string_view& key, std::string_view& value) {
  if (text_ || width_ == 0) return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(data_.data());
  const uint64_t length = data_.size();
  const uint64_t w = pos_;
  if (w >= length) return false;
  const uint64_t keyLength = bytes[w];
  const uint64_t lengthField = w + 1 + keyLength;
  if (lengthField + width_ > length) return false;
  uint64_t valueLength = 0;
  for (int i = 0; i < width_; ++i) valueLength = (valueLength << 8) | bytes[lengthField + i];
  if (width_ == 4 && valueLength > kMaxValueLength) return false;
  const uint64_t valueStart = lengthField + width_;
  if (valueStart + valueLength > length) return false;
  key = data_.substr(w + 1, keyLength);
  value = data_.substr(valueStart, valueLength);
  pos_ = valueStart + valueLength;
  return true;
}

bool KeyListReader::Next(std::string_view& key, std::string_view& value) { return NextEntry(key, value); }

// In the binary form, non-matching pairs are consumed while skipping. A later Take for a key that
// was passed over will not find it.
bool KeyListReader::Take(std::string_view key, std::string_view& value) {
  if (text_) {
    // Searched from after the last pair taken: what a list that drops its
    // consumed bytes after every lookup would find.
    const std::string open = "<" + std::string(key) + ">";
    const std::string close = "</" + std::string(key) + ">";
    const size_t f = data_.find(open, pos_);
    if (f == std::string_view::npos) return false;
    const size_t s = f + open.size();
    const size_t m = data_.find(close, s);
    if (m == std::string_view::npos) return false;
    value = data_.substr(s, m - s);
    pos_ = m + close.size();
    return true;
  }
  std::string_view k;
  while (NextEntry(k, value)) {
    if (fw::TextEquals(k, key)) return true;
  }
  return false;
}

bool KeyListReader::AtWholeEnd() const { return !text_ && width_ != 0 && pos_ == data_.size(); }
