#include "framework/Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "framework/Core.h"

namespace fw {
namespace fs = std::filesystem;

bool WriteFileAtomic(const fs::path& path, const std::string& bytes) {
  if (path.empty()) return false;
  fs::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  std::random_device rd;
  std::string tmpName = "." + path.filename().string() + ".tmp" + std::to_string(rd() % 1000000);
  fs::path tmp = folder / tmpName;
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
  if (!ok) ::unlink(tmp.c_str());
  return ok;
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
