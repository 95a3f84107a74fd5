// What the real game shows once an animation has ended, read from
// screenshots of its game area at scale 1, and waits for it. A test that
// asserts something about the end of an animation waits for a look only the
// end shows, or for the line the game reports at the end (EndReported),
// never for a threshold the animation passes on its way, a still screen nor
// a fixed time.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "GameE2e.h"

namespace e2e {

// A screenshot once `shown` holds for it; null at the deadline.
inline fw::PicturePtr ShotWhen(const std::function<bool(const fw::PicturePtr&)>& shown,
                               std::chrono::milliseconds timeout = kTimeout) {
  fw::PicturePtr shot;
  const bool held = WaitUntil(
      [&] {
        shot = Screenshot();
        return shot && shown(shot);
      },
      timeout);
  return held ? shot : nullptr;
}

// Pixels of `area` that differ between two screenshots.
inline int ChangedPixels(const fw::PicturePtr& a, const fw::PicturePtr& b, const fw::Rect& area) {
  int n = 0;
  for (int y = area.Top; y < area.Bottom(); ++y)
    for (int x = area.Left; x < area.Right(); ++x) n += PixelAt(a, x, y) != PixelAt(b, x, y);
  return n;
}

// The frame log's launch setting: a run started with it reports the end of
// each animation (see EndReported).
inline const std::vector<std::string> kEndReports{"TESSORA_FRAME_LOG=1"};

// The game of a run launched with kEndReports prints "end <what>" once an
// animation has ended and its last look is on the screen (the window shows
// everything asked for by then; src/framework/ui/FrameLog.h): "fade" (a
// cross-fade of the board), "slide-in" (a new puzzle in place), "list-in" and
// "list-out" (the level list's slide and its tail over: keys are taken
// again), "previews" (every level preview on screen drawn), "fast-render"
// (moves or a resize over, the board drawn at full resolution),
// "instructions-zoom", "hint" (the hand gone), "solved-pulse", and
// "drag-move X Y" (a drag's poll found the pointer resting at X, Y and the
// board drawn where it put it). Waits for the next such line after the
// lines taken so far; Process()->ClearLines() before the action that starts
// the animation forgets earlier ones. An animation stopped before its end
// (something else took over) prints "end <what> cut" and never its end: the
// wait fails at once on that line, with that reason.
inline bool EndReported(GameRun& run, const std::string& what, std::chrono::milliseconds timeout = kTimeout) {
  Child* game = run.Process();
  if (!game) return false;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // (A wait of under a few milliseconds would read nothing.)
    const auto line = game->WaitForLine("end ", std::max(left, std::chrono::milliseconds(5)));
    if (!line) return false;
    if (*line == "end " + what) return true;
    if (*line == "end " + what + " cut") {
      ADD_FAILURE() << "the game stopped the " << what << " before its end (\"" << *line << "\")";
      return false;
    }
  }
}

// A screenshot once `area` has stayed the same for `still`. For a look that
// no animation makes and no end tells, only (native widgets that GTK draws
// over its next paints, or a screen asserted to stay still); never for the
// end of an animation, which a block of the game's loop can stop half-way
// for a while. Null at the deadline.
inline fw::PicturePtr SettledShot(const fw::Rect& area,
                                  std::chrono::milliseconds still = std::chrono::milliseconds(600),
                                  std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + timeout;
  fw::PicturePtr last = Screenshot();
  auto since = Clock::now();
  while (Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    fw::PicturePtr now = Screenshot();
    if (!last || !now || ChangedPixels(last, now, area) != 0) {
      last = now;
      since = Clock::now();
    } else if (Clock::now() - since >= still) {
      return now;
    }
  }
  return nullptr;
}

// The instructions are open and their zoom has ended: the overlay draws its
// close mark at its top right corner only when no zoom runs (a zoom's
// passes carry a grey border instead). Read on the mark's own ring around
// its dark disc: the level-list button beneath shows no such ring.
inline bool InstructionsCloseMarkShown(const fw::PicturePtr& shot, const fw::Rect& content) {
  auto grey = [&](int x, int y) {
    return static_cast<int>(PixelAt(shot, content.Right() - x, content.Top + y) & 0xFF);
  };
  // The ring's top, left and right; inside the ring beside the cross.
  return grey(15, 7) > 0xB0 && grey(24, 15) > 0xB0 && grey(7, 15) > 0xB0 && grey(21, 15) < 0x60;
}

// The instructions are closed and their zoom has ended: the info button,
// which the zoom covers from its first pass to its last, shows its pill. Read
// on the rows above its icon, each of one grey (darker downwards), which no
// pass of the zoom draws there. The button keeps its place from the right
// edge, so this also tells the game drawn at a new width. `content` in
// device pixels at `scale` device pixels a point.
inline bool InfoButtonShown(const fw::PicturePtr& shot, const fw::Rect& content, int scale = 1) {
  const int left = content.Right() - (178 - 9) * scale, top = content.Top + 10 * scale;
  int above = 0x100;
  for (int y = top; y < top + 4 * scale; y += scale) {
    const uint32_t first = PixelAt(shot, left, y);
    const int grey = static_cast<int>(first & 0xFF);
    if (first != grey * 0x010101u || grey < 0x30 || grey > 0xA0 || grey >= above) return false;
    for (int x = left; x < left + 12 * scale; ++x)
      if (PixelAt(shot, x, y) != first) return false;
    above = grey;
  }
  return true;
}

// The board shows with its white frame (at its left edge, in a game area
// of the design size, 587 x 471 points): drawn once the start-up step has
// made the puzzle, and not while paused (the veil greys it).
inline bool BoardShown(const fw::PicturePtr& shot, const fw::Rect& content) {
  return PixelAt(shot, content.Left + 170, content.Top + 49 + 196) == 0xFFFFFFu;
}

// The level list has slid in: its light rim stands 5 points from the
// window's left edge, its dark card beside it, at any size (on its way in,
// the rim is further right). A block of the game's loop stops a slide
// half-way for a while, so a still screen is no sign of its end. `content`
// in device pixels at `scale` device pixels a point.
inline bool LevelListInPlace(const fw::PicturePtr& shot, const fw::Rect& content, int scale = 1) {
  const int y = content.Top + content.Height / 2;
  return PixelAt(shot, content.Left + 5 * scale, y) == 0xEEEEEEu &&
         PixelAt(shot, content.Left + 7 * scale, y) == 0x1F1F1Fu;
}

// The instructions that cover the window at a start, closed with Escape
// while they show (a later start's close by themselves after a second);
// returns when their zoom has ended (false at a deadline).
inline bool CloseInstructionsAtStart(GameRun& run, const fw::Rect& content) {
  bool shown = false;
  if (!ShotWhen([&](const fw::PicturePtr& s) {
        shown = InstructionsCloseMarkShown(s, content);
        return shown || InfoButtonShown(s, content);
      }))
    return false;
  if (shown && !run.Keys({"Escape"})) return false;
  return ShotWhen([&](const fw::PicturePtr& s) { return InfoButtonShown(s, content); }) != nullptr;
}

}  // namespace e2e
