// The game window on the headless backend: private settings and cache
// folders, every process-wide record emptied, the application object, and
// the clock and input of the headless backend to drive it.
//
//   TEST_F(GameWindowTest, Something) {
//     winGame& w = Start();          // App open, window shown, start-up step run
//     fw::headless::SendKey(w, "p");
//     hb.Advance(100);
//   }
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/App.h"
#include "app/GameWindow.h"
#include "app/LionFullScreen.h"
#include "app/WindowBoundsAdapter.h"
#include "framework/Files.h"
#include "framework/headless/HeadlessBackend.h"
#include "framework/headless/Input.h"
#include "puzzle/AchievementCache.h"
#include "puzzle/CacheModule.h"
#include "records/MyWindowManager.h"
#include "records/Preferences.h"
#include "records/records_test_support.h"

// The window's private and protected members, for tests.
struct WinGameAccess {
  static fw::PicturePtr& pInstructions(winGame& w) { return w.pInstructions; }
  static int32_t& iSoundSliderX(winGame& w) { return w.iSoundSliderX; }
  static bool& bTimerSetSound(winGame& w) { return w.bTimerSetSound; }
  static std::string& sNewPuzzleData(winGame& w) { return w.sNewPuzzleData; }
  static fw::PicturePtr& pBoardBlur(winGame& w) { return w.pBoardBlur; }
  static std::string& sNextGameMode(winGame& w) { return w.sNextGameMode; }
  static std::string& LastLevelWonKey(winGame& w) { return w.LastLevelWonKey; }
  static bool& bLevelListSelectNextWhenAnimationDone(winGame& w) { return w.bLevelListSelectNextWhenAnimationDone; }
  static fw::PicturePtr& pCrossFadeTemp(winGame& w) { return w.pCrossFadeTemp; }
  static fw::PicturePtr& pBack(winGame& w) { return w.pBack; }
  static bool& bResizing(winGame& w) { return w.bResizing; }
  static fw::PicturePtr& pSoundSliderBuffer(winGame& w) { return w.pSoundSliderBuffer; }
  static int32_t& soundSliderRetinaMultiple(winGame& w) { return w.soundSliderRetinaMultiple; }
  static fw::PicturePtr& pSoundBackground(winGame& w) { return w.pSoundBackground; }
  static fw::PicturePtr& pLevelIcon(winGame& w) { return w.pLevelIcon; }
  static fw::PicturePtr& pBackGameHighlight(winGame& w) { return w.pBackGameHighlight; }
  static fw::PicturePtr& pausedLook(winGame& w) { return w.pausedLook_; }
  static int32_t& keyboardScrollerSkipped(winGame& w) { return w.keyboardScrollerSkipped; }
  static int32_t& gameBoard_RetinaMultiple(winGame& w) { return w.gameBoard_RetinaMultiple; }

  static void AddRowWithTag(winGame& w, fw::PopupMenu* m, const std::string& text, int32_t tag, int32_t sel) {
    w.AddRowWithTag(m, text, tag, sel);
  }
  static void RenderSoundSlider(winGame& w) { w.RenderSoundSlider(); }
  static void SetSoundFromX(winGame& w, int32_t x) { w.SetSoundFromX(x); }
  static void LoadLevels(winGame& w) { w.LoadLevels(); }
  static void LoadLevels_Updater(winGame& w) { w.LoadLevels_Updater(); }
  static bool DoingAnimation(winGame& w) { return w.DoingAnimation(); }
  static void AlignBoard(winGame& w) { w.AlignBoard(); }
  static void NSWindowDelegateEvent(fw::FullScreenTransition step) { winGame::NSWindowDelegateEvent(step); }
};

class GameWindowTest : public ::testing::Test {
 protected:
  GameWindowTest() : hb(fw::headless::Install()) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tessora-game-XXXXXX").string();
    root = ::mkdtemp(tmpl.data());
    SaveEnv("HOME");
    SaveEnv("XDG_CONFIG_HOME");
    SaveEnv("XDG_CACHE_HOME");
    ::setenv("HOME", root.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    ResetProcessState();
    fw::ScreenInfo s;
    s.Width = 1440;
    s.Height = 900;
    s.AvailableTop = 24;
    s.AvailableWidth = 1440;
    s.AvailableHeight = 876;
    hb.SetScreens({s});
  }

  ~GameWindowTest() override {
    winGame::Destroy();
    app.reset();
    RemoveWindowBoundsAdapters();
    ResetProcessState();
    fw::SetBackend(nullptr);
    for (auto& [name, value] : savedEnv) {
      if (value.has_value()) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  // Opens the application (settings read, the window shown) and, unless
  // told otherwise, runs the start-up step 10 ms later.
  winGame& Start(bool runStartupStep = true) {
    app = std::make_unique<App>();
    hb.Launch(*app);
    if (runStartupStep) hb.Advance(10);
    return winGame::Get();
  }

  // Closes the instructions overlay that covers the window at launch (its
  // start-up timer closes it only after a second or ten), for tests that
  // look at or point at what lies beneath it.
  void CloseLaunchInstructions(winGame& w) {
    if (w.cInstructions->Visible()) w.ToggleInstructions(false);
  }

  // Closes the window through its close box (the game and settings are
  // stored, the application quits) and forgets the window and application,
  // so that Start can run the next launch in the same folders.
  void Quit() {
    if (winGame* w = winGame::Existing()) {
      if (!w->IsClosed()) fw::headless::ClickCloseBox(*w);
    }
    winGame::Destroy();
    app.reset();
  }

  // Quits and empties the process-wide state, as a new process would have it.
  void Restart() {
    Quit();
    ResetProcessState();
  }

  std::filesystem::path PreferencesFile() const { return Preferences::GetPrefFile(false); }
  std::filesystem::path CacheFolder() const { return CacheModule::getCacheFolder(false); }

  static void ResetProcessState() {
    records_test::ResetRecords();
    CacheModule::sMultiKey.clear();
    CacheModule::sMultiKeyResolutionList.clear();
    CacheModule::bLoadedCache = false;
    CacheModule::multiKeysSaved = false;
    CacheModule::multiKeysWriteFailed = false;
    AchievementManager::Cache_Clear();
    MyWindowManager::iLastHeight.clear();
    MyWindowManager::iLastWidth.clear();
    MyWindowManager::iLastX.clear();
    MyWindowManager::iLastY.clear();
    modOSXLion::SetIsLionForTesting(std::nullopt);
    ResetMenuBar1();
  }

  fw::headless::HeadlessBackend& hb;
  std::unique_ptr<App> app;
  std::filesystem::path root;

 private:
  void SaveEnv(const char* name) {
    const char* v = ::getenv(name);
    savedEnv.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> savedEnv;
};
