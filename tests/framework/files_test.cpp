// Atomic writes leave nothing behind: temporaries a killed write left in a
// folder go at the first write of the next run into that folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <chrono>
#include <fstream>
#include <set>
#include <string>

#include "framework/Files.h"

namespace {

namespace fs = std::filesystem;

TEST(Files, TemporaryNames) {
  EXPECT_TRUE(fw::IsTemporaryName(fw::TemporaryNameFor("preferences")));
  EXPECT_TRUE(fw::IsTemporaryName(".1 3 0 800.dat.tmp123"));
  for (const char* name : {"preferences", ".preferences.tmp", ".preferences.tmp12a", "preferences.tmp12", ".tmp12",
                           ".preferences.tmp-1", "cache.db"})
    EXPECT_FALSE(fw::IsTemporaryName(name)) << name;
}

TEST(Files, StaleTemporariesGoAtTheFirstWriteIntoTheirFolder) {
  std::string tmpl = (fs::temp_directory_path() / "tessora-files-XXXXXX").string();
  const fs::path folder = ::mkdtemp(tmpl.data());
  auto make = [&](const std::string& name, bool old) {
    std::ofstream(folder / name) << std::string(1000, 'x');
    if (old) fs::last_write_time(folder / name, fs::file_time_type::clock::now() - std::chrono::hours(1));
  };
  make(".preferences.tmp4711", true);      // left by a killed save
  make(".gloss 800.dat.tmp99", true);      // any of our files
  make(".preferences.tmp815", false);      // a write that may still run
  make("preferences.tmp12", true);         // not one of ours
  make("notes.txt", true);
  fs::create_directory(folder / ".dir.tmp1");
  fs::last_write_time(folder / ".dir.tmp1", fs::file_time_type::clock::now() - std::chrono::hours(1));

  ASSERT_TRUE(fw::WriteFileAtomic(folder / "preferences", "new"));
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder)) left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"preferences", ".preferences.tmp815", "preferences.tmp12", "notes.txt",
                                         ".dir.tmp1"}));
  EXPECT_EQ(fw::ReadFile(folder / "preferences"), "new");
  fs::remove_all(folder);
}

}  // namespace
