// Start-up and shut-down of the game window on the headless backend: what
// each launch shows and arms, the clear-cache chord, the board's render
// resolution, the window's stored bounds, and closes that come early.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>

#include "support/GameWindowFixture.h"
#include "framework/Files.h"
#include "framework/Notifier.h"
#include "framework/ReplaceLock.h"
#include "puzzle/KeyList.h"

namespace {

using fw::headless::RecordedDialog;

constexpr const char* kReviewMessage =
    "Thank you for playing Tessora!\n\nPlease take a moment to let others know how you like it.";

int ReviewPrompts(const std::vector<RecordedDialog>& dialogs) {
  int n = 0;
  for (const auto& d : dialogs) n += d.Message == kReviewMessage;
  return n;
}

TEST_F(GameWindowTest, StartCreatesBothPuzzlesAndTheWindowAsLaidOut) {
  winGame& w = Start(false);
  EXPECT_EQ(w.pBoardPuzzle, nullptr) << "the puzzles come with the start-up step";
  EXPECT_EQ(w.tmrStartupSetup->Mode(), 1);
  EXPECT_EQ(WinGameAccess::gameBoard_RetinaMultiple(w), 1);
  hb.Advance(10);
  ASSERT_NE(w.pBoardPuzzle, nullptr);
  ASSERT_NE(w.pPiecePuzzle, nullptr);
  EXPECT_EQ(w.pBoardPuzzle->Width(), 400);
  EXPECT_EQ(w.pPiecePuzzle->Width(), 400);
  EXPECT_EQ(w.pPiecePuzzle->Height(), 400);
  EXPECT_TRUE(w.pBoardPuzzle->DynamicResolution);
  EXPECT_TRUE(w.pBoardPuzzle->UseCaching);
  EXPECT_EQ(w.Title(), "Tessora");
  EXPECT_EQ(w.Width(), 587);
  EXPECT_EQ(w.Height(), 471);
  EXPECT_EQ(w.MinWidth(), 392);
  EXPECT_EQ(w.MinHeight(), 275);
  EXPECT_EQ(w.BackColor(), 0x000000u);
  EXPECT_TRUE(w.Visible());
  // Every control of the table exists under its name, in creation order.
  const char* names[] = {"cGameContainer", "cCurrentPiece", "cGameBoard", "cDebug", "popGrad1", "popGrad2",
                         "popContrast", "chkWire", "stDebug", "cGameLevelPane", "cLevelIcon", "stInfo", "stLevel",
                         "stHints", "btnPause", "btnHint", "cHighscoreDebug", "btnDebugScores", "btnImport",
                         "btnExport", "btnDebugLevels", "cCursor", "cSoundCover", "cLevelsContainer",
                         "cLevelListContainer", "scrLevel", "stLevellisHeader", "cLevelSelector", "btnLevelList",
                         "cSound", "sldSound", "btnInfo", "cLevels", "cGameTypeLevels", "cGameTypeShuffle", "btnNew",
                         "btnSound", "cInstructions", "cGrowHandle"};
  ASSERT_EQ(w.Controls().size(), std::size(names));
  for (size_t i = 0; i < std::size(names); ++i) EXPECT_EQ(w.Controls()[i]->Name(), names[i]);
  EXPECT_EQ(w.cGameBoard->Parent(), w.cGameContainer);
  EXPECT_EQ(w.btnPause->Parent(), w.cGameLevelPane);
  EXPECT_EQ(w.sldSound->Parent(), w.cSound);
  EXPECT_FALSE(w.cLevelsContainer->VisibleSetting());
  EXPECT_FALSE(w.cDebug->VisibleSetting());
  EXPECT_EQ(w.cCurrentPiece->HelpTag, "Match the big board to this image");
  // The timers keep their periods.
  EXPECT_EQ(w.tmrMouseMove->Period(), 25);
  EXPECT_EQ(w.tmrGameClock->Period(), 1500);
  EXPECT_EQ(w.tmrSolvedAnimation->Period(), 33);
  EXPECT_EQ(w.tmrUpdateLevelPreview->Period(), 0);
}

// What each launch shows: the review prompt once, at the fourth start, and
// the delay of the instructions' own closing.
TEST_F(GameWindowTest, LaunchesShowTheReviewPromptOnceAndArmTheInstructionsTimer) {
  struct Launch {
    int runCount;
    int prompts;     // review prompts shown at this launch
    int hidePeriod;  // ms until the instructions close by themselves
  };
  const Launch launches[] = {{1, 0, 10000}, {2, 0, 1000}, {3, 0, 1000}, {4, 1, 1000}, {5, 0, 1000}};
  for (const Launch& l : launches) {
    SCOPED_TRACE(l.runCount);
    hb.Dialogs.clear();
    winGame& w = Start();
    EXPECT_EQ(Preferences::RunCount, l.runCount);
    EXPECT_EQ(ReviewPrompts(hb.Dialogs), l.prompts);
    if (l.prompts == 1) {
      EXPECT_EQ(hb.Dialogs.back().Within, &w) << "attached to the game window";
      EXPECT_EQ(hb.Dialogs.back().Title, "Tessora");
      EXPECT_EQ(hb.Dialogs.back().ActionCaption, "Share on Facebook");
      EXPECT_EQ(hb.Dialogs.back().Explanation,
                "You won't see this message again. You can share later via the Help menu at any time.  Thank you!");
    }
    EXPECT_EQ(w.tmrStartupHideInstructions->Period(), l.hidePeriod);
    EXPECT_EQ(w.tmrStartupHideInstructions->Mode(), 1);
    Restart();
  }
}

TEST_F(GameWindowTest, ReviewPromptIsStoredBeforeItShowsAndItsActionOpensTheSharePage) {
  for (int i = 0; i < 3; ++i) {
    Start();
    Restart();
  }
  hb.DialogAnswers.push_back(fw::DialogAnswer::Action);
  Start();
  ASSERT_EQ(ReviewPrompts(hb.Dialogs), 1);
  ASSERT_EQ(hb.URLsOpened.size(), 1u);
  EXPECT_EQ(hb.URLsOpened[0], "https://www.facebook.com/sharer.php?u=http%3A%2F%2Fwww.example.com%2FTessora%2F");
  // Killed now, without a normal quit: the setting reached the disk already.
  winGame::Destroy();
  app.reset();
  ResetGameState();
  Preferences::Load();
  EXPECT_TRUE(Preferences::ShownReviewDialog);
}

// At the fourth start another game holds the lock beside the settings file
// (a game of a shared home in the middle of its save, or one stopped there
// with Ctrl+Z): the prompt shows at once, its setting already handed to the
// background writer when it shows, and the setting reaches the disk as soon
// as the lock is let go, with nothing to tell.
TEST_F(GameWindowTest, TheReviewPromptShowsAtOnceBehindAnotherGamesLockAndItsSaveLandsAfterIt) {
  for (int i = 0; i < 3; ++i) {
    Start();
    Restart();
  }
  // Far longer than the start takes, far shorter than a minute: a start
  // whose save waited on this thread would show the prompt after it, with
  // the save failed.
  fw::ReplaceLock::TestHooks hooks;
  hooks.wait = std::chrono::seconds(10);
  fw::ReplaceLock::SetTestHooks(hooks);
  struct Restored {
    ~Restored() { fw::ReplaceLock::SetTestHooks({}); }
  } restored;
  fw::ReplaceLock anotherGame;
  ASSERT_EQ(anotherGame.Take(PreferencesFile()), fw::ReplaceLock::Outcome::kHeld);
  const std::optional<std::string> before = fw::ReadFile(PreferencesFile());
  fw::RecordingNotifier notes;
  std::optional<Preferences::BackgroundSaves> atThePrompt;
  hb.DialogShown = [&](const RecordedDialog& d) {
    if (d.Message == kReviewMessage) atThePrompt = Preferences::TakeBackgroundSaves();
  };
  winGame& w = Start();
  ASSERT_EQ(ReviewPrompts(hb.Dialogs), 1);
  ASSERT_TRUE(atThePrompt);
  EXPECT_TRUE(atThePrompt->pending) << "the prompt showed before its save was handed over";
  EXPECT_FALSE(atThePrompt->finished) << "the save ended before the prompt: it did not wait for the lock";
  EXPECT_EQ(fw::ReadFile(PreferencesFile()), before) << "written past another game's lock";

  anotherGame.Release();
  Preferences::WaitForSaves();
  hb.Advance(App::kSaveWatchMs);
  EXPECT_TRUE(notes.messages.empty()) << notes.messages.front();
  EXPECT_FALSE(w.IsClosed());
  // Killed now, without a normal quit: the setting reached the disk already.
  winGame::Destroy();
  app.reset();
  ResetGameState();
  Preferences::Load();
  EXPECT_TRUE(Preferences::ShownReviewDialog);
  EXPECT_EQ(Preferences::RunCount, 5);
}

TEST_F(GameWindowTest, ClearCachesChordAsksBeforeTheWindowShows) {
  struct Case {
    fw::Modifiers mods;
    std::optional<fw::DialogAnswer> answer;  // nothing: no dialog expected
    bool folderKept;
  };
  const Case cases[] = {
      {{.Ctrl = true, .Alt = true}, fw::DialogAnswer::Action, false},
      {{.Ctrl = true, .Alt = true}, fw::DialogAnswer::Cancel, true},
      {{.Ctrl = true}, std::nullopt, true},
      {{.Alt = true}, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mods.Ctrl ? (c.mods.Alt ? "Ctrl+Alt" : "Ctrl") : "Alt");
    std::filesystem::path folder = CacheModule::getCacheFolder(true);
    std::ofstream(folder / "layer.dat") << "x";
    hb.Dialogs.clear();
    if (c.answer) hb.DialogAnswers.push_back(*c.answer);
    hb.SetModifiers(c.mods);
    Start(false);
    hb.SetModifiers({});
    if (c.answer) {
      ASSERT_GE(hb.Dialogs.size(), 1u);
      EXPECT_EQ(hb.Dialogs[0].Title, "Tessora");
      EXPECT_EQ(hb.Dialogs[0].Message, "Clear Caches?");
      EXPECT_EQ(hb.Dialogs[0].ActionCaption, "Clear");
      EXPECT_EQ(hb.Dialogs[0].Within, nullptr) << "application-modal";
    } else {
      EXPECT_TRUE(hb.Dialogs.empty());
    }
    EXPECT_EQ(std::filesystem::exists(folder / "layer.dat"), c.folderKept);
    Restart();
  }
}

TEST_F(GameWindowTest, RenderResolutionBelow400MakesA400Board) {
  const std::pair<int32_t, int32_t> cases[] = {{300, 400}, {0, 400}, {800, 800}};
  for (auto [stored, made] : cases) {
    SCOPED_TRACE(stored);
    Preferences::Load();
    Preferences::RenderResolution = stored;
    Preferences::Save();
    ResetGameState();
    Preferences::RenderResolution = 0;
    winGame& w = Start(false);
    // The loaded value, as the start-up step reads it.
    Preferences::RenderResolution = stored;
    hb.Advance(10);
    EXPECT_EQ(w.pBoardPuzzle->Width(), made);
    EXPECT_EQ(w.pBoardPuzzle->Height(), made);
    Restart();
  }
}

TEST_F(GameWindowTest, CloseStoresResolutionBoundsAndSettingsAndTheNextStartRestoresThem) {
  winGame& w = Start();
  w.pBoardPuzzle->LastLowRes = 500;
  w.SetBounds(200, 150, 700, 520);
  Quit();
  ASSERT_TRUE(std::filesystem::exists(PreferencesFile()));
  ResetGameState();
  winGame& again = Start();
  EXPECT_EQ(Preferences::LastLowRes, 500);
  EXPECT_EQ(again.Left(), 200);
  EXPECT_EQ(again.Top(), 150);
  EXPECT_EQ(again.Width(), 700);
  EXPECT_EQ(again.Height(), 520);
}

// With nothing stored, the first start puts the design-size window in the
// middle of the main screen's usable area, also when another screen exists.
TEST_F(GameWindowTest, FirstStartCentresTheWindowOnTheMainScreen) {
  fw::ScreenInfo main{0, 0, 1440, 900, 0, 24, 1440, 876};
  fw::ScreenInfo second{1440, 0, 1280, 1024, 1440, 0, 1280, 1024};
  hb.SetScreens({main, second});
  winGame& w = Start(false);
  // (1440 - 587) / 2 and 24 + (876 - 471) / 2, in whole points.
  EXPECT_EQ(w.Bounds(), (fw::Rect{426, 226, 587, 471}));
}

TEST_F(GameWindowTest, StoredBoundsAreClampedAndKeptOnScreen) {
  struct Case {
    fw::Rect stored;
    fw::Rect expected;
  };
  // The screen is 1440 x 900, windows may use y 24 to 900.
  const Case cases[] = {
      {{-300, -50, 587, 471}, {0, 46, 587, 471}},          // above and left of the screen
      {{1200, 700, 587, 471}, {853, 429, 587, 471}},       // past the right and bottom edges
      {{10, 100, 200, 100}, {10, 100, 392, 275}},          // below the minimum size
      {{0, 0, 5000, 3000}, {0, 46, 1440, 854}},            // larger than the screen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.Left);
    MyWindowManager::sKey = {"game"};
    MyWindowManager::iLeft = {c.stored.Left};
    MyWindowManager::iTop = {c.stored.Top};
    MyWindowManager::iWidth = {c.stored.Width};
    MyWindowManager::iHeight = {c.stored.Height};
    Preferences::Save();
    ResetGameState();
    winGame& w = Start();
    EXPECT_EQ(w.Bounds(), c.expected);
    Restart();
  }
}

TEST_F(GameWindowTest, CloseBeforeTheStartupStepKeepsTheStoredGameAndResolution) {
  Preferences::Load();
  Preferences::RenderResolution = 900;
  Preferences::GameWindowState = "stored game";
  Preferences::Save();
  ResetGameState();
  winGame& w = Start(false);
  ASSERT_EQ(w.pBoardPuzzle, nullptr);
  fw::headless::ClickCloseBox(w);
  EXPECT_TRUE(w.IsClosed());
  ResetGameState();
  Preferences::Load();
  EXPECT_EQ(Preferences::RenderResolution, 900);
  EXPECT_EQ(Preferences::GameWindowState, "stored game");
  // Counted: the set-up's reading, the launch, and this reading.
  EXPECT_EQ(Preferences::RunCount, 3) << "the settings were still written";
}

TEST_F(GameWindowTest, DamagedPreferencesFileStillStartsWithDefaults) {
  const std::vector<std::string> files = {"", std::string("\x01", 1), std::string("\x07garbage\xff\xfe", 10),
                                          std::string(3000, '\xff')};
  for (const std::string& bytes : files) {
    SCOPED_TRACE(bytes.size());
    std::filesystem::path file = Preferences::GetPrefFile(true);
    ASSERT_FALSE(file.empty());
    std::ofstream(file, std::ios::binary) << bytes;
    winGame& w = Start();
    ASSERT_NE(w.pBoardPuzzle, nullptr);
    EXPECT_GE(w.pBoardPuzzle->Width(), 400);
    EXPECT_EQ(Preferences::GameMode, "level");
    Restart();
  }
}

TEST_F(GameWindowTest, DeactivationPausesOnlyWhileTheClockRuns) {
  winGame& w = Start();
  w.btnPause->SetEnabled(true);
  int actions = 0;
  w.btnPause->Action = [&] { ++actions; };
  w.Event_Deactivate();
  hb.Advance(150);
  EXPECT_EQ(actions, 0) << "clock off: nothing";
  w.tmrGameClock->SetMode(2);
  w.Event_Deactivate();
  EXPECT_EQ(actions, 0) << "the button acts 100 ms after the push";
  hb.Advance(150);
  EXPECT_EQ(actions, 1);
}

TEST_F(GameWindowTest, QuitFromTheMenuStoresLikeTheCloseBox) {
  winGame& w = Start();
  w.SetBounds(120, 130, 640, 480);
  EXPECT_TRUE(fw::headless::ChooseMenuItem("FileQuit"));
  EXPECT_TRUE(w.IsClosed());
  ResetGameState();
  Preferences::Load();
  ASSERT_EQ(MyWindowManager::sKey.size(), 1u);
  EXPECT_EQ(MyWindowManager::iLeft[0], 120);
  EXPECT_EQ(MyWindowManager::iWidth[0], 640);
}

}  // namespace

namespace {

TEST_F(GameWindowTest, ActivationAfterAScreenChangeBringsTheWindowBackOnScreen) {
  winGame& w = Start();
  app->DispatchActivate(true);  // the first check remembers the screens
  w.SetBounds(1200, 500, 587, 471);
  fw::ScreenInfo small;
  small.Width = small.AvailableWidth = 1024;
  small.Height = small.AvailableHeight = 768;
  hb.SetScreens({small});
  app->DispatchActivate(false);
  app->DispatchActivate(true);
  EXPECT_EQ(w.Left(), 1024 - 587);
  EXPECT_EQ(w.Top(), 768 - 471);
  // Visible while the window is on screen, not while the desktop hides it.
  EXPECT_TRUE(app->Visible());
  hb.SetProcessVisible(false);
  EXPECT_FALSE(app->Visible());
}

}  // namespace
