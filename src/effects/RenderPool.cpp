#include "effects/RenderPool.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>

namespace {

std::atomic<int> gLimit{0};
std::atomic<int64_t> gSmallPicturePixels{256 * 1024};

int MachineThreads() {
  static const int n = [] {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  }();
  return n;
}

// Collects the first exception of the items of one job.
class FirstError {
 public:
  template <typename F>
  void Run(F&& f) noexcept {
    try {
      f();
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!error_) error_ = std::current_exception();
    }
  }
  void Rethrow() {
    if (error_) std::rethrow_exception(error_);
  }

 private:
  std::mutex mutex_;
  std::exception_ptr error_;
};

// One ForEach. Its items are claimed one at a time, by the calling thread
// and by the workers that join it.
struct Job {
  Job(const std::function<void(int)>& body, int count, int helpers) : body(body), count(count), helpers(helpers) {}

  // Runs items until none is left unclaimed.
  void RunItems() {
    for (int i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) error.Run([&] { body(i); });
  }
  // Whether one more worker may join: items are left and the thread limit
  // of the job is not reached.
  bool Join() {
    return next.load(std::memory_order_relaxed) < count && joined.fetch_add(1, std::memory_order_relaxed) < helpers;
  }

  const std::function<void(int)>& body;
  const int count;
  const int helpers;  // the most workers that may join the caller
  std::atomic<int> next{0};
  std::atomic<int> joined{0};
  FirstError error;
};

using Clock = std::chrono::steady_clock;

// Spins until value differs from seen or the time is up; true when it did.
template <typename T>
bool SpinWhile(const std::atomic<T>& value, T seen, Clock::duration time) {
  const Clock::time_point end = Clock::now() + time;
  for (;;) {
    for (int i = 0; i < 64; ++i) {
      if (value.load(std::memory_order_acquire) != seen) return true;
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
    if (Clock::now() >= end) return false;
  }
}

// Sleeps while word holds seen (or until woken); the kernel compares and
// sleeps in one step, so a change just before is never missed.
void SleepWhile(std::atomic<uint32_t>& word, uint32_t seen) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
}

void WakeAll(std::atomic<uint32_t>& word) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

// The workers: one thread less than the machine has processors (the calling
// thread is the last one). A job is published in a slot; workers look at
// every slot for items left, run them, and sleep when none are left. Once a
// job's items are all claimed, its caller closes the slot and waits for the
// workers still inside it.
class Pool {
 public:
  static Pool& Instance() {
    // Never destroyed: the destructors of other static objects may still
    // hand work to it, and the sleeping workers end with the process.
    static Pool* pool = new Pool(MachineThreads() - 1);
    return *pool;
  }

  void Run(const std::function<void(int)>& body, int count, int threads) {
    Job job(body, count, std::min(threads - 1, static_cast<int>(workers_)));
    Slot* slot = Open(&job);
    if (!slot) {
      job.RunItems();
      job.error.Rethrow();
      return;
    }
    published_.fetch_add(1, std::memory_order_seq_cst);
    if (sleeping_.load(std::memory_order_seq_cst) > 0) WakeAll(published_);
    job.RunItems();
    slot->job.store(nullptr, std::memory_order_seq_cst);
    // The workers still inside the slot finish their last items about now.
    for (uint32_t inside; (inside = slot->inside.load(std::memory_order_seq_cst)) != 0;) {
      if (SpinWhile(slot->inside, inside, kJoinSpin)) continue;
      slot->callerAsleep.store(1, std::memory_order_seq_cst);
      if (slot->inside.load(std::memory_order_seq_cst) == inside) SleepWhile(slot->inside, inside);
      slot->callerAsleep.store(0, std::memory_order_relaxed);
    }
    slot->taken.store(false, std::memory_order_release);
    job.error.Rethrow();
  }

 private:
  struct alignas(64) Slot {
    std::atomic<bool> taken{false};      // owned by a caller from Open to the end of Run
    std::atomic<Job*> job{nullptr};      // the job, while it may be joined
    std::atomic<uint32_t> inside{0};     // workers looking at or working on the job
    std::atomic<uint32_t> callerAsleep{0};
  };

  explicit Pool(int workers) : workers_(std::clamp(workers, 0, kMaxWorkers)) {
    for (int i = 0; i < workers_; ++i) std::thread([this] { Work(); }).detach();
  }

  Slot* Open(Job* job) {
    for (Slot& s : slots_) {
      bool free = false;
      if (!s.taken.load(std::memory_order_relaxed) &&
          s.taken.compare_exchange_strong(free, true, std::memory_order_acquire)) {
        s.job.store(job, std::memory_order_seq_cst);
        return &s;
      }
    }
    return nullptr;  // as many jobs open as slots: the caller runs this one alone
  }

  // One look at every slot; true when items were run.
  bool Visit() {
    bool worked = false;
    for (Slot& s : slots_) {
      if (!s.job.load(std::memory_order_relaxed)) continue;
      s.inside.fetch_add(1, std::memory_order_seq_cst);
      Job* job = s.job.load(std::memory_order_seq_cst);
      if (job && job->Join()) {
        job->RunItems();
        worked = true;
      }
      if (s.inside.fetch_sub(1, std::memory_order_seq_cst) == 1 && s.callerAsleep.load(std::memory_order_seq_cst))
        WakeAll(s.inside);
    }
    return worked;
  }

  void Work() {
    pthread_setname_np(pthread_self(), "render-pool");
    for (;;) {
      const uint32_t seen = published_.load(std::memory_order_seq_cst);
      if (Visit()) continue;
      // Nothing left: asleep at once, so an idle pool costs nothing (no
      // spinning in case another job follows).
      sleeping_.fetch_add(1, std::memory_order_seq_cst);
      SleepWhile(published_, seen);
      sleeping_.fetch_sub(1, std::memory_order_relaxed);
    }
  }

  static constexpr int kMaxWorkers = 255;
  // A caller whose items are done waits this long awake for the workers
  // still on the job's last items (they end within about one item's time)
  // before it sleeps: waking it would cost more than the wait.
  static constexpr std::chrono::microseconds kJoinSpin{200};
  const int workers_;
  std::array<Slot, 32> slots_;  // more jobs open at once than a render nests
  alignas(64) std::atomic<uint32_t> published_{0};  // counts the jobs published: workers sleep on it
  alignas(64) std::atomic<int> sleeping_{0};
};

}  // namespace

namespace RenderPool {

int Threads() {
  const int limit = gLimit.load(std::memory_order_relaxed);
  return limit > 0 ? std::min(limit, MachineThreads()) : MachineThreads();
}

void SetThreadLimit(int n) { gLimit.store(std::max(n, 0), std::memory_order_relaxed); }

void ForEach(int count, const std::function<void(int)>& body) {
  if (count <= 0) return;
  const int threads = Threads();
  if (count == 1 || threads <= 1) {
    for (int i = 0; i < count; ++i) body(i);
    return;
  }
  Pool::Instance().Run(body, count, threads);
}

int BandCount(int rows, int minRows) {
  if (rows <= 0) return 0;
  const int perBand = std::max(minRows, 1);
  const int most = (rows + perBand - 1) / perBand;
  const int threads = Threads();
  return std::clamp(threads > 1 ? 2 * threads : 1, 1, most);
}

int64_t SmallPicturePixels() { return gSmallPicturePixels.load(std::memory_order_relaxed); }

void SetSmallPicturePixels(int64_t pixels) { gSmallPicturePixels.store(std::max<int64_t>(pixels, 0)); }

int MinBandRows(int width) {
  constexpr int kMinBandPixels = 32768;
  return width > 0 ? std::max(1, (kMinBandPixels + width - 1) / width) : 1;
}

void ForBands(int rows, int minRows, const std::function<void(int, int)>& body) {
  const int bands = BandCount(rows, minRows);
  if (bands <= 0) return;
  if (bands == 1) {
    body(0, rows);
    return;
  }
  ForEach(bands, [&](int i) {
    const int first = static_cast<int>(int64_t(rows) * i / bands);
    const int end = static_cast<int>(int64_t(rows) * (i + 1) / bands);
    if (end > first) body(first, end);
  });
}

}  // namespace RenderPool
