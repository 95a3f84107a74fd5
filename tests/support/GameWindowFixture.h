// The game window on the headless backend as a test fixture: private
// settings and cache folders, every process-wide record emptied, the
// application object, and the clock and input of the headless backend to
// drive it.
//
//   TEST_F(GameWindowTest, Something) {
//     winGame& w = Start();          // App open, window shown, start-up step run
//     fw::headless::SendKey(w, "p");
//     hb.Advance(100);
//   }
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/App.h"
#include "app/GameWindow.h"
#include "app/DesktopFullScreen.h"
#include "app/WindowBoundsAdapter.h"
#include "framework/Files.h"
#include "framework/headless/HeadlessBackend.h"
#include "framework/headless/Input.h"
#include "puzzle/AchievementCache.h"
#include "puzzle/CacheModule.h"
#include "records/AchievementManager.h"
#include "records/HighscoreManager.h"
#include "records/LevelManager.h"
#include "records/MyWindowManager.h"
#include "records/Preferences.h"
#include "support/HeadlessGame.h"

// The window's private and protected members, for tests.
struct WinGameAccess {
  static fw::PicturePtr& pInstructions(winGame& w) { return w.pInstructions; }
  static std::string& sNewPuzzleData(winGame& w) { return w.sNewPuzzleData; }
  static fw::PicturePtr& pBoardBlur(winGame& w) { return w.pBoardBlur; }
  static std::string& sNextGameMode(winGame& w) { return w.sNextGameMode; }
  static std::string& LastLevelWonKey(winGame& w) { return w.LastLevelWonKey; }
  static bool& bLevelListSelectNextWhenAnimationDone(winGame& w) { return w.bLevelListSelectNextWhenAnimationDone; }
  static fw::PicturePtr& pCrossFadeTemp(winGame& w) { return w.pCrossFadeTemp; }
  static fw::PicturePtr& pBack(winGame& w) { return w.pBack; }
  static bool& bResizing(winGame& w) { return w.bResizing; }
  static fw::PicturePtr& pSoundSliderBuffer(winGame& w) { return w.pSoundSliderBuffer; }
  static fw::PicturePtr& pSoundBackground(winGame& w) { return w.pSoundBackground; }
  static fw::PicturePtr& pLevelIcon(winGame& w) { return w.pLevelIcon; }
  static fw::PicturePtr& pBackGameHighlight(winGame& w) { return w.pBackGameHighlight; }
  static fw::PicturePtr& pausedLook(winGame& w) { return w.pausedLook_; }
  static int32_t& keyboardScrollerSkipped(winGame& w) { return w.keyboardScrollerSkipped; }
  static int32_t& gameBoard_RetinaMultiple(winGame& w) { return w.gameBoard_RetinaMultiple; }

  static void RenderSoundSlider(winGame& w) { w.RenderSoundSlider(); }
  static void BeginAnimationLoop(winGame& w) { w.BeginAnimationLoop(); }
  static void EndAnimationLoop(winGame& w) { w.EndAnimationLoop(); }
  static void LoadLevels(winGame& w) { w.LoadLevels(); }
  static void LoadLevels_Updater(winGame& w) { w.LoadLevels_Updater(); }
  static bool DoingAnimation(winGame& w) { return w.DoingAnimation(); }
};

class GameWindowTest : public ::testing::Test, public test_support::HeadlessGame {
 protected:
  // One 1440 x 900 screen with a 24-point menu bar.
  GameWindowTest() {
    fw::ScreenInfo s;
    s.Width = 1440;
    s.Height = 900;
    s.AvailableTop = 24;
    s.AvailableWidth = 1440;
    s.AvailableHeight = 876;
    hb.SetScreens({s});
  }

  // Closes the instructions overlay that covers the window at launch (its
  // start-up timer closes it only after a second or ten), for tests that
  // look at or point at what lies beneath it.
  void CloseLaunchInstructions(winGame& w) {
    if (w.cInstructions->Visible()) w.ToggleInstructions(false);
  }

  // A save during play: written by the background writer, its outcome told
  // by the save watch.
  void SaveDuringPlay() {
    app->SaveProgressSoon();
    Preferences::WaitForSaves();
    hb.Advance(App::kSaveWatchMs);
  }

  std::filesystem::path PreferencesFile() const { return Preferences::GetPrefFile(false); }
  std::filesystem::path CacheFolder() const { return CacheModule::getCacheFolder(false); }
};
