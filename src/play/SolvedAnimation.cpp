// The solved board's pulse and the new-game button's glow: after a solve
// the board's frame pulses four times from white to black and back, and
// the new-game button glows green, more and more slowly, until the next
// puzzle.
#include "app/App.h"
#include "app/GameWindow.h"
#include "app/ResourceItems.h"
#include "effects/FillRectPlusModule.h"
#include "effects/ImagePlayUtilityLibrary.h"
#include "framework/Core.h"
#include "play/PulseMath.h"
#include "records/Preferences.h"

void winGame::StartPulse() {
  iPulseCount = 0;
  dSolvePulse = 1.0;
  dSolvePulseDirection = -0.2;
  tmrPulse->SetMode(fw::Timer::kModeMultiple);
}

void winGame::NewButton_Reset() {
  tmrPulse->SetMode(fw::Timer::kModeOff);
  dNewGamePulse = 0;
  dPulseDirection = 0.1;
  btnNew->Render();
  btnNew->Refresh(true);
}

void winGame::tmrPulse_Action() {
  if (btnNew->IsMouseDown()) return;
  if (App* app = GetApp(); app && !app->Visible()) return;
  pulse_math::NewGamePulseStep(dNewGamePulse, dPulseDirection);
  btnNew->Render();
  btnNew->Refresh(true);
}

void winGame::tmrSolvedAnimation_Action() {
  const int32_t c = pulse_math::SolvePulseStep(dSolvePulse, dSolvePulseDirection, iPulseCount);
  // The frame is the board's outer two points: drawn through its four edges,
  // only they are shown again, not the whole board.
  const int32_t w = cGameBoard->Width(), h = cGameBoard->Height();
  const fw::Rect edges[] = {{0, 0, w, 2}, {0, h - 2, w, 2}, {0, 2, 2, h - 4}, {w - 2, 2, 2, h - 4}};
  for (const fw::Rect& edge : edges) {
    auto g = cGameBoard->Graphics(edge);
    g->PenWidth = 2;
    g->PenHeight = 2;
    g->ForeColor = fw::RGB(c, c, c);
    g->DrawRect(0, 0, g->Width(), g->Height());
  }

  if (!pulse_math::SolvePulseDone(iPulseCount)) return;
  tmrSolvedAnimation->SetMode(fw::Timer::kModeOff);
  ReportEndWhenShown("solved-pulse");
  if (fw::TextEquals(Preferences::GameMode, "level") && !fw::TextEquals(sNextGameMode, "shuffle")) {
    ShowLevelList();
    bLevelListSelectNextWhenAnimationDone = true;
  }
}

void winGame::btnNew_Action() {
  if (DoingAnimation()) return;
  NewPuzzle(false, "");
}

void winGame::btnNew_PaintBuffer(fw::Graphics& g) {
  FillRectPlusModule::FillRectPlusSetup(0x00FF00, 0.15);
  FillRectPlusModule::FillRectPlus(g, 0, 0, g.Width(), g.Height());
  if (dNewGamePulse != 0) {
    FillRectPlusModule::FillRectPlusSetup(0xDDFFDD, dNewGamePulse);
    FillRectPlusModule::FillRectPlus(g, 0, 0, g.Width(), g.Height());
  }
}

void winGame::btnNew_NeedIcon(int32_t retinaMultiple) {
  fw::PicturePtr copy = ImagePlayUtilityLibrary::CopyPicture(ReloadImage());
  if (!copy) return;
  const double f = pulse_math::NewIconFactor(copy->Width(), copy->Height());
  btnNew->SetIcon(ImagePlayUtilityLibrary::Scale(copy, f * retinaMultiple), true);
}
