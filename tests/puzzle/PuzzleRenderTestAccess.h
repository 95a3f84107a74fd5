// Reaches the renderer's private steps and state of a puzzle, for tests only.
#pragma once

#include <string>
#include <vector>

#include "puzzle/PuzzleObject.h"

// Each method forwards to one PuzzleObject member, passing the puzzle and arguments through and
// returning the member's answer unchanged.
struct PuzzleRenderTestAccess {
  // The counters come back as int64_t, so tests can compare growth across renders without
  // narrowing.
  static int64_t Renders(const PuzzleObject& p) { return p.iRenderCount; }
  static int64_t PicturesDrawn(const PuzzleObject& p) { return p.iPicturesDrawn; }
  static const fw::PicturePtr& Layer1(const PuzzleObject& p) { return p.pGradientCache1; }
  static const fw::PicturePtr& Layer2(const PuzzleObject& p) { return p.pGradientCache2; }
  static const fw::PicturePtr& Overlay(const PuzzleObject& p) { return p.pOverlayCache; }
  static double LastLastRenderTime(const PuzzleObject& p) { return p.LastLastRenderTime; }

  // A null return is how cache_files_test sees a cached file of the wrong size counted as missing.
  static fw::PicturePtr Lookup(PuzzleObject& p, const std::string& key, int32_t width, bool keepAlpha) {
    return p.Cache_Lookup(key, width, keepAlpha);
  }
  static void Add(PuzzleObject& p, const std::string& key, const fw::PicturePtr& picture) {
    p.Cache_Add(key, picture);
  }
  // Returns nothing; a test reads the effect from the pictures it passed.
  static void Slide(PuzzleObject& p, const fw::PicturePtr& target, const fw::PicturePtr& layer, int32_t h,
                    int32_t v) {
    p.FX_Slide(target, layer, h, v);
  }
  // The map is taken by value, changed in place by the static step and returned, so the caller's
  // vector stays as it was and the result can be compared directly.
  static std::vector<int32_t> ResetMap(std::vector<int32_t> map) {
    PuzzleObject::FX_ResetMap(map);
    return map;
  }
  static std::vector<int32_t> InvertMap(std::vector<int32_t> map) {
    PuzzleObject::FX_Invert(map);
    return map;
  }
  static std::vector<fw::Color> Colours(const PuzzleObject& p) { return p.getHueShiftedColorArray(); }
  static fw::PicturePtr Unfocus(PuzzleObject& p, const fw::PicturePtr& picture, int32_t d) {
    return p.FX_Unfocus(picture, d);
  }
  // Returns nothing, so the outcome is read from the pictures passed in.
  static void AddSubtract(PuzzleObject& p, const fw::PicturePtr& a, const fw::PicturePtr& b) {
    p.FX_AddSubtract(a, b);
  }
};
