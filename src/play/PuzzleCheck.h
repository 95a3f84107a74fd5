// Whether a puzzle text or a puzzle's design can be played: a damaged
// record (unreadable text, a style or hue out of range) gives way to a
// random puzzle instead of reaching the renderer.
#pragma once

#include <cstdint>
#include <string>

class PuzzleObject;

namespace PuzzleCheck {

// The text holds a puzzle's key list with both gradient styles.
bool IsReadableText(const std::string& puzzleText);

// A gradient style the game can give a layer (the developer panel offers
// them all): 0 to 5, and for the second layer also 20, 30, 40, 50.
inline bool IsLayerStyle(int32_t style, bool secondLayer) {
  if (style >= 0 && style <= 5) return true;
  return secondLayer && (style == 20 || style == 30 || style == 40 || style == 50);
}

// Both layer styles, contrast mode and hue 0 to 2.
bool IsPlayableDesign(const PuzzleObject& p);

}  // namespace PuzzleCheck
