// The one record format of the game: an ordered list of key-value pairs of
// byte strings in which a key may repeat. Every file and stored record is one
// of these, and a value may itself hold another list's binary form.
//
// Binary form: a width code W (1, 2 or 4), then per entry a key-length byte,
// the key, the value length as a W-byte big-endian number, and the value.
// The tag text form ("<key>value</key>") is recognised when reading.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

// A value taken out of a list: the stored text, with the conversions every
// reader uses (the empty text, and so a missing item, reads as 0 or False).
struct KeyListValue {
  std::string text;

  int32_t IntegerValue() const;
  double DoubleValue() const;
  // True only for the word True (letter case ignored, like every comparison).
  bool BooleanValue() const;
  operator const std::string&() const { return text; }
};

class KeyList {
 public:
  KeyList();
  // An empty list for writing: binary form with the narrowest width code,
  // the form of every record the game stores.
  static KeyList Binary();

  // Chooses the form GetData writes; set before the first AddData it also
  // skips form detection (the data can only be binary).
  bool BinaryFormat = false;
  // Binary form: a lookup by key removes the pair it returns, so the pairs of
  // a repeated key come out one per call.
  bool RemoveItemsAsFound = false;
  // GetData picks the smallest width code that holds the longest value and
  // starts every result with it.
  bool OptimizeBinaryLengthData = false;

  // Appends received bytes; data may come in pieces, an entry cut off at the
  // end waits for the next piece.
  void AddData(std::string_view data);

  // First pair with the key (letter case ignored in the binary form, exact
  // in the text form); empty text and found == false when there is none.
  std::string GetItem(std::string_view key, bool& found);
  std::string GetItem(std::string_view key);
  bool GetItem(std::string_view key, KeyListValue& value);
  KeyListValue GetItemV(std::string_view key);

  // Whether a pair with the key is present, or (binary form) is arriving: the
  // entry at the resume position already shows that key. Like every lookup
  // (by key or by index) it may bring the list's own bookkeeping up to date
  // (the key chains, the sweep of pairs taken out), so none is const.
  bool HasItem(std::string_view key);

  // Drops the consumed bytes from the buffer.
  void ReduceBuffer();

  // Binary form with a known width code and every byte received taken into
  // complete pairs: nothing cut off, no stray byte at the end.
  bool ParsedWhole() const;

  // Whether data (a whole list) would be taken for the tag text form. Data
  // that starts with a width code (1, 2 or 4) never is.
  static bool IsTextFormData(std::string_view data);

  // The serial form of all pairs: binary when BinaryFormat, else tag text.
  std::string GetData();

  // Appends a pair. Numbers are stored through StrLong, Booleans as True or
  // False, text as it is. A key longer than 255 bytes (or a value longer
  // than a 4-byte length holds) cannot be written in the binary form and is
  // refused: the pair is not added and the result is false.
  bool AddItem(std::string_view key, std::string_view value);
  bool AddItem(std::string_view key, const std::string& value) { return AddItem(key, std::string_view(value)); }
  bool AddItem(std::string_view key, const char* value) { return AddItem(key, std::string_view(value)); }
  bool AddItem(std::string_view key, bool value);
  template <typename T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
  bool AddItem(std::string_view key, T value) {
    return AddItem(key, std::string_view(StrLong(static_cast<double>(value))));
  }

  // Index-based access to the pairs parsed or added so far. An index outside
  // 0 to BinUbound() throws std::out_of_range.
  void BinGetItem(int32_t index, std::string& key, std::string& value);
  int32_t BinUbound() const;
  int32_t ItemCount() const;
  std::string GetItemKey(int32_t index);
  std::string GetItem(int32_t index);

  // Empties the pairs; buffer, positions, width code and switches stay.
  void RemoveAllItems();
  // Removes every pair with the key.
  void RemoveItem(std::string_view key);

  // Number text: a minus sign for negatives, no leading zero digit, at most
  // 25 fraction digits without trailing zeros, no trailing point; 0 is "".
  static std::string StrLong(double value);

 private:
  void DetermineInputFormat();
  size_t ParseBinaryData();
  std::string ToString(const std::vector<std::string>& keys, const std::vector<std::string>& values,
                       bool binary);
  bool IsTextForm() const { return iFormatType == -2; }
  bool HasValidWidth() const { return iFormatType == 1 || iFormatType == 2 || iFormatType == 4; }

  // The pairs of one key (letter case ignored) that are still in the list,
  // in stored order: the first and the last, the others linked between them
  // through nextSameKey.
  struct KeyChain {
    size_t first;
    size_t last;
  };
  using KeyChains = std::unordered_map<std::string, KeyChain>;
  // The chain of a key, or keyChains.end(). The pairs added since the last
  // lookup join the chains first.
  KeyChains::iterator FindChain(std::string_view key);
  // Marks the first pair of the chain gone and drops it from the chain.
  void TakeFirst(KeyChains::iterator chain);
  void MarkGone(size_t position);
  // Drops the pairs marked gone from the arrays, so that indexes count the
  // pairs still there; the chains are made again at the next lookup.
  void DropGonePairs();

  // The pairs in stored order. A pair taken out by a lookup or RemoveItem is
  // only marked gone and leaves the arrays when an index is used next: one
  // sweep for any number of them, where removing each at once would shift
  // the rest of a long list every time.
  std::vector<std::string> sItemKey;
  std::vector<std::string> sItemContent;
  std::vector<bool> bItemGone;
  size_t iGoneCount = 0;
  // Lookups by key go through the chains, made on the first lookup (a list
  // read by index only never needs them) and kept up with the pairs added
  // after it: a lookup costs the same however long the list is. A list is
  // read on one thread at a time.
  KeyChains keyChains;
  // Per pair taken into the chains: the next pair of its chain, or npos.
  std::vector<size_t> nextSameKey;
  std::string sDataBuffer;
  // Index (from 0) of the first byte of the buffer not yet consumed.
  size_t iFarthestBufferPosition = 0;
  // 0: form not known yet; -1: binary, width code not read; -2: text form;
  // otherwise the width code read or written (possibly an unknown one).
  int32_t iFormatType = 0;
  bool bDidSaveHeader = false;
  // The data began with an unknown width code: nothing is parsed from it or
  // from later data (kept apart from iFormatType, which then holds the code).
  bool bUnknownFormat = false;
};

// Takes the pairs of one whole list out in stored order without copying or
// keeping them: linear in the data however many pairs it holds, so a reader
// can stop at a cap before the rest is even looked at. The form is detected
// like KeyList's, with the same message for an unknown width code.
class KeyListReader {
 public:
  explicit KeyListReader(std::string_view data);

  // The next pair with that key, skipping the others (letter case ignored in
  // the binary form, exact in the text form). False at the end of the data
  // or at an entry cut off there.
  bool Take(std::string_view key, std::string_view& value);
  // Binary form: the next pair whatever its key. Always false in the text
  // form, which is never split into pairs.
  bool Next(std::string_view& key, std::string_view& value);

  bool IsTextForm() const { return text_; }
  // Binary form, known width code, and the pairs taken so far end exactly
  // at the end of the data.
  bool AtWholeEnd() const;

 private:
  bool NextEntry(std::string_view& key, std::string_view& value);

  std::string_view data_;
  size_t pos_ = 0;
  int width_ = 0;  // 0: text form or unknown width code
  bool text_ = false;
};
