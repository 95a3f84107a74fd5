// The game's menus, developer panel and full screen in a real window: menus
// chosen with the pointer and by shortcut, the typed word that shows the
// developer panel, export and import through the real file dialogs, and
// full screen through the window manager across a quit.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <optional>

#include "GameE2e.h"
#include "GameLooks.h"
#include "framework/Files.h"
#include "puzzle/KeyList.h"
#include "puzzle/PuzzleObject.h"
#include "records/HighscoreManager.h"
#include "records/Preferences.h"
#include "support/ProcessState.h"

namespace {

using namespace e2e;

int Grey(uint32_t c) { return static_cast<int>(c & 0xFF); }

// A checksum of a square of the board, to tell one board picture from another.
uint64_t BoardSignature(const fw::PicturePtr& shot, const fw::Rect& content) {
  uint64_t sum = 0;
  for (int y = 100; y < 400; y += 7)
    for (int x = 200; x < 540; x += 7) sum = sum * 31 + PixelAt(shot, content.Left + x, content.Top + y);
  return sum;
}

// The board's signature once the game reports the end of `what` (begun
// after the last ClearLines); nothing at a deadline.
std::optional<uint64_t> BoardAfter(GameRun& run, const std::string& what, const fw::Rect& content) {
  if (!EndReported(run, what)) return std::nullopt;
  return BoardSignature(Screenshot(), content);
}

// Opens a menu of the menu bar with a click at (x, y) on the screen and
// waits until it shows (the screen changes below the bar, where its items
// come), so that the keys that follow go to the menu.
bool OpenMenu(GameRun& run, int x, int y) {
  const fw::Rect frame = run.Frame();
  const fw::Rect below{frame.Left, frame.Top + 30, 200, 60};
  const fw::PicturePtr before = Screenshot();
  if (!Xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)}) || !Xdotool({"click", "1"})) return false;
  return ShotWhen([&](const fw::PicturePtr& s) { return ChangedPixels(s, before, below) > 0; }) != nullptr;
}

// The dialog window once it has the keyboard focus, so that typed keys reach it.
bool DialogFocused(const std::string& dialog) {
  return WaitUntil([&] {
    const RunResult active = e2e::Run({"xdotool", "getactivewindow"});
    return active.status == 0 && active.out.substr(0, active.out.find('\n')) == dialog;
  });
}

// The visible window of the game's process with this title (a file
// dialog), asked again until it shows ("" at the deadline).
std::string FindDialogNamed(GameRun& run, const std::string& title) {
  return FindWindow({"--pid", std::to_string(run.Pid()), "--name", title});
}

// The dialog has gone from the screen and the game's main window is the
// only one of its process left.
bool DialogGone(GameRun& run, const std::string& dialog, std::chrono::milliseconds timeout = kTimeout) {
  return WaitUntil(
      [&] {
        const std::vector<std::string> shown = SearchWindows({"--pid", std::to_string(run.Pid())});
        return std::find(shown.begin(), shown.end(), dialog) == shown.end() && run.VisibleWindows() == 1;
      },
      timeout);
}

// Settings written before a launch, as a player's earlier runs left them.
void SeedScores(const GameRun& run, int count) {
  test_support::ScopedEnv env;
  env.Set("XDG_CONFIG_HOME", run.ConfigFolder().string());
  test_support::ResetProcessState();
  Preferences::Load();
  for (int i = 0; i < count; ++i) {
    PuzzleObject p;
    p.GameTime = 600 + 60 * i;
    HighscoreManager::AddScore("-", p.ToString());
  }
  Preferences::Save();
  test_support::ResetProcessState();
}

TEST(GameMenusE2e, MenusChosenWithThePointerAndByShortcutAct) {
  GameRun run;
  ASSERT_TRUE(run.Launch(kEndReports));
  fw::Rect frame = run.Frame();
  fw::Rect content = run.Content(471);
  int menuBar = content.Top - frame.Top;
  // The instructions close by themselves 10 s after a first start (their
  // timer would close the ones About opens before); no animation runs once
  // they have zoomed away.
  ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) { return InfoButtonShown(s, content); }, 30s));
  const uint64_t first = BoardSignature(Screenshot(), content);

  // File > New Game with the pointer: a new puzzle slides in.
  ASSERT_TRUE(Xdotool({"windowactivate", "--sync", run.WindowId()}));
  ASSERT_TRUE(OpenMenu(run, frame.Left + 20, frame.Top + menuBar / 2)) << "the File menu did not open";
  run.Process()->ClearLines();
  ASSERT_TRUE(Xdotool({"key", "Down", "Return"}));
  const std::optional<uint64_t> second = BoardAfter(run, "slide-in", content);
  ASSERT_TRUE(second) << "New Game from the menu brought no new puzzle";
  EXPECT_NE(*second, first) << "New Game from the menu brought no new puzzle";

  // Ctrl+N.
  run.Process()->ClearLines();
  ASSERT_TRUE(run.Keys({"ctrl+n"}));
  const std::optional<uint64_t> third = BoardAfter(run, "slide-in", content);
  ASSERT_TRUE(third) << "Ctrl+N brought no new puzzle";
  EXPECT_NE(*third, *second) << "Ctrl+N brought no new puzzle";

  // About Tessora (at the end of the Help menu, as Linux programs have it)
  // opens the instructions over the board; again closes them.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(OpenMenu(run, frame.Left + 103, frame.Top + menuBar / 2)) << "the Help menu did not open";
    run.Process()->ClearLines();
    ASSERT_TRUE(Xdotool({"key", "Up", "Return"}));
    const std::optional<uint64_t> board = BoardAfter(run, "instructions-zoom", content);
    ASSERT_TRUE(board) << "About did not zoom the instructions";
    const fw::PicturePtr shot = Screenshot();
    if (round == 0) {
      EXPECT_NE(*board, *third) << "About did not cover the board";
      EXPECT_TRUE(InstructionsCloseMarkShown(shot, content)) << "About did not open the instructions";
    } else {
      EXPECT_EQ(*board, *third) << "About again did not close it";
      EXPECT_TRUE(InfoButtonShown(shot, content)) << "About again did not close it";
    }
  }
  ASSERT_TRUE(run.Keys({"ctrl+q"}));
  ASSERT_EQ(run.WaitForExit(), 0);
  EXPECT_TRUE(run.ReadSettings().found);
}

// Nothing handles the Edit items in the game: the open Edit menu shows each
// of them greyed, while every item of File and Help (About at the end of
// Help) shows in the dark ink of an enabled item.
TEST(GameMenusE2e, EditItemsShowGreyedAndFileAndHelpItemsEnabled) {
  GameRun run;
  ASSERT_TRUE(run.Launch());
  const fw::Rect frame = run.Frame();
  const fw::Rect content = run.Content(471);
  const int menuBar = content.Top - frame.Top;
  ASSERT_TRUE(CloseInstructionsAtStart(run, content));
  ASSERT_TRUE(Xdotool({"windowactivate", "--sync", run.WindowId()}));
  struct Menu {
    const char* name;
    int x;      // of its title, from the window's left
    size_t items;
    bool enabled;
  };
  for (const Menu& m : {Menu{"File", 20, 4, true}, Menu{"Edit", 58, 6, false}, Menu{"Help", 103, 4, true}}) {
    SCOPED_TRACE(m.name);
    ASSERT_TRUE(OpenMenu(run, frame.Left + m.x, frame.Top + menuBar / 2)) << "the menu did not open";
    const std::optional<fw::Rect> menu = PoppedUpMenu(run.Pid(), run.WindowId());
    ASSERT_TRUE(menu) << "no menu window";
    std::vector<int> greys;
    const fw::PicturePtr shot = ShotWhen([&](const fw::PicturePtr& s) {
      greys = MenuLineGreys(s, *menu);
      return greys.size() == m.items;
    });
    KeepScreenshot(shot ? shot : Screenshot(), std::string("menu-") + m.name + ".png");
    RecordProperty(std::string("greys_") + m.name, ::testing::PrintToString(greys));
    ASSERT_TRUE(shot) << "the menu showed " << greys.size() << " lines of text, not " << m.items << ": "
                      << ::testing::PrintToString(greys);
    for (size_t i = 0; i < greys.size(); ++i) {
      if (m.enabled)
        EXPECT_LT(greys[i], 0x60) << "item " << i << " is greyed: " << ::testing::PrintToString(greys);
      else
        EXPECT_GT(greys[i], 0x70) << "item " << i << " is not greyed: " << ::testing::PrintToString(greys);
    }
    ASSERT_TRUE(Xdotool({"key", "Escape"}));
    ASSERT_TRUE(WaitUntil([&] { return run.VisibleWindows() == 1; })) << "the menu stayed open";
  }
  ASSERT_TRUE(run.Keys({"ctrl+q"}));
  ASSERT_EQ(run.WaitForExit(), 0);
}

TEST(GameMenusE2e, DeveloperPanelExportsAndImportsThroughTheRealDialogs) {
  GameRun run;
  SeedScores(run, 2);
  // The desktop keeps no recent files (a setting of the toolkit in the
  // private home): the open dialog starts in a folder, where a path given to
  // its location field is opened, rather than in the list of recent files,
  // where the export would have put its file.
  std::filesystem::create_directories(run.ConfigFolder() / "gtk-3.0");
  std::ofstream(run.ConfigFolder() / "gtk-3.0" / "settings.ini") << "[Settings]\ngtk-recent-files-enabled=false\n";
  ASSERT_TRUE(run.Launch());
  fw::Rect content = run.Content(471);
  ASSERT_TRUE(CloseInstructionsAtStart(run, content));
  ASSERT_TRUE(run.Keys({"d", "e", "b", "u", "g"}));
  // The export button (a native button) shows at the bottom left.
  fw::PicturePtr shot;
  bool shown = WaitUntil([&] {
    shot = Screenshot();
    return Grey(PixelAt(shot, content.Left + 111, content.Top + 460)) > 0x50;
  });
  if (!shown && shot) shot->Save(run.Home().parent_path() / "tessora-devpanel-failed.png");
  ASSERT_TRUE(shown) << "the developer panel did not show (screenshot: tessora-devpanel-failed.png in the temp folder); "
                     << "content " << content.Left << "," << content.Top << " " << content.Width << "x" << content.Height
                     << " pixel " << std::hex << PixelAt(shot, content.Left + 111, content.Top + 460);

  // Export: one press on the button, one path given to the save dialog;
  // done once the dialog has gone and the file is there.
  std::filesystem::path file = run.Home() / "export" / "highscore.dat";
  std::filesystem::create_directories(file.parent_path());
  ASSERT_TRUE(Xdotool({"mousemove", "--sync", std::to_string(content.Left + 111), std::to_string(content.Top + 460)}));
  ASSERT_TRUE(Xdotool({"click", "1"}));
  const std::string save = FindDialogNamed(run, "^Save$");
  ASSERT_FALSE(save.empty()) << "no save dialog";
  ASSERT_TRUE(DialogFocused(save)) << "the save dialog took no keys";
  // The name field holds the suggested name: the pasted path replaces it.
  ASSERT_TRUE(PasteIntoEmptiedField(file.string())) << "the save dialog took no pasted path";
  ASSERT_TRUE(Xdotool({"key", "Return"}));
  ASSERT_TRUE(DialogGone(run, save)) << "the save dialog stayed";
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(file); })) << "the export wrote nothing";
  const std::string written = fw::ReadFile(file).value_or("");
  // The file holds the two games in the binary key-list form.
  ASSERT_FALSE(written.empty()) << "the export wrote an empty file";
  KeyList list;
  list.AddData(written);
  EXPECT_EQ(written[0], '\x01');
  EXPECT_EQ(list.ItemCount(), 2);

  // Import the same file: the list doubles. The path is given to the
  // location field (Ctrl+L shows it, focused). The chooser loads the folder
  // it shows meanwhile, and a load that ends after the paste can empty the
  // field again (the toolkit's own doing, seen on a busy machine): Return
  // then finds no path and the dialog stays. Such a try is cancelled, after
  // which the game shows no other window, and made again, three tries at
  // most; the count of games at the end is that of one import, none by a
  // cancelled try.
  bool imported = false;
  for (int attempt = 0; attempt < 3 && !imported; ++attempt) {
    SCOPED_TRACE("try " + std::to_string(attempt + 1));
    ASSERT_TRUE(Xdotool({"mousemove", "--sync", std::to_string(content.Left + 39), std::to_string(content.Top + 460)}));
    ASSERT_TRUE(Xdotool({"click", "1"}));
    const std::string open = FindDialogNamed(run, "^Open$");
    ASSERT_FALSE(open.empty()) << "no open dialog";
    ASSERT_TRUE(DialogFocused(open)) << "the open dialog took no keys";
    ASSERT_TRUE(Xdotool({"key", "ctrl+l"}));
    ASSERT_TRUE(PasteIntoEmptiedField(file.string())) << "the open dialog took no pasted path";
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    imported = DialogGone(run, open, 10s);
    if (imported) break;
    // A first Escape may only close the location field's completion.
    for (int escape = 0; escape < 4 && !DialogGone(run, open, 3s); ++escape) ASSERT_TRUE(Xdotool({"key", "Escape"}));
    ASSERT_TRUE(DialogGone(run, open)) << "the open dialog stayed after a try without a path";
    RecordProperty("import_tries", attempt + 2);
  }
  ASSERT_TRUE(imported) << "the open dialog stayed";
  ASSERT_TRUE(run.CloseThroughWindowManager());
  ASSERT_EQ(run.WaitForExit(), 0);
  EXPECT_EQ(run.ReadSettings().highscores, 4);
}

TEST(GameMenusE2e, FullScreenAcrossAQuitComesBackAndLeavesToTheOldRectangle) {
  GameRun run;
  ASSERT_TRUE(run.Launch());
  fw::Rect windowed = run.Frame();
  ASSERT_TRUE(CloseInstructionsAtStart(run, run.Content(471)));
  ASSERT_TRUE(run.Keys({"F11"}));
  ASSERT_TRUE(WaitUntil([&] { return run.Frame().Width == 1024; })) << "F11 did not enter full screen";
  fw::PicturePtr shot;
  // The layout follows: the level-list button sits at the screen's right edge.
  ASSERT_TRUE(WaitUntil([&] {
    shot = Screenshot();
    return Grey(PixelAt(shot, 1024 - 22, 22)) > 0x20;
  }));
  ASSERT_TRUE(run.Keys({"F11"}));
  ASSERT_TRUE(WaitUntil([&] { return run.Frame().Width == windowed.Width; })) << "F11 did not leave full screen";
  EXPECT_EQ(run.Frame().Height, windowed.Height);

  // Quit in full screen: the next start enters it again.
  ASSERT_TRUE(run.Keys({"F11"}));
  ASSERT_TRUE(WaitUntil([&] { return run.Frame().Width == 1024; }));
  ASSERT_TRUE(run.CloseThroughWindowManager());
  ASSERT_EQ(run.WaitForExit(), 0);
  StoredSettings s = run.ReadSettings();
  EXPECT_TRUE(s.fullscreen);
  ASSERT_TRUE(s.gameBounds.has_value());
  EXPECT_EQ(s.gameBounds->Width, 587) << "the rectangle from before full screen";
  EXPECT_EQ(s.gameBounds->Height, 471);

  ASSERT_TRUE(run.Launch());
  ASSERT_TRUE(WaitUntil([&] { return run.Frame().Width == 1024; })) << "the next start is not in full screen";
  // The instructions of a later start close by themselves after a second.
  ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) { return InfoButtonShown(s, run.Frame()); }));
  ASSERT_TRUE(run.Keys({"F11"}));
  ASSERT_TRUE(WaitUntil([&] { return run.Frame().Width == windowed.Width; }));
  EXPECT_EQ(run.Frame().Height, windowed.Height);
  ASSERT_TRUE(run.CloseThroughWindowManager());
  ASSERT_EQ(run.WaitForExit(), 0);
  EXPECT_FALSE(run.ReadSettings().fullscreen);
}

}  // namespace
