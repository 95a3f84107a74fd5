// The level browser in the real game: "l" slides it in, its thumbnails fill in,
// the backdrop shows around its panel, the wheel scrolls it, and a double
// click opens a level on the board.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "GameE2e.h"
#include "GameLooks.h"
#include "ScenarioSupport.h"
#include "puzzle/KeyList.h"
#include "puzzle/PuzzleObject.h"
#include "records/AchievementManager.h"
#include "records/LevelManager.h"
#include "records/Preferences.h"
#include "support/ProcessState.h"

namespace {

using namespace e2e;
using scenario::PreviewCell;

int Grey(uint32_t c) { return static_cast<int>(c & 0xFF); }
int Chroma(uint32_t c) {
  const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  return std::max({r, g, b}) - std::min({r, g, b});
}

// A cell carries a picture (colours), not the grey "no preview" disc.
bool CellHasPicture(const fw::PicturePtr& shot, const fw::Rect& cell) {
  int coloured = 0;
  for (int y = cell.Top + 8; y < cell.Top + cell.Height - 8; y += 8)
    for (int x = cell.Left + 8; x < cell.Left + cell.Width - 8; x += 8) coloured += Chroma(PixelAt(shot, x, y)) > 40;
  return coloured >= 5;
}

// How far the picture in `area` of `before` moved up in `after`: the shift
// of 0 to maxShift pixels whose rows match best.
int VerticalShift(const fw::PicturePtr& before, const fw::PicturePtr& after, const fw::Rect& area, int maxShift) {
  int best = -1;
  long bestCost = -1;
  for (int dy = 0; dy <= maxShift; ++dy) {
    long cost = 0;
    for (int y = area.Top + maxShift; y < area.Top + area.Height; y += 2)
      for (int x = area.Left; x < area.Left + area.Width; x += 3)
        cost += std::abs(Grey(PixelAt(before, x, y)) - Grey(PixelAt(after, x, y - dy)));
    if (bestCost < 0 || cost < bestCost) {
      bestCost = cost;
      best = dy;
    }
  }
  return best;
}

// The first `solved` levels stored as solved in the run's private home.
void StoreSolvedLevels(const GameRun& run, int solved) {
  test_support::ScopedEnv env;
  env.Set("XDG_CONFIG_HOME", run.ConfigFolder().string());
  test_support::ResetProcessState();
  LevelManager::BuildLevelsDB();
  ASSERT_GT(static_cast<int>(LevelManager::sEntryKey.size()), solved);
  for (int i = 0; i < solved; ++i) {
    PuzzleObject p;
    LevelManager::SetFromKey(p, LevelManager::sEntryKey[i]);
    p.GameTime = 600;
    AchievementManager::AddUnlocked(LevelManager::sEntryKey[i], p.ToString());
  }
  Preferences::GameMode = "level";
  Preferences::Save();
  test_support::ResetProcessState();
}

std::string PieceLevelKey(const StoredSettings& s) {
  KeyList list;
  list.AddData(s.gameWindowState);
  return LevelManager::GetKey(list.GetItem("piece_data"));
}

TEST(LevelBrowserE2e, OpensWithThumbnailsOverTheBackdropScrollsAndOpensALevel) {
  GameRun run;
  StoreSolvedLevels(run, 3);
  ASSERT_TRUE(run.Launch(kEndReports));
  const fw::Rect content = run.Content(471);
  // A click closes the instructions that cover the window at a first start.
  ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) { return InstructionsCloseMarkShown(s, content); }));
  ASSERT_TRUE(Xdotool({"mousemove", std::to_string(content.Left + 300), std::to_string(content.Top + 300), "click",
                       "1"}));
  ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) { return InfoButtonShown(s, content); }));
  const fw::Rect board{content.Left + 300, content.Top + 150, 200, 200};

  // The key "l" opens the browser: its panel in place (the rim and its dark
  // card at the left edge, not the board sliding away under the cells), the
  // first screen of thumbnails fills in.
  run.Process()->ClearLines();
  ASSERT_TRUE(run.Keys({"l"}));
  ASSERT_TRUE(EndReported(run, "list-in") && EndReported(run, "previews")) << "the list's slide or previews did not end";
  const fw::PicturePtr shot = Screenshot();
  bool filled = PixelAt(shot, content.Left + 7, content.Top + 250) == 0x1F1F1Fu;
  for (int i = 0; i < 12; ++i) filled = filled && CellHasPicture(shot, PreviewCell(content, i));
  ASSERT_TRUE(filled) << "the panel did not come in place with its first screen of thumbnails";
  // The backdrop around the panel: the gradient's lighter bottom below it
  // and beside it, where the game area was.
  EXPECT_GE(Grey(PixelAt(shot, content.Left + 300, content.Top + 469)), 0x28);
  EXPECT_GE(Grey(PixelAt(shot, content.Left + 2, content.Top + 460)), 0x28);

  // One wheel notch over the grid scrolls it as far as a toolkit list moves
  // per notch: the 415-point page to the power 2/3, 56 pixels.
  ASSERT_TRUE(Xdotool({"mousemove", std::to_string(content.Left + 290), std::to_string(content.Top + 250)}));
  const fw::Rect rows{content.Left + 20, content.Top + 130, 520, 220};
  // One notch, and the grid once it has moved and the previews of the rows
  // it brought in are drawn: the first end of the previews after the grid
  // moved is the one of this notch.
  auto notchFrom = [&](const fw::PicturePtr& before) -> fw::PicturePtr {
    run.Process()->ClearLines();
    if (!Xdotool({"click", "5"})) return nullptr;
    if (!WaitUntil([&] { return ChangedPixels(Screenshot(), before, rows) > 0; })) return nullptr;
    if (!EndReported(run, "previews")) return nullptr;
    return Screenshot();
  };
  const fw::PicturePtr scrolled = notchFrom(shot);
  ASSERT_TRUE(scrolled) << "the wheel did not scroll the grid";
  EXPECT_NEAR(VerticalShift(shot, scrolled, rows, 150), 56, 2) << "one notch";
  // Notches one after another add up: each one scrolls on from where the
  // one before left the grid.
  const fw::PicturePtr second = notchFrom(scrolled);
  ASSERT_TRUE(second) << "the second notch did not scroll the grid";
  const fw::PicturePtr further = notchFrom(second);
  ASSERT_TRUE(further) << "the third notch did not scroll the grid";
  EXPECT_NEAR(VerticalShift(scrolled, second, rows, 150), 56, 2) << "the second notch";
  EXPECT_NEAR(VerticalShift(scrolled, further, rows, 150), 112, 3) << "two more notches";
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(Xdotool({"click", "4"}));
  ASSERT_TRUE(WaitUntil([&] { return CellHasPicture(Screenshot(), PreviewCell(content, 2)); }));

  // A double click on the third level (open: the levels before it are
  // solved) closes the browser and plays that level.
  const fw::Rect cell2 = PreviewCell(content, 2);
  run.Process()->ClearLines();
  ASSERT_TRUE(Xdotool({"mousemove", std::to_string(cell2.Left + 48), std::to_string(cell2.Top + 48), "click",
                       "--repeat", "2", "--delay", "80", "1"}));
  fw::PicturePtr after;
  ASSERT_TRUE(WaitUntil([&] {
    after = Screenshot();
    // The board is back in its place: the piece's frame at the top left.
    return Grey(PixelAt(after, content.Left + 5, content.Top + 100)) == 0 &&
           Chroma(PixelAt(after, board.Left + 100, board.Top + 100)) > 0 &&
           PixelAt(after, board.Left + 100, board.Top + 100) != 0x1F1F1Fu;
  })) << "the board did not come back";
  ASSERT_TRUE(EndReported(run, "slide-in")) << "the level did not slide in";
  ASSERT_TRUE(run.CloseThroughWindowManager());
  ASSERT_EQ(run.WaitForExit(), 0);
  const StoredSettings s = run.ReadSettings();
  test_support::ResetProcessState();
  LevelManager::BuildLevelsDB();
  EXPECT_EQ(PieceLevelKey(s), LevelManager::sEntryKey.at(2));
}

// Pixels of `area` that differ between two screenshots, leaving out `skip`.
int DifferingOutside(const fw::PicturePtr& a, const fw::PicturePtr& b, const fw::Rect& area, const fw::Rect& skip) {
  int n = 0;
  for (int y = area.Top; y < area.Top + area.Height; ++y)
    for (int x = area.Left; x < area.Left + area.Width; ++x)
      n += !skip.Contains(x, y) && PixelAt(a, x, y) != PixelAt(b, x, y);
  return n;
}

// A resize or full screen that comes while the list slides in leaves the
// same picture beside and above the list as a list opened at that size:
// the backdrop and the list's header strip, with no piece of the game area.
TEST(LevelBrowserE2e, AResizeDuringTheSlideLeavesTheListAsOneOpenedAtThatSize) {
  GameRun run;
  ASSERT_TRUE(run.Launch(kEndReports));
  const int menuBar = run.Frame().Height - 471;
  ASSERT_TRUE(CloseInstructionsAtStart(run, run.Content(471)));  // the instructions of a first start
  ASSERT_TRUE(Xdotool({"windowmove", "--sync", run.WindowId(), "0", "0"}));
  const std::filesystem::path shots = std::filesystem::path(TESSORA_BINARY).parent_path().parent_path() / "e2e-shots" /
                                      "resize-during-level-slide";
  std::filesystem::create_directories(shots);

  struct Case {
    const char* name;
    int width, height;  // the game area; 0: full screen (F11)
  };
  for (const Case& c : {Case{"1000x700", 1000, 700}, Case{"450x400", 450, 400}, Case{"fullscreen", 0, 0}}) {
    SCOPED_TRACE(c.name);
    // The game area at that size.
    const fw::Rect sized = c.width == 0 ? fw::Rect{0, 0, 1024, 768} : fw::Rect{0, menuBar, c.width, c.height};
    const fw::Rect home{0, menuBar, 587, 471};
    // Asks for that size; the window manager and the game follow later.
    auto askSize = [&] {
      return c.width == 0 ? Xdotool({"key", "F11"})
                          : Xdotool({"windowsize", run.WindowId(), std::to_string(c.width),
                                     std::to_string(c.height + menuBar)});
    };
    // The window at that size, and the game drawn at it (its info button at
    // its place from the right edge).
    auto reached = [&] {
      if (!WaitUntil([&] {
            const fw::Rect f = run.Frame();
            return f.Width == sized.Width && f.Height == sized.Bottom();
          }))
        return false;
      return ShotWhen([&](const fw::PicturePtr& s) { return InfoButtonShown(s, sized); }) != nullptr;
    };
    // The list's grid, which fills in with thumbnails meanwhile, is left
    // out: it starts 46 points down and keeps 5 to the window's edges.
    auto grid = [](const fw::Rect& content) {
      return fw::Rect{content.Left + 5, content.Top + 46, content.Width - 10, content.Height - 51};
    };
    // The list opened ("l") or closed ("Escape") with its key: once the
    // list is in place or has left it and its slide has ended.
    auto keyAndRest = [&](const char* key, const fw::Rect& content) -> fw::PicturePtr {
      const bool opening = std::string(key) == "l";
      run.Process()->ClearLines();
      if (!run.Keys({key})) return nullptr;
      if (!ShotWhen([&](const fw::PicturePtr& s) { return LevelListInPlace(s, content) == opening; })) return nullptr;
      if (!EndReported(run, opening ? "list-in" : "list-out")) return nullptr;
      return Screenshot();
    };
    // Back at the design size, the board drawn there at full resolution
    // once the resize is over.
    // (Full screen is left for the rectangle of before, the design size.)
    auto goHome = [&] {
      run.Process()->ClearLines();
      if (c.width == 0) {
        ASSERT_TRUE(run.Keys({"F11"}));
        ASSERT_TRUE(WaitUntil([&] { return run.Frame().Width < 1024; }));
      }
      if (run.Frame().Width != 587) {
        ASSERT_TRUE(Xdotool({"windowsize", "--sync", run.WindowId(), "587", std::to_string(471 + menuBar)}));
      }
      ASSERT_TRUE(WaitUntil([&] { return run.Frame().Width == 587; }));
      ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) { return InfoButtonShown(s, home); }));
      ASSERT_TRUE(EndReported(run, "fast-render")) << "the resize did not end";
    };

    // The list opened at that size, and the game there without it.
    ASSERT_TRUE(askSize());
    ASSERT_TRUE(reached()) << "the game did not come to that size";
    const fw::PicturePtr closedAtSize = Screenshot();
    ASSERT_TRUE(closedAtSize);
    const fw::PicturePtr opened = keyAndRest("l", sized);
    ASSERT_TRUE(opened) << "the list did not open";
    ASSERT_TRUE(keyAndRest("Escape", sized)) << "the list did not close";
    ASSERT_NO_FATAL_FAILURE(goHome());

    // The same size asked for as soon as the list is seen on its way in
    // ("l" pushes the button, whose action comes a tenth of a second later),
    // looked at within milliseconds each time: the first picture at the new
    // size shows the list still on its way, so the game took the size
    // during the slide. A try in which the window manager and the game took
    // longer than the slide's third of a second to come to the size shows
    // the slide over and tells nothing: the list is closed, the game taken
    // home and the try made again, five tries at most. The slide is that
    // short, so these looks are taken at once also where the settings make
    // others later.
    const fw::Rect belowTheButtons{home.Left, home.Top + 46, home.Width, home.Height - 46};
    fw::PicturePtr duringTheSlide;
    bool tookTheSizeDuringTheSlide = false;
    for (int attempt = 0; attempt < 5 && !tookTheSizeDuringTheSlide; ++attempt) {
      if (attempt > 0) {
        ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) { return LevelListInPlace(s, sized); }))
            << "the list did not come in place";
        ASSERT_TRUE(EndReported(run, "list-in")) << "the list's slide did not end";
        ASSERT_TRUE(keyAndRest("Escape", sized)) << "the list did not close";
        ASSERT_NO_FATAL_FAILURE(goHome());
      }
      const fw::PicturePtr atHome = Screenshot();
      run.Process()->ClearLines();
      ASSERT_TRUE(run.Keys({"l"}));
      ASSERT_TRUE(WaitUntil([&] { return ChangedPixels(ScreenshotThisInstant(), atHome, belowTheButtons) > 0; }, 10s))
          << "the list did not begin to slide in";
      ASSERT_TRUE(askSize());
      ASSERT_TRUE(WaitUntil([&] {
        duringTheSlide = ScreenshotThisInstant();
        return InfoButtonShown(duringTheSlide, sized);
      })) << "the game did not come to that size";
      tookTheSizeDuringTheSlide = DifferingOutside(opened, duringTheSlide, sized, grid(sized)) > 0;
      RecordProperty(std::string("tries_") + c.name, attempt + 1);
    }
    const std::string name = c.name;
    opened->Save(shots / (name + "-opened.png"));
    closedAtSize->Save(shots / (name + "-closed.png"));
    duringTheSlide->Save(shots / (name + "-during-the-slide.png"));
    const fw::Rect belowAtSize{sized.Left, sized.Top + 46, sized.Width, sized.Height - 46};
    ASSERT_TRUE(tookTheSizeDuringTheSlide) << "the slide had ended when the game took the new size, in every try";
    ASSERT_GT(ChangedPixels(closedAtSize, duringTheSlide, belowAtSize), 0) << "the list had not begun to slide in";
    ASSERT_TRUE(reached()) << "the game did not come to that size";
    ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) { return LevelListInPlace(s, sized); }))
        << "the list did not come in place";
    ASSERT_TRUE(EndReported(run, "list-in")) << "the list's slide did not end";
    const fw::PicturePtr resized = Screenshot();
    ASSERT_TRUE(resized);
    resized->Save(shots / (name + "-resized.png"));
    EXPECT_EQ(DifferingOutside(opened, resized, sized, grid(sized)), 0) << "screenshots in " << shots.string();
    ASSERT_TRUE(keyAndRest("Escape", sized)) << "the list did not close";
    ASSERT_NO_FATAL_FAILURE(goHome());
  }
  ASSERT_TRUE(run.CloseThroughWindowManager());
  ASSERT_EQ(run.WaitForExit(), 0);
}

// The level list opened with "l" and come in place, its slide over and its
// thumbnails drawn: the screen as the game reports that end, looked at with
// the game held still (no later pass can have drawn more meanwhile). `screen`
// is the game area in device pixels at `scale` device pixels a point. Null
// when the list did not come or the game could not be held.
fw::PicturePtr ListAsItStays(GameRun& run, const fw::Rect& screen, int scale) {
  run.Process()->ClearLines();
  if (!run.Keys({"l"})) return nullptr;
  if (!ShotWhen([&](const fw::PicturePtr& s) { return LevelListInPlace(s, screen, scale); })) return nullptr;
  if (!EndReported(run, "list-in") || !EndReported(run, "previews")) return nullptr;
  run.Signal(SIGSTOP);
  const bool held = WaitUntil([&] { return ProcessState(run.Pid()) == 'T'; }, 5s);
  fw::PicturePtr shot = held ? ScreenshotThisInstant() : nullptr;
  run.Signal(SIGCONT);
  return shot;
}

// The list's grid in a game area (46 points down, 5 from its edges).
fw::Rect ListGrid(const fw::Rect& area, int scale) {
  return fw::Rect{area.Left + 5 * scale, area.Top + 46 * scale, area.Width - 10 * scale, area.Height - 51 * scale};
}

// The list looked at once the game says its thumbnails are drawn, closed,
// and opened again: the second look finds every thumbnail drawn, so the
// first must show the same grid. The pictures of a difference are kept.
void ExpectTheSecondOpeningLooksTheSame(GameRun& run, const fw::Rect& area, int scale) {
  const fw::PicturePtr first = ListAsItStays(run, area, scale);
  ASSERT_TRUE(first) << "the list did not come in place with its thumbnails";
  run.Process()->ClearLines();
  ASSERT_TRUE(run.Keys({"Escape"}));
  ASSERT_TRUE(EndReported(run, "list-out")) << "the list did not close";
  const fw::PicturePtr again = ListAsItStays(run, area, scale);
  ASSERT_TRUE(again) << "the list did not open again";
  EXPECT_EQ(ChangedPixels(first, again, ListGrid(area, scale)), 0)
      << "the first look at the thumbnails' end lacked some; "
      << KeepPictures({{"list-first", first}, {"list-again", again}});
}

// Full screen on a large screen at two device pixels a point, the game on
// one processor (as on a slow machine): the list shows some sixty
// thumbnails of four times the pixels, more than one pass of the previews
// draws. Once the game says that every thumbnail on screen is drawn, the
// list looks as it stays: as it does when opened again, finding them all
// drawn.
TEST(LevelBrowserE2e, AtFullScreenEveryThumbnailIsDrawnOnceTheGameSaysSo) {
  constexpr int kScale = 2;
  GameRun run;
  std::vector<std::string> env = kEndReports;
  env.push_back("GDK_SCALE=" + std::to_string(kScale));
  ASSERT_TRUE(run.Launch(env, {"taskset", "-c", "0"}));
  const fw::Rect content = run.Content(471, kScale);
  // Escape closes the instructions that cover the window at a first start.
  ASSERT_TRUE(run.Keys({"Escape"}));
  ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) { return InfoButtonShown(s, content, kScale); }))
      << "the instructions did not close";
  const fw::PicturePtr desktop = Screenshot();
  ASSERT_TRUE(desktop);
  const fw::Rect screen{0, 0, desktop->Width(), desktop->Height()};
  run.Process()->ClearLines();
  ASSERT_TRUE(run.Keys({"F11"}));
  ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) { return InfoButtonShown(s, screen, kScale); }))
      << "the game did not fill the screen";
  ASSERT_TRUE(EndReported(run, "fast-render")) << "the resize did not end";
  ASSERT_NO_FATAL_FAILURE(ExpectTheSecondOpeningLooksTheSame(run, screen, kScale));
  ASSERT_TRUE(run.CloseThroughWindowManager());
  ASSERT_EQ(run.WaitForExit(), 0);
}

// The end of the previews comes after the pass that draws the last
// thumbnail on screen, however many passes that takes, on an idle machine
// too: the frame log's knob makes every pass draw one thumbnail, so the
// list at the design size (sixteen thumbnails on screen, some in part)
// fills in over as many passes. An end reported after the first pass
// shows one thumbnail where the list opened again shows them all.
TEST(LevelBrowserE2e, ThePreviewsEndAfterTheirLastPassNotTheFirst) {
  GameRun run;
  std::vector<std::string> env = kEndReports;
  env.push_back("TESSORA_PREVIEW_PASS_TICKS=-1");
  ASSERT_TRUE(run.Launch(env));
  const fw::Rect content = run.Content(471);
  ASSERT_TRUE(CloseInstructionsAtStart(run, content));
  ASSERT_NO_FATAL_FAILURE(ExpectTheSecondOpeningLooksTheSame(run, content, 1));
  ASSERT_TRUE(run.CloseThroughWindowManager());
  ASSERT_EQ(run.WaitForExit(), 0);
}

}  // namespace
