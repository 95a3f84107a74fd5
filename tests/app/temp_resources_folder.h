// An empty Resources folder of the test's own, in force while it lives.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "framework/Files.h"

// Gives each test its own resources folder, named from the system temp folder, the prefix, the
// process id and the running test's name, so it must be built inside a running test.
class TempResourcesFolder {
 public:
  explicit TempResourcesFolder(const std::string& prefix)
      : path_(std::filesystem::temp_directory_path() /
              (prefix + "-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    // Clears leftovers from an earlier run with the same name, so the folder starts empty.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    fw::SetResourcesFolder(path_);
  }
  ~TempResourcesFolder() {
    // Resets the resources folder before deleting it; the error_code overload keeps a failed
    // delete from throwing out of the destructor.
    fw::SetResourcesFolder({});
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  // Not copyable, so only one destructor resets the setting and deletes the folder.
  TempResourcesFolder(const TempResourcesFolder&) = delete;
  TempResourcesFolder& operator=(const TempResourcesFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};
