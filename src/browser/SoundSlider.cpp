// The sound-volume slider: the panel beside the sound button, the volume
// wedge, the polling of the press-drag gesture, and the button's icon.
//
// The press-drag gesture starts on the button, which keeps the press, so the
// slider never hears it: tmrSound polls the global button state and the
// pointer instead (a first wait of 250 ms, then every 100 ms). The global
// state runs ahead of the window's events, so a press inside the window is
// left to its own event, which the cover takes with the panel still open.
#include <algorithm>

#include "app/GameWindow.h"
#include "app/ResourceItems.h"
#include "browser/GameSounds.h"
#include "browser/OverlayGeometry.h"
#include "browser/PillBackground.h"
#include "effects/ImagePlayUtilityLibrary.h"
#include "effects/RetinaSupport.h"
#include "framework/Core.h"
#include "framework/ui/System.h"
#include "records/Preferences.h"

namespace {

constexpr int kSoundFirstPollMs = 250;
constexpr int kSoundPollMs = 100;

}  // namespace

void winGame::ApplySoundVolumeFromX(int32_t x) {
  const int32_t v = SoundVolumeFromX(x, sldSound->Width());
  if (v == Preferences::SoundVolume) return;
  Preferences::SoundVolume = v;
  soundIconStale_ = true;
  btnSound->ClearIcon();
  btnSound->Refresh(true);
  RenderSoundSlider();
  sldSound->Refresh(true);
}

void winGame::RenderSoundSlider() {
  const int32_t m = soundSliderRetinaMultiple;
  // Before the slider's first paint its multiple is unknown: the paint
  // renders the wedge at the volume of that moment.
  if (m <= 0) {
    pSoundSliderBuffer = nullptr;
    return;
  }
  const int32_t w = sldSound->Width() * m, h = sldSound->Height() * m;
  if (!pSoundSliderBuffer || pSoundSliderBuffer->Width() != w || pSoundSliderBuffer->Height() != h) {
    pSoundSliderBuffer = fw::Picture::Create(w, h);
    if (!pSoundSliderBuffer) return;
  }
  const int32_t W = pSoundSliderBuffer->Width(), H = pSoundSliderBuffer->Height();
  fw::Graphics& mg = pSoundSliderBuffer->Mask()->GetGraphics();
  mg.ClearRect(0, 0, W, H);
  mg.ForeColor = 0x000000;
  mg.FillPolygon({0, H, W, 0, W, H});

  fw::Graphics& g = pSoundSliderBuffer->GetGraphics();
  const int32_t j = SoundWedgeFill(W, Preferences::SoundVolume);
  g.ForeColor = 0xFFFFFF;
  g.FillRect(0, 0, j, H);
  g.ForeColor = 0x000000;
  g.FillRect(j, 0, W - j, H);
}

void winGame::SetSoundFromX(int32_t x) {
  if (x == iSoundSliderX) return;
  iSoundSliderX = x;
  ApplySoundVolumeFromX(x);
}

void winGame::CloseSoundSlider() {
  tmrSound->SetMode(fw::Timer::kModeOff);
  soundPressAwaited_ = false;
  cSoundCover->SetVisible(false);
  cSound->SetVisible(false);
  if (soundIconStale_) btnSound_NeedIcon(std::max(1, btnSound->GetRetinaMultiple()));
  if (btnSound->DisplayPressed) {
    btnSound->DisplayPressed = false;
    btnSound->Render();
  }
  Refresh(true);
}

bool winGame::cSoundCover_MouseDown(int32_t, int32_t) {
  CloseSoundSlider();
  return false;
}

void winGame::cSound_Paint(fw::Graphics& g, const std::vector<fw::Rect>&) {
  const int32_t m = RetinaSupport::GetRetinaMultiple(g);
  const int32_t w = g.Width() * m, h = g.Height() * m;
  if (!pSoundBackground || pSoundBackground->Width() != w || pSoundBackground->Height() != h) {
    pSoundBackground = BuildPillBackground(w, h, m);
  }
  if (!pSoundBackground) return;
  if (m == 1) {
    g.DrawPicture(pSoundBackground, 0, 0);
  } else {
    g.DrawPicture(pSoundBackground, 0, 0, g.Width(), g.Height(), 0, 0, w, h);
  }
}

bool winGame::sldSound_MouseDown(int32_t x, int32_t) {
  if (!DoingAnimation()) {
    tmrSound->SetMode(fw::Timer::kModeOff);
    iSoundSliderX = x;
    ApplySoundVolumeFromX(x);
  }
  return true;
}

void winGame::sldSound_MouseUp(int32_t, int32_t) {
  CloseSoundSlider();
  PlaySound(FlipPiece());
}

void winGame::sldSound_MouseDrag(int32_t x, int32_t) {
  SetSoundFromX(x);
}

void winGame::sldSound_Paint(fw::Graphics& g) {
  soundSliderRetinaMultiple = RetinaSupport::GetRetinaMultiple(g);
  if (!pSoundSliderBuffer) RenderSoundSlider();
  if (!pSoundSliderBuffer) return;
  if (soundSliderRetinaMultiple == 1) {
    g.DrawPicture(pSoundSliderBuffer, 0, 0);
  } else {
    g.DrawPicture(pSoundSliderBuffer, 0, 0, g.Width(), g.Height(), 0, 0, pSoundSliderBuffer->Width(),
                  pSoundSliderBuffer->Height());
  }
}

bool winGame::btnSound_MouseDown(int32_t, int32_t) {
  if (DoingAnimation()) return true;
  if (cSound->Visible() || tmrSound->Mode() != fw::Timer::kModeOff) {
    CloseSoundSlider();
    return false;
  }
  btnSound->DisplayPressed = true;
  cSoundCover->SetBounds(0, 0, Width(), Height());
  cSoundCover->SetVisible(true);
  bTimerSetSound = false;
  soundPressAwaited_ = false;
  soundPressesAtPoll_ = PressesDispatched();
  cSound->SetVisible(true);
  tmrSound->SetPeriod(kSoundFirstPollMs);
  tmrSound->SetMode(fw::Timer::kModeMultiple);
  return false;
}

void winGame::btnSound_NeedIcon(int32_t retinaMultiple) {
  const bool afterVolumeChange = soundIconStale_;
  soundIconStale_ = false;
  fw::PicturePtr source;
  switch (VolumeIconFor(Preferences::SoundVolume)) {
    case VolumeIcon::Off: source = LargeVolumeOff(); break;
    case VolumeIcon::Low: source = LargeVolumeLow(); break;
    case VolumeIcon::High: source = LargeVolumeHigh(); break;
  }
  fw::PicturePtr icon = ImagePlayUtilityLibrary::CopyPicture(source);
  if (!icon) {
    btnSound->SetIcon(nullptr, true);
  } else {
    const double f = std::min(std::max(15.0 / icon->Width(), 1.0), 15.0 / icon->Height());
    btnSound->SetIcon(ImagePlayUtilityLibrary::Scale(icon, f * retinaMultiple), true);
  }
  // The button's paint redraws its picture only when its size, multiple or
  // enabled state changed: after a volume change the new icon goes into the
  // picture here, so the paint that asked for it shows it, while the slider
  // is still held too.
  if (afterVolumeChange) btnSound->Render();
}

void winGame::tmrSound_Action() {
  if (tmrSound->Period() != kSoundPollMs) {
    bSoundMouseTrigger = fw::System::MouseDown();
    tmrSound->SetPeriod(kSoundPollMs);
    return;
  }
  const bool down = fw::System::MouseDown();
  const bool pressCame = PressesDispatched() != soundPressesAtPoll_;
  soundPressesAtPoll_ = PressesDispatched();
  if (soundPressAwaited_ || down != bSoundMouseTrigger) {
    // A new press inside the window that has not reached it yet: closed now,
    // the panel would take its cover away from under that press, and a
    // native widget beneath would take it. Its event closes the panel (on
    // the cover), or the next poll does (on a control above the cover).
    const bool inside = 0 <= MouseX() && MouseX() < Width() && 0 <= MouseY() && MouseY() < Height();
    if (!soundPressAwaited_ && down && !bSoundMouseTrigger && inside && !pressCame) {
      soundPressAwaited_ = true;
      return;
    }
    CloseSoundSlider();
    if (bTimerSetSound) PlaySound(FlipPiece());
    return;
  }
  if (!down) return;
  const int32_t mx = MouseX(), my = MouseY();
  if (cSound->Left() <= mx && mx <= btnSound->Left() && cSound->Top() <= my && my <= cSound->Top() + cSound->Height()) {
    bTimerSetSound = true;
    SetSoundFromX(mx - sldSound->Left());
  }
}
