// The replace lock beside a file, as games that nothing else keeps apart
// meet it: what stands under its name is judged by its holder (a process
// of this computer) or by its age on the file system's clock (another
// computer, a crash's remains); a wait pauses and ends; two games are never
// inside at once, also when they wait behind the same stale lock or find it
// together. The locks in the way are made by real takers in processes of
// their own, left as a crash leaves them or held until the test lets go.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <set>
#include <string>
#include <thread>

#include "framework/Files.h"
#include "framework/ReplaceLock.h"
#include "support/Processes.h"
#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// Shared by the test and the processes it starts.
struct Shared {
  std::atomic<bool> letGo{false};  // the holder in the way is told to let go from now on
  std::atomic<int> inside{0};      // writers between their look and their rename
  std::atomic<int> mostInside{0};
};
Shared* MapShared() {
  void* at = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  return new (at) Shared;
}
void Unmap(Shared* shared) { ::munmap(shared, sizeof(Shared)); }

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

void SetTime(const fs::path& file, std::chrono::seconds fromNow) {
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  now.tv_sec += fromNow.count();
  const timespec both[2] = {now, now};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), both, AT_SYMLINK_NOFOLLOW), 0);
}

// A lock taken by a process of its own, with these hooks, and left as a
// crash leaves it: the process ends without letting go.
void LeaveLockOfACrash(const fs::path& file, const fw::ReplaceLock::TestHooks& hooks) {
  const pid_t taker = test_support::Forked([&] {
    fw::ReplaceLock::SetTestHooks(hooks);
    auto* lock = new fw::ReplaceLock;  // never let go
    return lock->Take(file) == fw::ReplaceLock::Outcome::kHeld ? 0 : 1;
  });
  ASSERT_EQ(test_support::ExitStatusOf(taker), 0);
}

// A lock held by a live process of its own until Release.
class Holder {
 public:
  Holder(const fs::path& file, const fw::ReplaceLock::TestHooks& hooks) {
    int ready[2], release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      fw::ReplaceLock::SetTestHooks(hooks);
      fw::ReplaceLock lock;
      const char took = lock.Take(file) == fw::ReplaceLock::Outcome::kHeld ? 'y' : 'n';
      (void)!::write(ready[1], &took, 1);
      char byte = 0;
      (void)!::read(release[0], &byte, 1);
      lock.Release();
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char took = 0;
    held_ = ::read(ready[0], &took, 1) == 1 && took == 'y';
    ::close(ready[0]);
    release_ = release[1];
  }
  ~Holder() { Release(); }
  bool Held() const { return held_; }
  pid_t Pid() const { return pid_; }
  void Release() {
    if (release_ < 0) return;
    // A byte, not the end of the pipe: processes forked since hold its end too.
    (void)!::write(release_, "x", 1);
    ::close(release_);
    release_ = -1;
    test_support::ExitStatusOf(pid_);
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

// Ends the reading of files that this thread does not own or may not read
// by their modes, as an account that is not the files' owner: root's
// powers to pass over modes are dropped (only this thread's).
void ReadLikeAnotherAccount() {
  if (::geteuid() != 0) return;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  ASSERT_EQ(::syscall(SYS_capget, &header, data), 0);
  for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) data[cap / 32].effective &= ~(1u << (cap % 32));
  ASSERT_EQ(::syscall(SYS_capset, &header, data), 0);
}

// How one write went, run in a process of its own.
struct WriteRun {
  bool written = false;
  bool lookedWhileHeld = false;  // its look came while the holder in the way had not let go
  milliseconds took{0};
  milliseconds cpu{0};  // of the writing process
};

WriteRun WriteInAProcess(const fs::path& file, const fw::ReplaceLock::TestHooks& hooks, Shared* shared,
                         bool likeAnotherAccount) {
  int out[2];
  if (::pipe(out) != 0) return {};
  const pid_t writer = ::fork();
  if (writer == 0) {
    ::close(out[0]);
    fw::ReplaceLock::SetTestHooks(hooks);
    if (likeAnotherAccount) ReadLikeAnotherAccount();
    WriteRun run;
    fw::ReplaceOptions options;
    options.lockOutOtherWriters = true;
    options.beforeReplace = [&](const std::function<void()>&) -> std::error_code {
      if (!shared->letGo) run.lookedWhileHeld = true;
      return {};
    };
    const auto start = Clock::now();
    run.written = fw::WriteFileAtomic(file, "new", nullptr, options);
    run.took = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
    timespec cpu {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    run.cpu = milliseconds(cpu.tv_sec * 1000 + cpu.tv_nsec / 1000000);
    (void)!::write(out[1], &run, sizeof run);
    ::_exit(0);
  }
  ::close(out[1]);
  WriteRun run;
  const bool read = ::read(out[0], &run, sizeof run) == sizeof run;
  ::close(out[0]);
  test_support::ExitStatusOf(writer);
  EXPECT_TRUE(read) << "the writer ended without telling";
  return run;
}

// What stands under the lock's name decides how long a write waits and
// whether it waits at all: a lock is judged by its live holder where the
// holder can be looked at, by its age on the file system's clock where it
// cannot, and a crash's remains (empty, cut short, unreadable) by their age
// too; what is not a lock of ours is left alone and the write goes on
// without a lock. No wait spins, and no look comes while a holder is in.
TEST(ReplaceLock, WhatStandsUnderItsNameDecidesTheWait) {
  test_support::TempFolder folder("tessora-replace-lock");
  const fs::path file = folder.Path() / "data";
  const fs::path lock = folder.Path() / fw::ReplaceLockNameFor("data");
  EXPECT_EQ(lock.filename(), ".data.tessora-lock");
  // Short, so that rows that wait for a lock to grow stale take seconds.
  const std::chrono::seconds stale{3};
  fw::ReplaceLock::TestHooks here;
  here.staleAge = stale;
  fw::ReplaceLock::TestHooks elsewhere = here;
  elsewhere.hostName = "elsewhere.example";
  // A file server whose clock is an hour behind this computer's.
  fw::ReplaceLock::TestHooks hereOnASlowServer = here, elsewhereOnASlowServer = elsewhere;
  hereOnASlowServer.fileSystemClockOffset = elsewhereOnASlowServer.fileSystemClockOffset = -std::chrono::hours(1);

  enum class Wait {
    kNone,          // the write goes at once (what stood there was cleared, or nothing was)
    kForTheHolder,  // until the live holder lets go
    kUntilStale,    // until what stands there is as old as the stale age
    kWithoutLock,   // not ours: left alone, the write goes on without a lock
  };
  struct Row {
    const char* what;
    std::function<void()> make;  // what stands there; a holder is made by the row itself
    bool held;                   // a live process holds a lock there (made with holderHooks)
    fw::ReplaceLock::TestHooks holderHooks;
    fw::ReplaceLock::TestHooks writerHooks;
    bool likeAnotherAccount;
    Wait wait;
  };
  const auto lockText = [&] {
    LeaveLockOfACrash(file, here);
    const std::string text = fw::ReadFile(lock).value_or("");
    fs::remove(lock);
    return text;
  }();
  ASSERT_EQ(lockText.rfind("tessora replace lock\n", 0), 0u) << lockText;
  const auto write = [&](const std::string& text) { std::ofstream(lock, std::ios::binary) << text; };
  const auto cutAfterComputer = lockText.substr(0, lockText.find('\n', lockText.find('\n') + 1) + 1);
  const auto unreadable = [&] {
    LeaveLockOfACrash(file, here);
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(lock.c_str(), 65534, 65534), 0);
    }
    fs::permissions(lock, fs::perms::none);
  };
  const auto withPidOf = [&](pid_t pid) {
    LeaveLockOfACrash(file, here);
    std::string text = fw::ReadFile(lock).value_or("");
    const size_t pidAt = text.find('\n', text.find('\n') + 1) + 1;
    text.replace(pidAt, text.find('\n', pidAt) - pidAt, std::to_string(pid));
    write(text);
  };
  const auto anHour = std::chrono::hours(1);
  const Row rows[] = {
      {"nothing", [] {}, false, {}, here, false, Wait::kNone},
      {"an empty file left an hour ago", [&] { write(""); SetTime(lock, -anHour); }, false, {}, here, false,
       Wait::kNone},
      {"an empty file left just now", [&] { write(""); }, false, {}, here, false, Wait::kUntilStale},
      {"a first line cut short, an hour ago", [&] { write("tessora repl"); SetTime(lock, -anHour); }, false, {},
       here, false, Wait::kNone},
      {"a lock cut short after its computer, an hour ago", [&] { write(cutAfterComputer); SetTime(lock, -anHour); },
       false, {}, here, false, Wait::kNone},
      {"a lock this account cannot read, an hour old", [&] { unreadable(); SetTime(lock, -anHour); }, false, {},
       here, true, Wait::kNone},
      {"a lock this account cannot read, just left", unreadable, false, {}, here, true, Wait::kUntilStale},
      {"the lock of a process of this computer that is gone", [&] { LeaveLockOfACrash(file, here); }, false, {},
       here, false, Wait::kNone},
      {"a lock whose process number is now another process's", [&] { withPidOf(::getpid()); }, false, {}, here,
       false, Wait::kNone},
      {"the lock of a live process of this computer, a minute old", [&] { SetTime(lock, -std::chrono::minutes(1)); },
       true, here, here, false, Wait::kForTheHolder},
      {"the young lock of a live process of another computer", [] {}, true, elsewhere, here, false,
       Wait::kForTheHolder},
      {"the young lock of another computer, left by a crash", [&] { LeaveLockOfACrash(file, elsewhere); }, false,
       {}, here, false, Wait::kUntilStale},
      {"a lock of another computer an hour old", [&] { LeaveLockOfACrash(file, elsewhere); SetTime(lock, -anHour); },
       false, {}, here, false, Wait::kNone},
      {"a lock of another computer dated an hour ahead",
       [&] { LeaveLockOfACrash(file, elsewhere); SetTime(lock, anHour); }, false, {}, here, false, Wait::kNone},
      {"the young lock of another computer on a server whose clock is an hour behind", [] {}, true,
       elsewhereOnASlowServer, hereOnASlowServer, false, Wait::kForTheHolder},
      {"a file of someone else's", [&] { write("notes"); }, false, {}, here, false, Wait::kWithoutLock},
      {"a folder", [&] { fs::create_directory(lock); }, false, {}, here, false, Wait::kWithoutLock},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(fw::WriteFileAtomic(file, "old"));
    Shared* shared = MapShared();
    std::unique_ptr<Holder> holder;
    if (row.held) {
      holder = std::make_unique<Holder>(file, row.holderHooks);
      ASSERT_TRUE(holder->Held());
    }
    row.make();
    std::thread letGo;
    if (holder) {
      letGo = std::thread([&] {
        std::this_thread::sleep_for(milliseconds(300));
        shared->letGo = true;
        holder->Release();
      });
    } else {
      shared->letGo = true;
    }
    const WriteRun run = WriteInAProcess(file, row.writerHooks, shared, row.likeAnotherAccount);
    if (letGo.joinable()) letGo.join();
    EXPECT_TRUE(run.written);
    EXPECT_FALSE(run.lookedWhileHeld) << "the write looked while another game was inside";
    EXPECT_EQ(fw::ReadFile(file), "new");
    switch (row.wait) {
      case Wait::kNone:
      case Wait::kWithoutLock: EXPECT_LT(run.took, milliseconds(2000)) << run.took.count() << " ms"; break;
      case Wait::kForTheHolder:
        EXPECT_GE(run.took, milliseconds(250)) << run.took.count() << " ms";
        EXPECT_LT(run.took, milliseconds(2500)) << run.took.count() << " ms";
        break;
      case Wait::kUntilStale:
        EXPECT_GE(run.took, stale - milliseconds(500)) << run.took.count() << " ms";
        EXPECT_LT(run.took, stale + std::chrono::seconds(5)) << run.took.count() << " ms";
        // A wait that pauses: a spinning one takes about all of a core.
        EXPECT_LT(run.cpu, run.took / 4) << run.cpu.count() << " ms of processor time";
        break;
    }
    // Nothing of the write is left; what is not ours stays as it was.
    std::set<std::string> expected{"data"};
    if (row.wait == Wait::kWithoutLock) expected.insert(lock.filename().string());
    EXPECT_EQ(Names(folder.Path()), expected);
    if (row.wait == Wait::kWithoutLock && fs::is_regular_file(lock)) {
      EXPECT_EQ(fw::ReadFile(lock), "notes");
    }
    std::error_code ec;
    fs::remove_all(lock, ec);
    Unmap(shared);
  }
}

// Two games that wait behind the lock of another computer that crashed:
// when it grows stale, one clears it and is inside, and the other finds a
// fresh lock (its age starts when it is taken, not when its taker began
// to wait) and waits for it, also through holds longer than the stale age
// (the holder renews its lock before each long step). Never both inside.
TEST(ReplaceLock, TwoGamesWaitingBehindAStaleLockNeverBothGetIn) {
  test_support::TempFolder folder("tessora-replace-lock");
  const fs::path file = folder.Path() / "data";
  ASSERT_TRUE(fw::WriteFileAtomic(file, "old"));
  fw::ReplaceLock::TestHooks crashed;
  crashed.hostName = "computer-c";
  const milliseconds stale{2000};
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    LeaveLockOfACrash(file, crashed);
    Shared* shared = MapShared();
    test_support::ReleasedTogether together;
    pid_t games[2];
    for (int g = 0; g < 2; ++g) {
      games[g] = test_support::Forked([&, g] {
        fw::ReplaceLock::TestHooks hooks;
        hooks.hostName = g == 0 ? "computer-a" : "computer-b";
        hooks.staleAge = stale;
        fw::ReplaceLock::SetTestHooks(hooks);
        together.Wait();
        fw::ReplaceOptions options;
        options.lockOutOtherWriters = true;
        options.beforeReplace = [&](const std::function<void()>& stillAtWork) -> std::error_code {
          const int now = ++shared->inside;
          int most = shared->mostInside;
          while (now > most && !shared->mostInside.compare_exchange_weak(most, now)) {
          }
          // Two steps of 1.2 s: longer together than the stale age.
          std::this_thread::sleep_for(milliseconds(1200));
          stillAtWork();
          std::this_thread::sleep_for(milliseconds(1200));
          --shared->inside;
          return {};
        };
        return fw::WriteFileAtomic(file, g == 0 ? "a" : "b", nullptr, options) ? 0 : 1;
      });
      ASSERT_GE(games[g], 0);
    }
    together.Release();
    for (pid_t game : games) EXPECT_EQ(test_support::ExitStatusOf(game), 0);
    EXPECT_EQ(shared->mostInside.load(), 1) << "both games were inside the lock at once";
    EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"data"});
    Unmap(shared);
  }
}

// Two games that find the same stale lock at once: the one that clears it
// first takes the lock, and the other, whose look came before that, must
// not clear the fresh lock away as stale. The second game's clearing is
// held, after every look of its own, until the first is inside the lock.
TEST(ReplaceLock, TwoWritesThatFindTheSameStaleLockNeverBothHoldIt) {
  test_support::TempFolder folder("tessora-replace-lock");
  const fs::path file = folder.Path() / "data";
  ASSERT_TRUE(fw::WriteFileAtomic(file, "old"));
  LeaveLockOfACrash(file, {});

  std::atomic<int> inside{0};
  std::atomic<bool> bothInside{false};
  std::promise<void> firstInside;
  std::atomic<bool> toldInside{false};
  auto options = [&](bool first) {
    fw::ReplaceOptions o;
    o.lockOutOtherWriters = true;
    o.beforeReplace = [&, first](const std::function<void()>&) -> std::error_code {
      if (++inside > 1) bothInside = true;
      if (first && !toldInside.exchange(true)) {
        firstInside.set_value();
        // Time for the other write to come in, if it wrongly can.
        std::this_thread::sleep_for(milliseconds(300));
      }
      --inside;
      return {};
    };
    return o;
  };
  std::thread first;
  std::atomic<int> calls{0};
  fw::ReplaceLock::TestHooks hooks;
  hooks.beforeClearing = [&] {
    if (++calls != 1) return;  // the first write's own clearing
    first = std::thread([&] { EXPECT_TRUE(fw::WriteFileAtomic(file, "first", nullptr, options(true))); });
    EXPECT_EQ(firstInside.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  };
  fw::ReplaceLock::SetTestHooks(hooks);
  std::error_code error;
  EXPECT_TRUE(fw::WriteFileAtomic(file, "second", &error, options(false))) << error.message();
  fw::ReplaceLock::SetTestHooks({});
  first.join();
  EXPECT_EQ(calls.load(), 2);
  EXPECT_FALSE(bothInside) << "both writes held the lock";
  EXPECT_EQ(fw::ReadFile(file), "second");
  EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"data"});
}

// A game clearing a stale lock moves what has the lock's name aside and
// puts back what is not the stale lock: a holder that renews or lets go in
// that moment waits for its lock to come back instead of counting it as
// lost (it would take the lock again beside the one put back, or leave its
// old lock behind, held by a live process, for everyone to wait for).
TEST(ReplaceLock, ALockMovedAsideForAMomentStaysItsHolders) {
  test_support::TempFolder folder("tessora-replace-lock");
  const fs::path file = folder.Path() / "data";
  ASSERT_TRUE(fw::WriteFileAtomic(file, "old"));
  LeaveLockOfACrash(file, {});
  const std::thread::id clearing = std::this_thread::get_id();
  std::promise<void> holderInside, holderGoesOn;
  std::atomic<int> holderLooks{0};
  std::thread holder;
  fw::ReplaceLock::TestHooks hooks;
  hooks.beforeClearing = [&] {
    if (std::this_thread::get_id() != clearing || holder.joinable()) return;
    // Another game clears the stale lock first and is inside.
    holder = std::thread([&] {
      fw::ReplaceOptions options;
      options.lockOutOtherWriters = true;
      options.beforeReplace = [&](const std::function<void()>&) -> std::error_code {
        if (++holderLooks == 1) {
          holderInside.set_value();
          holderGoesOn.get_future().wait();
        }
        return {};
      };
      EXPECT_TRUE(fw::WriteFileAtomic(file, "holder", nullptr, options));
    });
    EXPECT_EQ(holderInside.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  };
  hooks.whileMovedAside = [&] {
    if (std::this_thread::get_id() != clearing) return;
    // The holder renews, renames and lets go while its lock is aside.
    holderGoesOn.set_value();
    std::this_thread::sleep_for(milliseconds(200));
  };
  fw::ReplaceLock::SetTestHooks(hooks);
  fw::ReplaceOptions options;
  options.lockOutOtherWriters = true;
  options.beforeReplace = [](const std::function<void()>&) { return std::error_code(); };
  const auto start = Clock::now();
  std::error_code error;
  EXPECT_TRUE(fw::WriteFileAtomic(file, "clearing", &error, options)) << error.message();
  fw::ReplaceLock::SetTestHooks({});
  holder.join();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(holderLooks.load(), 1) << "the holder took its lock for lost";
  EXPECT_EQ(fw::ReadFile(file), "clearing");
  EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"data"});
}

// A holder whose lock was cleared away while it looked (it took longer
// than the stale age without renewing, say) is no longer alone: it takes
// the lock again, waiting for the game inside now, and looks again before
// its rename. What the look refuses keeps the old file, and the lock goes.
TEST(ReplaceLock, AHolderThatLostItsLockTakesItAgainAndLooksAgain) {
  test_support::TempFolder folder("tessora-replace-lock");
  const fs::path file = folder.Path() / "data";
  const fs::path lock = folder.Path() / fw::ReplaceLockNameFor("data");
  ASSERT_TRUE(fw::WriteFileAtomic(file, "old"));
  Shared* shared = MapShared();
  std::unique_ptr<Holder> other;
  std::thread letGo;
  int looks = 0;
  bool lookedWhileOtherInside = false;
  fw::ReplaceOptions options;
  options.lockOutOtherWriters = true;
  options.beforeReplace = [&](const std::function<void()>&) -> std::error_code {
    if (++looks == 1) {
      // Another game clears this one's lock away and takes it.
      fs::remove(lock);
      other = std::make_unique<Holder>(file, fw::ReplaceLock::TestHooks{});
      EXPECT_TRUE(other->Held());
      letGo = std::thread([&] {
        std::this_thread::sleep_for(milliseconds(300));
        shared->letGo = true;
        other->Release();
      });
    } else if (!shared->letGo) {
      lookedWhileOtherInside = true;
    }
    return {};
  };
  EXPECT_TRUE(fw::WriteFileAtomic(file, "new", nullptr, options));
  letGo.join();
  EXPECT_EQ(looks, 2);
  EXPECT_FALSE(lookedWhileOtherInside);
  EXPECT_EQ(fw::ReadFile(file), "new");

  fw::ReplaceOptions refuse;
  refuse.lockOutOtherWriters = true;
  refuse.beforeReplace = [](const std::function<void()>&) {
    return std::make_error_code(std::errc::permission_denied);
  };
  std::error_code error;
  EXPECT_FALSE(fw::WriteFileAtomic(file, "refused", &error, refuse));
  EXPECT_EQ(error, std::errc::permission_denied);
  EXPECT_EQ(fw::ReadFile(file), "new");
  EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"data"});
  Unmap(shared);
}

}  // namespace
