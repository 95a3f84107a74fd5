// Full screen: the desktop's own (the window manager's) and the game's own
// (the window grown over its screen), and the grow handle that goes with the
// game's own.
#include "app/FullScreen.h"

#include <algorithm>

#include "app/GameWindow.h"
#include "app/DesktopFullScreen.h"
#include "app/ResourceItems.h"
#include "app/WindowBoundsAdapter.h"
#include "framework/Clock.h"
#include "framework/Core.h"
#include "framework/ui/System.h"
#include "records/MyWindowManager.h"
#include "records/Preferences.h"
#include "records/DesktopFullScreenQuery.h"

// The band is the outermost column on the left and right, two rows at the top and one at the
// bottom. In an 800 x 600 window, x = 799 or y = 1 reveals the bar, while x = 798, y = 300 does
// not. Points outside the window count too.
bool InMenuBarRevealBand(int32_t x, int32_t y, int32_t width, int32_t height) {
  return x < 1 || x > width - 2 || y < 2 || y > height - 2;
}

GrowStepSize GrowHandleStep(const GrowStepInput& in) {
  // The minimum is applied first and the limit last, so a usable area smaller than the minimum
  // wins: wanted 805, minimum 400, limit 350 gives 350.
  auto side = [](double wanted, int32_t minimum, double limit) {
    return fw::Int(std::min(std::max<double>(minimum, wanted), limit));
  };
  GrowStepSize s;
  // The wanted width is the pointer plus the press offset, less the window's left: pointer 900,
  // offset 5, left 100 gives 805.
  s.width = side(double(in.pointerX) + in.offsetX - in.left, in.minWidth, double(in.availRight) - in.left);
  s.height = side(double(in.pointerY) + in.offsetY - in.top, in.minHeight, double(in.availBottom) - in.top);
  return s;
}

namespace {

int32_t ScreenIndexOf(fw::Window& w) {
  FrameworkBoundsWindow bw(w);
  return MyWindowManager::GetScreenForWindow(&bw);
}

// The screen that shows most of the window (0 when none does).
fw::ScreenInfo ScreenOfWindow(fw::Window& w) { return fw::Screen(std::max<int32_t>(0, ScreenIndexOf(w))); }

}  // namespace

void winGame::SetFullscreen(bool on) {
  bResizing = true;
  FrameworkBoundsWindow self(*this);
  // Bounds are stored only from a windowed state, so the stored bounds are the windowed ones.
  if (!FullScreen()) MyWindowManager::StoreBounds(&self, "game");
  if (DesktopFullScreen::Offered()) {
    // Toggled only on a real change. The preference takes the wanted state at once, and
    // FullScreenStep or SettleFullScreenRequest later sets it to the state actually reached.
    if (DesktopFullScreen::IsFullScreen(&self) != on) {
      DesktopFullScreen::Toggle(*this);
      // Watched until the window manager reports the change (see
      // tmrAnimDone_Action): a request it refuses must not hold the guard.
      fullScreenRequestPending_ = true;
      fullScreenRequestTick_ = fw::Ticks();
    }
    Preferences::Fullscreen = on;
    tmrAnimDone->SetMode(1);
  } else {
    SetFullScreen(on);
    // The menu bar stays shown when the window lies on a screen other than index 0.
    SetMenuBarVisible(!on || ScreenIndexOf(*this) > 0);
    cGrowHandle->SetVisible(!on);
    Preferences::Fullscreen = on;
    tmrAnimDone->SetMode(1);
  }
}

void winGame::FullScreenStep(fw::FullScreenTransition step) {
  // It is static, so it looks the window up itself and ignores steps that come once the window has
  // closed.
  winGame* w = winGame::Existing();
  if (w == nullptr || w->IsClosed()) return;
  FrameworkBoundsWindow self(*w);
  switch (step) {
    case fw::FullScreenTransition::WillEnter:
      MyWindowManager::StoreBounds(&self, "game");
      break;
    case fw::FullScreenTransition::WillExit:
      break;
    case fw::FullScreenTransition::DidEnter:
      // The preference follows the state actually reached, and the pending request ends.
      Preferences::Fullscreen = DesktopFullScreen::IsFullScreen(&self);
      w->fullScreenRequestPending_ = false;
      w->tmrAnimDone->SetMode(1);
      break;
    case fw::FullScreenTransition::DidExit:
      Preferences::Fullscreen = DesktopFullScreen::IsFullScreen(&self);
      w->fullScreenRequestPending_ = false;
      MyWindowManager::CheckWindowBounds(&self);
      break;
  }
}

bool winGame::SettleFullScreenRequest() {
  if (!fullScreenRequestPending_) return false;
  // Two seconds is far longer than any window manager takes to answer.
  if (fw::Ticks() - fullScreenRequestTick_ < 120) return true;
  fullScreenRequestPending_ = false;
  FrameworkBoundsWindow self(*this);
  Preferences::Fullscreen = DesktopFullScreen::IsFullScreen(&self);
  // The guard is cleared only when no grow-handle resize is still polling.
  if (tmrWindowResize->Mode() == 0) bResizing = false;
  return false;
}

void winGame::tmrFullscreenMouseMove_Action() {
  // The reveal band is tracked only while the window lies on screen 0.
  if (ScreenIndexOf(*this) != 0) return;
  SetMenuBarVisible(InMenuBarRevealBand(MouseX(), MouseY(), Width(), Height()));
}

void winGame::cGrowHandle_Open() {
  fw::PicturePtr pic = GrowHandle();
  if (pic) {
    cGrowHandle->SetWidth(pic->Width());
    cGrowHandle->SetHeight(pic->Height());
  }
  // Anchored to the bottom-right corner and locked right and bottom, so it follows resizes.
  cGrowHandle->SetLeft(Width() - cGrowHandle->Width());
  cGrowHandle->SetTop(Height() - cGrowHandle->Height());
  cGrowHandle->LockTop = false;
  cGrowHandle->LockLeft = false;
  cGrowHandle->LockRight = true;
  cGrowHandle->LockBottom = true;
  cGrowHandle->SetBackdrop(pic);
  // Shown only when the desktop's own full screen is not offered.
  cGrowHandle->SetVisible(!DesktopFullScreen::Offered());
}

bool winGame::cGrowHandle_MouseDown(int32_t x, int32_t y) {
  bResizing = true;
  // This is the press's distance to the handle's right and bottom edges, kept so the corner stays
  // that far from the pointer. The timer then repeats the step until the mouse is released.
  MouseDownX = cGrowHandle->Width() - x;
  MouseDownY = cGrowHandle->Height() - y;
  tmrWindowResize->SetMode(2);
  return false;
}

void winGame::cGrowHandle_MouseDrag(int32_t, int32_t) { GrowHandleResizeStep(); }

void winGame::GrowHandleResizeStep() {
  // The limits come from the usable area of the screen that shows most of the window.
  fw::ScreenInfo s = ScreenOfWindow(*this);
  GrowStepInput in;
  in.pointerX = fw::System::MouseX();
  in.pointerY = fw::System::MouseY();
  in.offsetX = MouseDownX;
  in.offsetY = MouseDownY;
  in.left = Left();
  in.top = Top();
  in.minWidth = MinWidth();
  in.minHeight = MinHeight();
  in.availRight = s.AvailableLeft + s.AvailableWidth;
  in.availBottom = s.AvailableTop + s.AvailableHeight;
  GrowStepSize size = GrowHandleStep(in);
  SetWidth(size.width);
  SetHeight(size.height);
}
