// The real game: a game played a little, with a hint, survives a quit
// through the window manager; "c" puts the board picture on the clipboard,
// where another program reads it.
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <thread>

#include "GameE2e.h"
#include "GameLooks.h"
#include "puzzle/KeyList.h"

namespace {

using namespace e2e;
using namespace std::chrono_literals;

// The mean difference per channel of two screen areas of the same size.
double MeanDifference(const fw::PicturePtr& a, const fw::Rect& ra, const fw::PicturePtr& b, const fw::Rect& rb) {
  double sum = 0;
  int n = 0;
  for (int y = 0; y < ra.Height; y += 2) {
    for (int x = 0; x < ra.Width; x += 2) {
      const uint32_t p = PixelAt(a, ra.Left + x, ra.Top + y), q = PixelAt(b, rb.Left + x, rb.Top + y);
      for (int shift : {0, 8, 16}) sum += std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF));
      n += 3;
    }
  }
  return n ? sum / n : 255;
}

fw::Rect Offset(const fw::Rect& content, int x, int y, int w, int h) {
  return fw::Rect{content.Left + x, content.Top + y, w, h};
}

// The two puzzle texts and the solved flag of a stored game.
struct Stored {
  std::string board, piece, solved;
};
Stored Split(const std::string& state) {
  KeyList list;
  list.AddData(state);
  return {list.GetItem("board_data"), list.GetItem("piece_data"), list.GetItem("solved")};
}
std::string Item(const std::string& puzzleText, const char* key) {
  KeyList list;
  list.AddData(puzzleText);
  return list.GetItem(key);
}

// The game at its design size (587 x 471 points): the piece, the board and
// the hints label inside the drawing area.
constexpr int kContentHeight = 471;
const fw::Rect kPiece{26, 12, 120, 120};
const fw::Rect kBoard{175, 55, 380, 380};
const fw::Rect kHintsLabel{80, 176, 40, 24};
// The whole board canvas.
const fw::Rect kBoardOnScreen{170, 50, 391, 391};


TEST(SavedGameE2e, GameWithAHintComesBackAfterAQuitAndCopyGivesTheBoard) {
  GameRun run;
  ASSERT_TRUE(run.Launch(kEndReports));
  fw::Rect content = run.Content(kContentHeight);
  const fw::Rect boardArea = Offset(content, kBoardOnScreen.Left, kBoardOnScreen.Top, kBoardOnScreen.Width,
                                    kBoardOnScreen.Height);
  // Any key closes the instructions shown at the first start.
  ASSERT_TRUE(CloseInstructionsAtStart(run, content));

  // A few moves: arrow keys and a drag on the board; then a hint, and the
  // hand's two seconds. The first key starts the clock with a fade (which
  // swallows the keys that come while it runs); its move is drawn at full
  // resolution once the keys' moves are over.
  run.Process()->ClearLines();
  ASSERT_TRUE(run.Keys({"Left", "Left", "Up"}));
  ASSERT_TRUE(EndReported(run, "fade") && EndReported(run, "fast-render")) << "the keys did not move the board";
  run.Process()->ClearLines();
  const int bx = content.Left + 360, by = content.Top + 250;
  ASSERT_TRUE(Xdotool({"mousemove", std::to_string(bx), std::to_string(by)}));
  ASSERT_TRUE(Xdotool({"mousedown", "1"}));
  for (int i = 1; i <= 5; ++i) {
    ASSERT_TRUE(Xdotool({"mousemove", std::to_string(bx + 8 * i), std::to_string(by + 5 * i)}));
    std::this_thread::sleep_for(60ms);
  }
  ASSERT_TRUE(Xdotool({"mouseup", "1"}));
  // The drag's moves drawn at full resolution once the button is up, then
  // the hand of the hint comes over the board and goes.
  ASSERT_TRUE(EndReported(run, "fast-render")) << "the drag did not move the board";
  const fw::PicturePtr moved = Screenshot();
  ASSERT_TRUE(moved);
  run.Process()->ClearLines();
  ASSERT_TRUE(run.Keys({"h"}));
  ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) { return ChangedPixels(s, moved, boardArea) > 0; }))
      << "no hand of a hint";
  ASSERT_TRUE(EndReported(run, "hint")) << "the hand of the hint did not go";

  // "c": the board picture, readable by another program.
  std::filesystem::path clip = run.Home() / "clip.png";
  ASSERT_TRUE(run.Keys({"c"}));
  const fw::PicturePtr playing = Screenshot();
  ASSERT_TRUE(playing);
  fw::PicturePtr board;
  ASSERT_TRUE(WaitUntil([&] {
    RunResult r = e2e::Run({"xclip", "-selection", "clipboard", "-t", "image/png", "-o"});
    if (r.status != 0 || r.out.size() < 8) return false;
    std::ofstream(clip, std::ios::binary | std::ios::trunc) << r.out;
    board = fw::Picture::Open(clip);
    return board != nullptr;
  })) << "no picture on the clipboard";
  EXPECT_EQ(board->Width(), board->Height());
  EXPECT_GE(board->Width(), 400);
  // Scaled onto the board's place on screen, the clipboard picture shows
  // what the board shows (sampled away from colour edges' blur).
  int same = 0, samples = 0;
  for (int j = 1; j < 10; ++j) {
    for (int i = 1; i < 10; ++i) {
      const int x = kBoardOnScreen.Left + kBoardOnScreen.Width * i / 10;
      const int y = kBoardOnScreen.Top + kBoardOnScreen.Height * j / 10;
      const uint32_t screen = PixelAt(playing, content.Left + x, content.Top + y);
      const uint32_t picture = PixelAt(board, (x - kBoardOnScreen.Left) * board->Width() / kBoardOnScreen.Width,
                                       (y - kBoardOnScreen.Top) * board->Height() / kBoardOnScreen.Height);
      int worst = 0;
      for (int shift : {0, 8, 16}) {
        worst = std::max(worst, std::abs(static_cast<int>((screen >> shift) & 0xFF) -
                                         static_cast<int>((picture >> shift) & 0xFF)));
      }
      same += worst < 48;
      ++samples;
    }
  }
  EXPECT_GE(same * 10, samples * 8) << same << " of " << samples << " samples match the board on screen";

  // Pause, so that the board shows the same veil as after the next start,
  // where a game with play time starts paused.
  run.Process()->ClearLines();
  ASSERT_TRUE(run.Keys({"p"}));
  ASSERT_TRUE(EndReported(run, "fade")) << "the pause came without a fade";
  const fw::PicturePtr before = Screenshot();
  ASSERT_TRUE(before);
  ASSERT_GT(ChangedPixels(before, playing, boardArea), 0) << "the board did not show the pause";

  ASSERT_TRUE(run.CloseThroughWindowManager());
  ASSERT_EQ(run.WaitForExit(), 0);
  const StoredSettings first = run.ReadSettings();
  ASSERT_FALSE(first.gameWindowState.empty());
  const Stored s1 = Split(first.gameWindowState);
  EXPECT_EQ(Item(s1.board, "ht"), "1");
  EXPECT_NE(Item(s1.board, "tm"), "");
  EXPECT_EQ(s1.solved, "False");

  // The next start shows the same piece, board and hints left.
  ASSERT_TRUE(run.Launch());
  content = run.Content(kContentHeight);
  // The instructions of a later start close by themselves after a second;
  // no animation runs once they have zoomed away.
  ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) { return InfoButtonShown(s, content); }));
  const fw::PicturePtr after = Screenshot();
  ASSERT_TRUE(after);
  for (auto [name, area] : {std::pair{"piece", kPiece}, std::pair{"board", kBoard}, std::pair{"hints", kHintsLabel}}) {
    const fw::Rect r = Offset(content, area.Left, area.Top, area.Width, area.Height);
    EXPECT_LT(MeanDifference(before, r, after, r), 4.0) << name;
  }
  // Closing again at once stores the very same game.
  ASSERT_TRUE(run.CloseThroughWindowManager());
  ASSERT_EQ(run.WaitForExit(), 0);
  const Stored s2 = Split(run.ReadSettings().gameWindowState);
  EXPECT_EQ(s2.board, s1.board);
  EXPECT_EQ(s2.piece, s1.piece);
}

}  // namespace
