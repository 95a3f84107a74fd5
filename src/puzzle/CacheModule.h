// The cache folder of rendered pictures and its resolution index ("cache.db"):
// for every cache key the widths at which a picture was stored, so a width
// never stored can be made by scaling down a larger stored picture.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace CacheModule {

// The widths recorded for one cache key.
class IntegerArray {
 public:
  IntegerArray() = default;
  explicit IntegerArray(int32_t value);
  // Reads the stored form, e.g. "400,500,800".
  explicit IntegerArray(std::string_view text);

  // The widths in decimal joined by ","; "" when empty.
  std::string ToString() const;
  // Replaces the widths with those of the text; each piece reads like Val
  // (its leading number, 0 when there is none).
  void FromString(std::string_view text);

  std::vector<int32_t> item;
};

// One key of the index and the widths recorded for it.
struct IndexEntry {
  std::string key;
  IntegerArray widths;
};

// The index as it stands, in stored order. A key the stored file holds twice
// (in another letter case) keeps both entries; lookups use the first. Only
// the functions below change it.
const std::vector<IndexEntry>& IndexEntries();

// Module state, process-wide.
inline bool bLoadedCache = false;
// The index on disk matches memory, or its last write failed and nothing has
// changed since; false at launch, so the first store of a run always writes.
inline bool multiKeysSaved = false;
// The last write of "cache.db" failed: tried again at the next change, or at
// quit, not at every store (every new puzzle stores).
inline bool multiKeysWriteFailed = false;

// A cache folder that could not be made or written; picture files are not
// tried there again, only the index store (after a change, or at quit) tries
// it once more (empty while none failed).
inline std::filesystem::path unwritableCacheFolder;

// $XDG_CACHE_HOME/<app id> (default ~/.cache/<app id>), whether or not it
// exists; empty when there is no home to put it in. With create, a missing
// folder is made; when it cannot be made or written the result is empty, and
// stays so without another attempt until the index store tries it again.
std::filesystem::path getCacheFolder(bool create);

// Deletes our own cache folder with everything in it: files first, then the
// subfolders, then the folder. Returns 0 on success (also when the folder does
// not exist), else the error number of the item that failed; without
// continueOnError it stops at the first failure. Symbolic links are deleted
// as links, never followed. Any folder other than getCacheFolder(false) is
// refused with EPERM and left alone.
int32_t deleteEntireFolder(const std::filesystem::path& folder, bool continueOnError);

// Whether folder is exactly the cache folder of the given app id under the
// given cache folder; false whenever either is missing.
bool isOwnCacheFolder(const std::filesystem::path& folder, const std::filesystem::path& cacheFolder,
                      std::string_view appId);

// Reads "cache.db" into the index, once per process. Call it at start-up,
// before any puzzle is drawn; widths recorded before it are kept and join
// the stored widths of their key.
void MultiKeys_Load();
// Writes the index to "cache.db" when it changed since the last write
// (always at the first call of a run); the file is replaced atomically. A
// failed write is tried again after the next change, or by the store at quit
// (atQuit) even without one.
// The stored index is loaded first when that has not happened yet.
void MultiKeys_Store(bool atQuit = false);
// The same, written by the background writer (CacheFileWriter) after the
// pictures handed to it before: the caller does not wait for the disk. A
// failed write counts as one of MultiKeys_Store's.
void MultiKeys_StoreLater();

// Which stored width serves a request for `wanted` pixels: res is the
// largest recorded width when one is larger than wanted, else wanted; exact
// tells whether wanted itself was recorded (and a larger one exists).
// Widths above `largest` (when it is above 0: the largest picture the game
// may make now) are passed over, as if they were not recorded; the index
// keeps them.
void multiKey_getResolution(std::string_view key, int32_t wanted, int32_t& res, bool& exact, int32_t largest = 0);
// Records that a picture of the key was stored at width.
void multiKey_addResolution(std::string_view key, int32_t width);

// The index forgotten, as a new process has it (read again from the cache
// folder on the next use).
void ResetState();

}  // namespace CacheModule
