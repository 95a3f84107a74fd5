#include "puzzle/AchievementCache.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "effects/ImagePlayEffectsLibrary.h"
#include "effects/RenderPool.h"
#include "framework/Core.h"
#include "puzzle/CacheFileWriter.h"
#include "puzzle/CacheModule.h"
#include "puzzle/KeyList.h"
#include "puzzle/PuzzleObject.h"

namespace AchievementManager {

namespace fs = std::filesystem;

namespace {

int Find(const std::vector<std::string>& keys, std::string_view key) {
  for (size_t i = 0; i < keys.size(); ++i)
    if (fw::TextEquals(keys[i], key)) return static_cast<int>(i);
  return -1;
}

uint32_t Fnv1a(std::string_view bytes) {
  uint32_t h = 2166136261u;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

// The values of a puzzle text that decide its picture, in one line; the
// text itself when it is not a key list (so reading it shows no message).
std::string DesignOf(std::string_view text) {
  const unsigned char first = text.empty() ? 0 : static_cast<unsigned char>(text[0]);
  if (first != 1 && first != 2 && first != 4 && first != '<') return std::string(text);
  KeyList list;
  list.AddData(text);
  auto fold = [](int32_t v) { return fw::Str(((static_cast<int64_t>(v) % 100) + 100) % 100); };
  return fw::Str(static_cast<int64_t>(list.GetItemV("gr1").IntegerValue())) + " " +
         fw::Str(static_cast<int64_t>(list.GetItemV("gr2").IntegerValue())) + " " +
         fw::Str(static_cast<int64_t>(list.GetItemV("ct").IntegerValue())) + " " +
         (list.GetItemV("wr").BooleanValue() ? "T" : "F") + " " + fold(list.GetItemV("slX").IntegerValue()) + " " +
         fold(list.GetItemV("slY").IntegerValue()) + " " +
         fw::Str(static_cast<int64_t>(list.GetItemV("hu").IntegerValue()));
}

// The global picture list (parallel), guarded by CacheMutex.
std::vector<std::string> sCacheKey;
std::vector<fw::PicturePtr> pCache;

std::mutex& CacheMutex() {
  static std::mutex mutex;
  return mutex;
}

// A puzzle that renders the thumbnail of text at size x size: at twice the
// size, sharing its layers through the global picture list. Made on the
// calling thread: making a puzzle touches the process-wide cache index.
std::unique_ptr<PuzzleObject> ThumbnailPuzzle(const std::string& text, int32_t size) {
  const int64_t twice = std::min<int64_t>(2 * static_cast<int64_t>(size), std::numeric_limits<int32_t>::max());
  auto puzzle = std::make_unique<PuzzleObject>();
  puzzle->UseCaching = true;
  puzzle->UseGlobalCache = true;
  puzzle->SetWidth(static_cast<int32_t>(twice));
  puzzle->SetHeight(static_cast<int32_t>(twice));
  puzzle->FromString(text);
  return puzzle;
}

// The puzzle's picture halved; none when it cannot be made.
fw::PicturePtr RenderThumbnail(PuzzleObject& puzzle) {
  fw::PicturePtr rendered = puzzle.Image();
  if (!rendered) return nullptr;
  return ImagePlayEffectsLibrary::Resize(rendered, 50.0);
}

}  // namespace

void Cache_Add(const std::string& sizedKey, const fw::PicturePtr& picture) {
  if (!picture) return;
  std::lock_guard<std::mutex> lock(CacheMutex());
  const int i = Find(sCacheKey, sizedKey);
  if (i < 0) {
    sCacheKey.push_back(sizedKey);
    pCache.push_back(picture);
  } else {
    pCache[static_cast<size_t>(i)] = picture;
  }
}

fw::PicturePtr Cache_Lookup(const std::string& sizedKey) {
  std::lock_guard<std::mutex> lock(CacheMutex());
  const int i = Find(sCacheKey, sizedKey);
  return i < 0 ? nullptr : pCache[static_cast<size_t>(i)];
}

void Cache_Clear() {
  std::lock_guard<std::mutex> lock(CacheMutex());
  pCache.clear();
  sCacheKey.clear();
}

size_t Cache_Count() {
  std::lock_guard<std::mutex> lock(CacheMutex());
  return sCacheKey.size();
}

namespace {

// "list <level key> ", the start of every thumbnail file of a level. A
// damaged key must not lead the file out of the cache folder.
std::string PreviewFilePrefix(std::string_view levelKey) {
  std::string key(levelKey);
  std::replace_if(key.begin(), key.end(), [](char c) { return c == '/' || c == '\0'; }, '_');
  return "list " + key + " ";
}

std::string DesignHash(std::string_view text) {
  char hash[9];
  std::snprintf(hash, sizeof hash, "%08x", Fnv1a(DesignOf(text)));
  return hash;
}

// Removes the thumbnail files of a level made from any design but keepHash:
// names "list <level key> <8 hex digits> <size>.dat" whose hash differs.
void RemoveSupersededPreviews(const fs::path& folder, std::string_view levelKey, const std::string& keepHash) {
  const std::string prefix = PreviewFilePrefix(levelKey);
  auto isHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  std::vector<fs::path> superseded;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string_view rest = std::string_view(name).substr(std::min(prefix.size(), name.size()));
    // "<hash> <size>.dat"
    if (rest.size() < 14 || rest[8] != ' ' || rest.substr(rest.size() - 4) != ".dat") continue;
    const std::string_view hash = rest.substr(0, 8), digits = rest.substr(9, rest.size() - 13);
    if (!std::all_of(hash.begin(), hash.end(), isHex) || !std::all_of(digits.begin(), digits.end(), isDigit)) continue;
    if (hash != keepHash) superseded.push_back(it->path());
  }
  for (const fs::path& file : superseded) {
    CacheFileWriter::WaitFor(file);
    if (fs::is_regular_file(fs::symlink_status(file, ec))) fs::remove(file, ec);
  }
}

// Remembers a thumbnail now at hand. One drawn anew goes to its file
// (written whole and atomically; one that cannot be written is still
// remembered). A new design for a level (its best game changed) or a
// thumbnail drawn anew: the files of the level's other designs show
// pictures that no longer serve, and go.
void Keep(const std::string& levelKey, const std::string& text, int32_t size, const fw::PicturePtr& picture,
          bool drawnAnew, const fs::path& folder, const std::string& name) {
  const int i = Find(sPreviewKey, levelKey);
  const std::string hash = DesignHash(text);
  bool supersedes = drawnAnew;
  if (i >= 0 && DesignHash(sPreviewData[static_cast<size_t>(i)]) != hash) {
    supersedes = true;
    // Its file may still be on its way to the disk.
    if (!folder.empty())
      CacheFileWriter::WaitFor(folder / PreviewFileName(levelKey, sPreviewData[static_cast<size_t>(i)],
                                                        iPreviewSize[static_cast<size_t>(i)]));
  }
  if (drawnAnew && !folder.empty() && !CacheModule::getCacheFolder(true).empty())
    CacheFileWriter::SaveLater(picture, folder / name);
  if (supersedes && !folder.empty()) RemoveSupersededPreviews(folder, levelKey, hash);

  if (i < 0) {
    sPreviewKey.push_back(levelKey);
    sPreviewData.push_back(text);
    pPreview.push_back(picture);
    iPreviewSize.push_back(size);
  } else {
    sPreviewData[static_cast<size_t>(i)] = text;
    pPreview[static_cast<size_t>(i)] = picture;
    iPreviewSize[static_cast<size_t>(i)] = size;
  }
}

}  // namespace

std::string PreviewFileName(std::string_view levelKey, std::string_view text, int32_t size) {
  return PreviewFilePrefix(levelKey) + DesignHash(text) + " " + fw::Str(static_cast<int64_t>(size)) + ".dat";
}

fw::PicturePtr GetPreview(const std::string& levelKey, const std::string& text, int32_t size, bool build) {
  if (size < 1) return nullptr;
  const int i = Find(sPreviewKey, levelKey);
  if (i >= 0 && fw::TextEquals(sPreviewData[static_cast<size_t>(i)], text) &&
      iPreviewSize[static_cast<size_t>(i)] >= size)
    return pPreview[static_cast<size_t>(i)];
  if (!build) return nullptr;

  const std::string name = PreviewFileName(levelKey, text, size);
  const fs::path folder = CacheModule::getCacheFolder(false);
  fw::PicturePtr picture;
  std::error_code ec;
  if (!folder.empty()) {
    CacheFileWriter::WaitFor(folder / name);
    // A file of another size is treated as missing and drawn again.
    if (fs::is_regular_file(folder / name, ec)) picture = fw::Picture::OpenSized(folder / name, size, size);
  }

  const bool drawnAnew = !picture;
  if (drawnAnew) {
    std::unique_ptr<PuzzleObject> puzzle = ThumbnailPuzzle(text, size);
    picture = RenderThumbnail(*puzzle);
    if (!picture) return nullptr;
  }
  Keep(levelKey, text, size, picture, drawnAnew, folder, name);
  return picture;
}

void PreparePreviews(const std::vector<PreviewRequest>& requests) {
  const fs::path folder = CacheModule::getCacheFolder(false);
  struct Job {
    const PreviewRequest* request;
    std::string name;
    std::unique_ptr<PuzzleObject> puzzle;
    fw::PicturePtr picture;
  };
  std::vector<Job> jobs;
  for (const PreviewRequest& r : requests) {
    if (r.size < 1) continue;
    const int i = Find(sPreviewKey, r.levelKey);
    if (i >= 0 && fw::TextEquals(sPreviewData[static_cast<size_t>(i)], r.text) &&
        iPreviewSize[static_cast<size_t>(i)] >= r.size)
      continue;
    if (std::any_of(jobs.begin(), jobs.end(),
                    [&](const Job& job) { return fw::TextEquals(job.request->levelKey, r.levelKey); }))
      continue;
    std::string name = PreviewFileName(r.levelKey, r.text, r.size);
    std::error_code ec;
    if (!folder.empty()) {
      CacheFileWriter::WaitFor(folder / name);
      if (fs::is_regular_file(folder / name, ec)) continue;
    }
    jobs.push_back(Job{&r, std::move(name), ThumbnailPuzzle(r.text, r.size), nullptr});
  }
  if (jobs.empty()) return;
  // The renders share layers only through the global picture list, which
  // takes one caller at a time; a layer two renders miss at once is drawn by
  // both (the same pixels) and stored twice.
  RenderPool::ForEach(static_cast<int>(jobs.size()),
                      [&](int j) { jobs[static_cast<size_t>(j)].picture = RenderThumbnail(*jobs[static_cast<size_t>(j)].puzzle); });
  for (const Job& job : jobs)
    if (job.picture) Keep(job.request->levelKey, job.request->text, job.request->size, job.picture, true, folder, job.name);
}

void ResetPictureState() {
  sPreviewKey.clear();
  sPreviewData.clear();
  pPreview.clear();
  iPreviewSize.clear();
  Cache_Clear();
}

}  // namespace AchievementManager
