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
#include "ScenarioSupport.h"
#include "play/HintHand.h"
#include "puzzle/KeyList.h"
#include "puzzle/PuzzleObject.h"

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

// The board canvas's part of a screenshot (`board` on screen), kept.
struct BoardLook {
  fw::Rect board;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const {
    if (x < 0 || y < 0 || x >= board.Width || y >= board.Height) return 0xDEADBEEF;
    return pixels[static_cast<size_t>(y) * board.Width + x];
  }
};
BoardLook KeepBoard(const fw::PicturePtr& shot, const fw::Rect& board) {
  BoardLook look{board, {}};
  look.pixels.reserve(static_cast<size_t>(board.Width) * board.Height);
  for (int y = 0; y < board.Height; ++y)
    for (int x = 0; x < board.Width; ++x) look.pixels.push_back(PixelAt(shot, board.Left + x, board.Top + y));
  return look;
}

// The hand picture (its opaque pixels, within 8 per channel) with its top
// left at (left, top) in window points, as the look shows it: nine in ten
// of its pixels at least, where the board lies. `layoutBoard` is the board
// canvas in window points.
bool HandShownAt(const BoardLook& look, const fw::Rect& layoutBoard, const fw::PicturePtr& hand, int left, int top) {
  int opaque = 0, same = 0;
  for (int y = 0; y < hand->Height(); ++y)
    for (int x = 0; x < hand->Width(); ++x) {
      if (hand->AlphaAt(x, y) != 255) continue;
      const uint32_t p = hand->ConstRow(y)[x];
      const int bx = left + x - layoutBoard.Left, by = top + y - layoutBoard.Top;
      if (bx < 0 || by < 0 || bx >= layoutBoard.Width || by >= layoutBoard.Height) continue;
      ++opaque;
      const uint32_t q = look.At(bx, by);
      bool near = true;
      for (int shift : {0, 8, 16})
        near = near && std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)) <= 8;
      same += near;
    }
  return opaque >= 200 && same * 10 >= opaque * 9;
}

// Whether one of the looks shows the hint's hand where the game places it
// for the stored board and piece: the open hand behind the arrow's tail, or
// the closed one at one of its steps from the tail to the head (the
// headless hint tests pin that arithmetic). The pictures are the game's own.
bool HandSeen(const std::vector<BoardLook>& looks, const fw::Rect& layoutBoard, const std::string& boardText,
              const std::string& pieceText) {
  PuzzleObject board, piece;
  board.FromString(boardText);
  piece.FromString(pieceText);
  const HintHand::Arrow arrow =
      HintHand::ArrowPoints(layoutBoard.Width, layoutBoard.Height, piece.SlideHorizontal(), piece.SlideVertical(),
                            board.SlideHorizontal(), board.SlideVertical());
  const auto resources = std::filesystem::path(TESSORA_BINARY).parent_path().parent_path() / "Resources";
  const fw::PicturePtr open = fw::Picture::Open(resources / "HandOpenImage.png");
  const fw::PicturePtr closed = fw::Picture::Open(resources / "HandClosedImage.png");
  if (!open || !closed) {
    ADD_FAILURE() << "no hand pictures in " << resources.string();
    return false;
  }
  std::vector<std::pair<fw::PicturePtr, double>> places{{open, HintHand::kOpenPlace}};
  for (int64_t t = 30; t < 100; ++t) places.emplace_back(closed, HintHand::MovePlace(t));
  for (const BoardLook& look : looks)
    for (const auto& [hand, place] : places) {
      const HintHand::Position p = HintHand::HandPosition(arrow, place, layoutBoard.Left, layoutBoard.Top,
                                                          hand->Width(), hand->Height());
      if (HandShownAt(look, layoutBoard, hand, p.left, p.top)) return true;
    }
  return false;
}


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
  run.Process()->ClearLines();
  ASSERT_TRUE(run.Keys({"h"}));
  // Looks at moments of the hand's two seconds, until the game reports it
  // gone; the slides that place it are read from the stored game below.
  const fw::Rect layoutBoard = scenario::DesignLayout().board;
  const fw::Rect boardOnScreen = scenario::OnScreen(content, layoutBoard);
  std::vector<BoardLook> duringTheHint;
  ASSERT_TRUE(WaitUntil([&] {
    const bool ended = EndReported(run, "hint", 30ms);
    if (!ended)
      if (const fw::PicturePtr s = ScreenshotAtOnce()) duringTheHint.push_back(KeepBoard(s, boardOnScreen));
    return ended;
  })) << "the hand of the hint did not go";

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
  // Nothing moved the board since the hint.
  EXPECT_TRUE(HandSeen(duringTheHint, layoutBoard, s1.board, s1.piece))
      << "no hand of a hint at its place in " << duringTheHint.size() << " looks";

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
