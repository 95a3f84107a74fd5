// A private folder for the whole fuzzing run, removed when the program exits.
// The exit handler is registered at the first use, so it runs before the
// static objects made earlier are destroyed.
#pragma once

#include <cstdlib>
#include <filesystem>

#include "support/TempHome.h"

inline const std::filesystem::path& RunFolder() {
  static test_support::TempFolder* folder = nullptr;
  if (!folder) {
    folder = new test_support::TempFolder("tessora-fuzz");
    std::atexit([] {
      delete folder;
      folder = nullptr;
    });
  }
  return folder->Path();
}
