// The lock one holder at a time keeps on a folder: what holds it, what
// releases it (also a process that is killed), that programs the holder
// starts do not keep it, a holder that is leaving, what stands in the lock
// files' places, the runtime folder where the folder cannot be locked, and
// where no lock can be had.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/FolderLock.h"
#include "framework/Signals.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Outcome = fw::FolderLock::Outcome;

// An environment variable set (or removed, for nothing) for a scope.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// True while some other open file holds the lock of the file.
bool LockedByAnother(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return busy;
}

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
  fs::create_directory(folder_ / "unlockable");
  // A folder that cannot be locked, and no runtime folder to stand in.
  ScopedVariable noLocking(fw::FolderLock::kNoLockingTestVariable, (folder_ / "unlockable").string());
  ScopedVariable noRuntime("XDG_RUNTIME_DIR", std::nullopt);
  struct Case {
    const char* what;
    fs::path folder;
  };
  const Case cases[] = {
      {"no folder given", fs::path()},
      {"a missing folder", folder_ / "missing"},
      {"a file in place of the folder", folder_ / "file"},
      {"a folder that cannot be locked, no runtime folder", folder_ / "unlockable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fw::FolderLock lock;
    EXPECT_EQ(lock.Lock(c.folder, 50ms), Outcome::kFailed);
    EXPECT_FALSE(lock.Held());
    EXPECT_EQ(lock.HeldIn(), fw::FolderLock::Place::kNone);
  }
  EXPECT_FALSE(fs::exists(folder_ / "missing"));
}

// A quitting game keeps the lock while it writes its records: a start that
// comes meanwhile waits for it, however long past its own wait, and is the
// holder then. A third start meanwhile finds the second one running.
TEST_F(FolderLockTest, AHolderThatBeginsToLeaveIsWaitedForHoweverLongItTakes) {
  auto quitting = std::make_unique<fw::FolderLock>();
  ASSERT_EQ(quitting->Lock(folder_), Outcome::kLocked);
  quitting->BeginLeaving();
  EXPECT_TRUE(quitting->Held());
  std::atomic<bool> done{false};
  std::optional<Outcome> outcome;
  fw::FolderLock starting;
  std::thread start([&] {
    outcome = starting.Lock(folder_, 50ms);
    done = true;
  });
  // The start has taken the running holder's place and waits.
  for (int i = 0; i < 2000 && !LockedByAnother(folder_ / fw::FolderLock::kPlayingFileName); ++i)
    std::this_thread::sleep_for(5ms);
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(done) << "the start gave up on a holder that was leaving";
  {
    fw::FolderLock third;
    EXPECT_EQ(third.Lock(folder_, 50ms), Outcome::kBusy);
  }
  quitting->Unlock();
  start.join();
  ASSERT_TRUE(outcome);
  EXPECT_EQ(*outcome, Outcome::kLocked);
  EXPECT_EQ(starting.HeldIn(), fw::FolderLock::Place::kFolder);
  fw::FolderLock later;
  EXPECT_EQ(later.Lock(folder_), Outcome::kBusy);
}

// Something other than a file in the place of a lock file (a folder, a
// link, also one that leads nowhere, a pipe) is moved aside whole and a file
// of our own takes the place: the lock holds again, and nothing is made or
// opened where a link leads.
TEST_F(FolderLockTest, WhatStandsInALockFilesPlaceIsMovedAsideForAFileOfOurOwn) {
  std::ofstream(folder_ / "target") << "not ours";
  struct Thing {
    const char* what;
    fs::file_type type;
    void (*make)(const fs::path& place, const fs::path& tmp);
  };
  const Thing things[] = {
      {"a folder with a file in it", fs::file_type::directory,
       [](const fs::path& p, const fs::path&) {
         fs::create_directory(p);
         std::ofstream(p / "kept") << "kept";
       }},
      {"a link that leads nowhere", fs::file_type::symlink,
       [](const fs::path& p, const fs::path& tmp) { fs::create_symlink(tmp / "elsewhere", p); }},
      {"a link to a file", fs::file_type::symlink,
       [](const fs::path& p, const fs::path& tmp) { fs::create_symlink(tmp / "target", p); }},
      {"a pipe", fs::file_type::fifo, [](const fs::path& p, const fs::path&) { ::mkfifo(p.c_str(), 0644); }},
  };
  int round = 0;
  for (const char* name : {fw::FolderLock::kFileName, fw::FolderLock::kPlayingFileName}) {
    for (const Thing& thing : things) {
      SCOPED_TRACE(std::string(name) + ": " + thing.what);
      const fs::path folder = folder_ / ("case" + std::to_string(round++));
      fs::create_directory(folder);
      thing.make(folder / name, folder_);
      fw::FolderLock lock;
      ASSERT_EQ(lock.Lock(folder, 50ms), Outcome::kLocked);
      EXPECT_EQ(lock.HeldIn(), fw::FolderLock::Place::kFolder);
      EXPECT_EQ(fs::symlink_status(folder / name).type(), fs::file_type::regular);
      const fs::path aside = folder / (std::string(name) + ".backup");
      EXPECT_EQ(fs::symlink_status(aside).type(), thing.type);
      fw::FolderLock other;
      EXPECT_EQ(other.Lock(folder), Outcome::kBusy);
    }
  }
  EXPECT_TRUE(fs::is_regular_file(folder_ / "case0" / "lock.backup" / "kept"));
  EXPECT_FALSE(fs::exists(folder_ / "elsewhere")) << "a link was followed";
  std::ifstream target(folder_ / "target");
  std::string content;
  std::getline(target, content);
  EXPECT_EQ(content, "not ours");

  // A backup is never replaced: what was moved aside before keeps its
  // name, whatever it is, and the next thing takes the next free name.
  const fs::path folder = folder_ / "taken";
  fs::create_directories(folder / "lock.backup");
  std::ofstream(folder / "lock.backup" / "kept") << "kept";
  fs::create_symlink(folder_ / "target", folder / "lock.backup.1");
  fs::create_directory(folder / "lock");
  fs::create_symlink(folder_ / "target", folder / "lock.playing.backup");
  fs::create_symlink(folder_ / "elsewhere", folder / "lock.playing");
  fw::FolderLock lock;
  ASSERT_EQ(lock.Lock(folder), Outcome::kLocked);
  EXPECT_TRUE(fs::is_regular_file(folder / "lock.backup" / "kept"));
  EXPECT_EQ(fs::read_symlink(folder / "lock.backup.1"), folder_ / "target");
  EXPECT_TRUE(fs::is_directory(folder / "lock.backup.2"));
  EXPECT_EQ(fs::read_symlink(folder / "lock.playing.backup"), folder_ / "target");
  EXPECT_EQ(fs::read_symlink(folder / "lock.playing.backup.1"), folder_ / "elsewhere");
}

// Two starts released together while links stand in the lock files'
// places never both hold the lock: neither moves aside the lock file the
// other has just made. One start is held between its look at a place and
// its move, so that the other comes in between, with the starts kept one
// at a time by the folder's own lock and where the folder cannot be locked
// so; then many rounds at natural speed.
TEST_F(FolderLockTest, TwoStartsAtOnceNeverBothHoldTheLock) {
  struct Road {
    const char* what;
    bool withoutPlaceGuard;
    bool holdTheFirst;
    int rounds;
  } roads[] = {
      {"the first start held before its move", false, true, 10},
      {"the same, the folder itself not lockable", true, true, 10},
      {"natural speed", false, false, 150},
      {"natural speed, the folder itself not lockable", true, false, 150},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    const fs::path roadFolder = folder_ / ("road" + std::to_string(&road - roads));
    fs::create_directory(roadFolder);
    int bothHeld = 0, noneHeld = 0;
    for (int round = 0; round < road.rounds; ++round) {
      const fs::path folder = roadFolder / std::to_string(round);
      fs::create_directory(folder);
      fs::create_symlink(folder_ / "nowhere", folder / fw::FolderLock::kPlayingFileName);
      fs::create_symlink(folder_ / "nowhere", folder / fw::FolderLock::kFileName);
      int go[2], answers[2], done[2];
      ASSERT_EQ(::pipe(go), 0);
      ASSERT_EQ(::pipe(answers), 0);
      ASSERT_EQ(::pipe(done), 0);
      pid_t starts[2];
      for (int i = 0; i < 2; ++i) {
        starts[i] = ::fork();
        ASSERT_GE(starts[i], 0);
        if (starts[i] != 0) continue;
        fw::FolderLock::TestHooks hooks;
        hooks.withoutPlaceGuard = road.withoutPlaceGuard;
        if (road.holdTheFirst && i == 0) hooks.beforeMoveAside = [](const fs::path&) { ::usleep(100000); };
        fw::FolderLock::SetTestHooks(hooks);
        ::close(go[1]);
        ::close(done[1]);
        char byte = 0;
        (void)!::read(go[0], &byte, 1);  // both go when the test closes the pipe
        fw::FolderLock lock;
        const char answer = lock.Lock(folder) == Outcome::kLocked ? 'L' : 'B';
        if (::write(answers[1], &answer, 1) != 1) ::_exit(1);
        (void)!::read(done[0], &byte, 1);  // held until the test has both answers
        ::_exit(0);
      }
      ::close(go[0]);
      ::close(go[1]);
      ::close(answers[1]);
      ::close(done[0]);
      // A start that holds one lock file while the other start holds the
      // other waits for it for good: no answer within seconds is a round
      // where both held a lock.
      int held = 0, answered = 0;
      for (; answered < 2; ++answered) {
        pollfd wait{answers[0], POLLIN, 0};
        char answer = 0;
        if (::poll(&wait, 1, 10000) != 1 || ::read(answers[0], &answer, 1) != 1) break;
        if (answer == 'L') ++held;
      }
      if (answered < 2) held = 2;
      ::close(answers[0]);
      ::close(done[1]);
      for (pid_t start : starts) {
        ::kill(start, SIGKILL);
        ::waitpid(start, nullptr, 0);
      }
      if (held == 2) ++bothHeld;
      if (held == 0) ++noneHeld;
    }
    EXPECT_EQ(bothHeld, 0) << "rounds where both starts held the lock";
    EXPECT_EQ(noneHeld, 0) << "rounds where neither start held it";
  }
}

// A start that waits for a quitting game holds nothing: a termination
// signal ends it at once, although it has a handler of its own (as the
// event loop has one that asks for the quit); once the wait is over, the
// handler is back.
TEST_F(FolderLockTest, ATerminationSignalEndsAStartThatWaits) {
  fw::FolderLock quitting;
  ASSERT_EQ(quitting.Lock(folder_), Outcome::kLocked);
  quitting.BeginLeaving();
  static volatile sig_atomic_t caught = 0;
  auto handle = [] {
    struct sigaction own {};
    own.sa_handler = [](int) { caught = 1; };
    sigemptyset(&own.sa_mask);
    ::sigaction(SIGTERM, &own, nullptr);
  };
  const pid_t waiting = ::fork();
  ASSERT_GE(waiting, 0);
  if (waiting == 0) {
    handle();
    fw::TerminationEndsProcess whileWaiting;
    fw::FolderLock lock;
    lock.Lock(folder_, 50ms);
    ::_exit(3);  // only once the quitting game has let go
  }
  // The start has the running holder's place and waits for the rest.
  for (int i = 0; i < 2000 && !LockedByAnother(folder_ / fw::FolderLock::kPlayingFileName); ++i)
    std::this_thread::sleep_for(5ms);
  ::kill(waiting, SIGTERM);
  int status = 0;
  pid_t ended = 0;
  for (int i = 0; i < 1000 && ended == 0; ++i) {
    ended = ::waitpid(waiting, &status, WNOHANG);
    if (ended == 0) std::this_thread::sleep_for(10ms);
  }
  if (ended == 0) {
    ::kill(waiting, SIGKILL);
    ::waitpid(waiting, &status, 0);
    ADD_FAILURE() << "the waiting start went on waiting after SIGTERM";
  } else {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  }

  const pid_t after = ::fork();
  ASSERT_GE(after, 0);
  if (after == 0) {
    handle();
    { fw::TerminationEndsProcess whileWaiting; }
    ::raise(SIGTERM);
    ::_exit(caught ? 0 : 1);
  }
  ::waitpid(after, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A folder whose file system cannot lock is locked in the user's runtime
// folder instead, under a name made from the folder's real path: the same
// folder by any path is one lock, another folder another, and the name is
// a fixed-length one of its own whatever the path holds.
TEST_F(FolderLockTest, AFolderThatCannotBeLockedIsLockedInThePrivateRuntimeFolder) {
  const fs::path settings = folder_ / "settings";
  const fs::path runtime = folder_ / "runtime";
  fs::create_directory(settings);
  fs::create_directory(runtime);
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  fs::create_directory_symlink(settings, folder_ / "settings-link");
  ScopedVariable noLocking(fw::FolderLock::kNoLockingTestVariable, settings.string());
  ScopedVariable runtimeDir("XDG_RUNTIME_DIR", runtime.string());

  fw::FolderLock first;
  ASSERT_EQ(first.Lock(settings, 50ms), Outcome::kLocked);
  EXPECT_EQ(first.HeldIn(), fw::FolderLock::Place::kRuntimeFolder);
  const fs::path stand = fw::FolderLock::RuntimeFolderFor(settings);
  EXPECT_EQ(stand.parent_path(), runtime / "org.example.Tessora");
  EXPECT_TRUE(LockedByAnother(stand / fw::FolderLock::kFileName));
  EXPECT_EQ(fs::status(stand).permissions() & fs::perms::all, fs::perms::owner_all);
  {
    fw::FolderLock second;
    EXPECT_EQ(second.Lock(settings, 50ms), Outcome::kBusy);
    EXPECT_EQ(second.Lock(folder_ / "settings-link", 50ms), Outcome::kBusy) << "the same folder by a link";
  }

  // Names of any folder stay in the runtime folder.
  std::vector<fs::path> odd = {folder_ / "a\nb", folder_ / ".." / fs::path(folder_).filename() / "dots",
                               folder_ / std::string(200, 'x')};
  std::vector<fs::path> names{stand};
  for (const fs::path& f : odd) {
    fs::create_directories(f);
    const fs::path name = fw::FolderLock::RuntimeFolderFor(f);
    EXPECT_EQ(name.parent_path(), runtime / "org.example.Tessora") << f;
    EXPECT_EQ(name.filename().string().size(), 16u) << f;
    for (const fs::path& other : names) EXPECT_NE(name, other) << f;
    names.push_back(name);
  }

  // Only a runtime folder that is the user's alone, with an absolute path.
  const fs::path open = folder_ / "open";
  fs::create_directory(open);
  fs::permissions(open, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec,
                  fs::perm_options::replace);
  std::ofstream(folder_ / "plain") << "x";
  struct Runtime {
    const char* what;
    std::optional<std::string> value;
  };
  const Runtime unusable[] = {
      {"none", std::nullopt},
      {"empty", std::string()},
      {"relative", std::string("runtime")},
      {"missing", (folder_ / "missing").string()},
      {"a file", (folder_ / "plain").string()},
      {"open to others", open.string()},
  };
  first.Unlock();
  for (const Runtime& r : unusable) {
    SCOPED_TRACE(r.what);
    ScopedVariable value("XDG_RUNTIME_DIR", r.value);
    EXPECT_TRUE(fw::FolderLock::RuntimeFolderFor(settings).empty());
    fw::FolderLock lock;
    EXPECT_EQ(lock.Lock(settings, 50ms), Outcome::kFailed);
  }
  EXPECT_FALSE(fs::exists(open / "org.example.Tessora"));
}

}  // namespace
