#include "controls/cButtonBlack.h"

#include <algorithm>

#include "effects/ImagePlayEffectsLibrary.h"
#include "effects/RetinaSupport.h"
#include "framework/Core.h"

namespace {

// The framework offers no system highlight colour; this is the usual
// desktop accent blue. The game's buttons never take the focus, so the
// ring only shows where a button is made focusable.
constexpr fw::Color kHighlightColor = 0x3584E4;

fw::Color FocusRingColor(fw::Color highlight) {
  const double r = fw::Red(highlight) / 255.0, g = fw::Green(highlight) / 255.0, b = fw::Blue(highlight) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
  double hue = 0;
  if (d > 0) {
    if (mx == r)
      hue = (g - b) / d;
    else if (mx == g)
      hue = 2 + (b - r) / d;
    else
      hue = 4 + (r - g) / d;
    hue /= 6;
    if (hue < 0) hue += 1;
  }
  return fw::HSV(hue, 1, mx);
}

// Chosen for legibility on the pill; measured in device pixels.
int32_t CaptionTextSize(int32_t pictureHeight) {
  if (pictureHeight >= 21) return 13;
  if (pictureHeight >= 17) return 11;
  return 9;
}

}  // namespace

cButtonBlack::cButtonBlack(std::string name) : fw::Canvas(std::move(name)) {}

cButtonBlack::~cButtonBlack() = default;

void cButtonBlack::SetCaption(const std::string& value) {
  mCaption = value;
  if (pBuffer) RenderAndRefresh();
}

void cButtonBlack::Event_Open() {
  retinaMultiple = 1;
  AcceptFocus = false;
  if (Open) Open();
}

void cButtonBlack::Event_Paint(fw::Graphics& g, const std::vector<fw::Rect>& /*areas*/) {
  if (!Visible()) return;
  const int32_t rm = RetinaSupport::GetRetinaMultiple(g);
  retinaMultiple = rm;
  if (!icon || rm != lastRetinaMultiple) {
    ignoreNextRefresh = true;
    if (NeedIcon) NeedIcon(rm);
  }
  if (bEnabled != Enabled() || rm != lastRetinaMultiple || !pBuffer) {
    Render();
    bEnabled = Enabled();
  }
  if (pBuffer) {
    if (rm == 1)
      g.DrawPicture(pBuffer, 0, 0);
    else
      g.DrawPicture(pBuffer, 0, 0, g.Width(), g.Height(), 0, 0, pBuffer->Width(), pBuffer->Height());
  }
  lastRetinaMultiple = rm;
}

void cButtonBlack::Render() {
  const int32_t rm = std::max(1, retinaMultiple);
  const int32_t W = Width() * rm, H = Height() * rm;
  bEnabled = Enabled();
  // The upper gradient needs a side of at least one pixel: a smaller button
  // has no look at all rather than half a one.
  if (W < 1 || H < 2) {
    pBuffer.reset();
    return;
  }
  if (!pBuffer || pBuffer->Width() != W || pBuffer->Height() != H) {
    pBuffer = fw::Picture::Create(W, H);
    if (!pBuffer) return;
  }
  const bool pressed = bDown || DisplayPressed;
  fw::Graphics& g = pBuffer->GetGraphics();

  // The gradients cover every pixel opaquely and depend on the size and the
  // pressed look alone: made once for them and copied, so that a button an
  // owner renders again and again (a glow) pays only for what changes.
  if (!pBase || pBase->Width() != W || pBase->Height() != H || basePressed != pressed) {
    pBase = fw::Picture::Create(W, H);
    basePressed = pressed;
    if (pBase) DrawGradients(pBase->GetGraphics(), W, H, pressed);
  }
  if (pBase)
    g.DrawPicture(pBase, 0, 0);
  else
    DrawGradients(g, W, H, pressed);

  if (PaintBuffer) PaintBuffer(g);

  g.PenWidth = rm;
  g.PenHeight = rm;
  g.ForeColor = 0x5A5A5A;
  g.DrawRoundRect(0, -H, W, 2 * H, H, H);
  g.ForeColor = DefaultButton ? 0x000000 : 0x111111;
  g.DrawRoundRect(-1, -1, W + 2, H + 4, H, H);
  g.DrawRoundRect(0, 0, W, H - 1, H, H);

  if (HasFocus && Enabled()) {
    g.ForeColor = FocusRingColor(kHighlightColor);
    g.DrawRoundRect(rm, rm, W - 2 * rm, H - 3 * rm, H, H);
  }

  if (icon) {
    g.DrawPicture(icon, fw::Int(W / 2.0 - icon->Width() / 2.0), fw::Int(H / 2.0 - icon->Height() / 2.0));
  } else if (!mCaption.empty()) {
    g.TextSize = CaptionTextSize(H);
    g.ForeColor = 0xFFFFFF;
    const double w = g.StringWidth(mCaption);
    g.DrawString(mCaption, fw::Int(W / 2.0 - w / 2.0), fw::Int(H / 2.0 - g.TextHeight() / 2.0 + g.TextAscent() - 1));
  }

  // The pill mask depends on the size and on Enabled alone: a buffer of the
  // same size keeps it.
  if (pBuffer->HasMask() && maskEnabled == Enabled()) return;
  fw::Picture* mask = pBuffer->Mask(true);
  if (!mask) return;
  fw::Graphics& mg = mask->GetGraphics();
  mg.ClearRect(0, 0, W, H);
  mg.ForeColor = Enabled() ? 0x000000 : 0xBFBFBF;
  mg.FillRoundRect(0, 0, W, H, H, H);
  maskEnabled = Enabled();
}

void cButtonBlack::DrawGradients(fw::Graphics& g, int32_t W, int32_t H, bool pressed) {
  using ImagePlayEffectsLibrary::GradientWipe;
  fw::PicturePtr t = GradientWipe(1, fw::Int(H / 2.0), true,
                                  pressed ? std::vector<fw::Color>{0x5A5A5A, 0x1C1C1C}
                                          : std::vector<fw::Color>{0x7B7B7B, 0x4A4A4A});
  const int32_t topHeight = t ? t->Height() : 0;
  if (t) g.DrawPicture(t, 0, 0, W, topHeight, 0, 0, 1, topHeight);
  fw::PicturePtr b = GradientWipe(1, H - topHeight, true,
                                  pressed ? std::vector<fw::Color>{0x070707, 0x000000}
                                          : std::vector<fw::Color>{0x353535, 0x292929});
  if (b) g.DrawPicture(b, 0, H - b->Height(), W, b->Height(), 0, 0, 1, b->Height());
}

bool cButtonBlack::Event_MouseDown(int x, int y) {
  if (MouseDown && MouseDown(x, y)) return true;
  bDoingMouseDown = true;
  bDown = true;
  RenderAndRefresh();
  return true;
}

void cButtonBlack::Event_MouseDrag(int x, int y) {
  const bool inside = Inside(x, y);
  if (!inside && bDown) {
    bDown = false;
    RenderAndRefresh();
  } else if (inside && !bDown) {
    bDown = true;
    RenderAndRefresh();
  }
}

void cButtonBlack::Event_MouseUp(int x, int y) {
  const bool accepted = bDoingMouseDown;
  bDoingMouseDown = false;
  if (Inside(x, y) && accepted && Action) Action();
  if (bDown) {
    bDown = false;
    RenderAndRefresh();
  }
}

void cButtonBlack::Event_GotFocus() {
  HasFocus = true;
  Render();
}

void cButtonBlack::Event_LostFocus() {
  HasFocus = false;
  Render();
}

bool cButtonBlack::Event_KeyDown(const std::string& key) {
  if (key != " ") return false;
  Push(false);
  return true;
}

void cButtonBlack::Push(bool immediate) {
  bDown = true;
  RenderAndRefresh();
  if (immediate) {
    if (Action) Action();
    bDown = false;
    RenderAndRefresh();
    return;
  }
  if (!tmr) tmr = std::make_unique<DelayPush>();
  tmr->SetPeriod(100);
  tmr->Target = this;
  tmr->SetMode(fw::Timer::kModeSingle);
}

void cButtonBlack::SetIcon(const fw::PicturePtr& pic, bool makeTemplate) {
  if (!pic || !makeTemplate) {
    icon = pic;
    return;
  }
  icon = fw::Picture::Create(pic->Width(), pic->Height());
  if (icon) icon->Mask(true)->GetGraphics().DrawPicture(pic, 0, 0);
}
