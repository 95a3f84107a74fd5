#include "framework/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "framework/Core.h"
#include "framework/ReplaceLock.h"
#include "framework/TestSeam.h"

namespace fw {
namespace fs = std::filesystem;

namespace {

// Marks the names of the game's own temporaries.
constexpr std::string_view kTemporaryMark = ".tessora-tmp";

// What the first look into each folder found: the temporaries of ours
// there, by the name of the file each was for. Never destroyed: a write
// may still run on another thread while the statics go at exit.
std::mutex& SweptMutex() {
  static auto* m = new std::mutex;
  return *m;
}
using TemporariesByFile = std::map<std::string, std::vector<std::string>>;
std::map<fs::path, TemporariesByFile>& SweptFolders() {
  static auto* folders = new std::map<fs::path, TemporariesByFile>;
  return *folders;
}

// The testing hook's slow syncs.
struct SyncDelay {
  std::chrono::milliseconds delay{0};
  std::string fileName;
};
TestSeam<SyncDelay>& TheSyncDelay() {
  static auto* seam = [] {
    SyncDelay fromEnvironment;
    if (const char* ms = std::getenv("TESSORA_TEST_SYNC_DELAY_MS"))
      fromEnvironment.delay = std::chrono::milliseconds(std::atoi(ms));
    if (const char* name = std::getenv("TESSORA_TEST_SYNC_DELAY_FILE")) fromEnvironment.fileName = name;
    return new TestSeam<SyncDelay>(std::move(fromEnvironment));
  }();
  return *seam;
}

void HoldSyncForTesting(const fs::path& file) {
  const SyncDelay d = TheSyncDelay().Get();
  if (d.delay.count() > 0 && (d.fileName.empty() || d.fileName == file.filename().string()))
    std::this_thread::sleep_for(d.delay);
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
  TheSyncDelay().Set(SyncDelay{delay, fileName});
}

namespace {

using TemporaryNames = std::function<std::string(const std::string&)>;
TestSeam<TemporaryNames>& TheTemporaryNames() {
  static auto* seam = new TestSeam<TemporaryNames>;
  return *seam;
}

}  // namespace

void SetTemporaryNamesForTesting(std::function<std::string(const std::string& fileName)> names) {
  TheTemporaryNames().Set(std::move(names));
}

std::string TemporaryNameFor(const std::string& fileName) {
  if (const TemporaryNames names = TheTemporaryNames().Get()) return names(fileName);
  std::random_device rd;
  return "." + fileName + std::string(kTemporaryMark) + std::to_string(rd() % 1000000);
}

std::optional<std::string> TemporaryOwner(const std::string& name) {
  if (name.size() < 2 || name[0] != '.') return std::nullopt;
  const size_t mark = name.rfind(kTemporaryMark);
  if (mark == std::string::npos || mark < 2) return std::nullopt;
  const size_t digits = mark + kTemporaryMark.size();
  if (digits == name.size()) return std::nullopt;
  for (size_t i = digits; i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return std::nullopt;
  return name.substr(1, mark - 1);
}

void ForgetSweptFoldersForTesting() {
  std::lock_guard<std::mutex> lock(SweptMutex());
  SweptFolders().clear();
}

int RemoveStaleTemporariesOf(const fs::path& file, std::chrono::seconds minimumAge) {
  fs::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  const std::string name = file.filename().string();
  std::vector<std::string> found;
  {
    std::lock_guard<std::mutex> lock(SweptMutex());
    auto [at, first] = SweptFolders().try_emplace(folder);
    if (first) {
      std::error_code ec;
      for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (std::optional<std::string> owner = TemporaryOwner(entry)) at->second[*owner].push_back(entry);
      }
    }
    auto mine = at->second.find(name);
    if (mine == at->second.end()) return 0;
    found = std::move(mine->second);
    at->second.erase(mine);
  }
  int removed = 0;
  const auto now = fs::file_time_type::clock::now();
  for (const std::string& entry : found) {
    const fs::path path = folder / entry;
    std::error_code ec;
    // Regular files only, never what a link points to.
    if (!fs::is_regular_file(fs::symlink_status(path, ec)) || ec) continue;
    const auto written = fs::last_write_time(path, ec);
    // A young one may belong to a write still running (another thread, or
    // a game that is quitting).
    if (ec || now - written < minimumAge) continue;
    if (fs::remove(path, ec)) ++removed;
  }
  return removed;
}

std::error_code RenameNoReplace(const fs::path& from, const fs::path& to) {
  auto fail = [](int code) { return std::error_code(code, std::generic_category()); };
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return fail(errno);
  // A file system that cannot refuse by itself: a second name refuses to
  // replace, then the first goes.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return {};
  }
  if (errno == EEXIST) return fail(EEXIST);
  // No second names there (or a folder): a look just before the rename.
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) return fail(EEXIST);
  if (errno != ENOENT) return fail(errno);
  if (::rename(from.c_str(), to.c_str()) != 0) return fail(errno);
  return {};
}

namespace {

std::error_code SystemError(int code) { return std::error_code(code, std::generic_category()); }

}  // namespace

// A name that is taken belongs to someone else's write or to a killed one:
// it is left alone and another name is tried.
int OpenNewTemporary(const fs::path& file, fs::path& temporary) {
  fs::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < kTemporaryNameTries; ++tries) {
    temporary = folder / TemporaryNameFor(file.filename().string());
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST && errno != EINTR) break;
  }
  return fd;
}

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

namespace {

// Writes the bytes into the open temporary and makes them durable; closes
// it. 0, or the error of the step that failed.
int FillTemporary(int fd, const fs::path& path, const std::string& bytes) {
  int failure = WriteAll(fd, bytes);
  if (failure == 0) HoldSyncForTesting(path);
  if (failure == 0 && ::fsync(fd) != 0) failure = errno;
  if (::close(fd) != 0 && failure == 0) failure = errno;
  return failure;
}

// Writes the bytes into a new temporary beside path, makes them durable,
// then lets place() give the temporary the file's name; a temporary that
// did not get it is removed, however place() ended (an error or an
// exception). The folder is synced once it did.
bool WriteThroughTemporary(const fs::path& path, const std::string& bytes, std::error_code* error,
                           const std::function<std::error_code(const fs::path& tmp)>& place) {
  auto fail = [error](std::error_code code) {
    if (error) *error = code;
    return false;
  };
  if (path.empty()) return fail(SystemError(ENOENT));
  fs::path tmp;
  const int fd = OpenNewTemporary(path, tmp);
  if (fd < 0) return fail(SystemError(errno));
  struct RemovedUnlessPlaced {
    const fs::path& tmp;
    bool placed = false;
    ~RemovedUnlessPlaced() {
      if (!placed) ::unlink(tmp.c_str());
    }
  } temporary{tmp};
  std::error_code failure;
  if (const int filling = FillTemporary(fd, path, bytes)) failure = SystemError(filling);
  if (!failure) failure = place(tmp);
  if (failure) return fail(failure);
  temporary.placed = true;
  if (error) error->clear();
  SyncFolder(tmp.parent_path(), path);
  return true;
}

// How often a writer that lost its replace lock while it looked takes it
// again before it gives up (EBUSY).
constexpr int kReplaceLockRounds = 4;

}  // namespace

bool WriteFileAtomic(const fs::path& path, const std::string& bytes, std::error_code* error) {
  return WriteFileAtomic(path, bytes, error, ReplaceOptions{});
}

bool WriteFileAtomic(const fs::path& path, const std::string& bytes, std::error_code* error,
                     const ReplaceOptions& options) {
  return WriteThroughTemporary(path, bytes, error, [&](const fs::path& tmp) -> std::error_code {
    for (int round = 0; round < kReplaceLockRounds; ++round) {
      ReplaceLock lock;
      std::error_code failure;
      bool held = false;
      if (options.lockOutOtherWriters) {
        const ReplaceLock::Outcome taken = lock.Take(path, &failure, options.lockWaitEnds);
        if (taken == ReplaceLock::Outcome::kFailed) return failure ? failure : SystemError(EBUSY);
        held = taken == ReplaceLock::Outcome::kHeld;
      }
      if (options.beforeReplace) {
        const std::function<void()> stillAtWork = [&lock] { lock.Renew(); };
        if ((failure = options.beforeReplace(stillAtWork))) return failure;
      }
      // Lost while it looked: another game may be inside now, and what the
      // look saw may be gone. Taken again, looked at again.
      if (held && !lock.Renew()) continue;
      if (::rename(tmp.c_str(), path.c_str()) != 0) return SystemError(errno);
      return {};
    }
    return SystemError(EBUSY);
  });
}

bool WriteNewFile(const fs::path& path, const std::string& bytes, std::error_code* error) {
  return WriteThroughTemporary(path, bytes, error, [&](const fs::path& tmp) { return RenameNoReplace(tmp, path); });
}

fs::path BackupNameOf(const fs::path& file, int index) {
  return file.string() + ".backup" + (index == 0 ? std::string() : "." + std::to_string(index));
}

std::error_code PlaceUnderBackupName(const fs::path& file,
                                     const std::function<std::error_code(const fs::path& name)>& place,
                                     fs::path* made) {
  for (int i = 0; i < kBackupNames; ++i) {
    const fs::path name = BackupNameOf(file, i);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(name, ec))) continue;
    ec = place(name);
    if (ec == std::errc::file_exists) continue;
    if (!ec && made) *made = name;
    return ec;
  }
  return SystemError(EEXIST);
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
  auto failedWith = [&result](int code) {
    result.status = (code == ENOENT || code == ENOTDIR) ? ReadStatus::kMissing : ReadStatus::kFailed;
    if (result.status == ReadStatus::kFailed) result.error = std::error_code(code, std::generic_category());
    return result;
  };
  if (::stat(path.c_str(), &st) != 0) return failedWith(errno);
  if (!S_ISREG(st.st_mode)) {
    result.status = ReadStatus::kNotRegular;
    return result;
  }
  // Without waiting, and checked again on what was opened: the name may
  // have been given to something else in between.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return failedWith(errno);
  const bool known = ::fstat(fd, &st) == 0;
  if (!known || !S_ISREG(st.st_mode)) {
    const int why = errno;
    ::close(fd);
    if (!known) return failedWith(why);
    result.status = ReadStatus::kNotRegular;
    return result;
  }
  // Larger than the bound already (a sparse file of a gigabyte): refused
  // without reading it.
  if (!cut && st.st_size > 0 && static_cast<std::uintmax_t>(st.st_size) > most) {
    ::close(fd);
    result.status = ReadStatus::kTooLarge;
    return result;
  }
  const std::uintmax_t limit = cut ? most : most + 1;  // one byte more tells a longer file
  std::string bytes;
  bytes.reserve(static_cast<size_t>(std::min<std::uintmax_t>(
      {static_cast<std::uintmax_t>(std::max<off_t>(st.st_size, 0)), limit, std::uintmax_t{64} << 20})));
  char chunk[64 * 1024];
  int failed = 0;
  while (bytes.size() < limit) {
    const size_t want = static_cast<size_t>(std::min<std::uintmax_t>(sizeof chunk, limit - bytes.size()));
    const ssize_t n = ::read(fd, chunk, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      failed = errno;
      break;
    }
    if (n == 0) break;
    bytes.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  if (failed) {
    result.status = ReadStatus::kFailed;
    result.error = std::error_code(failed, std::generic_category());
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
