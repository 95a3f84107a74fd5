// Temporary folders and environment for tests, benchmarks and fuzz targets:
// nothing they do reaches the user's own settings, cache or resources.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// A fresh folder under the system's temporary folder, removed with
// everything in it (read-only parts included) when the object goes.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "tessora-test");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Environment variables set for a scope; each gets its old value (or its
// absence) back when the object goes, in reverse order of setting.
class ScopedEnv {
 public:
  ScopedEnv() = default;
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

  void Set(const std::string& name, const std::string& value);
  void Unset(const std::string& name);

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Which variables a TempHome points into its folder.
enum class HomeScope {
  CacheOnly,  // XDG_CACHE_HOME
  Full,       // HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME
};

// A private home for the settings and the picture cache: a temporary folder
// with "config" and "cache" inside (the cache home made, the config home
// not), the variables pointed at them. Pictures
// still on their way to the cache are written before the folder goes.
class TempHome {
 public:
  explicit TempHome(HomeScope scope = HomeScope::Full, const std::string& prefix = "tessora-home");
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::filesystem::path& Root() const { return folder_.Path(); }
  std::filesystem::path ConfigHome() const { return Root() / "config"; }
  std::filesystem::path CacheHome() const { return Root() / "cache"; }
  // The game's own cache folder inside CacheHome (not made here).
  std::filesystem::path CacheFolder() const;

 private:
  TempFolder folder_;
  ScopedEnv env_;
};

// An empty Resources folder of the scope's own, in force while it lives.
class TempResources {
 public:
  explicit TempResources(const std::string& prefix = "tessora-resources");
  ~TempResources();
  TempResources(const TempResources&) = delete;
  TempResources& operator=(const TempResources&) = delete;

  const std::filesystem::path& Path() const { return folder_.Path(); }

 private:
  TempFolder folder_;
};

}  // namespace test_support
