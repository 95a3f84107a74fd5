// Points XDG_CACHE_HOME at a fresh temporary folder for one test and gives the
// resolution index a clean start, so no test touches the real cache.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "framework/Core.h"
#include "puzzle/CacheFileWriter.h"
#include "puzzle/CacheModule.h"

class TempCacheHome {
 public:
  TempCacheHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessora-puzzle-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    if (const char* old = getenv("XDG_CACHE_HOME")) oldValue_ = old;
    setenv("XDG_CACHE_HOME", root_.c_str(), 1);
    ResetIndex();
  }
  ~TempCacheHome() {
    if (oldValue_) setenv("XDG_CACHE_HOME", oldValue_->c_str(), 1);
    else unsetenv("XDG_CACHE_HOME");
    // Files still on their way to the folder land before it goes.
    CacheFileWriter::Flush();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
    ResetIndex();
  }
  TempCacheHome(const TempCacheHome&) = delete;
  TempCacheHome& operator=(const TempCacheHome&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path CacheFolder() const { return root_ / fw::kAppId; }

  static void ResetIndex() {
    CacheModule::sMultiKey.clear();
    CacheModule::sMultiKeyResolutionList.clear();
    CacheModule::bLoadedCache = false;
    CacheModule::multiKeysSaved = false;
    CacheModule::multiKeysWriteFailed = false;
    CacheModule::unwritableCacheFolder.clear();
  }

 private:
  std::filesystem::path root_;
  std::optional<std::string> oldValue_;
};
