/*
 * Checks a puzzle text's two gradient keys and a loaded puzzle's design ranges before play.
 */
#include "play/PuzzleCheck.h"

#include "puzzle/KeyList.h"
#include "puzzle/PuzzleObject.h"

namespace PuzzleCheck {

bool IsReadableText(const std::string& puzzleText) {
  if (puzzleText.empty()) return false;
  KeyList list;
  list.AddData(puzzleText);
  return list.HasItem("gr1") && list.HasItem("gr2");
}

bool IsPlayableDesign(const PuzzleObject& p) {
  // ContrastMode and HueShift must each be 0, 1 or 2.
  return IsLayerStyle(p.GradientStyle1(), false) && IsLayerStyle(p.GradientStyle2(), true) && p.ContrastMode >= 0 &&
         p.ContrastMode <= 2 && p.HueShift() >= 0 && p.HueShift() <= 2;
}

}  // namespace PuzzleCheck
