// Atomic writes leave nothing behind and replace nothing but their file;
// the temporaries a killed write of a file left go, and nothing else;
// writes that other games may race take turns at the rename. Reading takes
// regular files only, within a bound.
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
#include <future>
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

// A write that other games may race takes the replace lock beside the file
// for its look and its rename: a held lock is waited for, one a crash left
// is cleared away, and anything that is not a lock of ours under its name
// is left alone (the write goes on without the lock). No lock is left.
TEST(Files, AReplaceLockIsWaitedForOrClearedWhenStale) {
  Folder folder;
  const fs::path& f = folder.path;
  const fs::path lock = f / fw::ReplaceLockNameFor("data");
  EXPECT_EQ(lock.filename(), ".data.tessora-lock");
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  auto lockText = [&](const std::string& onHost, long pid) {
    return "tessora replace lock\n" + onHost + "\n" + std::to_string(pid) + "\n";
  };
  // A process of this computer that is gone.
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  enum class Stands { kNothing, kHeldLock, kLockOfAGoneProcess, kOldLockOfAnotherComputer, kSomeoneElsesFile, kFolder };
  struct Case {
    const char* what;
    Stands stands;
    bool waits;      // the look comes only once the holder has let go
    bool leftAfter;  // what stood there is still there after the write
  } cases[] = {
      {"nothing", Stands::kNothing, false, false},
      {"a lock held by a live process", Stands::kHeldLock, true, false},
      {"the lock of a process that is gone", Stands::kLockOfAGoneProcess, false, false},
      {"an old lock of another computer", Stands::kOldLockOfAnotherComputer, false, false},
      {"someone else's file", Stands::kSomeoneElsesFile, false, true},
      {"a folder", Stands::kFolder, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(fw::WriteFileAtomic(f / "data", "old"));
    switch (c.stands) {
      case Stands::kNothing: break;
      case Stands::kHeldLock: std::ofstream(lock) << lockText(host, ::getpid()); break;
      case Stands::kLockOfAGoneProcess: std::ofstream(lock) << lockText(host, gone); break;
      case Stands::kOldLockOfAnotherComputer:
        std::ofstream(lock) << lockText("elsewhere.example", 1);
        fs::last_write_time(lock, fs::file_time_type::clock::now() - std::chrono::hours(1));
        break;
      case Stands::kSomeoneElsesFile: std::ofstream(lock) << "notes"; break;
      case Stands::kFolder: fs::create_directory(lock); break;
    }
    std::atomic<bool> letGo{false};
    std::thread holder([&] {
      if (c.stands != Stands::kHeldLock) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      letGo = true;
      fs::remove(lock);
    });
    bool lookedWhileHeld = false;
    fw::ReplaceOptions options;
    options.lockOutOtherWriters = true;
    options.beforeReplace = [&]() -> std::error_code {
      lookedWhileHeld = c.stands == Stands::kHeldLock && !letGo;
      EXPECT_EQ(fw::ReadFile(f / "data"), "old");
      return {};
    };
    std::error_code error;
    EXPECT_TRUE(fw::WriteFileAtomic(f / "data", "new", &error, options)) << error.message();
    holder.join();
    EXPECT_FALSE(lookedWhileHeld);
    EXPECT_EQ(fw::ReadFile(f / "data"), "new");
    EXPECT_EQ(fs::exists(fs::symlink_status(lock)), c.leftAfter);
    if (c.stands == Stands::kSomeoneElsesFile) {
      EXPECT_EQ(fw::ReadFile(lock), "notes");
    }
    std::error_code ec;
    fs::remove_all(lock, ec);
    // Nothing else is left beside the file.
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(f)) left.insert(entry.path().filename().string());
    EXPECT_EQ(left, std::set<std::string>{"data"});
  }

  // What the look finds wrong keeps the old file, and the lock goes too.
  fw::ReplaceOptions refuse;
  refuse.lockOutOtherWriters = true;
  refuse.beforeReplace = [] { return std::make_error_code(std::errc::permission_denied); };
  std::error_code error;
  EXPECT_FALSE(fw::WriteFileAtomic(f / "data", "refused", &error, refuse));
  EXPECT_EQ(error, std::errc::permission_denied);
  EXPECT_EQ(fw::ReadFile(f / "data"), "new");
  EXPECT_EQ(std::distance(fs::directory_iterator(f), fs::directory_iterator()), 1);
}

// Two games that find the same stale lock at once: the one that clears it
// first takes the lock, and the other, whose look came before that, must
// not clear the fresh lock away as stale. Here the second game's clearing
// waits until the first is inside the lock.
TEST(Files, TwoWritesThatFindTheSameStaleLockNeverBothHoldIt) {
  Folder folder;
  const fs::path& f = folder.path;
  ASSERT_TRUE(fw::WriteFileAtomic(f / "data", "old"));
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  std::ofstream(f / fw::ReplaceLockNameFor("data")) << "tessora replace lock\n" << host << "\n" << gone << "\n";

  std::atomic<int> inside{0};
  std::atomic<bool> bothInside{false};
  std::promise<void> firstInside;
  auto options = [&](bool first) {
    fw::ReplaceOptions o;
    o.lockOutOtherWriters = true;
    o.beforeReplace = [&, first]() -> std::error_code {
      if (++inside > 1) bothInside = true;
      if (first) {
        firstInside.set_value();
        // Time for the other write to come in, if it wrongly can.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
      }
      --inside;
      return {};
    };
    return o;
  };
  std::thread first;
  std::atomic<int> calls{0};
  fw::SetBeforeClearingStaleLockForTesting([&] {
    if (++calls != 1) return;  // the first write's own clearing
    first = std::thread([&] { EXPECT_TRUE(fw::WriteFileAtomic(f / "data", "first", nullptr, options(true))); });
    EXPECT_EQ(firstInside.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  });
  std::error_code error;
  EXPECT_TRUE(fw::WriteFileAtomic(f / "data", "second", &error, options(false))) << error.message();
  fw::SetBeforeClearingStaleLockForTesting({});
  first.join();
  EXPECT_FALSE(bothInside) << "both writes held the lock";
  EXPECT_EQ(fw::ReadFile(f / "data"), "second");
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(f)) left.insert(entry.path().filename().string());
  EXPECT_EQ(left, std::set<std::string>{"data"});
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
