// Presentation paced to the display: at most one frame per refresh.
//
// A loop that draws, presents and lets events run would otherwise present as
// fast as the machine allows, while the player sees one frame per refresh.
// The refreshes lie on a grid of the refresh period counted from the clock's
// origin (Microseconds() == 0), the origin of Ticks() as well: at 60 Hz every
// refresh begins with a new tick, so each paced frame shows a tick of its own.
#pragma once

#include <cstdint>

namespace fw {

class FramePacer {
 public:
  // The rate assumed where the display's is unknown, in millihertz.
  static constexpr int kDefaultMilliHertz = 60000;

  // The display's refresh rate as the toolkit reports it, in millihertz;
  // 0 (unknown) or a rate outside 10 to 1000 Hz stands for 60 Hz.
  void SetRefreshRate(int milliHertz);
  int RefreshRate() const { return milliHertz_; }

  // Microseconds a frame asked for at nowUs waits for the next refresh: 0 when
  // no frame has been presented within the refresh nowUs falls in.
  int64_t WaitBeforeFrame(int64_t nowUs) const;
  // A frame was presented at nowUs (taken when it was allowed to go).
  void FramePresented(int64_t nowUs);

  // The refresh nowUs falls in, and the instant the refresh after it begins.
  int64_t RefreshIndex(int64_t nowUs) const;
  int64_t RefreshStart(int64_t index) const;

 private:
  int milliHertz_ = kDefaultMilliHertz;
  bool presented_ = false;
  int64_t lastFrameUs_ = 0;
};

}  // namespace fw
