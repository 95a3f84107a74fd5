// The lock one holder at a time keeps on a folder: what holds it, what
// releases it (also a process that is killed), that programs the holder
// starts do not keep it, and where no lock can be had.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "framework/FolderLock.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Outcome = fw::FolderLock::Outcome;

class FolderLockTest : public ::testing::Test {
 protected:
  FolderLockTest() {
    std::string tmpl = (fs::temp_directory_path() / "tessora-lock-XXXXXX").string();
    folder_ = ::mkdtemp(tmpl.data());
  }
  ~FolderLockTest() override {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  fs::path folder_;
};

TEST_F(FolderLockTest, OneHolderAtATimeUntilItLetsGo) {
  fw::FolderLock first;
  ASSERT_EQ(first.Lock(folder_), Outcome::kLocked);
  EXPECT_TRUE(first.Held());
  {
    fw::FolderLock second;
    EXPECT_EQ(second.Lock(folder_), Outcome::kBusy);
    EXPECT_EQ(second.Lock(folder_, 100ms), Outcome::kBusy) << "a wait while the holder keeps it";
    EXPECT_FALSE(second.Held());
    first.Unlock();
    EXPECT_EQ(second.Lock(folder_), Outcome::kLocked);
    EXPECT_EQ(first.Lock(folder_), Outcome::kBusy);
  }
  // The holder went with its object.
  EXPECT_EQ(first.Lock(folder_), Outcome::kLocked);
  EXPECT_TRUE(fs::is_regular_file(folder_ / fw::FolderLock::kFileName));
}

TEST_F(FolderLockTest, AHolderThatLetsGoDuringTheWaitHandsItOver) {
  auto first = std::make_unique<fw::FolderLock>();
  ASSERT_EQ(first->Lock(folder_), Outcome::kLocked);
  std::thread quitting([&] {
    std::this_thread::sleep_for(150ms);
    first->Unlock();
  });
  fw::FolderLock second;
  EXPECT_EQ(second.Lock(folder_, 20s), Outcome::kLocked);
  quitting.join();
}

TEST_F(FolderLockTest, TheLockEndsWithItsProcessEvenAKilledOne) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    fw::FolderLock held;
    const char byte = held.Lock(folder_) == Outcome::kLocked ? 'y' : 'n';
    if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(byte, 'y');
  fw::FolderLock mine;
  EXPECT_EQ(mine.Lock(folder_), Outcome::kBusy);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(mine.Lock(folder_), Outcome::kLocked);
}

// A browser the game opens must not hold the game's lock after the game
// quit.
TEST_F(FolderLockTest, ProgramsStartedByTheHolderDoNotKeepIt) {
  auto holder = std::make_unique<fw::FolderLock>();
  ASSERT_EQ(holder->Lock(folder_), Outcome::kLocked);
  pid_t started = -1;
  char sleepName[] = "sleep";
  char seconds[] = "30";
  char* argv[] = {sleepName, seconds, nullptr};
  ASSERT_EQ(::posix_spawnp(&started, "sleep", nullptr, nullptr, argv, environ), 0);
  holder.reset();
  fw::FolderLock next;
  EXPECT_EQ(next.Lock(folder_), Outcome::kLocked) << "the started program kept the lock";
  ::kill(started, SIGKILL);
  int status = 0;
  ::waitpid(started, &status, 0);
}

TEST_F(FolderLockTest, NoLockWhereNoneCanBeHadAndNothingIsMadeThere) {
  std::ofstream(folder_ / "file") << "x";
  fs::create_directory(folder_ / "linked");
  fs::create_symlink(folder_ / "elsewhere", folder_ / "linked" / fw::FolderLock::kFileName);
  struct Case {
    const char* what;
    fs::path folder;
  };
  const Case cases[] = {
      {"no folder given", fs::path()},
      {"a missing folder", folder_ / "missing"},
      {"a file in place of the folder", folder_ / "file"},
      {"a link in place of the lock file", folder_ / "linked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fw::FolderLock lock;
    EXPECT_EQ(lock.Lock(c.folder, 50ms), Outcome::kFailed);
    EXPECT_FALSE(lock.Held());
  }
  EXPECT_FALSE(fs::exists(folder_ / "missing"));
  EXPECT_FALSE(fs::exists(folder_ / "elsewhere")) << "the link was followed";
}

}  // namespace
