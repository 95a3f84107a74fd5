// The sound-volume slider.
#include "app/GameWindow.h"

void winGame::RenderSoundSlider() {
  // Built with this concern's behaviour; empty until then.
}

void winGame::SetSoundFromX(int32_t) {
  // Built with this concern's behaviour; empty until then.
}

void winGame::CloseSoundSlider() {
  // Built with this concern's behaviour; empty until then.
}

bool winGame::cSoundCover_MouseDown(int32_t, int32_t) {
  return false;
}

void winGame::cSound_Paint(fw::Graphics&, const std::vector<fw::Rect>&) {
  // Built with this concern's behaviour; empty until then.
}

bool winGame::sldSound_MouseDown(int32_t, int32_t) {
  return false;
}

void winGame::sldSound_MouseUp(int32_t, int32_t) {
  // Built with this concern's behaviour; empty until then.
}

void winGame::sldSound_MouseDrag(int32_t, int32_t) {
  // Built with this concern's behaviour; empty until then.
}

void winGame::sldSound_Paint(fw::Graphics&) {
  // Built with this concern's behaviour; empty until then.
}

bool winGame::btnSound_MouseDown(int32_t, int32_t) {
  return false;
}

void winGame::btnSound_NeedIcon(int32_t) {
  // Built with this concern's behaviour; empty until then.
}

void winGame::tmrSound_Action() {
  // Built with this concern's behaviour; empty until then.
}
