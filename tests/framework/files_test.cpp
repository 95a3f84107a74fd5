// Atomic writes leave nothing behind and replace nothing but their file;
// the temporaries a killed write of a file left go, and nothing else.
// Reading takes regular files only, within a bound.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <optional>
#include <string>
#include <thread>

#include "framework/Files.h"

namespace {

namespace fs = std::filesystem;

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

TEST(Files, TemporaryNamesSayWhichFileTheyAreFor) {
  const std::string made = fw::TemporaryNameFor("preferences");
  EXPECT_EQ(fw::TemporaryOwner(made), "preferences") << made;
  struct Case {
    const char* name;
    std::optional<std::string> owner;
  } cases[] = {
      {".1 3 0 800.dat.tessora-tmp123", "1 3 0 800.dat"},
      {".preferences.tessora-tmp0", "preferences"},
      {"..hidden.tessora-tmp5", ".hidden"},
      {".preferences.tmp12", std::nullopt},  // no mark of the game
      {".vimrc.tmp1", std::nullopt},
      {".preferences.tessora-tmp", std::nullopt},
      {".preferences.tessora-tmp12a", std::nullopt},
      {".preferences.tessora-tmp-1", std::nullopt},
      {"preferences.tessora-tmp12", std::nullopt},
      {".tessora-tmp12", std::nullopt},
      {"cache.db", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fw::TemporaryOwner(c.name), c.owner) << c.name;
    EXPECT_EQ(fw::IsTemporaryName(c.name), c.owner.has_value()) << c.name;
  }
}

// Only what killed writes of the file itself left goes: names of the form
// the game makes for that file, regular files, old enough that no write
// can still be running. The folder may be the player's own (a settings
// file linked into a folder of dotfiles).
TEST(Files, OnlyTheFilesOwnStaleTemporariesGo) {
  Folder folder;
  const fs::path& f = folder.path;
  auto make = [&](const std::string& name, bool old) {
    std::ofstream(f / name) << std::string(1000, 'x');
    if (old) fs::last_write_time(f / name, fs::file_time_type::clock::now() - std::chrono::hours(1));
  };
  const std::set<std::string> kept = {
      ".vimrc.tmp1", ".notes.tmp42", ".thesis.odt.tmp7",  // the player's, whatever they look like
      ".preferences.tmp4711",                             // no mark of the game
      ".notes.tessora-tmp3",                              // ours, but of another file
      ".preferences.tessora-tmp815",                      // a write that may still run
      "preferences.tessora-tmp12", "notes.txt"};
  for (const std::string& name : kept) make(name, name != ".preferences.tessora-tmp815");
  make(".preferences.tessora-tmp99", true);  // left by a killed write of this file
  fs::create_directory(f / ".preferences.tessora-tmp1");
  fs::create_symlink(f / "notes.txt", f / ".preferences.tessora-tmp2");
  std::ofstream(f / "preferences") << "old";

  EXPECT_EQ(fw::RemoveStaleTemporariesOf(f / "preferences"), 1);
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(f)) left.insert(entry.path().filename().string());
  std::set<std::string> expected = kept;
  expected.insert({".preferences.tessora-tmp1", ".preferences.tessora-tmp2", "preferences"});
  EXPECT_EQ(left, expected);
  EXPECT_EQ(fw::ReadFile(f / "notes.txt"), std::string(1000, 'x')) << "a link was followed";

  // The folder was read once: a temporary that turns up later is left to
  // the next run (it may be a write of another game that is quitting).
  make(".preferences.tessora-tmp98", true);
  EXPECT_EQ(fw::RemoveStaleTemporariesOf(f / "preferences"), 0);
  EXPECT_TRUE(fs::exists(f / ".preferences.tessora-tmp98"));
  fw::ForgetSweptFoldersForTesting();
  EXPECT_EQ(fw::RemoveStaleTemporariesOf(f / "preferences"), 1);
}

// A write that fails (here past the limit on file size, the signal of that
// limit passed over as the game does) keeps the old file and leaves no
// temporary of its own; what others left is not its business.
TEST(Files, AWriteThatFailsLeavesTheOldFileAndNoTemporary) {
  Folder folder;
  const fs::path& f = folder.path;
  ASSERT_TRUE(fw::WriteFileAtomic(f / "data", "old bytes"));
  std::ofstream(f / ".data.tessora-tmp4711") << "another write's";

  struct sigaction passOver {}, old {};
  passOver.sa_handler = [](int) {};
  sigemptyset(&passOver.sa_mask);
  ASSERT_EQ(::sigaction(SIGXFSZ, &passOver, &old), 0);
  struct rlimit limit {}, before {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  limit = before;
  limit.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  std::error_code replaced, made;
  const bool replacedWritten = fw::WriteFileAtomic(f / "data", std::string(100000, 'y'), &replaced);
  const bool madeWritten = fw::WriteNewFile(f / "new", std::string(100000, 'y'), &made);
  ::setrlimit(RLIMIT_FSIZE, &before);
  ::sigaction(SIGXFSZ, &old, nullptr);

  EXPECT_FALSE(replacedWritten);
  EXPECT_EQ(replaced, std::errc::file_too_large);
  EXPECT_FALSE(madeWritten);
  EXPECT_EQ(made, std::errc::file_too_large);
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(f)) left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"data", ".data.tessora-tmp4711"}));
  EXPECT_EQ(fw::ReadFile(f / "data"), "old bytes");

  // The look before the rename throws (no memory left, say): the same, and
  // the replace lock goes too.
  fw::ReplaceOptions throwing;
  throwing.lockOutOtherWriters = true;
  throwing.beforeReplace = [](const std::function<void()>&) -> std::error_code { throw std::bad_alloc(); };
  EXPECT_THROW(fw::WriteFileAtomic(f / "data", "thrown", nullptr, throwing), std::bad_alloc);
  left.clear();
  for (const auto& entry : fs::directory_iterator(f)) left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"data", ".data.tessora-tmp4711"}));
  EXPECT_EQ(fw::ReadFile(f / "data"), "old bytes");
}

// A new file or a rename onto a name never replaces what has that name.
TEST(Files, NothingThatHasTheNameIsReplaced) {
  Folder folder;
  const fs::path& f = folder.path;
  std::ofstream(f / "file") << "theirs";
  fs::create_directory(f / "folder");
  fs::create_symlink(f / "nowhere", f / "link");
  for (const char* taken : {"file", "folder", "link"}) {
    SCOPED_TRACE(taken);
    std::ofstream(f / "mine") << "mine";
    EXPECT_EQ(fw::RenameNoReplace(f / "mine", f / taken), std::errc::file_exists);
    EXPECT_EQ(fw::ReadFile(f / "mine"), "mine");
    std::error_code error;
    EXPECT_FALSE(fw::WriteNewFile(f / taken, "mine", &error));
    EXPECT_EQ(error, std::errc::file_exists);
  }
  EXPECT_EQ(fw::ReadFile(f / "file"), "theirs");
  EXPECT_TRUE(fs::is_directory(f / "folder"));
  EXPECT_EQ(fs::read_symlink(f / "link"), f / "nowhere");

  EXPECT_FALSE(fw::RenameNoReplace(f / "mine", f / "free"));
  EXPECT_EQ(fw::ReadFile(f / "free"), "mine");
  EXPECT_FALSE(fs::exists(f / "mine"));
  EXPECT_TRUE(fw::WriteNewFile(f / "new", "new"));
  EXPECT_EQ(fw::ReadFile(f / "new"), "new");
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(f)) left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"file", "folder", "link", "free", "new"}));
}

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
