// The game on the headless backend, for tests and benchmarks: a fresh
// backend, a private home (HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME), the
// process state emptied, and the application opened on demand.
//
//   test_support::HeadlessGame game;
//   winGame& w = game.Start();      // App open, window shown, start-up step run
//   game.hb.Advance(100);
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app/App.h"
#include "app/GameWindow.h"
#include "framework/headless/HeadlessBackend.h"
#include "support/TempHome.h"

namespace test_support {

class HeadlessGame {
 public:
  explicit HeadlessGame(const std::string& prefix = "tessora-game");
  ~HeadlessGame();
  HeadlessGame(const HeadlessGame&) = delete;
  HeadlessGame& operator=(const HeadlessGame&) = delete;

  // Opens the application (settings read, the window shown) and, unless
  // told otherwise, runs the start-up step 10 ms later.
  winGame& Start(bool runStartupStep = true);

  // Closes the window through its close box (the game and settings are
  // stored, the application quits) and forgets the window and application,
  // so that Start can run the next launch in the same folders.
  void Quit();

  // Quits and empties the process-wide state, as a new process would have it.
  void Restart();

  // Every module's state emptied, and the application's own: its menu bar,
  // the window-bounds adapters and the full-screen answer.
  static void ResetGameState();

  fw::headless::HeadlessBackend& hb;

 private:
  TempHome home_;

 public:
  const std::filesystem::path root;
  std::unique_ptr<App> app;
};

}  // namespace test_support
