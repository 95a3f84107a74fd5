#include "effects/RenderPool.h"

#include <omp.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>

namespace {

// The OpenMP runtime reads its wait policy once, in a constructor of its
// own; libgomp is linked into the program (see CMakeLists.txt), so this
// earlier constructor runs first. Unless the user chose a policy, threads
// without work block at once (passive) instead of spinning for milliseconds
// after every job, so the pool costs no processor time between renders.
__attribute__((constructor(101))) void PreferPassiveWaiting() { setenv("OMP_WAIT_POLICY", "passive", 0); }

std::atomic<int> gLimit{0};
std::atomic<int64_t> gSmallPicturePixels{256 * 1024};

int MachineThreads() {
  static const int n = std::max(1, omp_get_num_procs());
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
  FirstError error;
  if (omp_in_parallel()) {
    // Inside pool work: the items become tasks of the running team; the
    // waiting thread works on tasks meanwhile.
#pragma omp taskloop grainsize(1) shared(error, body)
    for (int i = 0; i < count; ++i) error.Run([&] { body(i); });
  } else {
    // The whole pool, even for fewer items: work they hand to the pool in
    // turn (bands of rows inside a drawing) goes to the other threads.
#pragma omp parallel num_threads(threads) shared(error, body)
#pragma omp single
#pragma omp taskloop grainsize(1)
    for (int i = 0; i < count; ++i) error.Run([&] { body(i); });
  }
  error.Rethrow();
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
