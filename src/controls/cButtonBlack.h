// The dark pill push button. Its whole look (two stacked vertical
// gradients, outlines, optional focus ring, icon or caption, pill mask) is
// rendered into pBuffer at device resolution; a paint only draws pBuffer
// back, scaled by the retina multiple. What a render would draw the same
// again (the gradients, the mask) is kept from the previous one.
//
// Events for the owner (std::function members; the button handles the
// canvas's other events itself and does not forward them):
//   Open()                     inherited member, raised at the end of the button's own Open
//   Action()                   a click, Push
//   PaintBuffer(g)             inside every Render, after the gradients, g in device pixels
//   MouseDown(x, y) -> bool    inherited member, raised at every press; True vetoes it
//   NeedIcon(multiple)         a paint found no icon or a new multiple; answer with SetIcon
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/DelayPush.h"
#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "framework/ui/Canvas.h"

class cButtonBlack : public fw::Canvas {
 public:
  explicit cButtonBlack(std::string name = "");
  ~cButtonBlack() override;

  // Drawn when there is no icon. Every set (also of the same text) renders
  // and repaints once the picture exists.
  const std::string& Caption() const { return mCaption; }
  void SetCaption(const std::string& value);

  // The rendered button with its pill mask, for owners that draw it elsewhere.
  fw::PicturePtr pBuffer;
  // Read by the next Render; setting them renders and repaints nothing.
  bool HasFocus = false;
  bool DefaultButton = false;
  bool DisplayPressed = false;  // pressed look held by the owner

  std::function<void()> Action;
  std::function<void(fw::Graphics& g)> PaintBuffer;
  std::function<void(int32_t retinaMultiple)> NeedIcon;

  // Rebuilds pBuffer; does not repaint.
  void Render();
  // Presses the button. True: Action at once, then released. False: pressed
  // now, Action and the release 100 ms later. Looks neither at Enabled nor at
  // a press under way.
  void Push(bool immediate);
  // True from a press the button accepted until its release.
  bool IsMouseDown() const { return bDoingMouseDown; }
  // makeTemplate False: pic itself becomes the icon. True: a new picture of
  // pic's size whose mask receives pic, so pic's dark parts show as the new
  // picture's colour (white); pic is read as grey levels, so hand over a
  // picture flattened on white. Neither renders nor repaints.
  void SetIcon(const fw::PicturePtr& pic, bool makeTemplate);
  // The next paint raises NeedIcon; the new icon shows from the next Render.
  void ClearIcon() { icon.reset(); }
  int32_t GetRetinaMultiple() const { return retinaMultiple; }

  // The class's own handlers of the canvas events.
  void Event_Open() override;
  void Event_Paint(fw::Graphics& g, const std::vector<fw::Rect>& areas) override;
  bool Event_MouseDown(int x, int y) override;
  void Event_MouseDrag(int x, int y) override;
  void Event_MouseUp(int x, int y) override;
  void Event_MouseEnter() override {}
  void Event_MouseExit() override {}
  void Event_GotFocus() override;
  void Event_LostFocus() override;
  bool Event_KeyDown(const std::string& key) override;

 protected:
  int32_t retinaMultiple = 0;
  int32_t lastRetinaMultiple = 0;

 private:
  bool Inside(int x, int y) const { return x >= 0 && x <= Width() && y >= 0 && y <= Height(); }
  void RenderAndRefresh() {
    Render();
    Refresh(true);
  }
  // The upper and the lower gradient, drawn into g at W x H device pixels.
  static void DrawGradients(fw::Graphics& g, int32_t W, int32_t H, bool pressed);

  std::string mCaption;
  bool bDown = false;
  bool bEnabled = false;
  bool bDoingMouseDown = false;
  std::unique_ptr<DelayPush> tmr;
  fw::PicturePtr icon;
  // The gradients of the last Render, and whether they were the pressed ones.
  fw::PicturePtr pBase;
  bool basePressed = false;
  // Whether pBuffer's mask is the enabled button's.
  bool maskEnabled = false;
  bool ignoreNextRefresh = false;
};

