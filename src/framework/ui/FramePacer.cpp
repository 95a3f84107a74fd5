#include "framework/ui/FramePacer.h"

#include <algorithm>

namespace fw {

namespace {

constexpr int kMinMilliHertz = 10000;
constexpr int kMaxMilliHertz = 1000000;
constexpr int64_t kMicrosecondsPerSecond = 1000000;

}  // namespace

void FramePacer::SetRefreshRate(int milliHertz) {
  milliHertz_ = milliHertz >= kMinMilliHertz && milliHertz <= kMaxMilliHertz ? milliHertz : kDefaultMilliHertz;
}

int64_t FramePacer::RefreshIndex(int64_t nowUs) const {
  // Wide arithmetic: microseconds times millihertz leaves 64 bits after
  // some months of running.
  return static_cast<int64_t>(static_cast<__int128>(std::max<int64_t>(0, nowUs)) * milliHertz_ /
                              (kMicrosecondsPerSecond * 1000));
}

int64_t FramePacer::RefreshStart(int64_t index) const {
  const __int128 scaled = static_cast<__int128>(std::max<int64_t>(0, index)) * kMicrosecondsPerSecond * 1000;
  return static_cast<int64_t>((scaled + milliHertz_ - 1) / milliHertz_);
}

int64_t FramePacer::WaitBeforeFrame(int64_t nowUs) const {
  if (!presented_) return 0;
  const int64_t last = RefreshIndex(lastFrameUs_);
  if (RefreshIndex(nowUs) > last) return 0;
  // Never more than one period, even if the rate changed since that frame.
  const int64_t period = RefreshStart(1);
  return std::clamp<int64_t>(RefreshStart(last + 1) - nowUs, 0, period);
}

void FramePacer::FramePresented(int64_t nowUs) {
  presented_ = true;
  lastFrameUs_ = nowUs;
}

}  // namespace fw
