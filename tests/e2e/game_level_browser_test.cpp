// The level browser in the real game: "l" slides it in, its thumbnails fill in,
// the backdrop shows around its panel, the wheel scrolls it, and a double
// click opens a level on the board.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "GameE2e.h"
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
  ASSERT_TRUE(run.Launch());
  const fw::Rect content = run.Content(471);
  // A click closes the instructions that cover the window at a first start.
  ASSERT_TRUE(Xdotool({"mousemove", std::to_string(content.Left + 300), std::to_string(content.Top + 300), "click",
                       "1"}));
  ::usleep(700 * 1000);
  fw::PicturePtr game = Screenshot();
  const fw::Rect board{content.Left + 300, content.Top + 150, 200, 200};

  // The key "l" opens the browser: its panel in place (the rim and its dark
  // card at the left edge, not the board sliding away under the cells), the
  // first screen of thumbnails fills in.
  ASSERT_TRUE(run.Keys({"l"}));
  fw::PicturePtr shot;
  const bool filled = WaitUntil([&] {
    shot = Screenshot();
    if (PixelAt(shot, content.Left + 7, content.Top + 250) != 0x1F1F1Fu) return false;
    for (int i = 0; i < 12; ++i)
      if (!CellHasPicture(shot, PreviewCell(content, i))) return false;
    return true;
  });
  ASSERT_TRUE(filled) << "the panel did not come in place with its first screen of thumbnails";
  // The backdrop around the panel: the gradient's lighter bottom below it
  // and beside it, where the game area was.
  EXPECT_GE(Grey(PixelAt(shot, content.Left + 300, content.Top + 469)), 0x28);
  EXPECT_GE(Grey(PixelAt(shot, content.Left + 2, content.Top + 460)), 0x28);

  // One wheel notch over the grid scrolls it as far as a toolkit list moves
  // per notch: the 415-point page to the power 2/3, 56 pixels.
  const fw::Rect cell0 = PreviewCell(content, 0);
  ASSERT_TRUE(Xdotool({"mousemove", std::to_string(content.Left + 290), std::to_string(content.Top + 250)}));
  ASSERT_TRUE(Xdotool({"click", "5"}));
  fw::PicturePtr scrolled;
  ASSERT_TRUE(WaitUntil([&] {
    scrolled = Screenshot();
    return PixelAt(scrolled, cell0.Left + 48, cell0.Top + 20) != PixelAt(shot, cell0.Left + 48, cell0.Top + 20) ||
           PixelAt(scrolled, cell0.Left + 20, cell0.Top + 70) != PixelAt(shot, cell0.Left + 20, cell0.Top + 70);
  })) << "the wheel did not scroll the grid";
  ::usleep(300 * 1000);
  scrolled = Screenshot();
  const fw::Rect rows{content.Left + 20, content.Top + 130, 520, 220};
  EXPECT_NEAR(VerticalShift(shot, scrolled, rows, 150), 56, 2) << "one notch";
  // Notches one after another add up.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(Xdotool({"click", "5"}));
  ::usleep(500 * 1000);
  EXPECT_NEAR(VerticalShift(scrolled, Screenshot(), rows, 150), 112, 3) << "two more notches";
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(Xdotool({"click", "4"}));
  ASSERT_TRUE(WaitUntil([&] { return CellHasPicture(Screenshot(), PreviewCell(content, 2)); }));

  // A double click on the third level (open: the levels before it are
  // solved) closes the browser and plays that level.
  const fw::Rect cell2 = PreviewCell(content, 2);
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
  std::this_thread::sleep_for(1s);
  ASSERT_TRUE(run.CloseThroughWindowManager());
  ASSERT_EQ(run.WaitForExit(), 0);
  const StoredSettings s = run.ReadSettings();
  test_support::ResetProcessState();
  LevelManager::BuildLevelsDB();
  EXPECT_EQ(PieceLevelKey(s), LevelManager::sEntryKey.at(2));
  (void)game;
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
  ASSERT_TRUE(run.Launch());
  const int menuBar = run.Frame().Height - 471;
  ASSERT_TRUE(run.Keys({"Escape"}));  // the instructions of a first start
  std::this_thread::sleep_for(1s);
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
    // The content area once the window has its new size.
    auto resize = [&](fw::Rect& content) {
      if (c.width == 0) {
        ASSERT_TRUE(Xdotool({"key", "F11"}));
        ASSERT_TRUE(WaitUntil([&] { return run.Frame().Width == 1024 && run.Frame().Height == 768; }))
            << "did not enter full screen";
        content = run.Frame();
      } else {
        ASSERT_TRUE(Xdotool({"windowsize", run.WindowId(), std::to_string(c.width),
                             std::to_string(c.height + menuBar)}));
        ASSERT_TRUE(WaitUntil([&] { return run.Frame().Width == c.width; }));
        const fw::Rect f = run.Frame();
        content = fw::Rect{f.Left, f.Top + menuBar, f.Width, f.Height - menuBar};
      }
    };
    auto goHome = [&] {
      if (c.width == 0) {
        ASSERT_TRUE(run.Keys({"F11"}));
        ASSERT_TRUE(WaitUntil([&] { return run.Frame().Width < 1024; }));
      }
      ASSERT_TRUE(Xdotool({"windowsize", "--sync", run.WindowId(), "587", std::to_string(471 + menuBar)}));
      ASSERT_TRUE(WaitUntil([&] { return run.Frame().Width == 587; }));
      std::this_thread::sleep_for(700ms);
    };
    // The list's grid, which fills in with thumbnails meanwhile, is left
    // out: it starts 46 points down and keeps 5 to the window's edges.
    auto grid = [](const fw::Rect& content) {
      return fw::Rect{content.Left + 5, content.Top + 46, content.Width - 10, content.Height - 51};
    };
    auto settled = [&](const fw::Rect& content) {
      fw::PicturePtr last = Screenshot();
      for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(400ms);
        fw::PicturePtr now = Screenshot();
        const bool still = DifferingOutside(last, now, content, grid(content)) == 0;
        last = now;
        if (still) break;
      }
      return last;
    };

    // The list opened at that size.
    fw::Rect content;
    resize(content);
    std::this_thread::sleep_for(700ms);
    ASSERT_TRUE(run.Keys({"l"}));
    std::this_thread::sleep_for(1s);
    const fw::PicturePtr opened = settled(content);
    const fw::Rect openedContent = content;
    ASSERT_TRUE(run.Keys({"Escape"}));
    std::this_thread::sleep_for(1s);
    goHome();

    // The same size reached 0.1 s after "l".
    ASSERT_TRUE(run.Keys({"l"}));
    std::this_thread::sleep_for(100ms);
    resize(content);
    ASSERT_EQ(content, openedContent);
    std::this_thread::sleep_for(1s);
    const fw::PicturePtr resized = settled(content);
    const std::string name = c.name;
    opened->Save(shots / (name + "-opened.png"));
    resized->Save(shots / (name + "-resized.png"));
    EXPECT_EQ(DifferingOutside(opened, resized, content, grid(content)), 0)
        << "screenshots in " << shots.string();
    ASSERT_TRUE(run.Keys({"Escape"}));
    std::this_thread::sleep_for(1s);
    goHome();
  }
  ASSERT_TRUE(run.CloseThroughWindowManager());
  ASSERT_EQ(run.WaitForExit(), 0);
}

}  // namespace
