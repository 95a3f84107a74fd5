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
  auto gradient = [](int32_t s) { return s >= 0 && s <= 5; };
  int32_t s2 = p.GradientStyle2();
  bool style2 = gradient(s2) || s2 == 20 || s2 == 30 || s2 == 40 || s2 == 50;
  return gradient(p.GradientStyle1()) && style2 && p.ContrastMode >= 0 && p.ContrastMode <= 2 && p.HueShift() >= 0 &&
         p.HueShift() <= 2;
}

}  // namespace PuzzleCheck
