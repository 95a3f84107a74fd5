#include "framework/Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <chrono>
#include <mutex>
#include <random>
#include <set>
#include <sstream>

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

// Makes a rename inside the folder survive a power loss.
void SyncFolder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string TemporaryNameFor(const std::string& fileName) {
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

bool WriteFileAtomic(const fs::path& path, const std::string& bytes) {
  if (path.empty()) return false;
  fs::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  fs::path tmp = folder / TemporaryNameFor(path.filename().string());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const char* p = bytes.data();
  size_t left = bytes.size();
  bool ok = true;
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  SyncFolder(folder);
  // Temporaries that a killed write left behind go at the first write of
  // the run into their folder.
  bool sweep = false;
  {
    std::lock_guard<std::mutex> lock(SweptMutex());
    sweep = SweptFolders().insert(folder).second;
  }
  if (sweep) RemoveStaleTemporaries(folder, kStaleTemporaryAge);
  return true;
}

std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return ss.str();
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
