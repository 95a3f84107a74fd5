#include "support/TempHome.h"

#include <stdlib.h>

#include <cstdlib>
#include <system_error>

#include "framework/Core.h"
#include "framework/Files.h"
#include "puzzle/CacheFileWriter.h"

namespace test_support {

namespace fs = std::filesystem;

TempFolder::TempFolder(const std::string& prefix) {
  std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // A test may have taken the owner's rights away; give them back first.
  for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

ScopedEnv::~ScopedEnv() {
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->second)
      ::setenv(it->first.c_str(), it->second->c_str(), 1);
    else
      ::unsetenv(it->first.c_str());
  }
}

void ScopedEnv::Set(const std::string& name, const std::string& value) {
  const char* old = std::getenv(name.c_str());
  saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  ::setenv(name.c_str(), value.c_str(), 1);
}

void ScopedEnv::Unset(const std::string& name) {
  const char* old = std::getenv(name.c_str());
  saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  ::unsetenv(name.c_str());
}

TempHome::TempHome(HomeScope scope, const std::string& prefix) : folder_(prefix) {
  if (scope == HomeScope::Full) {
    env_.Set("HOME", Root().string());
    env_.Set("XDG_CONFIG_HOME", ConfigHome().string());
  }
  env_.Set("XDG_CACHE_HOME", CacheHome().string());
  // The cache home exists, as on a desktop; the game's own folders in it and
  // in the config home are left for the game to make.
  std::error_code ec;
  fs::create_directories(CacheHome(), ec);
}

TempHome::~TempHome() {
  // Files still on their way to the folder land before it goes.
  CacheFileWriter::Flush();
}

fs::path TempHome::CacheFolder() const { return CacheHome() / fw::kAppId; }

TempResources::TempResources(const std::string& prefix) : folder_(prefix) {
  fw::SetResourcesFolder(folder_.Path());
}

TempResources::~TempResources() { fw::SetResourcesFolder({}); }

}  // namespace test_support
