// A toggle tile of the game-type selector: a rounded tile with a vertical
// gradient, two edge lines and an outline, rendered into pBack at device
// resolution when its state or size changes, with the owner's icon drawn
// over it at every paint (a light-blue glowing version while selected).
// The tile never selects itself: the owner sets IsSelected.
//
// Events for the owner (std::function members; the tile handles paint and
// the press, drag and release itself):
//   Action()                        a release inside the tile after a press on it
//   GetIcon(multiple) -> Picture    first paint and every change of multiple; at
//                                   multiples other than 1 the icon is drawn at half size
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "framework/ui/Canvas.h"

class cSelectorButton : public fw::Canvas {
 public:
  explicit cSelectorButton(std::string name = "") : fw::Canvas(std::move(name)) {}

  bool IsSelected() const { return mIsSelected; }
  // Acts only on a change: renders and repaints once the background exists.
  void SetIsSelected(bool value);

  // The icon at device resolution. Setting it drops IconSelected and shows
  // at the next paint.
  const fw::PicturePtr& Icon() const { return mIcon; }
  void SetIcon(fw::PicturePtr value);

  // The glowing icon, built at the first selected paint that needs it.
  fw::PicturePtr IconSelected;

  std::function<void()> Action;
  std::function<fw::PicturePtr(int32_t retinaMultiple)> GetIcon;

  void Event_Paint(fw::Graphics& g, const std::vector<fw::Rect>& areas) override;
  bool Event_MouseDown(int x, int y) override;
  void Event_MouseDrag(int x, int y) override;
  void Event_MouseUp(int x, int y) override;

 protected:
  // Rebuilds pBack; does not repaint.
  void Render();

  int32_t retinaMultiple = 0;
  int32_t lastRetinaMultiple = 0;

 private:
  bool Inside(int x, int y) const { return x >= 0 && x <= Width() && y >= 0 && y <= Height(); }
  void SetDown(bool down);
  void DrawCentred(fw::Graphics& g, const fw::PicturePtr& p, int32_t rm);

  fw::PicturePtr mIcon;
  fw::PicturePtr pBack;
  bool IsDown = false;
  bool mIsSelected = false;
};

// The icon's shape in a new picture's colour inside a light-blue halo made
// from the icon's softened mask. Gives the icon a mask when it has none.
fw::PicturePtr BuildSelectedIcon(const fw::PicturePtr& icon);
