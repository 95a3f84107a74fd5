// The replace lock beside a file, as games that nothing else keeps apart
// meet it: what stands under its name is judged by its holder (a process
// of this computer) or by its age on the file system's clock (another
// computer, a crash's remains); a wait pauses and ends; two games are never
// inside at once, also when they wait behind the same stale lock or find it
// together; a lock let go is held by no one, however it comes back; a
// wait ends at its deadline; a lock that cannot be made fails the write.
// The locks in the way are made by real takers in processes of their own
// (in a pid namespace of their own too), left as a crash leaves them or
// held until the test lets go.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <signal.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <initializer_list>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

// Waits until /proc shows the process in state Z: ended and not yet
// reaped, or its first thread ended while others run. False after five
// seconds.
bool WaitUntilShownEnded(pid_t pid) {
  const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
  for (int i = 0; i < 5000; ++i) {
    const std::string state = fw::ReadFileHead(stat, 512).value_or("");
    const size_t named = state.rfind(')');
    if (named != std::string::npos && state.compare(named, 3, ") Z") == 0) return true;
    std::this_thread::sleep_for(milliseconds(1));
  }
  return false;
}

// A lock taken by a process of its own, with these hooks, and left as a
// crash leaves it: the process ends without letting go. Unless reaped, the
// process is left ended but not reaped (its pid, for the test to reap).
pid_t LeaveLockOfACrash(const fs::path& file, const fw::ReplaceLock::TestHooks& hooks, bool reaped = true) {
  const pid_t taker = test_support::Forked([&] {
    fw::ReplaceLock::SetTestHooks(hooks);
    auto* lock = new fw::ReplaceLock;  // never let go
    return lock->Take(file) == fw::ReplaceLock::Outcome::kHeld ? 0 : 1;
  });
  if (!reaped) {
    // Ended once its lock's name is there and its state says so.
    const fs::path lock = file.parent_path() / fw::ReplaceLockNameFor(file.filename().string());
    if (!WaitUntilShownEnded(taker) || !fs::exists(lock)) ADD_FAILURE() << "the taker did not end";
    return taker;
  }
  EXPECT_EQ(test_support::ExitStatusOf(taker), 0);
  return taker;
}

// Puts this process into new namespaces of these kinds (a new pid
// namespace is its next child's), its mounts no longer shared with the
// rest of the computer when a mount namespace is among them; without root,
// into a user namespace of its own too, this account being root there.
// Empty when done, else why not.
std::string Unshare(int kinds) {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (uid != 0) kinds |= CLONE_NEWUSER;
  if (::unshare(kinds) != 0) return std::string("unshare: ") + std::strerror(errno);
  if (uid != 0) {
    const auto put = [](const char* path, const std::string& text) {
      std::ofstream out(path);
      out << text;
      out.close();
      return !out.fail();
    };
    if (!put("/proc/self/setgroups", "deny") || !put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
      return "no mapping of this account into a user namespace";
  }
  if ((kinds & CLONE_NEWNS) && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return std::string("making the mounts private: ") + std::strerror(errno);
  return {};
}

// Text into a fixed array that goes through a pipe, cut to fit.
template <size_t N>
void Copy(char (&to)[N], const std::string& text) {
  std::snprintf(to, N, "%s", text.c_str());
}

// What a process playing a game answers.
struct Answer {
  char kind = 0;  // 'y' done, 'n' refused, 's' no such process could be made (text says why)
  int outcome = -1;
  long long ms = 0;
  char text[160] = {};
};

// What the process of a Holder is like.
enum class HolderKind {
  kPlain,
  // In a pid namespace of its own, with /proc of that namespace.
  kInAnotherPidNamespace,
  // Its first thread has ended (the test waits until /proc shows it so);
  // another thread holds the lock.
  kFirstThreadEnded,
  // Its command's name holds ") X 1 ", as an ended process's state reads.
  kNamedLikeAnEndedOne,
};

// A game in a process of its own (see HolderKind): it takes the lock at
// its start, and renews it, lets go of it and takes it again when the test
// says, until the test ends it.
class Holder {
 public:
  Holder(const fs::path& file, const fw::ReplaceLock::TestHooks& hooks, HolderKind kind = HolderKind::kPlain) {
    ::signal(SIGPIPE, SIG_IGN);  // a game that ended refuses what it is told, never ends the test
    int answers[2], orders[2];
    if (::pipe(answers) != 0 || ::pipe(orders) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(answers[0]);
      ::close(orders[1]);
      if (kind == HolderKind::kNamedLikeAnEndedOne) ::prctl(PR_SET_NAME, "game) X 1 1 1 ");
      if (kind == HolderKind::kFirstThreadEnded) {
        std::thread([file = fs::path(file), hooks, in = orders[0], out = answers[1]] { Serve(file, hooks, in, out); })
            .detach();
        // This thread alone ends (no unwinding through the test's frames).
        ::syscall(SYS_exit, 0);
      }
      if (kind != HolderKind::kInAnotherPidNamespace) Serve(file, hooks, orders[0], answers[1]);
      std::string why = Unshare(CLONE_NEWPID | CLONE_NEWNS);
      const pid_t inner = why.empty() ? ::fork() : -1;
      if (inner < 0 && why.empty()) why = std::string("fork: ") + std::strerror(errno);
      if (inner == 0) {
        if (::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) == 0)
          Serve(file, hooks, orders[0], answers[1]);
        why = std::string("mounting /proc: ") + std::strerror(errno);
      } else if (inner > 0) {
        ::_exit(test_support::ExitStatusOf(inner));
      }
      Answer answer;
      answer.kind = 's';
      Copy(answer.text, why);
      (void)!::write(answers[1], &answer, sizeof answer);
      ::_exit(0);
    }
    ::close(answers[1]);
    ::close(orders[0]);
    answers_ = answers[0];
    orders_ = orders[1];
    const Answer taken = Read();
    held_ = taken.kind == 'y';
    if (taken.kind == 's') whyNone_ = taken.text;
    if (kind == HolderKind::kFirstThreadEnded && !WaitUntilShownEnded(pid_)) held_ = false;
  }
  ~Holder() { Release(); }
  bool Held() const { return held_; }
  // Why no such process could be made (empty when it was).
  const std::string& WhyNone() const { return whyNone_; }
  // The holder renews its lock: whether it is still its own.
  bool Renew() { return Tell('r').kind == 'y'; }
  // The holder lets go, and its process runs on.
  void LetGo() { Tell('l'); }
  // The holder takes the lock again: how that went.
  Answer TakeAgain() { return Tell('t'); }
  // The holder lets go and ends.
  void Release() {
    if (orders_ < 0) return;
    // A byte, not the end of the pipe: processes forked since hold its end too.
    (void)!::write(orders_, "x", 1);
    ::close(orders_);
    ::close(answers_);
    orders_ = answers_ = -1;
    test_support::ExitStatusOf(pid_);
  }

 private:
  [[noreturn]] static void Serve(const fs::path& file, const fw::ReplaceLock::TestHooks& hooks, int orders,
                                 int answers) {
    fw::ReplaceLock::SetTestHooks(hooks);
    fw::ReplaceLock lock;
    Answer answer;
    answer.kind = lock.Take(file) == fw::ReplaceLock::Outcome::kHeld ? 'y' : 'n';
    (void)!::write(answers, &answer, sizeof answer);
    char order = 0;
    while (::read(orders, &order, 1) == 1 && order != 'x') {
      answer = Answer{};
      answer.kind = 'y';
      if (order == 'r') {
        answer.kind = lock.Renew() ? 'y' : 'n';
      } else if (order == 'l') {
        lock.Release();
      } else if (order == 't') {
        const auto start = Clock::now();
        answer.outcome = static_cast<int>(lock.Take(file));
        answer.ms = std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
      }
      (void)!::write(answers, &answer, sizeof answer);
    }
    lock.Release();
    ::_exit(0);
  }
  Answer Read() {
    Answer answer;
    if (::read(answers_, &answer, sizeof answer) != sizeof answer) answer = Answer{};
    return answer;
  }
  Answer Tell(char order) {
    if (orders_ < 0 || ::write(orders_, &order, 1) != 1) return {};
    return Read();
  }

  pid_t pid_ = -1;
  int orders_ = -1;
  int answers_ = -1;
  bool held_ = false;
  std::string whyNone_;
};

// Drops these powers of root (only this thread's), as an account without
// them would have.
void DropPowers(std::initializer_list<int> powers) { ASSERT_TRUE(test_support::DropRootPowers(powers)); }

// Ends the reading of files that this thread does not own or may not read
// by their modes, as an account that is not the files' owner.
void ReadLikeAnotherAccount() { ASSERT_TRUE(test_support::ReadLikeAnotherAccount()); }

// How one write went, run in a process of its own.
struct WriteRun {
  bool written = false;
  bool lookedWhileHeld = false;  // its look came while the holder in the way had not let go
  milliseconds took{0};
  milliseconds cpu{0};  // of the writing process
};

// took is counted from the moment from (taken by the test before it forks
// the writer or starts what the write waits for, so that a slow fork or a
// busy computer lengthens both alike).
WriteRun WriteInAProcess(const fs::path& file, const fw::ReplaceLock::TestHooks& hooks, Shared* shared,
                         bool likeAnotherAccount, Clock::time_point from) {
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
    run.written = fw::WriteFileAtomic(file, "new", nullptr, options);
    run.took = std::chrono::duration_cast<milliseconds>(Clock::now() - from);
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
  // Far past every row's wait: a write kept from its lock fails, never hangs.
  here.wait = std::chrono::seconds(10);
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
    HolderKind holderKind = HolderKind::kPlain;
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
  pid_t unreaped = -1;  // a taker that has ended, reaped once the row is done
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
      {"the lock of a game of this computer that has ended, not yet reaped",
       [&] { unreaped = LeaveLockOfACrash(file, here, false); }, false, {}, here, false, Wait::kNone},
      {"a lock whose process number is now another process's", [&] { withPidOf(::getpid()); }, false, {}, here,
       false, Wait::kNone},
      {"the lock of a live process of this computer, a minute old", [&] { SetTime(lock, -std::chrono::minutes(1)); },
       true, here, here, false, Wait::kForTheHolder},
      {"the lock of a live process of this computer whose first thread has ended", [] {}, true, here, here, false,
       Wait::kForTheHolder, HolderKind::kFirstThreadEnded},
      {"the lock of a live process of this computer whose name reads as an ended one's", [] {}, true, here, here,
       false, Wait::kForTheHolder, HolderKind::kNamedLikeAnEndedOne},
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
      holder = std::make_unique<Holder>(file, row.holderHooks, row.holderKind);
      ASSERT_TRUE(holder->Held());
    }
    // The moment the holder's time and the write's are counted from, and
    // before what stands there is made: its age starts after it.
    const auto start = Clock::now();
    row.make();
    std::thread letGo;
    if (holder) {
      letGo = std::thread([&] {
        std::this_thread::sleep_until(start + milliseconds(300));
        shared->letGo = true;
        holder->Release();
      });
    } else {
      shared->letGo = true;
    }
    const WriteRun run = WriteInAProcess(file, row.writerHooks, shared, row.likeAnotherAccount, start);
    if (letGo.joinable()) letGo.join();
    if (unreaped > 0) test_support::ExitStatusOf(std::exchange(unreaped, -1));
    EXPECT_TRUE(run.written);
    EXPECT_FALSE(run.lookedWhileHeld) << "the write looked while another game was inside";
    EXPECT_EQ(fw::ReadFile(file), "new");
    switch (row.wait) {
      case Wait::kNone:
      case Wait::kWithoutLock: EXPECT_LT(run.took, milliseconds(2000)) << run.took.count() << " ms"; break;
      case Wait::kForTheHolder:
        EXPECT_GE(run.took, milliseconds(300)) << run.took.count() << " ms";
        EXPECT_LT(run.took, milliseconds(2500)) << run.took.count() << " ms";
        break;
      case Wait::kUntilStale:
        // Less only by how coarse the file system's times are.
        EXPECT_GE(run.took, stale - milliseconds(50)) << run.took.count() << " ms";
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

// Several games, each in a process of its own, that each add one to a
// counter under the lock, round after round, each round behind a lock that
// a crash left (of this computer, its process gone: stale at once), so
// that they all find it stale and clear it at about the same moment. Each
// game takes the lock, reads the counter, writes one more (a whole new file
// renamed over it) and lets go. No update is lost, no two games are ever
// inside together, and nothing of the locks is left. The games are shaken
// as on a busy computer: each stands a moment of its own between its look
// and its clearing (now and then longer than a taker's pause after a
// clearing, so that a late one finds the lock taken anew), and a little
// while it clears and while it holds the lock. The folder is a tmpfs of the
// test's own, so that a round takes a few milliseconds.
TEST(ReplaceLock, GamesClearingACrashsLockTogetherLoseNoUpdate) {
  test_support::TempFolder folder("tessora-replace-lock");
  struct Row {
    int games;
    int rounds;
  };
  const Row rows[] = {{3, 300}, {6, 300}};
  // Rounds stop here however many are done, as on a loaded computer.
  const auto mostPerRow = std::chrono::seconds(8);
  struct Seen {
    char skipped[160] = {};
    int rounds = 0;
    int lost = 0;        // updates lost
    int together = 0;    // rounds in which two games were inside at once
    int failed = 0;      // takes or writes that failed
    int leftBehind = 0;  // rounds that left more than the counter
    char firstLeft[160] = {};
  };
  std::string skipped;
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.games) + " games");
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t coordinator = ::fork();
    if (coordinator == 0) {
      ::close(out[0]);
      ::alarm(60);
      Seen seen;
      const auto tell = [&] {
        (void)!::write(out[1], &seen, sizeof seen);
        ::_exit(0);
      };
      std::string why = Unshare(CLONE_NEWNS);
      if (why.empty() && ::mount("tmpfs", folder.Path().c_str(), "tmpfs", 0, "size=16m") != 0)
        why = std::string("mounting a tmpfs: ") + std::strerror(errno);
      Copy(seen.skipped, why);
      if (!why.empty()) tell();
      const fs::path file = folder.Path() / "counter";
      const fs::path lock = folder.Path() / fw::ReplaceLockNameFor("counter");
      const fs::path planted = folder.Path() / "planted";
      LeaveLockOfACrash(file, {});
      const std::string crashed = fw::ReadFile(lock).value_or("");
      fs::remove(lock);
      fw::WriteFileAtomic(file, "0");
      struct Rounds {
        pthread_barrier_t start, end;
        std::atomic<bool> more{true};
        std::atomic<int> inside{0};
        std::atomic<bool> together{false};
        std::atomic<int> failed{0};
      };
      void* at = ::mmap(nullptr, sizeof(Rounds), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
      auto* rounds = new (at) Rounds;
      pthread_barrierattr_t shared;
      pthread_barrierattr_init(&shared);
      pthread_barrierattr_setpshared(&shared, PTHREAD_PROCESS_SHARED);
      pthread_barrier_init(&rounds->start, &shared, static_cast<unsigned>(row.games + 1));
      pthread_barrier_init(&rounds->end, &shared, static_cast<unsigned>(row.games + 1));
      std::vector<pid_t> games;
      for (int g = 0; g < row.games; ++g) {
        games.push_back(test_support::Forked([&] {
          ::alarm(60);
          static std::minstd_rand random(static_cast<unsigned>(::getpid()));
          const auto aMoment = [](int mostMicroseconds) {
            std::this_thread::sleep_for(std::chrono::microseconds(random() % mostMicroseconds));
          };
          fw::ReplaceLock::TestHooks hooks;
          hooks.wait = std::chrono::seconds(10);
          hooks.beforeClearing = [&] { aMoment(2500); };
          hooks.whileClearing = [&] { aMoment(300); };
          fw::ReplaceLock::SetTestHooks(hooks);
          while (true) {
            pthread_barrier_wait(&rounds->start);
            if (!rounds->more) return 0;
            fw::ReplaceLock held;
            std::error_code error;
            if (held.Take(file, &error) == fw::ReplaceLock::Outcome::kHeld) {
              if (++rounds->inside > 1) rounds->together = true;
              aMoment(100);
              const std::string read = fw::ReadFile(file).value_or("");
              if (!fw::WriteFileAtomic(file, std::to_string(std::stol(read) + 1))) ++rounds->failed;
              --rounds->inside;
              held.Release();
            } else {
              ++rounds->failed;
            }
            pthread_barrier_wait(&rounds->end);
          }
        }));
      }
      const auto ends = Clock::now() + mostPerRow;
      long expected = 0;
      for (; seen.rounds < row.rounds && Clock::now() < ends; ++seen.rounds) {
        // A crash's lock, given its name in one step.
        std::ofstream(planted, std::ios::binary | std::ios::trunc) << crashed;
        fs::rename(planted, lock);
        pthread_barrier_wait(&rounds->start);
        pthread_barrier_wait(&rounds->end);
        const long counter = std::stol(fw::ReadFile(file).value_or("0"));
        seen.lost += static_cast<int>(expected + row.games - counter);
        expected = counter;
        if (rounds->together.exchange(false)) ++seen.together;
        const std::set<std::string> names = Names(folder.Path());
        if (names != std::set<std::string>{"counter"}) {
          if (seen.leftBehind++ == 0) {
            std::string all;
            for (const std::string& name : names) all += name + " ";
            Copy(seen.firstLeft, all);
          }
          for (const std::string& name : names)
            if (name != "counter") fs::remove(folder.Path() / name);
        }
      }
      rounds->more = false;
      pthread_barrier_wait(&rounds->start);
      for (pid_t game : games)
        if (test_support::ExitStatusOf(game) != 0) ++seen.failed;
      seen.failed += rounds->failed;
      tell();
    }
    ::close(out[1]);
    Seen seen;
    const bool told = ::read(out[0], &seen, sizeof seen) == sizeof seen;
    ::close(out[0]);
    EXPECT_EQ(test_support::ExitStatusOf(coordinator), 0);
    ASSERT_TRUE(told);
    if (seen.skipped[0] != '\0') {
      skipped = seen.skipped;
      continue;
    }
    const std::string figures = std::to_string(seen.rounds) + " rounds: " + std::to_string(seen.lost) +
                                " updates lost, " + std::to_string(seen.together) + " rounds with two games inside";
    EXPECT_GE(seen.rounds, 50) << figures;
    EXPECT_EQ(seen.lost, 0) << figures;
    EXPECT_EQ(seen.together, 0) << figures;
    EXPECT_EQ(seen.failed, 0) << figures;
    EXPECT_EQ(seen.leftBehind, 0) << "left beside the counter: " << seen.firstLeft;
  }
  if (!skipped.empty()) GTEST_SKIP() << "no tmpfs of the test's own could be made here: " << skipped;
}

// The breaking name beside a crash's lock is judged as a lock is: one left
// by a crashed game of this computer is cleared at once, a young one of
// another computer's crashed game when it has grown stale, and one of a
// live game is waited for until that game lets it go. The write then clears
// the crash's lock and goes on.
TEST(ReplaceLock, ABreakingNameIsJudgedAsALockIs) {
  test_support::TempFolder folder("tessora-replace-lock");
  const fs::path file = folder.Path() / "data";
  const fs::path breaking = folder.Path() / fw::ReplaceLockBreakingNameFor("data");
  const fs::path other = folder.Path() / "other";
  const fs::path otherLock = folder.Path() / fw::ReplaceLockNameFor("other");
  const milliseconds stale{1000};
  fw::ReplaceLock::TestHooks elsewhere;
  elsewhere.hostName = "elsewhere.example";
  fw::ReplaceLock::TestHooks writer;
  writer.staleAge = stale;
  writer.wait = std::chrono::seconds(10);
  enum class Wait { kNone, kUntilStale, kForTheGame };
  struct Row {
    const char* what;
    fw::ReplaceLock::TestHooks crashed;  // the crashed game's, when no live game holds it
    bool live;
    Wait wait;
  };
  const Row rows[] = {
      {"left by a crashed game of this computer", {}, false, Wait::kNone},
      {"left by a crashed game of another computer, young", elsewhere, false, Wait::kUntilStale},
      {"held by a live game", {}, true, Wait::kForTheGame},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(fw::WriteFileAtomic(file, "old"));
    LeaveLockOfACrash(file, {});
    Shared* shared = MapShared();
    std::unique_ptr<Holder> game;
    if (row.live) {
      // A live game's lock of another file, given the breaking name too.
      game = std::make_unique<Holder>(other, fw::ReplaceLock::TestHooks{});
      ASSERT_TRUE(game->Held());
    }
    // Counted from before the breaking name is made: its age starts after.
    const auto start = Clock::now();
    if (row.live) {
      fs::create_hard_link(otherLock, breaking);
    } else {
      LeaveLockOfACrash(other, row.crashed);
      fs::rename(otherLock, breaking);
    }
    std::thread letGo;
    if (game) {
      letGo = std::thread([&] {
        std::this_thread::sleep_until(start + milliseconds(300));
        shared->letGo = true;
        fs::remove(breaking);
        game->Release();
      });
    } else {
      shared->letGo = true;
    }
    const WriteRun run = WriteInAProcess(file, writer, shared, false, start);
    if (letGo.joinable()) letGo.join();
    EXPECT_TRUE(run.written);
    EXPECT_FALSE(run.lookedWhileHeld) << "the write cleared the lock while another game held the breaking name";
    EXPECT_EQ(fw::ReadFile(file), "new");
    switch (row.wait) {
      case Wait::kNone: EXPECT_LT(run.took, milliseconds(900)) << run.took.count() << " ms"; break;
      case Wait::kUntilStale:
        // Less only by how coarse the file system's times are.
        EXPECT_GE(run.took, stale - milliseconds(50)) << run.took.count() << " ms";
        EXPECT_LT(run.took, stale + std::chrono::seconds(3)) << run.took.count() << " ms";
        break;
      case Wait::kForTheGame:
        EXPECT_GE(run.took, milliseconds(300)) << run.took.count() << " ms";
        EXPECT_LT(run.took, milliseconds(2500)) << run.took.count() << " ms";
        break;
    }
    EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"data"});
    Unmap(shared);
  }
}

// A game clearing a stale lock that another game cleared first and took
// since: under the breaking name it finds another file under the lock's
// name and leaves it there, however long it holds the breaking name; the
// holder renews, replaces the file and lets go in that moment without ever
// finding its lock gone (it would take the lock again and look again).
TEST(ReplaceLock, AFreshLockFoundByALateClearingStaysItsHolders) {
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
  hooks.whileClearing = [&] {
    if (std::this_thread::get_id() != clearing) return;
    // The holder renews, renames and lets go while the clearing holds the
    // breaking name.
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

// How one take went, run in a process of its own that a guard ends after
// ten seconds: a wait that never ends fails the test instead of hanging it.
struct TakeRun {
  int status = -1;  // of the taker's process: 0, or 128 + the signal that ended it
  int outcome = -1;
  int error = 0;
  milliseconds took{0};
  int clearings = 0;  // stale locks it set out to clear
};

// A write with the lock (write) tells kHeld when it was written, else
// kFailed.
TakeRun TakeInAProcess(const fs::path& file, fw::ReplaceLock::TestHooks hooks, std::optional<milliseconds> endsIn,
                       bool write, const std::function<void()>& asWho) {
  int out[2];
  if (::pipe(out) != 0) return {};
  const pid_t taker = ::fork();
  if (taker == 0) {
    ::close(out[0]);
    ::alarm(10);
    TakeRun run;
    hooks.beforeClearing = [&run] { ++run.clearings; };
    fw::ReplaceLock::SetTestHooks(hooks);
    if (asWho) asWho();
    const auto start = Clock::now();
    std::optional<Clock::time_point> ends;
    if (endsIn) ends = start + *endsIn;
    fw::ReplaceLock lock;
    std::error_code error;
    if (write) {
      fw::ReplaceOptions options;
      options.lockOutOtherWriters = true;
      options.lockWaitEnds = ends;
      run.outcome = static_cast<int>(fw::WriteFileAtomic(file, "new", &error, options)
                                         ? fw::ReplaceLock::Outcome::kHeld
                                         : fw::ReplaceLock::Outcome::kFailed);
    } else {
      run.outcome = static_cast<int>(lock.Take(file, &error, ends));
    }
    run.took = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
    run.error = error.value();
    (void)!::write(out[1], &run, sizeof run);
    ::_exit(0);
  }
  ::close(out[1]);
  TakeRun run;
  if (::read(out[0], &run, sizeof run) != sizeof run) run = TakeRun{};
  ::close(out[0]);
  run.status = test_support::ExitStatusOf(taker);
  return run;
}

// A wait for a lock that stays in the way ends at the earlier of its own
// length and the caller's end, with EBUSY, and pauses meanwhile: behind a
// stale lock that cannot be cleared too (another account's, in that
// account's folder that keeps others' files), which is looked at as seldom
// as a held one, not every millisecond.
TEST(ReplaceLock, AWaitForALockInTheWayEndsAtItsDeadline) {
  test_support::TempFolder folder("tessora-replace-lock");
  const fs::path file = folder.Path() / "data";
  ASSERT_TRUE(fw::WriteFileAtomic(file, "old"));
  const bool root = ::geteuid() == 0;
  const fs::path kept = folder.Path() / "kept";
  const fs::path keptFile = kept / "data";
  const fs::path keptLock = kept / fw::ReplaceLockNameFor("data");
  if (root) {
    fs::create_directory(kept);
    LeaveLockOfACrash(keptFile, {});
    ASSERT_EQ(::chown(keptLock.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown(kept.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(kept.c_str(), 01777), 0);
  }
  struct Row {
    const char* what;
    bool held;  // a live game holds the lock of `file`; else the stale lock in `kept` stands there
    bool write;  // a write with the lock (ReplaceOptions::lockWaitEnds); else a take alone
    milliseconds ownWait;
    std::optional<milliseconds> callersEnd;
    milliseconds ends;  // when the wait must end
  };
  const Row rows[] = {
      {"a held lock: its own length", true, false, milliseconds(1000), std::nullopt, milliseconds(1000)},
      {"a held lock: the caller's end, earlier", true, false, milliseconds(5000), milliseconds(400),
       milliseconds(400)},
      {"a held lock: its own length, earlier than the caller's end", true, false, milliseconds(1000),
       milliseconds(5000), milliseconds(1000)},
      {"a held lock: a write given the caller's end, earlier", true, true, milliseconds(5000), milliseconds(400),
       milliseconds(400)},
      {"a stale lock that cannot be cleared", false, false, milliseconds(2000), std::nullopt, milliseconds(2000)},
  };
  bool skipped = false;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (!row.held && !root) {
      skipped = true;
      continue;
    }
    std::unique_ptr<Holder> holder;
    if (row.held) {
      holder = std::make_unique<Holder>(file, fw::ReplaceLock::TestHooks{});
      ASSERT_TRUE(holder->Held());
    }
    fw::ReplaceLock::TestHooks hooks;
    hooks.wait = row.ownWait;
    const TakeRun run =
        TakeInAProcess(row.held ? file : keptFile, hooks, row.callersEnd, row.write, [] { DropPowers({CAP_FOWNER}); });
    EXPECT_EQ(run.status, 0) << "the wait did not end";
    EXPECT_EQ(run.outcome, static_cast<int>(fw::ReplaceLock::Outcome::kFailed));
    EXPECT_EQ(run.error, EBUSY);
    EXPECT_GE(run.took, row.ends - milliseconds(20)) << run.took.count() << " ms";
    EXPECT_LT(run.took, row.ends + milliseconds(800)) << run.took.count() << " ms";
    if (!row.held) {
      // Pauses that grow to 50 ms make some 45 looks in two seconds; a
      // look every millisecond makes a thousand and more.
      EXPECT_GE(run.clearings, 1);
      EXPECT_LT(run.clearings, 100) << "the stale lock was looked at again without a pause";
      EXPECT_TRUE(fs::exists(keptLock));
    }
    EXPECT_EQ(fw::ReadFile(file), "old");
  }
  if (skipped) GTEST_SKIP() << "a stale lock that cannot be cleared needs another account's files: made as root only";
}

// A lock that looks stale at the look, and that its holder renews before
// the clearing judges it again under the breaking name, is no longer the
// lock judged (its time is another): it stays under its name and is waited
// for; no write comes in while its holder is inside.
TEST(ReplaceLock, ALockRenewedBetweenTheLookAndTheClearingIsLeftInPlace) {
  test_support::TempFolder folder("tessora-replace-lock");
  const fs::path file = folder.Path() / "data";
  ASSERT_TRUE(fw::WriteFileAtomic(file, "old"));
  fw::ReplaceLock::TestHooks elsewhere;
  elsewhere.hostName = "elsewhere.example";
  Holder holder(file, elsewhere);
  ASSERT_TRUE(holder.Held());
  const milliseconds stale{1000};
  std::this_thread::sleep_for(stale + milliseconds(100));  // stale by its age from now on
  std::atomic<bool> holderInside{true};
  std::thread letGo;
  int clearings = 0;
  fw::ReplaceLock::TestHooks hooks;
  hooks.staleAge = stale;
  hooks.wait = std::chrono::seconds(10);
  hooks.beforeClearing = [&] {
    if (++clearings > 1) return;
    EXPECT_TRUE(holder.Renew());
    letGo = std::thread([&] {
      std::this_thread::sleep_for(milliseconds(200));
      holderInside = false;
      holder.Release();
    });
  };
  fw::ReplaceLock::SetTestHooks(hooks);
  bool lookedWhileHeld = false;
  fw::ReplaceOptions options;
  options.lockOutOtherWriters = true;
  options.beforeReplace = [&](const std::function<void()>&) -> std::error_code {
    if (holderInside) lookedWhileHeld = true;
    return {};
  };
  const auto start = Clock::now();
  std::error_code error;
  EXPECT_TRUE(fw::WriteFileAtomic(file, "new", &error, options)) << error.message();
  const auto took = Clock::now() - start;
  fw::ReplaceLock::SetTestHooks({});
  if (letGo.joinable()) letGo.join();
  EXPECT_EQ(clearings, 1);
  EXPECT_FALSE(lookedWhileHeld) << "the renewed lock was cleared away";
  EXPECT_GE(took, milliseconds(150));
  EXPECT_EQ(fw::ReadFile(file), "new");
  EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"data"});
}

// A lock that no one holds any more keeps no one waiting, however it
// stayed under its name: one that its holder left there, marked as let go,
// when another game held the breaking name past the holder's wait for it,
// taken next by another game or by the holder itself; and one that names
// this very process though none of its ReplaceLocks holds it.
TEST(ReplaceLock, ALockNoOneHoldsAnyMoreKeepsNoOneWaiting) {
  test_support::TempFolder folder("tessora-replace-lock");
  const fs::path file = folder.Path() / "data";
  const fs::path lock = folder.Path() / fw::ReplaceLockNameFor("data");
  const fs::path breaking = folder.Path() / fw::ReplaceLockBreakingNameFor("data");
  EXPECT_EQ(breaking.filename(), ".data.tessora-lock.breaking");
  ASSERT_TRUE(fw::WriteFileAtomic(file, "old"));
  enum class Next { kAnotherGame, kTheHolder, kThisProcess };
  struct Row {
    const char* what;
    Next next;
  };
  const Row rows[] = {
      {"left by its holder while another game held the breaking name, taken next by another game",
       Next::kAnotherGame},
      {"left by its holder while another game held the breaking name, taken next by its holder", Next::kTheHolder},
      {"naming this process, which holds it in none of its locks", Next::kThisProcess},
  };
  // A take that wrongly waits fails after three seconds instead of a minute.
  fw::ReplaceLock::TestHooks guarded;
  guarded.wait = std::chrono::seconds(3);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::unique_ptr<Holder> holder;
    if (row.next == Next::kThisProcess) {
      fw::ReplaceLock mine;
      ASSERT_EQ(mine.Take(file), fw::ReplaceLock::Outcome::kHeld);
      const std::string text = fw::ReadFile(lock).value_or("");
      mine.Release();
      std::ofstream(lock, std::ios::binary) << text;
    } else {
      holder = std::make_unique<Holder>(file, guarded);
      ASSERT_TRUE(holder->Held());
      // The breaking name is held by a live game (this process's lock of
      // another file, given that name too) through the holder's let-go:
      // the holder leaves its name, marked, and goes on.
      fw::ReplaceLock clearing;
      ASSERT_EQ(clearing.Take(folder.Path() / "other"), fw::ReplaceLock::Outcome::kHeld);
      fs::create_hard_link(folder.Path() / fw::ReplaceLockNameFor("other"), breaking);
      const auto start = Clock::now();
      holder->LetGo();
      EXPECT_LT(Clock::now() - start, std::chrono::seconds(3)) << "the let-go waited for the breaking name";
      ASSERT_TRUE(fs::exists(lock)) << "the holder removed its name without the breaking name";
      EXPECT_EQ(fs::file_size(lock), 0u) << "the name left is not marked as let go";
      // The other game's hold ends.
      fs::remove(breaking);
      clearing.Release();
    }
    fw::ReplaceLock::SetTestHooks(guarded);
    fw::ReplaceLock next;
    fw::ReplaceLock::Outcome outcome;
    milliseconds took{0};
    if (row.next == Next::kTheHolder) {
      const Answer answer = holder->TakeAgain();
      outcome = static_cast<fw::ReplaceLock::Outcome>(answer.outcome);
      took = milliseconds(answer.ms);
    } else {
      const auto start = Clock::now();
      outcome = next.Take(file);
      took = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
    }
    fw::ReplaceLock::SetTestHooks({});
    EXPECT_EQ(outcome, fw::ReplaceLock::Outcome::kHeld);
    EXPECT_LT(took, milliseconds(1000)) << took.count() << " ms";
    next.Release();
    holder.reset();
    EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"data"});
    std::error_code ec;
    fs::remove(lock, ec);
  }
}

// A game in a pid namespace of its own (a sandbox or a container sharing
// this computer's name, boot and home) holds a lock whose process number
// names another process here: the lock is judged by its age, as another
// computer's. Young, it is waited for until its holder lets go; held past
// a short stale age without renewal, it is cleared.
TEST(ReplaceLock, AHolderInAnotherPidNamespaceIsJudgedByItsLocksAge) {
  test_support::TempFolder folder("tessora-replace-lock");
  const fs::path file = folder.Path() / "data";
  struct Row {
    const char* what;
    milliseconds stale;
    bool letGo;  // the holder lets go after a moment; else it holds on
  };
  const Row rows[] = {
      {"young, let go after a moment: waited for", milliseconds(5000), true},
      {"held past a short stale age without renewal: cleared", milliseconds(1000), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(fw::WriteFileAtomic(file, "old"));
    Shared* shared = MapShared();
    // The moment the holder's time and the write's are counted from, taken
    // before the holder takes its lock: the lock's age starts after it.
    const auto start = Clock::now();
    Holder holder(file, {}, HolderKind::kInAnotherPidNamespace);
    if (!holder.WhyNone().empty()) {
      Unmap(shared);
      GTEST_SKIP() << "no pid namespace could be made here: " << holder.WhyNone();
    }
    ASSERT_TRUE(holder.Held());
    std::thread letGo;
    if (row.letGo) {
      letGo = std::thread([&] {
        std::this_thread::sleep_until(start + milliseconds(300));
        shared->letGo = true;
        holder.Release();
      });
    }
    fw::ReplaceLock::TestHooks hooks;
    hooks.staleAge = row.stale;
    hooks.wait = std::chrono::seconds(10);
    const WriteRun run = WriteInAProcess(file, hooks, shared, false, start);
    if (letGo.joinable()) letGo.join();
    holder.Release();
    EXPECT_TRUE(run.written);
    EXPECT_EQ(fw::ReadFile(file), "new");
    if (row.letGo) {
      EXPECT_FALSE(run.lookedWhileHeld) << "the write looked while the holder was inside";
      EXPECT_GE(run.took, milliseconds(300)) << run.took.count() << " ms";
      EXPECT_LT(run.took, milliseconds(2500)) << run.took.count() << " ms";
    } else {
      // Less only by how coarse the file system's times are.
      EXPECT_GE(run.took, row.stale - milliseconds(50)) << run.took.count() << " ms";
      EXPECT_LT(run.took, row.stale + milliseconds(2000)) << run.took.count() << " ms";
    }
    EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"data"});
    Unmap(shared);
  }
}

// Making the lock fails (a full disk, no room for the lock's name, no
// descriptors left): the take fails with that error, and so does a write,
// which leaves the old file; no write goes on unguarded (a file system
// without second names refuses link() otherwise). The disk is a small tmpfs
// in a mount namespace of the taker's own.
TEST(ReplaceLock, ALockThatCannotBeMadeFailsTheWrite) {
  test_support::TempFolder folder("tessora-replace-lock");
  const fs::path disk = folder.Path() / "disk";
  const fs::path file = disk / "data";
  enum class Cause { kFullDisk, kRoomForTheNewFileOnly, kNoRoomForTheLocksName, kNoDescriptorsLeft };
  struct Row {
    const char* what;
    Cause cause;
    bool write;  // a write with the lock; else a take alone
    int error;
  };
  const Row rows[] = {
      {"a full disk: the take", Cause::kFullDisk, false, ENOSPC},
      {"room for the new file only: the write", Cause::kRoomForTheNewFileOnly, true, ENOSPC},
      // tmpfs counts a second name of a file as an inode of its own.
      {"room for the new file and the lock's own file, none for its second name (link() fails): the write",
       Cause::kNoRoomForTheLocksName, true, ENOSPC},
      {"no descriptors left: the take", Cause::kNoDescriptorsLeft, false, EMFILE},
  };
  struct Seen {
    char skipped[160] = {};  // why the row could not be made
    int outcome = -1;
    bool written = false;
    int error = 0;
    char content[16] = {};
    char names[256] = {};  // what is left beside the file
  };
  std::string skipped;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::create_directory(disk);
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t taker = ::fork();
    if (taker == 0) {
      ::close(out[0]);
      Seen seen;
      const auto tell = [&] {
        (void)!::write(out[1], &seen, sizeof seen);
        ::_exit(0);
      };
      if (row.cause != Cause::kNoDescriptorsLeft) {
        std::string why = Unshare(CLONE_NEWNS);
        const char* size = row.cause == Cause::kNoRoomForTheLocksName ? "size=64k,nr_inodes=16" : "size=64k";
        if (why.empty() && ::mount("tmpfs", disk.c_str(), "tmpfs", 0, size) != 0)
          why = std::string("mounting a tmpfs: ") + std::strerror(errno);
        Copy(seen.skipped, why);
        if (!why.empty()) tell();
      }
      if (!fw::WriteFileAtomic(file, "old")) tell();
      rlimit descriptors {};
      ::getrlimit(RLIMIT_NOFILE, &descriptors);
      if (row.cause == Cause::kNoDescriptorsLeft) {
        // Every number below the lowest free one is taken.
        const int free = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::close(free);
        rlimit none = descriptors;
        none.rlim_cur = static_cast<rlim_t>(free);
        ::setrlimit(RLIMIT_NOFILE, &none);
      } else if (row.cause == Cause::kNoRoomForTheLocksName) {
        // Filled file by file; two are given back: the new file's and the
        // lock's own.
        int n = 0;
        for (int fd; (fd = ::open((disk / ("filler" + std::to_string(n))).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC,
                                  0644)) >= 0;
             ++n)
          ::close(fd);
        fs::remove(disk / ("filler" + std::to_string(n - 1)));
        fs::remove(disk / ("filler" + std::to_string(n - 2)));
      } else {
        // Filled page by page; one page is given back for the new file.
        const int filler = ::open((disk / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        const std::string page(4096, 'f');
        off_t size = 0;
        while (::write(filler, page.data(), page.size()) == static_cast<ssize_t>(page.size())) size += 4096;
        if (row.cause == Cause::kRoomForTheNewFileOnly) (void)!::ftruncate(filler, size - 4096);
        ::close(filler);
      }
      std::error_code error;
      if (row.write) {
        fw::ReplaceOptions options;
        options.lockOutOtherWriters = true;
        seen.written = fw::WriteFileAtomic(file, "new", &error, options);
      } else {
        fw::ReplaceLock lock;
        seen.outcome = static_cast<int>(lock.Take(file, &error));
      }
      seen.error = error.value();
      ::setrlimit(RLIMIT_NOFILE, &descriptors);
      Copy(seen.content, fw::ReadFile(file).value_or(""));
      std::string names;
      for (const std::string& name : Names(disk))
        if (name.rfind("filler", 0) != 0) names += (names.empty() ? "" : " ") + name;
      Copy(seen.names, names);
      tell();
    }
    ::close(out[1]);
    Seen seen;
    const bool told = ::read(out[0], &seen, sizeof seen) == sizeof seen;
    ::close(out[0]);
    EXPECT_EQ(test_support::ExitStatusOf(taker), 0);
    fs::remove_all(disk);
    ASSERT_TRUE(told);
    if (seen.skipped[0] != '\0') {
      skipped = seen.skipped;
      continue;
    }
    if (row.write) {
      EXPECT_FALSE(seen.written) << "the write went on without its lock";
    } else {
      EXPECT_EQ(seen.outcome, static_cast<int>(fw::ReplaceLock::Outcome::kFailed));
    }
    EXPECT_EQ(seen.error, row.error) << std::strerror(seen.error);
    EXPECT_STREQ(seen.content, "old");
    EXPECT_STREQ(seen.names, "data");
  }
  if (!skipped.empty()) GTEST_SKIP() << "no small disk of the test's own could be made here: " << skipped;
}

// What stands under the lock's name cannot be looked at (a failing disk, a
// file server that does not answer): the take fails with that error, and
// so does a write, which leaves the old file. It is never taken for
// something not ours, which a write would go on without.
TEST(ReplaceLock, ALockThatCannotBeLookedAtFailsTheWrite) {
  test_support::TempFolder folder("tessora-replace-lock");
  const fs::path file = folder.Path() / "data";
  ASSERT_TRUE(fw::WriteFileAtomic(file, "old"));
  Holder holder(file, {});
  ASSERT_TRUE(holder.Held());
  fw::ReplaceLock::TestHooks failing;
  failing.lookError = EIO;
  fw::ReplaceLock::SetTestHooks(failing);
  fw::ReplaceLock lock;
  std::error_code tookError, wroteError;
  const fw::ReplaceLock::Outcome taken = lock.Take(file, &tookError);
  fw::ReplaceOptions options;
  options.lockOutOtherWriters = true;
  const bool written = fw::WriteFileAtomic(file, "new", &wroteError, options);
  fw::ReplaceLock::SetTestHooks({});
  EXPECT_EQ(taken, fw::ReplaceLock::Outcome::kFailed);
  EXPECT_EQ(tookError, std::errc::io_error) << tookError.message();
  EXPECT_FALSE(written) << "the write went on without the lock";
  EXPECT_EQ(wroteError, std::errc::io_error) << wroteError.message();
  EXPECT_EQ(fw::ReadFile(file), "old");
  holder.Release();
  EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"data"});
}

// A game in a pid namespace of its own whose /proc is still the one of the
// namespace above (a sandbox that mounted none of its own): the numbers
// /proc shows it are not its namespace's, so its lock names no namespace
// and is judged by its age, also by a game of its namespace that has a
// /proc of its own, which would find another process under the holder's
// number in the /proc the holder read. Young, it is waited for.
TEST(ReplaceLock, ALockMadeWhereProcIsNotTheTakersNamespacesIsJudgedByItsAge) {
  test_support::TempFolder folder("tessora-replace-lock");
  const fs::path file = folder.Path() / "data";
  ASSERT_TRUE(fw::WriteFileAtomic(file, "old"));
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  // The holder is the first process of the new namespace; the judge is its
  // child, which mounts /proc of that namespace in a mount namespace of its
  // own.
  const pid_t outer = ::fork();
  if (outer == 0) {
    ::close(out[0]);
    Answer answer;
    const auto tell = [&] {
      (void)!::write(out[1], &answer, sizeof answer);
      ::_exit(0);
    };
    std::string why = Unshare(CLONE_NEWPID);
    const pid_t holder = why.empty() ? ::fork() : -1;
    if (holder > 0) ::_exit(test_support::ExitStatusOf(holder));
    if (holder < 0) {
      answer.kind = 's';
      Copy(answer.text, why.empty() ? std::string("fork: ") + std::strerror(errno) : why);
      tell();
    }
    fw::ReplaceLock lock;
    if (lock.Take(file) != fw::ReplaceLock::Outcome::kHeld) {
      answer.kind = 'n';
      Copy(answer.text, "the holder did not take the lock");
      tell();
    }
    const pid_t judge = test_support::Forked([&] {
      std::string judgeWhy = Unshare(CLONE_NEWNS);
      if (judgeWhy.empty() && ::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0)
        judgeWhy = std::string("mounting /proc: ") + std::strerror(errno);
      if (!judgeWhy.empty()) {
        answer.kind = 's';
        Copy(answer.text, judgeWhy);
        tell();
      }
      fw::ReplaceLock taker;
      std::error_code error;
      const auto start = Clock::now();
      answer.kind = 'y';
      answer.outcome = static_cast<int>(taker.Take(file, &error, start + milliseconds(500)));
      answer.ms = std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
      Copy(answer.text, error.message());
      tell();
      return 0;
    });
    const int status = judge > 0 ? test_support::ExitStatusOf(judge) : 1;
    lock.Release();
    ::_exit(status);
  }
  ::close(out[1]);
  Answer answer;
  const bool told = ::read(out[0], &answer, sizeof answer) == sizeof answer;
  ::close(out[0]);
  EXPECT_EQ(test_support::ExitStatusOf(outer), 0);
  ASSERT_TRUE(told);
  if (answer.kind == 's') GTEST_SKIP() << "no pid namespace with a /proc of its own could be made here: " << answer.text;
  ASSERT_EQ(answer.kind, 'y') << answer.text;
  EXPECT_EQ(answer.outcome, static_cast<int>(fw::ReplaceLock::Outcome::kFailed)) << "the live holder's lock was cleared";
  EXPECT_STREQ(answer.text, std::strerror(EBUSY));
  EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"data"});
}

}  // namespace
