/*
 * Runs the game on the headless backend for a test: the constructor installs the backend and a
 * private home and empties process state, Start opens the App, and Quit and the destructor take it
 * down again.
 */
#include "support/HeadlessGame.h"

#include <optional>

#include "app/DesktopFullScreen.h"
#include "app/WindowBoundsAdapter.h"
#include "framework/headless/Input.h"
#include "support/ProcessState.h"

namespace test_support {

HeadlessGame::HeadlessGame(const std::string& prefix)
    : hb(fw::headless::Install()), home_(HomeScope::Full, prefix), root(home_.Root()) {
  ResetGameState();
}

HeadlessGame::~HeadlessGame() {
  // The window goes before the App, and the backend is cleared last.
  winGame::Destroy();
  app.reset();
  RemoveWindowBoundsAdapters();
  ResetGameState();
  fw::SetBackend(nullptr);
}

winGame& HeadlessGame::Start(bool runStartupStep) {
  app = std::make_unique<App>();
  hb.Launch(*app);
  // Advancing the headless clock by 10 ms runs the start-up step.
  if (runStartupStep) hb.Advance(10);
  return winGame::Get();
}

void HeadlessGame::Quit() {
  if (winGame* w = winGame::Existing()) {
    if (!w->IsClosed()) fw::headless::ClickCloseBox(*w);
  }
  winGame::Destroy();
  app.reset();
}

void HeadlessGame::Restart() {
  Quit();
  ResetGameState();
}

void HeadlessGame::ResetGameState() {
  ResetProcessState();
  DesktopFullScreen::SetOfferedForTesting(std::nullopt);
  ResetMenuBar1();
}

}  // namespace test_support
