/*
 * Renders a selector tile and the glowing form of its icon. Render fills pBack at device
 * resolution with a gradient, lines and outline chosen by the selected and pressed states, then
 * rounds it with a mask. Paint re-renders when pBack is missing or off the device size, asks
 * GetIcon for an icon when the multiple changes, and centres the plain or glowing icon. The mouse
 * handlers toggle IsDown, which re-renders.
 */
#include "controls/cSelectorButton.h"

#include "effects/ImagePlayEffectsLibrary.h"
#include "effects/ImagePlayUtilityLibrary.h"
#include "effects/RetinaSupport.h"
#include "framework/Core.h"

namespace {

struct TileColours {
  fw::Color top, bottom, line;
};

// Selected tiles run from dark to lighter and unselected ones from light to dark; pressing darkens
// each pair.
TileColours ColoursFor(bool selected, bool pressed) {
  if (selected && pressed) return {0x000000, 0x3F3F3F, 0x595959};
  if (selected) return {0x212121, 0x636363, 0x8B8B8B};
  if (pressed) return {0x3F3F3F, 0x000000, 0x595959};
  return {0x9C9C9C, 0x212121, 0xB8B8B8};
}

// A mask as a picture of its own, for the routines that take one.
fw::PicturePtr CopyOfMask(fw::Picture& picture) {
  fw::Picture* mask = picture.Mask(true);
  fw::PicturePtr copy = fw::Picture::Create(mask->Width(), mask->Height());
  if (copy) copy->GetGraphics().DrawPicture(mask, 0, 0);
  return copy;
}

}  // namespace

fw::PicturePtr BuildSelectedIcon(const fw::PicturePtr& icon) {
  if (!icon) return nullptr;
  const int32_t w = icon->Width(), h = icon->Height();
  fw::Picture* iconMask = icon->Mask(true);
  fw::PicturePtr glow = ImagePlayUtilityLibrary::CopyPictureDeep(icon);
  fw::PicturePtr shape = fw::Picture::Create(w, h);
  if (!glow || !shape) return nullptr;

  fw::Graphics& gg = glow->GetGraphics();
  gg.ForeColor = 0x66CCFF;
  gg.FillRect(0, 0, w, h);

  // The icon's shape, softened and made more opaque, is the halo.
  fw::Picture* glowMask = glow->Mask(true);
  // A blur that shifts only horizontally and vertically (shape 1), radius 2, unpadded, so the halo
  // keeps the icon's size.
  fw::PicturePtr soft = ImagePlayEffectsLibrary::Blur(CopyOfMask(*icon), 2, 0, 1, false, false);
  glowMask->GetGraphics().DrawPicture(soft, 0, 0);
  ImagePlayEffectsLibrary::Contrast(glowMask, 50, 255);

  // Where the icon is opaque: the new picture's colour, fully opaque.
  shape->Mask(true)->GetGraphics().DrawPicture(iconMask, 0, 0);
  // shape is drawn before its fill, so glow gets the new picture's own colour where the icon is
  // opaque; after the black fill, the same shape writes black into glow's mask there.
  gg.DrawPicture(shape, 0, 0);
  fw::Graphics& sg = shape->GetGraphics();
  sg.ForeColor = 0x000000;
  sg.FillRect(0, 0, w, h);
  glowMask->GetGraphics().DrawPicture(shape, 0, 0);
  return glow;
}

void cSelectorButton::SetIsSelected(bool value) {
  if (value == mIsSelected) return;
  mIsSelected = value;
  // Before the first paint there is no background yet; that paint renders it with the new state.
  if (pBack) {
    Render();
    Refresh(true);
  }
}

void cSelectorButton::SetIcon(fw::PicturePtr value) {
  mIcon = std::move(value);
  // The glow was built from the old icon; the next selected paint rebuilds it.
  IconSelected.reset();
}

void cSelectorButton::Render() {
  // retinaMultiple is 0 until the first paint; at least 1 keeps the sizes real.
  const int32_t rm = std::max(1, retinaMultiple);
  const int32_t w = Width() * rm, h = Height() * rm;
  const TileColours c = ColoursFor(mIsSelected, IsDown);
  // No gradient for a side of zero: the tile then has no look at all.
  fw::PicturePtr p = ImagePlayEffectsLibrary::GradientWipe(w, h, true, {c.top, c.bottom});
  if (!p) {
    pBack.reset();
    return;
  }
  fw::Graphics& g = p->GetGraphics();
  g.AntiAlias = true;
  g.PenWidth = 2;
  g.PenHeight = 2;
  g.ForeColor = c.line;
  // The lines and outline are offset past the picture's edges, so only parts of them show; the
  // unselected outline's bottom lies at h + 5, below the picture.
  if (mIsSelected) {
    g.DrawLine(-3, -h, -1, h);
    g.DrawLine(w + 1, -h, w - 1, h);
    g.DrawRoundRect(-2, -2, w + 4, h + 3, 12, 12);
  } else {
    g.DrawLine(-1, -h, -2, h);
    g.DrawLine(w - 1, -h, w, h);
    g.DrawRoundRect(-2, -1, w + 4, h + 6, 12, 12);
  }
  fw::Graphics& mg = p->Mask(true)->GetGraphics();
  mg.ClearRect(0, 0, w, h);
  mg.ForeColor = 0x000000;
  mg.FillRoundRect(0, 0, w, h, 8, 8);
  pBack = std::move(p);
}

void cSelectorButton::DrawCentred(fw::Graphics& g, const fw::PicturePtr& p, int32_t rm) {
  if (!p) return;
  const int32_t w = p->Width(), h = p->Height();
  // Any multiple other than 1 halves the icon: a 48-pixel icon on a 40-point tile at multiple 2 is
  // 24 points wide, left edge at 20 - 12 = 8.
  if (rm == 1)
    g.DrawPicture(p, fw::Int(g.Width() / 2.0 - w / 2.0), fw::Int(g.Height() / 2.0 - h / 2.0));
  else
    g.DrawPicture(p, fw::Int(g.Width() / 2.0 - w / 4.0), fw::Int(g.Height() / 2.0 - h / 4.0), fw::Int(w / 2.0),
                  fw::Int(h / 2.0), 0, 0, w, h);
}

void cSelectorButton::Event_Paint(fw::Graphics& g, const std::vector<fw::Rect>& /*areas*/) {
  const int32_t rm = RetinaSupport::GetRetinaMultiple(g);
  retinaMultiple = rm;
  // Also re-rendered after a resize or a change of multiple, since either changes the device size.
  if (!pBack || pBack->Width() != Width() * rm || pBack->Height() != Height() * rm) Render();
  if (!pBack) return;
  if (rm == 1)
    g.DrawPicture(pBack, 0, 0);
  else
    g.DrawPicture(pBack, 0, 0, g.Width(), g.Height(), 0, 0, pBack->Width(), pBack->Height());
  // lastRetinaMultiple starts at 0, so the first paint asks for an icon; without GetIcon the icon
  // is cleared.
  if (rm != lastRetinaMultiple) {
    SetIcon(GetIcon ? GetIcon(rm) : nullptr);
  }
  if (mIsSelected) {
    if (!IconSelected && mIcon) IconSelected = BuildSelectedIcon(mIcon);
    DrawCentred(g, IconSelected, rm);
  } else {
    DrawCentred(g, mIcon, rm);
  }
  lastRetinaMultiple = rm;
}

void cSelectorButton::SetDown(bool down) {
  IsDown = down;
  Render();
  Refresh(true);
}

bool cSelectorButton::Event_MouseDown(int /*x*/, int /*y*/) {
  SetDown(true);
  return true;
}

void cSelectorButton::Event_MouseDrag(int x, int y) {
  const bool inside = Inside(x, y);
  if (!inside && IsDown)
    SetDown(false);
  else if (inside && !IsDown)
    SetDown(true);
}

void cSelectorButton::Event_MouseUp(int x, int y) {
  // Action runs before the released look is rendered; Inside counts the right and bottom edges as
  // inside.
  if (Inside(x, y) && Action) Action();
  if (IsDown) SetDown(false);
}
