#include "framework/Files.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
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

namespace fw {
namespace fs = std::filesystem;

namespace {

// Marks the names of the game's own temporaries and replace locks.
constexpr std::string_view kTemporaryMark = ".tessora-tmp";
constexpr std::string_view kReplaceLockMark = ".tessora-lock";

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

std::string ReplaceLockNameFor(const std::string& fileName) {
  return "." + fileName + std::string(kReplaceLockMark);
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

// A new temporary beside path, opened for writing; a name that is taken
// belongs to someone else's write or to a killed one: it is left alone and
// another name is tried.
int OpenTemporary(const fs::path& folder, const fs::path& path, fs::path& tmp) {
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < kTemporaryNameTries; ++tries) {
    tmp = folder / TemporaryNameFor(path.filename().string());
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST && errno != EINTR) break;
  }
  return fd;
}

// Writes the bytes into the open temporary and makes them durable; closes
// it. 0, or the error of the step that failed.
int FillTemporary(int fd, const fs::path& path, const std::string& bytes) {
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
  return failure;
}

std::string HostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return "unknown";
  return name;
}

// What a replace lock holds: a line of its own, the computer and the
// process that made it.
std::string ReplaceLockText() {
  return "tessora replace lock\n" + HostName() + "\n" + std::to_string(::getpid()) + "\n";
}

enum class LockLook { kGone, kHeld, kStale, kNotOurs };

// Looks at the replace lock in the way: one made by a process of this
// computer that is gone, or one older than kStaleReplaceLockAge, was left
// by a crash. Anything that is not a lock of ours is never touched.
LockLook LookAtReplaceLock(const fs::path& lock, struct stat& seen) {
  if (::lstat(lock.c_str(), &seen) != 0) return errno == ENOENT ? LockLook::kGone : LockLook::kNotOurs;
  if (!S_ISREG(seen.st_mode)) return LockLook::kNotOurs;
  const std::optional<std::string> text = ReadFileHead(lock, 512);
  if (!text) return LockLook::kGone;
  const std::string head = "tessora replace lock\n";
  if (text->compare(0, head.size(), head) != 0) {
    // A lock whose text is not written yet, or someone else's file.
    if (text->empty() || head.compare(0, text->size(), *text) == 0) return LockLook::kHeld;
    return LockLook::kNotOurs;
  }
  const auto age = std::chrono::system_clock::now() -
                   std::chrono::system_clock::time_point(std::chrono::seconds(seen.st_mtim.tv_sec));
  if (age >= kStaleReplaceLockAge) return LockLook::kStale;
  const size_t hostEnd = text->find('\n', head.size());
  if (hostEnd == std::string::npos) return LockLook::kHeld;
  const std::string host = text->substr(head.size(), hostEnd - head.size());
  const long pid = std::atol(text->c_str() + hostEnd + 1);
  if (host == HostName() && pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
    return LockLook::kStale;
  return LockLook::kHeld;
}

std::mutex& StaleLockSeamMutex() {
  static auto* m = new std::mutex;
  return *m;
}
std::function<void()>& StaleLockSeam() {
  static auto* call = new std::function<void()>;
  return *call;
}

void BeforeClearingStaleLock() {
  std::function<void()> call;
  {
    std::lock_guard<std::mutex> lock(StaleLockSeamMutex());
    call = StaleLockSeam();
  }
  if (call) call();
}

// The lock that keeps other copies of the game from replacing the file
// while this one looks at it and replaces it: a file of its own, which the
// lock's name is given to with link() (refused when the name is taken, on
// network file systems too).
class ReplaceLock {
 public:
  // Waits until the lock is had; false when none can be made here (the
  // write then goes on without it). error: why waiting failed.
  bool Take(const fs::path& file, std::error_code& error) {
    fs::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    lock_ = folder / ReplaceLockNameFor(file.filename().string());
    fs::path mine;
    const int fd = OpenTemporary(folder, file, mine);
    if (fd < 0) return false;
    const std::string text = ReplaceLockText();
    struct stat own {};
    const bool made = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                      ::fstat(fd, &own) == 0;
    ::close(fd);
    if (!made) {
      ::unlink(mine.c_str());
      return false;
    }
    // A holder lets go within a look and a rename; a crashed one's lock is
    // stale after kStaleReplaceLockAge at most.
    const auto deadline = std::chrono::steady_clock::now() + 2 * kStaleReplaceLockAge;
    bool had = false;
    while (true) {
      const bool linked = ::link(mine.c_str(), lock_.c_str()) == 0;
      const int why = errno;
      struct stat now {};
      // Over a network the answer of link() can be lost: the count of names
      // tells.
      if (linked || (::lstat(mine.c_str(), &now) == 0 && now.st_nlink == 2)) {
        had = true;
        break;
      }
      if (why != EEXIST) break;  // no second names on this file system
      struct stat seen {};
      const LockLook look = LookAtReplaceLock(lock_, seen);
      if (look == LockLook::kNotOurs) break;
      if (look == LockLook::kStale) {
        BeforeClearingStaleLock();
        if (!ClearStale(folder, file, seen)) break;  // it cannot be cleared away here
        continue;
      }
      if (look == LockLook::kHeld) {
        if (std::chrono::steady_clock::now() >= deadline) {
          error = SystemError(EBUSY);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    ::unlink(mine.c_str());
    if (had) {
      device_ = own.st_dev;
      inode_ = own.st_ino;
      held_ = true;
    }
    return had;
  }
  // Clears the stale lock seen away. Another game that found it stale too
  // may have cleared it and taken the lock since the look, so the name is
  // first moved to a temporary of this game's own (rename is one step) and
  // what was moved is looked at: the stale file is removed, a fresh lock
  // goes back under its name for its holder. (A third game that takes the
  // free name in that moment would hold the lock beside the one put back:
  // that takes a crash and three games saving in the same moment.) False
  // when nothing can be cleared away here.
  bool ClearStale(const fs::path& folder, const fs::path& file, const struct stat& seen) {
    fs::path aside;
    const int fd = OpenTemporary(folder, file, aside);
    if (fd < 0) return false;
    ::close(fd);
    bool cleared = true;
    if (::rename(lock_.c_str(), aside.c_str()) != 0) {
      cleared = errno == ENOENT;  // another game cleared it first
    } else {
      struct stat moved {};
      const bool stale = ::lstat(aside.c_str(), &moved) == 0 && moved.st_dev == seen.st_dev &&
                         moved.st_ino == seen.st_ino;
      if (!stale) ::link(aside.c_str(), lock_.c_str());
    }
    ::unlink(aside.c_str());
    return cleared;
  }

  ~ReplaceLock() {
    if (!held_) return;
    // Ours still (a holder that took more than the stale age may have lost it).
    struct stat st {};
    if (::lstat(lock_.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_) ::unlink(lock_.c_str());
  }

 private:
  fs::path lock_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  bool held_ = false;
};

}  // namespace

void SetBeforeClearingStaleLockForTesting(std::function<void()> call) {
  std::lock_guard<std::mutex> lock(StaleLockSeamMutex());
  StaleLockSeam() = std::move(call);
}

namespace {

// Writes the bytes into a new temporary beside path, makes them durable,
// then lets place() give the temporary the file's name; a temporary that
// did not get it is removed. The folder is synced once it did.
bool WriteThroughTemporary(const fs::path& path, const std::string& bytes, std::error_code* error,
                           const std::function<std::error_code(const fs::path& tmp)>& place) {
  auto fail = [error](std::error_code code) {
    if (error) *error = code;
    return false;
  };
  if (path.empty()) return fail(SystemError(ENOENT));
  fs::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  fs::path tmp;
  const int fd = OpenTemporary(folder, path, tmp);
  if (fd < 0) return fail(SystemError(errno));
  std::error_code failure;
  if (const int filling = FillTemporary(fd, path, bytes)) failure = SystemError(filling);
  if (!failure) failure = place(tmp);
  if (failure) {
    ::unlink(tmp.c_str());
    return fail(failure);
  }
  if (error) error->clear();
  SyncFolder(folder, path);
  return true;
}

}  // namespace

bool WriteFileAtomic(const fs::path& path, const std::string& bytes, std::error_code* error) {
  return WriteFileAtomic(path, bytes, error, ReplaceOptions{});
}

bool WriteFileAtomic(const fs::path& path, const std::string& bytes, std::error_code* error,
                     const ReplaceOptions& options) {
  return WriteThroughTemporary(path, bytes, error, [&](const fs::path& tmp) {
    std::error_code failure;
    ReplaceLock lock;
    if (options.lockOutOtherWriters) lock.Take(path, failure);
    if (!failure && options.beforeReplace) failure = options.beforeReplace();
    if (!failure && ::rename(tmp.c_str(), path.c_str()) != 0) failure = SystemError(errno);
    return failure;
  });
}

bool WriteNewFile(const fs::path& path, const std::string& bytes, std::error_code* error) {
  return WriteThroughTemporary(path, bytes, error, [&](const fs::path& tmp) { return RenameNoReplace(tmp, path); });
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
