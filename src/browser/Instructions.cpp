// The instructions overlay: one picture over the whole window (the title
// band over the illustration), opened and closed by a zoom between the info
// button and the window.
//
// The zoom is a loop that draws every pass at once and hands no control to
// the event loop: input that arrives meanwhile waits in the backend's queue
// and is handled once the loop has returned and bAnimating is False again.
#include <algorithm>

#include "app/GameWindow.h"
#include "app/ResourceItems.h"
#include "browser/OverlayGeometry.h"
#include "effects/ImagePlayEffectsLibrary.h"
#include "effects/ImagePlayUtilityLibrary.h"
#include "effects/PictureLimits.h"
#include "effects/RetinaSupport.h"
#include "framework/Clock.h"
#include "framework/Core.h"
#include "framework/ui/Application.h"
#include "framework/ui/FrameLog.h"
#include "framework/ui/System.h"

namespace {

constexpr const char* kTitleFont = "Gill Sans";
constexpr double kNameSize = 320;
constexpr double kVersionSize = 72;

}  // namespace

void winGame::ToggleInstructions(bool slow) {
  if (bAnimating) return;
  bAnimating = true;
  // The speed is chosen (the Shift key read by the caller): a test that holds
  // Shift for the slow zoom lets it go at this line.
  fw::frame_log::Print(slow ? "begin instructions-zoom slow" : "begin instructions-zoom");

  const bool opening = !cInstructions->Visible();
  if (!opening) {
    cGameBoard->SetVisible(true);
    cCurrentPiece->SetVisible(true);
  }
  cInstructions->SetVisible(true);

  // The picture is made once, before the clock of the zoom starts, so that
  // every pass only scales it.
  if (opening) {
    const int32_t rm = std::max(1, RetinaMultiple());
    EnsureInstructionsImage(rm * (Height() + 10));
  }

  const int32_t duration = slow ? kInstructionsZoomSlowTicks : kInstructionsZoomTicks;
  const int32_t endTick = fw::Ticks() + duration;
  const int32_t windowWidth = Width(), windowHeight = Height();
  const fw::Rect button = btnInfo->Bounds();

  // During the loop nothing beneath the overlay changes: where it lies the
  // window is not painted again (its paint covers every pixel).
  cInstructions->Opaque = true;
  for (;;) {
    ZoomStep step = InstructionsZoomStep(opening, endTick, fw::Ticks(), duration);
    // A window that is not on screen (hidden, or closed under the loop)
    // shows no passes: the overlay goes straight to its end.
    if (!Visible() || IsClosed()) step = ZoomStep{opening ? 1.0 : 0.0, true};
    const fw::Rect r = InstructionsZoomRect(step.progress, windowWidth, windowHeight, button);
    // Moving the overlay repaints its old and its new rectangle, all that
    // changes on the screen; beneath the opaque overlay nothing is painted.
    cInstructions->SetBounds(r.Left, r.Top, r.Width, r.Height);
    UpdateNow();
    if (step.last) break;
  }
  cInstructions->Opaque = false;

  if (opening) {
    cGameBoard->SetVisible(false);
    cCurrentPiece->SetVisible(false);
  } else {
    cInstructions->SetVisible(false);
    pInstructions = nullptr;
  }
  bAnimating = false;
  Refresh(true);
  if (opening) GameClockPause();
  ReportEndWhenShown("instructions-zoom");
}

void winGame::EnsureInstructionsImage(int32_t height) {
  if (!pInstructions || instructionsAskedHeight_ < height) BuildInstructionsImage(height);
}

void winGame::BuildInstructionsImage(int32_t h) {
  if (h <= 0) return;
  instructionsAskedHeight_ = h;
  const std::string version = InstructionsVersionText(fw::Application::MajorVersion(),
                                                      fw::Application::MinorVersion(),
                                                      fw::Application::BugVersion());

  // Measure the lettering.
  fw::PicturePtr scratch = fw::Picture::Create(1, 1);
  if (!scratch) return;
  fw::Graphics& sg = scratch->GetGraphics();
  sg.TextFont = kTitleFont;
  sg.TextSize = kNameSize;
  const int32_t nameHeight = fw::Int(sg.TextHeight());
  const int32_t nameWidth = fw::Int(sg.StringWidth("Tessora"));
  sg.TextSize = kVersionSize;
  sg.Bold = true;
  const int32_t versionWidth = fw::Int(sg.StringWidth(version));

  // The title: a light gradient seen through the lettering in its mask.
  fw::PicturePtr title =
      ImagePlayEffectsLibrary::GradientWipe(nameWidth + versionWidth, nameHeight, true, {0xFFFFFF, 0x7F7F7F});
  if (title) {
    fw::Graphics& mg = title->Mask()->GetGraphics();
    mg.ClearRect(0, 0, title->Width(), title->Height());
    mg.TextFont = kTitleFont;
    mg.TextSize = kNameSize;
    const double ascent = mg.TextAscent();
    mg.AntiAlias = true;
    RetinaSupport::SetInterpolation(mg, fw::kInterpolationMedium);
    mg.ForeColor = 0x000000;
    mg.DrawString("Tessora", 0, ascent);
    mg.Bold = true;
    mg.TextSize = kVersionSize;
    mg.DrawString(version, nameWidth, ascent);
  }

  // Without the illustration the overlay shows the title band alone.
  fw::PicturePtr art = VisualInstructions();
  const int32_t titleWidth = title ? title->Width() : 0;
  const int32_t titleHeight = title ? title->Height() : 0;
  const int32_t artWidth = art ? art->Width() : titleWidth;
  const int32_t artHeight = art ? art->Height() : 0;
  if (artHeight + titleHeight <= 0 || artWidth <= 0) {
    pInstructions = nullptr;
    return;
  }
  double s = static_cast<double>(h) / (artHeight + titleHeight);
  // No larger than the largest screen shows; the overlay stretches it.
  const int32_t asked = fw::Int(s * (artHeight + titleHeight));
  const PictureLimits::Size size = PictureLimits::FitScreens(fw::Int(s * artWidth), asked, RetinaMultiple());
  if (size.height != asked) s = static_cast<double>(size.height) / (artHeight + titleHeight);
  fw::PicturePtr p = fw::Picture::Create(size.width, size.height);
  if (!p) {
    pInstructions = nullptr;
    return;
  }
  fw::Graphics& g = p->GetGraphics();
  g.ForeColor = 0x000000;
  g.FillRect(0, 0, p->Width(), fw::Int(s * titleHeight + 1));
  g.AntiAlias = true;
  RetinaSupport::SetInterpolation(g, fw::kInterpolationMedium);
  if (title) {
    g.DrawPicture(title, fw::Int(p->Width() / 2.0 - s * titleWidth / 2), 0, fw::Int(s * titleWidth),
                  fw::Int(s * titleHeight), 0, 0, titleWidth, titleHeight);
  }
  if (art) {
    g.DrawPicture(art, 0, fw::Int(p->Height() + 1 - s * artHeight), fw::Int(s * artWidth), fw::Int(s * artHeight), 0,
                  0, artWidth, artHeight);
  }
  pInstructions = p;
}

void winGame::btnInfo_Action() {
  if (DoingAnimation()) return;
  ToggleInstructions(fw::Keyboard::AsyncShiftKey());
}

void winGame::btnInfo_NeedIcon(int32_t retinaMultiple) {
  fw::PicturePtr icon = ImagePlayUtilityLibrary::CopyPicture(HelpImage());
  if (!icon) {
    btnInfo->SetIcon(nullptr, true);
    return;
  }
  const double f = std::min(std::max(15.0 / icon->Width(), 1.0), 15.0 / icon->Height());
  btnInfo->SetIcon(ImagePlayUtilityLibrary::Scale(icon, f * retinaMultiple), true);
}

void winGame::cInstructions_Open() {
  cInstructions->SetBounds(0, 0, Width(), Height());
}

bool winGame::cInstructions_MouseDown(int32_t, int32_t) {
  if (!bAnimating) ToggleInstructions(fw::Keyboard::AsyncShiftKey());
  return true;
}

void winGame::cInstructions_Paint(fw::Graphics& g, const std::vector<fw::Rect>&) {
  const int32_t rm = RetinaSupport::GetRetinaMultiple(g);
  EnsureInstructionsImage(rm * (Height() + 10));
  const fw::PicturePtr& p = pInstructions;
  const InstructionsFit fit = p ? FitInstructions(g.Width(), g.Height(), p->Width(), p->Height()) : InstructionsFit{};

  if (bAnimating) {
    g.AntiAlias = false;
    RetinaSupport::SetInterpolation(g, fw::kInterpolationNone);
  } else {
    g.AntiAlias = true;
    RetinaSupport::SetInterpolation(g, fw::kInterpolationMedium);
  }
  // Every pixel is covered: black above the picture and beside it where no
  // backdrop reaches, then the picture and the backdrop's edge columns.
  g.ForeColor = 0x000000;
  if (!p) {
    g.FillRect(0, 0, g.Width(), g.Height());
  } else {
    if (g.Height() - fit.height > 0) g.FillRect(0, 0, g.Width(), g.Height() - fit.height);
    if (!pBack || pBack->Height() < g.Height()) {
      g.FillRect(0, 0, fit.left, g.Height());
      g.FillRect(fit.left + fit.width, 0, g.Width() - fit.left - fit.width, g.Height());
    }
    g.DrawPicture(p, fit.left, fit.top, fit.width, fit.height, 0, 0, p->Width(), p->Height());
  }
  if (pBack) {
    // A backdrop made smaller than the window (beyond the screens' size) is
    // stretched over its height, as the window draws it.
    const int32_t backHeight = std::max(pBack->Height(), Height());
    g.DrawPicture(pBack, 0, 0, fit.left, backHeight, 0, 0, 1, pBack->Height());
    g.DrawPicture(pBack, fit.width + fit.left, 0, g.Width() - fit.width - fit.left, backHeight, pBack->Width() - 1, 0,
                  1, pBack->Height());
  }
  if (bAnimating) {
    g.ForeColor = 0x3F3F3F;
    g.DrawRect(0, 0, g.Width(), g.Height());
  } else if (fw::PicturePtr close = InstructionsClose()) {
    g.DrawPicture(close, g.Width() - 25, 6, 20, 20, 0, 0, close->Width(), close->Height());
  }
}

void winGame::tmrStartupHideInstructions_Action() {
  if (cInstructions->Visible()) ToggleInstructions(false);
}
