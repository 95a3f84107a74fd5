#include "framework/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "framework/Core.h"

namespace fw {
namespace fs = std::filesystem;

namespace {

constexpr const char* kTemporaryMark = ".tmp";

// Folders already swept of stale temporaries in this run. Never destroyed:
// a write may still run on another thread while the statics go at exit.
std::mutex& SweptMutex() {
  static auto* m = new std::mutex;
  return *m;
}
std::set<fs::path>& SweptFolders() {
  static auto* folders = new std::set<fs::path>;
  return *folders;
}

// The testing hook's slow syncs. Never destroyed, as the swept folders.
struct SyncDelay {
  std::chrono::milliseconds delay{0};
  std::string fileName;
};
std::mutex& SyncDelayMutex() {
  static auto* m = new std::mutex;
  return *m;
}
SyncDelay& TheSyncDelay() {
  static auto* d = [] {
    auto* made = new SyncDelay;
    if (const char* ms = std::getenv("TESSORA_TEST_SYNC_DELAY_MS"))
      made->delay = std::chrono::milliseconds(std::atoi(ms));
    if (const char* name = std::getenv("TESSORA_TEST_SYNC_DELAY_FILE")) made->fileName = name;
    return made;
  }();
  return *d;
}

void HoldSyncForTesting(const fs::path& file) {
  std::chrono::milliseconds delay{0};
  {
    std::lock_guard<std::mutex> lock(SyncDelayMutex());
    const SyncDelay& d = TheSyncDelay();
    if (d.fileName.empty() || d.fileName == file.filename().string()) delay = d.delay;
  }
  if (delay.count() > 0) std::this_thread::sleep_for(delay);
}

// Makes a rename inside the folder survive a power loss.
void SyncFolder(const fs::path& folder, const fs::path& file) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  HoldSyncForTesting(file);
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

void SetSyncDelayForTesting(std::chrono::milliseconds delay, const std::string& fileName) {
  std::lock_guard<std::mutex> lock(SyncDelayMutex());
  TheSyncDelay() = SyncDelay{delay, fileName};
}

namespace {

std::mutex& TemporaryNamesMutex() {
  static auto* m = new std::mutex;
  return *m;
}
std::function<std::string(const std::string&)>& TemporaryNames() {
  static auto* names = new std::function<std::string(const std::string&)>;
  return *names;
}

}  // namespace

void SetTemporaryNamesForTesting(std::function<std::string(const std::string& fileName)> names) {
  std::lock_guard<std::mutex> lock(TemporaryNamesMutex());
  TemporaryNames() = std::move(names);
}

std::string TemporaryNameFor(const std::string& fileName) {
  {
    std::lock_guard<std::mutex> lock(TemporaryNamesMutex());
    if (TemporaryNames()) return TemporaryNames()(fileName);
  }
  std::random_device rd;
  return "." + fileName + kTemporaryMark + std::to_string(rd() % 1000000);
}

bool IsTemporaryName(const std::string& name) {
  if (name.size() < 2 || name[0] != '.') return false;
  const size_t mark = name.rfind(kTemporaryMark);
  if (mark == std::string::npos || mark < 2) return false;
  const size_t digits = mark + std::string_view(kTemporaryMark).size();
  if (digits == name.size()) return false;
  for (size_t i = digits; i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

int RemoveStaleTemporaries(const fs::path& folder, std::chrono::seconds minimumAge) {
  int removed = 0;
  std::error_code ec;
  const auto now = fs::file_time_type::clock::now();
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!IsTemporaryName(it->path().filename().string())) continue;
    std::error_code itemError;
    // Regular files only, never what a link points to.
    if (!fs::is_regular_file(it->symlink_status(itemError)) || itemError) continue;
    const auto written = fs::last_write_time(it->path(), itemError);
    // A young one may belong to a write still running (another thread, or
    // a second instance of the game).
    if (itemError || now - written < minimumAge) continue;
    if (fs::remove(it->path(), itemError)) ++removed;
  }
  return removed;
}

bool WriteFileAtomic(const fs::path& path, const std::string& bytes, std::error_code* error) {
  auto fail = [error](int code) {
    if (error) *error = std::error_code(code, std::generic_category());
    return false;
  };
  if (path.empty()) return fail(ENOENT);
  fs::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  // A name that is taken belongs to someone else's write or to a killed
  // one: it is left alone and another name is tried.
  fs::path tmp;
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < kTemporaryNameTries; ++tries) {
    tmp = folder / TemporaryNameFor(path.filename().string());
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST && errno != EINTR) break;
  }
  if (fd < 0) return fail(errno);
  // Temporaries that a killed write left behind go at the first write of
  // the run into their folder, before its bytes: on a full disk or under a
  // limit the space they took may be what this write needs, and a write
  // that fails all the same still clears them.
  bool sweep = false;
  {
    std::lock_guard<std::mutex> lock(SweptMutex());
    sweep = SweptFolders().insert(folder).second;
  }
  if (sweep) RemoveStaleTemporaries(folder, kStaleTemporaryAge);
  const char* p = bytes.data();
  size_t left = bytes.size();
  int failure = 0;
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      failure = errno;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (failure == 0) HoldSyncForTesting(path);
  if (failure == 0 && ::fsync(fd) != 0) failure = errno;
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0 && ::rename(tmp.c_str(), path.c_str()) != 0) failure = errno;
  if (failure != 0) {
    ::unlink(tmp.c_str());
    return fail(failure);
  }
  if (error) error->clear();
  SyncFolder(folder, path);
  return true;
}

std::optional<fs::path> FollowLinks(const fs::path& path) {
  // The limit of the kernel's own lookups.
  constexpr int kMostLinks = 40;
  fs::path at = path;
  for (int hops = 0; hops <= kMostLinks; ++hops) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(at, ec);
    if (status.type() != fs::file_type::symlink) {
      if (ec && status.type() != fs::file_type::not_found) return std::nullopt;
      return at;
    }
    const fs::path target = fs::read_symlink(at, ec);
    if (ec) return std::nullopt;
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
  return std::nullopt;
}

namespace {

// Reads a regular file up to `most` bytes; with `cut` a longer file gives
// its first `most` bytes, otherwise it is refused as too large.
FileBytes ReadBounded(const fs::path& path, std::uintmax_t most, bool cut) {
  FileBytes result;
  // Looked at before it is opened: opening a device can have effects of its
  // own, and opening a pipe for reading waits for a writer.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    result.status = (errno == ENOENT || errno == ENOTDIR) ? ReadStatus::kMissing : ReadStatus::kFailed;
    return result;
  }
  if (!S_ISREG(st.st_mode)) {
    result.status = ReadStatus::kNotRegular;
    return result;
  }
  // Without waiting, and checked again on what was opened: the name may
  // have been given to something else in between.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    result.status = (errno == ENOENT || errno == ENOTDIR) ? ReadStatus::kMissing : ReadStatus::kFailed;
    return result;
  }
  const bool known = ::fstat(fd, &st) == 0;
  if (!known || !S_ISREG(st.st_mode)) {
    result.status = known ? ReadStatus::kNotRegular : ReadStatus::kFailed;
    ::close(fd);
    return result;
  }
  const std::uintmax_t limit = cut ? most : most + 1;  // one byte more tells a longer file
  std::string bytes;
  bytes.reserve(static_cast<size_t>(std::min<std::uintmax_t>(
      {static_cast<std::uintmax_t>(std::max<off_t>(st.st_size, 0)), limit, std::uintmax_t{64} << 20})));
  char chunk[64 * 1024];
  bool failed = false;
  while (bytes.size() < limit) {
    const size_t want = static_cast<size_t>(std::min<std::uintmax_t>(sizeof chunk, limit - bytes.size()));
    const ssize_t n = ::read(fd, chunk, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      failed = true;
      break;
    }
    if (n == 0) break;
    bytes.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  if (failed) {
    result.status = ReadStatus::kFailed;
  } else if (bytes.size() > most) {
    result.status = ReadStatus::kTooLarge;
  } else {
    result.status = ReadStatus::kRead;
    result.bytes = std::move(bytes);
  }
  return result;
}

}  // namespace

FileBytes ReadRegularFile(const fs::path& path, std::uintmax_t maxBytes) { return ReadBounded(path, maxBytes, false); }

std::optional<std::string> ReadFile(const fs::path& path, std::uintmax_t maxBytes) {
  FileBytes read = ReadBounded(path, maxBytes, false);
  if (read.status != ReadStatus::kRead) return std::nullopt;
  return std::move(read.bytes);
}

std::optional<std::string> ReadFileHead(const fs::path& path, std::size_t most) {
  FileBytes read = ReadBounded(path, most, true);
  if (read.status != ReadStatus::kRead) return std::nullopt;
  return std::move(read.bytes);
}

static fs::path XdgFolder(const char* var, const char* fallback) {
  const char* v = std::getenv(var);
  fs::path base;
  if (v && *v && fs::path(v).is_absolute()) {
    base = v;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home || !fs::path(home).is_absolute()) return {};
    base = fs::path(home) / fallback;
  }
  return base / kAppId;
}

fs::path ConfigFolder() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }
fs::path CacheFolder() { return XdgFolder("XDG_CACHE_HOME", ".cache"); }

fs::path ExecutableFile() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : p;
}

static fs::path& ResourcesOverride() {
  static fs::path p;
  return p;
}

fs::path ResourcesFolder() {
  if (!ResourcesOverride().empty()) return ResourcesOverride();
  fs::path exe = ExecutableFile();
  if (exe.empty()) return {};
  return exe.parent_path().parent_path() / "Resources";
}

void SetResourcesFolder(fs::path folder) { ResourcesOverride() = std::move(folder); }

}  // namespace fw
