#include "puzzle/CacheModule.h"

#include <algorithm>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>
#include <unordered_map>

#include "framework/Core.h"
#include "framework/Files.h"
#include "puzzle/CacheFileWriter.h"
#include "puzzle/KeyList.h"

namespace CacheModule {
namespace fs = std::filesystem;

namespace {

constexpr const char* kIndexFileName = "cache.db";

// Set by the writer's thread when an index write handed to it failed; the
// next store notes it as a failed write.
std::atomic<bool> gIndexWriteFailed{false};

// The index: its entries, and where each key first appears by its
// letter-case-folded form (keys compare ignoring ASCII letter case), so a
// lookup does not walk the whole index: a long-used cache holds tens of
// thousands of keys, and the load looks up every one of them. Entries are
// only ever appended, so the first place of a key never moves; both change
// only together, in Place and AppendRepeated.
class KeyIndex {
 public:
  const std::vector<IndexEntry>& Entries() const { return entries_; }
  IntegerArray& WidthsAt(size_t place) { return entries_[place].widths; }

  // The place of the key's first entry, or -1.
  int64_t Find(std::string_view key) const {
    const auto found = firstPlace_.find(fw::Lowercase(key));
    return found == firstPlace_.end() ? -1 : static_cast<int64_t>(found->second);
  }
  // The place of the key's first entry (found true) or, for a key not in the
  // index yet, of a new entry without widths made for it at the end.
  size_t Place(std::string_view key, bool& found) {
    const auto [entry, added] = firstPlace_.try_emplace(fw::Lowercase(key), entries_.size());
    found = !added;
    if (added) {
      try {
        entries_.push_back(IndexEntry{std::string(key), IntegerArray{}});
      } catch (...) {
        firstPlace_.erase(entry);
        throw;
      }
    }
    return entry->second;
  }
  // Appends another entry of a key that is in the index already.
  void AppendRepeated(IndexEntry entry) { entries_.push_back(std::move(entry)); }
  void Reserve(size_t n) {
    entries_.reserve(n);
    firstPlace_.reserve(n);
  }

 private:
  std::vector<IndexEntry> entries_;
  std::unordered_map<std::string, size_t> firstPlace_;
};
KeyIndex gIndex;

// The index in its stored form.
std::string IndexBytes() {
  KeyList list = KeyList::Binary();
  for (const IndexEntry& e : gIndex.Entries()) list.AddItem(e.key, e.widths.ToString());
  return list.GetData();
}

int32_t ErrorNumber(const std::error_code& ec) { return ec ? (ec.value() != 0 ? ec.value() : EIO) : 0; }

// Deletes a directory tree without ever following a symbolic link: a link is
// removed as the link itself, whatever it points to.
int32_t DeleteTree(const fs::path& folder, bool continueOnError) {
  std::error_code ec;
  fs::file_status status = fs::symlink_status(folder, ec);
  if (ec || !fs::exists(status)) return 0;
  if (!fs::is_directory(status)) {
    fs::remove(folder, ec);
    return ErrorNumber(ec);
  }

  std::vector<fs::path> files, folders;
  fs::directory_iterator it(folder, ec), end;
  if (ec) return ErrorNumber(ec);
  for (; it != end; it.increment(ec)) {
    std::error_code statusError;
    fs::file_status s = it->symlink_status(statusError);
    if (!statusError && fs::is_directory(s)) folders.push_back(it->path());
    else files.push_back(it->path());
  }
  if (ec) return ErrorNumber(ec);

  int32_t firstError = 0;
  auto handle = [&](int32_t code) {
    if (code != 0 && firstError == 0) firstError = code;
    return code != 0 && !continueOnError;
  };
  for (const auto& file : files) {
    std::error_code removeError;
    fs::remove(file, removeError);
    if (handle(ErrorNumber(removeError))) return firstError;
  }
  for (const auto& sub : folders) {
    if (handle(DeleteTree(sub, continueOnError))) return firstError;
  }
  if (firstError == 0) {
    fs::remove(folder, ec);
    firstError = ErrorNumber(ec);
  }
  return firstError;
}

}  // namespace

IntegerArray::IntegerArray(int32_t value) { item.push_back(value); }

IntegerArray::IntegerArray(std::string_view text) { FromString(text); }

std::string IntegerArray::ToString() const {
  std::string out;
  for (size_t i = 0; i < item.size(); ++i) {
    if (i > 0) out += ',';
    out += fw::Str(static_cast<int64_t>(item[i]));
  }
  return out;
}

void IntegerArray::FromString(std::string_view text) {
  item.clear();
  if (text.empty()) return;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    item.push_back(fw::ValInt(text.substr(start, comma == std::string_view::npos ? comma : comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
}

fs::path getCacheFolder(bool create) {
  fs::path folder = fw::CacheFolder();
  if (create && !folder.empty()) {
    // A folder that could not be made or written is tried once per run; the
    // game then goes on without the file cache.
    if (folder == unwritableCacheFolder) return {};
    std::error_code ec;
    if (!fs::exists(folder, ec)) fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec) || ::access(folder.c_str(), W_OK | X_OK) != 0) {
      unwritableCacheFolder = folder;
      return {};
    }
  }
  return folder;
}

bool isOwnCacheFolder(const fs::path& folder, const fs::path& cacheFolder, std::string_view appId) {
  if (appId.empty() || folder.empty() || cacheFolder.empty()) return false;
  if (!folder.is_absolute() || !cacheFolder.is_absolute()) return false;
  auto normal = [](const fs::path& p) {
    fs::path n = p.lexically_normal();
    return n.has_filename() ? n : n.parent_path();
  };
  const fs::path own = normal(cacheFolder);
  return own.filename() == fs::path(appId) && normal(folder) == own;
}

int32_t deleteEntireFolder(const fs::path& folder, bool continueOnError) {
  if (!isOwnCacheFolder(folder, getCacheFolder(false), fw::kAppId)) return EPERM;
  return DeleteTree(folder, continueOnError);
}

void MultiKeys_Load() {
  if (bLoadedCache) return;
  bLoadedCache = true;
  KeyList list;
  list.BinaryFormat = true;
  list.RemoveItemsAsFound = true;
  fs::path folder = getCacheFolder(false);
  if (folder.empty()) return;
  fs::path file = folder / kIndexFileName;
  CacheFileWriter::WaitFor(file);
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return;
  std::optional<std::string> bytes = fw::ReadFile(file);
  if (!bytes) return;
  list.AddData(*bytes);
  // Widths recorded before the index was read (a puzzle drawn before the
  // load) join the stored ones of their key.
  const size_t recordedBefore = gIndex.Entries().size();
  gIndex.Reserve(recordedBefore + static_cast<size_t>(list.ItemCount()));
  for (int32_t i = 0; i <= list.BinUbound(); ++i) {
    std::string key = list.GetItemKey(i);
    IntegerArray widths{std::string_view(list.GetItem(i))};
    bool found = false;
    const size_t place = gIndex.Place(key, found);
    if (!found) {
      gIndex.WidthsAt(place) = std::move(widths);
    } else if (place < recordedBefore) {
      std::vector<int32_t>& merged = gIndex.WidthsAt(place).item;
      for (int32_t width : widths.item)
        if (std::find(merged.begin(), merged.end(), width) == merged.end()) merged.push_back(width);
      std::sort(merged.begin(), merged.end());
    } else {
      gIndex.AppendRepeated(IndexEntry{std::move(key), std::move(widths)});
    }
  }
}

namespace {

// A write handed to the background that failed counts as a failed write.
void NoteBackgroundFailure() {
  if (gIndexWriteFailed.exchange(false)) multiKeysWriteFailed = true;
}

}  // namespace

void MultiKeys_Store(bool atQuit) {
  NoteBackgroundFailure();
  if (multiKeysSaved && !(atQuit && multiKeysWriteFailed)) return;
  // The stored index is read before anything replaces it, so a store that
  // comes before the load never writes an empty index over it.
  MultiKeys_Load();
  // Marked saved before the attempt: a folder that cannot be written is not
  // tried again at every new puzzle, only after a change or at quit.
  multiKeysSaved = true;
  // This is such an attempt: a folder found unwritable is tried once more,
  // and a success lets the picture files be written again.
  unwritableCacheFolder.clear();
  const fs::path folder = getCacheFolder(true);
  // A write handed to the background before must not land after this one.
  if (!folder.empty()) CacheFileWriter::WaitFor(folder / kIndexFileName);
  NoteBackgroundFailure();
  if (!folder.empty() && CacheFileWriter::SoleWriter()) fw::RemoveStaleTemporariesOf(folder / kIndexFileName);
  multiKeysWriteFailed = folder.empty() || !fw::WriteFileAtomic(folder / kIndexFileName, IndexBytes());
}

void MultiKeys_StoreLater() {
  NoteBackgroundFailure();
  if (multiKeysSaved) return;
  MultiKeys_Load();
  multiKeysSaved = true;
  unwritableCacheFolder.clear();
  const fs::path folder = getCacheFolder(true);
  if (folder.empty()) {
    multiKeysWriteFailed = true;
    return;
  }
  // The index as it is now; a failed write is noted by the next store.
  multiKeysWriteFailed = false;
  CacheFileWriter::SaveBytesLater(IndexBytes(), folder / kIndexFileName, [](bool ok) {
    if (!ok) gIndexWriteFailed.store(true);
  });
}

void multiKey_getResolution(std::string_view key, int32_t wanted, int32_t& res, bool& exact, int32_t largest) {
  const int64_t i = gIndex.Find(key);
  if (i < 0) {
    exact = false;
    res = wanted;
    return;
  }
  const std::vector<int32_t>& widths = gIndex.Entries()[static_cast<size_t>(i)].widths.item;
  auto hit = std::find(widths.begin(), widths.end(), wanted);
  const int64_t r = hit == widths.end() ? -1 : hit - widths.begin();
  exact = r >= 0;
  for (int64_t j = static_cast<int64_t>(widths.size()) - 1; j >= std::max<int64_t>(r, 0); --j) {
    if (largest > 0 && widths[j] > largest) continue;
    if (widths[j] > wanted) {
      res = widths[j];
      return;
    }
  }
  exact = false;
  res = wanted;
}

void multiKey_addResolution(std::string_view key, int32_t width) {
  bool found = false;
  std::vector<int32_t>& widths = gIndex.WidthsAt(gIndex.Place(key, found)).item;
  if (found && std::find(widths.begin(), widths.end(), width) != widths.end()) return;
  multiKeysSaved = false;
  widths.push_back(width);
  std::sort(widths.begin(), widths.end());
}

const std::vector<IndexEntry>& IndexEntries() { return gIndex.Entries(); }

void ResetState() {
  gIndex = KeyIndex{};
  bLoadedCache = false;
  multiKeysSaved = false;
  multiKeysWriteFailed = false;
  unwritableCacheFolder.clear();
  gIndexWriteFailed = false;
  CacheFileWriter::SetSoleWriter(false);
}

}  // namespace CacheModule
