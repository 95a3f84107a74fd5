// Atomic writes leave nothing behind: temporaries a killed write left in a
// folder go at the first write of the next run into that folder. Reading
// takes regular files only, within a bound.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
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

// A write that fails (here past the limit on file size, the signal of that
// limit passed over as the game does) keeps the old file, leaves no
// temporary of its own and still clears what a killed write left.
TEST(Files, AWriteThatFailsLeavesNoTemporaryAndClearsStaleOnes) {
  std::string tmpl = (fs::temp_directory_path() / "tessora-files-XXXXXX").string();
  const fs::path folder = ::mkdtemp(tmpl.data());
  const fs::path other = folder / "sub";
  fs::create_directory(other);
  ASSERT_TRUE(fw::WriteFileAtomic(other / "data", "old bytes"));  // swept: nothing there yet
  std::ofstream(other / ".data.tmp4711") << std::string(1000, 'x');
  fs::last_write_time(other / ".data.tmp4711", fs::file_time_type::clock::now() - std::chrono::hours(1));
  const fs::path fresh = folder / "fresh";
  fs::create_directory(fresh);
  std::ofstream(fresh / ".data.tmp4711") << std::string(1000, 'x');
  fs::last_write_time(fresh / ".data.tmp4711", fs::file_time_type::clock::now() - std::chrono::hours(1));

  struct sigaction passOver {}, old {};
  passOver.sa_handler = [](int) {};
  sigemptyset(&passOver.sa_mask);
  ASSERT_EQ(::sigaction(SIGXFSZ, &passOver, &old), 0);
  struct rlimit limit {}, before {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  limit = before;
  limit.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  std::error_code again, first;
  const bool againWritten = fw::WriteFileAtomic(other / "data", std::string(100000, 'y'), &again);
  const bool firstWritten = fw::WriteFileAtomic(fresh / "data", std::string(100000, 'y'), &first);
  ::setrlimit(RLIMIT_FSIZE, &before);
  ::sigaction(SIGXFSZ, &old, nullptr);

  EXPECT_FALSE(againWritten);
  EXPECT_EQ(again, std::errc::file_too_large);
  EXPECT_FALSE(firstWritten);
  EXPECT_EQ(first, std::errc::file_too_large);
  auto names = [](const fs::path& f) {
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(f)) left.insert(entry.path().filename().string());
    return left;
  };
  // A folder swept before keeps what came later (it may be a write of
  // another game); the first write into a folder clears it even when it fails.
  EXPECT_EQ(names(other), (std::set<std::string>{"data", ".data.tmp4711"}));
  EXPECT_EQ(fw::ReadFile(other / "data"), "old bytes");
  EXPECT_EQ(names(fresh), std::set<std::string>{});
  fs::remove_all(folder);
}

// A folder of its own, removed with what it holds.
struct Folder {
  Folder() {
    std::string tmpl = (fs::temp_directory_path() / "tessora-files-XXXXXX").string();
    path = ::mkdtemp(tmpl.data());
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path path;
};

// A device or a pipe is refused before it is read (a pipe without a writer
// would block the open; /dev/zero never ends), a file longer than the bound
// after at most one byte beyond it.
TEST(Files, ReadingTakesRegularFilesWithinTheBound) {
  Folder folder;
  const fs::path& f = folder.path;
  std::ofstream(f / "ten") << "0123456789";
  ASSERT_EQ(::mkfifo((f / "pipe").c_str(), 0600), 0);
  fs::create_symlink(f / "ten", f / "link to ten");
  fs::create_symlink(f / "pipe", f / "link to pipe");
  fs::create_directory(f / "folder");
  struct Case {
    const char* what;
    fs::path path;
    std::uintmax_t bound;
    fw::ReadStatus status;
    std::string bytes;
  };
  const Case cases[] = {
      {"a file", f / "ten", 10, fw::ReadStatus::kRead, "0123456789"},
      {"a link to a file", f / "link to ten", 10, fw::ReadStatus::kRead, "0123456789"},
      {"one byte over", f / "ten", 9, fw::ReadStatus::kTooLarge, ""},
      {"an endless device", "/dev/zero", 10, fw::ReadStatus::kNotRegular, ""},
      {"a pipe without a writer", f / "pipe", 10, fw::ReadStatus::kNotRegular, ""},
      {"a link to a pipe", f / "link to pipe", 10, fw::ReadStatus::kNotRegular, ""},
      {"a folder", f / "folder", 10, fw::ReadStatus::kNotRegular, ""},
      {"nothing", f / "missing", 10, fw::ReadStatus::kMissing, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fw::FileBytes read = fw::ReadRegularFile(c.path, c.bound);
    EXPECT_EQ(read.status, c.status);
    EXPECT_EQ(read.bytes, c.bytes);
    EXPECT_EQ(fw::ReadFile(c.path, c.bound).has_value(), c.status == fw::ReadStatus::kRead);
  }
  EXPECT_EQ(fw::ReadFileHead(f / "ten", 4), "0123");
  EXPECT_EQ(fw::ReadFileHead(f / "pipe", 4), std::nullopt);
  EXPECT_EQ(fw::ReadFileHead("/dev/zero", 4), std::nullopt);
}

TEST(Files, FollowLinksGivesTheFileAtTheEndOfTheChain) {
  Folder folder;
  const fs::path& f = folder.path;
  fs::create_directory(f / "dotfiles");
  fs::create_symlink(f / "dotfiles" / "prefs", f / "absolute");
  fs::create_symlink("dotfiles/prefs", f / "relative");
  fs::create_symlink("relative", f / "chain");
  fs::create_symlink("loop2", f / "loop1");
  fs::create_symlink("loop1", f / "loop2");
  EXPECT_EQ(fw::FollowLinks(f / "plain"), f / "plain");
  EXPECT_EQ(fw::FollowLinks(f / "absolute"), f / "dotfiles" / "prefs");
  EXPECT_EQ(fw::FollowLinks(f / "relative"), f / "dotfiles/prefs");
  EXPECT_EQ(fw::FollowLinks(f / "chain"), f / "dotfiles/prefs");
  EXPECT_EQ(fw::FollowLinks(f / "loop1"), std::nullopt);
}

}  // namespace
