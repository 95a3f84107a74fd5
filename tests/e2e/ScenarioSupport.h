// What the player scenarios share: the places of the board and the buttons
// at the window's design size, a stored game read back or written before a
// start, real pointer drags and clicks, and screenshots kept on failure.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "GameE2e.h"
#include "GameLooks.h"
#include "app/App.h"
#include "app/BoardLayout.h"
#include "app/GameWindow.h"
#include "framework/headless/HeadlessBackend.h"
#include "framework/Files.h"
#include "play/SavedGameData.h"
#include "puzzle/KeyList.h"
#include "puzzle/PuzzleObject.h"
#include "records/AchievementManager.h"
#include "records/HighscoreManager.h"
#include "records/LevelManager.h"
#include "records/Preferences.h"
#include "support/ProcessState.h"

namespace scenario {

using namespace e2e;
using namespace std::chrono_literals;

constexpr int kWindowWidth = 587;
constexpr int kContentHeight = 471;

// Places in content points at the design size of the window.
struct Layout {
  fw::Rect board, piece, pauseButton, info, newButton, levelsTile, shuffleTile;
};

inline Layout DesignLayout() {
  BoardLayoutInput in;
  in.windowWidth = kWindowWidth;
  in.containerLeft = 19;
  in.containerWidth = 549;
  in.containerHeight = 441;
  in.pieceTop = 11;
  in.paneWidth = 134;
  BoardLayoutResult r = ComputeBoardLayout(in);
  Layout l;
  l.board = fw::Rect{r.boardLeft, 49, r.boardSide, r.boardSide};
  l.piece = fw::Rect{r.pieceLeft, 11, r.pieceSide, r.pieceSide};
  l.pauseButton = fw::Rect{r.paneLeft + 3, r.paneTop + 69, 30, 30};
  l.info = fw::Rect{r.paneLeft + 37, r.paneTop + 70, 93, 28};
  l.newButton = fw::Rect{451, 7, 30, 30};
  l.levelsTile = fw::Rect{487, 12, 24, 19};
  l.shuffleTile = fw::Rect{516, 12, 24, 19};
  return l;
}

inline fw::Rect OnScreen(const fw::Rect& content, const fw::Rect& r) {
  return fw::Rect{content.Left + r.Left, content.Top + r.Top, r.Width, r.Height};
}

inline int Grey(uint32_t c) { return static_cast<int>(c & 0xFF); }

// Mean absolute channel difference of the same area in two pictures.
inline double MeanDifference(const fw::PicturePtr& a, const fw::PicturePtr& b, const fw::Rect& r) {
  double sum = 0;
  int n = 0;
  for (int y = 2; y < r.Height - 2; y += 3)
    for (int x = 2; x < r.Width - 2; x += 3) {
      uint32_t p = PixelAt(a, r.Left + x, r.Top + y);
      uint32_t q = PixelAt(b, r.Left + x, r.Top + y);
      for (int s : {0, 8, 16}) sum += std::abs(int((p >> s) & 255) - int((q >> s) & 255));
      n += 3;
    }
  return n ? sum / n : 0;
}

// Pixels of near white in an area.
inline int WhitePixels(const fw::PicturePtr& shot, const fw::Rect& r) {
  int n = 0;
  for (int y = 0; y < r.Height; ++y)
    for (int x = 0; x < r.Width; ++x) {
      uint32_t p = PixelAt(shot, r.Left + x, r.Top + y);
      if (((p >> 16) & 255) >= 235 && ((p >> 8) & 255) >= 235 && (p & 255) >= 235) ++n;
    }
  return n;
}

// The preview square of level list cell i (0-based) with the list open in a
// 587-point window: four columns of 138 points from x 33, rows of 121 from y 56.
inline fw::Rect PreviewCell(const fw::Rect& content, int i) {
  return {content.Left + 33 + (i % 4) * 138, content.Top + 56 + (i / 4) * 121, 96, 96};
}

// The stars under a level list preview as the screenshot shows them: the
// glyphs of the star line (light columns between dark ones) and how many of
// them are filled (light in their middle; an outline star is dark inside).
struct StarLine {
  int glyphs = 0, filled = 0;
};

inline StarLine StarsUnder(const fw::PicturePtr& shot, const fw::Rect& preview) {
  const int top = preview.Top + preview.Height + 2, bottom = top + 16;
  auto light = [&](int x, int y) {
    uint32_t p = PixelAt(shot, x, y);
    // Any star colour, over the cell's dark grey and over the chosen cell's blue.
    return p != 0xDEADBEEFu && ((p >> 16) & 255) >= 60 && ((p >> 8) & 255) >= 60 && (p & 255) >= 60;
  };
  StarLine line;
  int x = preview.Left;
  const int right = preview.Left + preview.Width;
  while (x < right) {
    auto lightColumn = [&](int cx) {
      for (int y = top; y < bottom; ++y)
        if (light(cx, y)) return true;
      return false;
    };
    if (!lightColumn(x)) {
      ++x;
      continue;
    }
    int x0 = x, y0 = bottom, y1 = top;
    for (; x < right && lightColumn(x); ++x)
      for (int y = top; y < bottom; ++y)
        if (light(x, y)) y0 = std::min(y0, y), y1 = std::max(y1, y);
    if (x - x0 < 5) continue;  // a speck, not a star
    ++line.glyphs;
    const int mx = (x0 + x - 1) / 2, my = (y0 + y1 + 1) / 2;
    int lit = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) lit += light(mx + dx, my + dy);
    if (lit >= 6) ++line.filled;
  }
  return line;
}

// The game's drawing reaches the 24-bit screen as it is. A look of the
// real window and the same state drawn alike (a headless drawing at the
// same place in a window-sized picture) agree in every pixel; two looks of
// the same board reached by different paths (the end of a fade, a board
// drawn at once) may differ by rounding, never by more than this in any
// channel of any pixel.
constexpr int kScreenTolerance = 2;

// Pixels of area `ra` of `a` that differ from the same pixels of the area
// of that size at `rb` of `b` by more than `tolerance` in a channel, and
// where the first of them lies (within the areas) and its two colours.
struct Apart {
  int pixels = 0;
  int x = -1, y = -1;
  uint32_t a = 0, b = 0;
};
inline std::ostream& operator<<(std::ostream& out, const Apart& d) {
  out << d.pixels << " pixels apart";
  if (d.pixels > 0) {
    char first[64];
    std::snprintf(first, sizeof first, ", the first at %d, %d: %06x against %06x", d.x, d.y, d.a, d.b);
    out << first;
  }
  return out;
}
inline Apart PixelsApart(const fw::PicturePtr& a, const fw::Rect& ra, const fw::PicturePtr& b, const fw::Rect& rb,
                         int tolerance = kScreenTolerance) {
  Apart d;
  for (int y = 0; y < ra.Height; ++y)
    for (int x = 0; x < ra.Width; ++x) {
      const uint32_t p = PixelAt(a, ra.Left + x, ra.Top + y), q = PixelAt(b, rb.Left + x, rb.Top + y);
      bool near = true;
      for (int s : {0, 8, 16}) near = near && std::abs(int((p >> s) & 255) - int((q >> s) & 255)) <= tolerance;
      if (!near && d.pixels++ == 0) d.x = x, d.y = y, d.a = p, d.b = q;
    }
  return d;
}

// The board a headless start in the run's folders restores (a game with
// play time comes back paused, its veil drawn), drawn as the window draws
// it: at the board canvas's own place in a picture of the window's size.
// The board's picture is scaled to the canvas, and bilinear scaling rounds
// by the place it draws at (the same scaling at (0, 0) differs from the
// screen's by a level or two in some pixels); at the canvas's place the
// drawing is the screen's, pixel for pixel.
struct HeadlessLook {
  fw::PicturePtr picture;  // the window's size; null when it could not be made
  fw::Rect board;          // the board canvas's place in it
};
inline HeadlessLook HeadlessBoard(const GameRun& run) {
  test_support::ScopedEnv env;
  env.Set("HOME", run.Home().string());
  env.Set("XDG_CONFIG_HOME", run.ConfigFolder().string());
  env.Set("XDG_CACHE_HOME", run.CacheFolder().string());
  auto& hb = fw::headless::Install();
  HeadlessLook look;
  {
    auto app = std::make_unique<App>();
    hb.Launch(*app);
    hb.Advance(10);
    winGame& w = winGame::Get();
    look.board = w.cGameBoard->Bounds();
    look.picture = fw::Picture::Create(w.Width(), w.Height());
    if (look.picture) {
      auto g = look.picture->GetGraphics().Clip(look.board.Left, look.board.Top, look.board.Width, look.board.Height);
      w.DrawGameBoard(g.get(), false);
    }
    winGame::Destroy();
    app.reset();
  }
  fw::SetBackend(nullptr);
  return look;
}

// Pixels within `tolerance` of a colour in every channel, in an area.
inline int PixelsNear(const fw::PicturePtr& shot, const fw::Rect& r, uint32_t colour, int tolerance = 12) {
  int n = 0;
  for (int y = r.Top; y < r.Top + r.Height; ++y)
    for (int x = r.Left; x < r.Left + r.Width; ++x) {
      uint32_t p = PixelAt(shot, x, y);
      bool near = true;
      for (int s : {0, 8, 16}) near = near && std::abs(int((p >> s) & 255) - int((colour >> s) & 255)) <= tolerance;
      n += near;
    }
  return n;
}

// Screenshots taken along a scenario; a failed scenario writes them into
// the test's folder beside the build's binaries (TestShotsFolder:
// build/e2e-shots/<suite>.<scenario>, beside the pictures of a failed look
// that KeepPictures wrote) and names it in the failure output.
// TESSORA_E2E_KEEP_SHOTS=1 keeps them always.
class ScenarioTest : public ::testing::Test {
 protected:
  fw::PicturePtr Snap(const std::string& name) {
    fw::PicturePtr shot = Screenshot();
    shots_.emplace_back(name, shot);
    return shot;
  }
  void TearDown() override {
    if (HasFailure()) Snap("at-failure");
    const char* keep = ::getenv("TESSORA_E2E_KEEP_SHOTS");
    bool always = keep && std::string(keep) == "1";
    if ((!HasFailure() && !always) || shots_.empty()) return;
    const std::filesystem::path folder = TestShotsFolder();
    int i = 0;
    for (const auto& [name, shot] : shots_) {
      char prefix[16];
      std::snprintf(prefix, sizeof prefix, "%02d-", i++);
      if (shot) shot->Save(folder / (prefix + name + ".png"));
    }
    if (HasFailure()) ADD_FAILURE() << "screenshots of the failed scenario: " << folder.string();
  }

 private:
  std::vector<std::pair<std::string, fw::PicturePtr>> shots_;
};

// The records of a private home as the game would read them at its next
// start; Use() loads them into this process, and the destructor forgets them.
class RecordsOf {
 public:
  explicit RecordsOf(const GameRun& run) {
    env_.Set("XDG_CONFIG_HOME", run.ConfigFolder().string());
    fw::SetResourcesFolder(std::filesystem::path(TESSORA_BINARY).parent_path().parent_path() / "Resources");
    test_support::ResetProcessState();
    Preferences::Load();
    LevelManager::BuildLevelsDB();
  }
  ~RecordsOf() { test_support::ResetProcessState(); }
  RecordsOf(const RecordsOf&) = delete;
  RecordsOf& operator=(const RecordsOf&) = delete;

 private:
  test_support::ScopedEnv env_;
};

// A puzzle's place as the solved test compares it.
struct Place {
  int h = 0, v = 0, hue = 0;  // displayed slides (0..99) and hue
};

inline Place PlaceOf(const std::string& text) {
  PuzzleObject p;
  p.FromString(text);
  return Place{p.SlideHorizontalDisplayed(), p.SlideVerticalDisplayed(), p.HueShift()};
}

struct StoredGame {
  bool found = false;
  Place board, piece;
  std::string boardText, pieceText;
  bool solved = false;
};

inline StoredGame ParseGame(const std::string& state) {
  StoredGame g;
  if (state.empty()) return g;
  KeyList list;
  list.AddData(state);
  bool b = false, p = false;
  g.boardText = list.GetItem("board_data", b);
  g.pieceText = list.GetItem("piece_data", p);
  g.found = b && p;
  g.board = PlaceOf(g.boardText);
  g.piece = PlaceOf(g.pieceText);
  g.solved = list.GetItem("solved") == "True";
  return g;
}

inline std::string GameState(const PuzzleObject& board, const PuzzleObject& piece) {
  KeyList list;
  list.BinaryFormat = true;
  list.OptimizeBinaryLengthData = true;
  list.AddItem("board_data", board.ToString());
  list.AddItem("piece_data", piece.ToString());
  list.AddItem("solved", false);
  return list.GetData();
}

// Writes the preferences file of a home that has been started before
// (the instructions close after 1 s) with a stored game and a mode.
inline void SeedPreferences(const GameRun& run, const std::string& gameState, const std::string& mode) {
  RecordsOf records(run);
  Preferences::GameWindowState = gameState;
  Preferences::GameMode = mode;
  Preferences::SoundVolume = 0;
  Preferences::RenderResolution = 400;
  Preferences::RunCount = 1;
  Preferences::ShownReviewDialog = true;
  Preferences::Save();
}

// The slide offset in -50..49 that takes a displayed value to another.
inline int SlideStep(int from, int to) {
  int d = ((to - from) % 100 + 100) % 100;
  return d >= 50 ? d - 100 : d;
}

// The first key of a game whose clock stands (a fresh game, or a stored one
// that comes back paused): it starts the clock with a fade of the board,
// which swallows the player's keys and clicks while it runs, and moves the
// board one step. Returns once the fade has ended and the step is drawn at
// full resolution, so that the next keys are taken and their moves come
// after it. The run is launched with kEndReports.
inline bool FirstKeyMoves(GameRun& run, const std::string& key) {
  run.Process()->ClearLines();
  return run.Keys({key}) && EndReported(run, "fade") && EndReported(run, "fast-render");
}

// Keys that move the board of a running game, after the moves before them
// have been drawn at full resolution; returns once every one of them is.
inline bool KeysMove(GameRun& run, const std::vector<std::string>& keys) {
  run.Process()->ClearLines();
  return run.Keys(keys) && EndReported(run, "fast-render");
}

// A real drag on the board with the left button: press, move in steps, and
// once the game's poll has found the pointer resting at its last place and
// the board drawn where it put it, release. The run is launched with
// kEndReports.
inline bool Drag(GameRun& run, int x0, int y0, int x1, int y1) {
  Xdotool({"mousemove", std::to_string(x0), std::to_string(y0)});
  std::this_thread::sleep_for(150ms);
  Xdotool({"mousedown", "1"});
  std::this_thread::sleep_for(150ms);
  for (int i = 1; i <= 6; ++i) {
    Xdotool({"mousemove", std::to_string(x0 + (x1 - x0) * i / 6), std::to_string(y0 + (y1 - y0) * i / 6)});
    std::this_thread::sleep_for(120ms);
  }
  const bool followed = EndReported(run, "drag-move " + std::to_string(x1) + " " + std::to_string(y1));
  return Xdotool({"mouseup", "1"}) && followed;
}

inline void Click(int x, int y) {
  Xdotool({"mousemove", std::to_string(x), std::to_string(y)});
  std::this_thread::sleep_for(100ms);
  Xdotool({"click", "1"});
}

// The smallest pointer offset in pixels that moves a slide by `units` on a
// board `side` points wide (the slide is the truncated offset x 100 / (side - 1)).
inline int DragPixels(int units, int side) {
  if (units == 0) return 0;
  int a = std::abs(units);
  int px = static_cast<int>(std::ceil(a * (side - 1) / 100.0));
  return units < 0 ? -px : px;
}

// The level keys of the level table, in play order.
inline std::vector<std::string> LevelKeys(const GameRun& run) {
  RecordsOf records(run);
  return LevelManager::sEntryKey;
}

// The first level's design stored as the game in progress in level mode:
// the board `above` units above the piece (two Down keys solve it from
// two), after `playedTicks` of play (a game with play time comes back
// paused). keys receives the level keys in play order.
inline void SeedFirstLevelGame(const GameRun& run, std::vector<std::string>& keys, int above = 2,
                               int32_t playedTicks = 0) {
  keys = LevelKeys(run);
  ASSERT_GE(keys.size(), 2u);
  PuzzleObject piece, board;
  {
    RecordsOf records(run);
    LevelManager::SetFromKey(piece, keys[0]);
    LevelManager::SetFromKey(board, keys[0]);
  }
  piece.SetSlideHorizontal(30);
  piece.SetSlideVertical(40);
  piece.SetHueShift(1);
  board.SetSlideHorizontal(30);
  board.SetSlideVertical(40 - above);
  board.SetHueShift(1);
  board.GameTime = playedTicks;
  SeedPreferences(run, SavedGameData::Encode(board.ToString(), piece.ToString(), false), "level");
}

// The settings folder of a run's private home.
inline std::filesystem::path ConfigOf(const GameRun& run) { return run.ConfigFolder() / "org.example.Tessora"; }

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace scenario
