// Whether a puzzle text or a puzzle's design can be played: a damaged
// record (unreadable text, a style or hue out of range) gives way to a
// random puzzle instead of reaching the renderer.
#pragma once

#include <string>

class PuzzleObject;

namespace PuzzleCheck {

// The text holds a puzzle's key list with both gradient styles.
bool IsReadableText(const std::string& puzzleText);

// Styles 0 to 5 (layer 2 also 20, 30, 40, 50), contrast mode and hue 0 to 2.
bool IsPlayableDesign(const PuzzleObject& p);

}  // namespace PuzzleCheck
