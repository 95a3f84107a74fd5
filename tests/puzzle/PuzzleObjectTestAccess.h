// Reads and sets the private render state of a puzzle, for tests only.
#pragma once

#include <string>
#include <utility>

#include "puzzle/PuzzleObject.h"

// Static forwarders to PuzzleObject members, so a test can read or set render state through one
// named entry point.
struct PuzzleObjectTestAccess {
  struct Flags {
    bool layer1, layer2, composite;
    // Defaulted comparison lets a test check all three render flags with a single EXPECT_EQ.
    bool operator==(const Flags&) const = default;
  };
  static Flags RenderFlags(const PuzzleObject& p) { return {p.bRender1, p.bRender2, p.bRender3}; }
  static void ClearRenderFlags(PuzzleObject& p) { p.bRender1 = p.bRender2 = p.bRender3 = false; }
  // The picture is moved in, so the argument given by value is used up.
  static void SetResult(PuzzleObject& p, fw::PicturePtr picture) { p.pResult = std::move(picture); }
  static const fw::PicturePtr& Result(const PuzzleObject& p) { return p.pResult; }
  static std::string Fstr(PuzzleObject& p, int32_t n) { return p.fstr(n); }
  static size_t FstrEntries(const PuzzleObject& p) { return p.fstrNum.size(); }
  // A static conversion, so no puzzle is needed to test it.
  static int32_t Fold(int32_t v) { return PuzzleObject::ConvertSlideValueForDisplay(v); }
};
