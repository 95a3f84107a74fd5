// The board and piece drawings and the info line on the headless backend:
// pixels and text places of the board in each state, at retina multiples 1
// and 2, fast rendering, and the labels.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "support/DeviceSurface.h"
#include "support/GameWindowFixture.h"
#include "effects/GlobalMethods.h"
#include "effects/ImagePlayEffectsLibrary.h"
#include "framework/Clock.h"
#include "play/BoardVeil.h"
#include "records/LevelManager.h"

namespace {

// A drawing context of W x H points at a retina multiple, and the boxes of
// its bright and its dark pixels.
class Surface : public test_support::DeviceSurface {
 public:
  using DeviceSurface::DeviceSurface;
  // Bounding box, in points, of the pixels whose channels are all at least
  // `level` (Bright) or all at most `level` (Dark), inside the rows
  // [top, bottom) (points), the frame left out.
  struct Box {
    double left = 1e9, top = 1e9, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
  };
  Box Bright(int level, double top = 0, double bottom = 1e9) {
    return Where([level](int c) { return c >= level; }, top, bottom);
  }
  Box Dark(int level, double top = 0, double bottom = 1e9) {
    return Where([level](int c) { return c <= level; }, top, bottom);
  }
  // The device pixels of exactly `colour` inside [left, right) x [top,
  // bottom) (points), and the brightest pixel there (by its lowest channel).
  int Count(uint32_t colour, double left, double top, double right, double bottom) {
    int n = 0;
    ForEach(left, top, right, bottom, [&](uint32_t p) { n += p == colour; });
    return n;
  }
  uint32_t Brightest(double left, double top, double right, double bottom) {
    uint32_t best = 0;
    auto lowest = [](uint32_t p) { return std::min({p >> 16, (p >> 8) & 255, p & 255}); };
    ForEach(left, top, right, bottom, [&](uint32_t p) {
      if (lowest(p) > lowest(best)) best = p;
    });
    return best;
  }

 private:
  template <typename Visit>
  void ForEach(double left, double top, double right, double bottom, Visit visit) {
    for (int y = std::max(0, int(top * rm_)); y < std::min(h_ * rm_, int(bottom * rm_)); ++y)
      for (int x = std::max(0, int(left * rm_)); x < std::min(w_ * rm_, int(right * rm_)); ++x) visit(Pixel(x, y));
  }
  template <typename Channel>
  Box Where(Channel channelFits, double top, double bottom) {
    Box b;
    int y0 = std::max(2 * rm_, int(top * rm_));
    int y1 = std::min(h_ * rm_ - 2 * rm_, int(bottom * rm_));
    for (int y = y0; y < y1; ++y)
      for (int x = 2 * rm_; x < w_ * rm_ - 2 * rm_; ++x) {
        uint32_t p = Pixel(x, y);
        if (channelFits(int(p >> 16)) && channelFits(int((p >> 8) & 255)) && channelFits(int(p & 255))) {
          b.left = std::min(b.left, double(x) / rm_);
          b.right = std::max(b.right, double(x + 1) / rm_);
          b.top = std::min(b.top, double(y) / rm_);
          b.bottom = std::max(b.bottom, double(y + 1) / rm_);
        }
      }
    return b;
  }
};

// The text sizes on the 400 x 400 board of these tests, (W + H) times a
// factor: "Paused", a win phrase, and the lines under either.
constexpr double kPausedSize = 800 * 0.08;
constexpr double kWinPhraseSize = 800 * 0.05;
constexpr double kDetailSize = 800 * 0.033;

struct TextMetrics {
  double width, ascent, height;
};
// Ink is narrower than the advance width by the side bearings and the
// anti-aliased edges.
void ExpectInkWidth(double ink, double advance) {
  EXPECT_LE(ink, advance + 2);
  EXPECT_GE(ink, advance * 0.92 - 2);
}

TextMetrics Measure(const std::string& font, double size, const std::string& text) {
  auto pic = fw::Picture::Create(10, 10);
  fw::Graphics& g = pic->GetGraphics();
  g.TextFont = font;
  g.TextSize = size;
  return {g.StringWidth(text), g.TextAscent(), g.TextHeight()};
}

class BoardDrawingTest : public GameWindowTest {
 protected:
  winGame& StartPlain() {
    winGame& w = Start();
    hb.Advance(50);
    return w;
  }
  static void Pause(winGame& w, int32_t played = 600) {
    w.tmrGameClock->SetMode(0);
    w.pBoardPuzzle->GameTime = played;
    w.pBoardPuzzle->GameTimeBlockStart = 0;
  }
  static void Solve(winGame& w, bool level, bool highscore, int phrase = 0) {
    Preferences::GameMode = level ? "level" : "shuffle";
    Pause(w, 3723);
    w.bIsPuzzleSolved = true;
    w.IsHighscore = highscore;
    w.iWinPhrase = phrase;
  }
};

TEST_F(BoardDrawingTest, FreshBoardShowsThePictureWithItsFrameAndNoVeil) {
  winGame& w = StartPlain();
  for (int rm : {1, 2}) {
    SCOPED_TRACE(rm);
    Surface s(400, 400, rm);
    w.DrawGameBoard(&s.g(), false);
    // The picture is stretched to the device size, so the middle device
    // pixel blends the picture's pixels around its middle: each channel lies
    // within theirs (the design is random and may have an edge there).
    auto pic = w.pBoardPuzzle->Image();
    const uint32_t drawn = s.Pixel(200 * rm, 200 * rm);
    for (int shift : {0, 8, 16}) {
      int lo = 255, hi = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int c = (pic->Surface().Pixel(pic->Width() / 2 + dx, pic->Height() / 2 + dy) >> shift) & 0xFF;
          lo = std::min(lo, c);
          hi = std::max(hi, c);
        }
      }
      const int got = static_cast<int>((drawn >> shift) & 0xFF);
      EXPECT_GE(got, lo) << "channel at bit " << shift;
      EXPECT_LE(got, hi) << "channel at bit " << shift;
    }
    EXPECT_EQ(s.Pixel(0, 200 * rm), 0xFFFFFFu);
    EXPECT_EQ(s.Pixel(400 * rm - 1, 17), 0xFFFFFFu);
    EXPECT_EQ(WinGameAccess::pBoardBlur(w), nullptr);
  }
}

// "Paused" centred and ten device pixels higher, "Click to Resume" ten
// device pixels under it, over a blurred and darkened picture.
TEST_F(BoardDrawingTest, PausedBoardTextsSitWhereTheyShouldAtBothMultiples) {
  winGame& w = StartPlain();
  Pause(w);
  for (int rm : {1, 2}) {
    SCOPED_TRACE(rm);
    Surface s(400, 400, rm);
    w.DrawGameBoard(&s.g(), false);
    ASSERT_NE(WinGameAccess::pBoardBlur(w), nullptr);
    TextMetrics head = Measure("Impact", kPausedSize, "Paused");
    TextMetrics sub = Measure("Helvetica", kDetailSize, "Click to Resume");
    int32_t y = BoardVeil::HeadlineBaseline(400, head.height, head.ascent, rm, false, false);
    EXPECT_EQ(y, fw::Int(fw::Int(200 - head.height / 2 + head.ascent) - 10.0 / rm));
    // Ten device pixels below the bottom of the "Paused" line.
    const int32_t ry = fw::Int(y - head.ascent + head.height + sub.ascent + 10.0 / rm);

    // White: only the headline (the veiled picture stays below 180).
    auto white = s.Bright(235);
    ASSERT_FALSE(white.empty());
    EXPECT_NEAR(white.bottom, y, 1.5);
    EXPECT_GE(white.top, y - head.ascent - 1);
    EXPECT_NEAR((white.left + white.right) / 2, 200, 2);
    ExpectInkWidth(white.right - white.left, head.width);
    // Light grey: the resume line under it.
    auto grey = s.Bright(190, white.bottom + 1);
    ASSERT_FALSE(grey.empty());
    // Its letters sit on the baseline: a line one device pixel off shows.
    EXPECT_NEAR(grey.bottom, ry, 0.5);
    EXPECT_GE(grey.top, ry - sub.ascent - 1);
    EXPECT_NEAR((grey.left + grey.right) / 2, 200, 2);
    ExpectInkWidth(grey.right - grey.left, sub.width);
    // Nothing else is light: the picture is under the veil.
    EXPECT_TRUE(s.Bright(190, 0, white.top - 1).empty());
    EXPECT_TRUE(s.Bright(190, grey.bottom + 1).empty());
  }
}

// Every text on the board casts a shadow: the same text in pure black one
// unit lower, not shifted sideways; the text itself in its own colour. Over a white picture the veil leaves
// 0xB2 grey, so the only dark pixels are the shadow's, and the thresholds
// halfway between the veil and the white or black ink find both edges at
// the same coverage.
TEST_F(BoardDrawingTest, PausedTextsShowTheirColoursOverABlackShadowOneUnitLower) {
  winGame& w = StartPlain();
  Pause(w);
  fw::PicturePtr white = fw::Picture::Create(100, 100);
  white->GetGraphics().ForeColor = 0xFFFFFF;
  white->GetGraphics().FillRect(0, 0, 100, 100);
  WinGameAccess::pBoardBlur(w) = white;
  for (int rm : {1, 2}) {
    SCOPED_TRACE(rm);
    Surface s(400, 400, rm);
    w.DrawGameBoard(&s.g(), false);
    auto headline = s.Bright(217);
    ASSERT_FALSE(headline.empty());
    auto shadow = s.Dark(89, 0, headline.bottom + 3);
    ASSERT_FALSE(shadow.empty());
    EXPECT_NEAR(shadow.bottom - headline.bottom, 1.0, 0.5);
    // Sideways the edges differ by anti-aliasing only.
    EXPECT_NEAR(shadow.left, headline.left, 1.0);
    EXPECT_NEAR(shadow.right, headline.right, 1.0);
    // Black, not a dark colour: where the shadow covers its pixels whole
    // they are 0x000000, and no pixel anywhere takes a tint.
    int black = 0, tinted = 0;
    for (uint32_t p : s.Pixels()) {
      p &= 0xFFFFFF;
      black += p == 0;
      tinted += (p >> 16) != (p & 255) || ((p >> 8) & 255) != (p & 255);
    }
    EXPECT_GT(black, 20 * rm * rm);
    EXPECT_EQ(tinted, 0);
    // The texts' own colours: "Paused" pure white, "Click to Resume" light
    // grey, each where its letters cover their pixels whole.
    EXPECT_GT(s.Count(0xFFFFFF, 3, 3, 397, headline.bottom), 0);
    EXPECT_EQ(s.Brightest(3, shadow.bottom + 1, 397, 397), 0xCCCCCCu);
  }
}

TEST_F(BoardDrawingTest, BlurIsMadeOncePerPauseAndDroppedWhenPlayGoesOn) {
  winGame& w = StartPlain();
  Pause(w);
  Surface s(400, 400, 1);
  w.DrawGameBoard(&s.g(), false);
  fw::PicturePtr blur = WinGameAccess::pBoardBlur(w);
  ASSERT_NE(blur, nullptr);
  // The board picture blurred at radius 10, quality 2.
  fw::PicturePtr expected = ImagePlayEffectsLibrary::Blur(w.pBoardPuzzle->Image(), 10, 2);
  ASSERT_NE(expected, nullptr);
  ASSERT_EQ(blur->Width(), expected->Width());
  ASSERT_EQ(blur->Height(), expected->Height());
  int differing = 0;
  for (int y = 0; y < blur->Height(); ++y)
    for (int x = 0; x < blur->Width(); ++x) differing += (blur->ConstRow(y)[x] ^ expected->ConstRow(y)[x]) & 0xFFFFFF;
  EXPECT_EQ(differing, 0);
  w.DrawGameBoard(&s.g(), false);
  EXPECT_EQ(WinGameAccess::pBoardBlur(w), blur);
  w.tmrGameClock->SetMode(2);
  w.DrawGameBoard(&s.g(), false);
  EXPECT_EQ(WinGameAccess::pBoardBlur(w), nullptr);
}

TEST_F(BoardDrawingTest, SolvedShuffleBoardShowsThePhraseAloneCentredAndUnblurred) {
  winGame& w = StartPlain();
  Solve(w, false, false, 4);
  for (int rm : {1, 2}) {
    SCOPED_TRACE(rm);
    Surface s(400, 400, rm);
    w.DrawGameBoard(&s.g(), false);
    EXPECT_EQ(WinGameAccess::pBoardBlur(w), nullptr);
    TextMetrics head = Measure("Impact", kWinPhraseSize, "Won!");
    auto white = s.Bright(235);
    ASSERT_FALSE(white.empty());
    int32_t y = BoardVeil::HeadlineBaseline(400, head.height, head.ascent, rm, true, false);
    EXPECT_NEAR(white.bottom, y, 1.5);
    ExpectInkWidth(white.right - white.left, head.width);
    EXPECT_LT(white.bottom, 200 + head.height / 2);
    EXPECT_GT(white.top, 200 - head.height / 2);
    EXPECT_TRUE(s.Bright(190, white.bottom + 2).empty());
  }
}

// Level mode: the phrase ends ten device pixels above the middle; the
// rating and time rows below it, labels ending and values starting at the
// centre line.
TEST_F(BoardDrawingTest, SolvedLevelBoardShowsRatingAndTimeRows) {
  winGame& w = StartPlain();
  Solve(w, true, false, 1);
  for (int rm : {1, 2}) {
    SCOPED_TRACE(rm);
    Surface s(400, 400, rm);
    w.DrawGameBoard(&s.g(), false);
    TextMetrics head = Measure("Impact", kWinPhraseSize, "You for the Win!");
    TextMetrics row = Measure("Helvetica", kDetailSize, "Time  ");
    int32_t y = BoardVeil::HeadlineBaseline(400, head.height, head.ascent, rm, true, true);
    EXPECT_EQ(y, fw::Int(200 - head.height + head.ascent - 10.0 / rm));
    auto phrase = s.Bright(235, 0, 200);
    ASSERT_FALSE(phrase.empty());
    EXPECT_LE(phrase.bottom, 200 - 10.0 / rm + 1);
    ExpectInkWidth(phrase.right - phrase.left, head.width);

    // Ten device pixels below the middle, the time row one line and one
    // ascent further down.
    const int32_t y1 = fw::Int(200 + row.ascent + 10.0 / rm);
    const int32_t y2 = fw::Int(y1 + row.height + row.ascent);
    auto rows = s.Bright(235, 200);
    ASSERT_FALSE(rows.empty());
    EXPECT_GE(rows.top, 200 + 10.0 / rm - 3);
    EXPECT_NEAR(rows.bottom, y2, 0.5);  // to the device pixel
    // Labels end at the centre line, values start there.
    auto labels = s.Bright(235, y2 - row.ascent, y2 + 1);
    EXPECT_NEAR(labels.left, 200 - row.width, 2);
    auto timeWidth = Measure("Helvetica", kDetailSize, GlobalMethods::TicksToTime(3723)).width;
    EXPECT_NEAR(labels.right, 200 + timeWidth, 2);
    // Every text of the rows is pure white where its letters cover their
    // pixels whole (the veiled picture stays below 180).
    EXPECT_GT(s.Count(0xFFFFFF, 3, y1 - row.ascent, 200, y1 + 1), 0) << "Rating";
    EXPECT_GT(s.Count(0xFFFFFF, 3, y2 - row.ascent, 200, y2 + 1), 0) << "Time";
    EXPECT_GT(s.Count(0xFFFFFF, 200, y2 - row.ascent, 397, y2 + 1), 0) << "the time";
  }
}

TEST_F(BoardDrawingTest, WinPhraseIsChosenOnceAndReadWithTheHighscoreFlag) {
  winGame& w = StartPlain();
  Solve(w, false, true, 0);
  Surface s(400, 400, 1);
  w.DrawGameBoard(&s.g(), false);
  int32_t chosen = w.iWinPhrase;
  EXPECT_GE(chosen, 1);
  EXPECT_LE(chosen, 3);
  for (int i = 0; i < 5; ++i) {
    w.DrawGameBoard(&s.g(), false);
    EXPECT_EQ(w.iWinPhrase, chosen);
  }
  // A number drawn without a highscore reads the highscore table.
  w.iWinPhrase = 5;
  Surface s2(400, 400, 1);
  w.DrawGameBoard(&s2.g(), false);
  auto white = s2.Bright(235);
  ExpectInkWidth(white.right - white.left, Measure("Impact", kWinPhraseSize, "Highscore!").width);
  EXPECT_EQ(w.iWinPhrase, 5);

  for (int i = 1; i <= 7; ++i) {
    EXPECT_EQ(BoardVeil::WinPhrase(i, true), i == 1   ? "New Highscore!"
                                             : i == 2 ? "You Highscore!"
                                             : i == 3 ? "Highscore? You score!"
                                                      : "Highscore!");
  }
  const char* normal[] = {"You for the Win!", "Win, You Did.", "Win!", "Won!", "Winner!", "Who wins? You wins!",
                          "A Winner Is You!"};
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(BoardVeil::WinPhrase(i, false), normal[i - 1]);
}

// While a hint runs its arrow lies between the board's centre and the
// piece's slides, over the picture and under the frame.
TEST_F(BoardDrawingTest, HintArrowIsDrawnWhileAHintRuns) {
  winGame& w = StartPlain();
  w.pPiecePuzzle->SetSlideHorizontal(20);
  w.pPiecePuzzle->SetSlideVertical(20);
  w.pBoardPuzzle->SetSlideHorizontal(60);
  w.pBoardPuzzle->SetSlideVertical(50);
  Surface plain(400, 400, 1);
  w.DrawGameBoard(&plain.g(), false);
  int whitePlain = 0;
  for (int y = 150; y < 250; ++y)
    for (int x = 150; x < 250; ++x) whitePlain += plain.Pixel(x, y) == 0xFFFFFFu;
  w.tmrHandAnimation->SetMode(2);
  Surface hint(400, 400, 1);
  w.DrawGameBoard(&hint.g(), false);
  w.tmrHandAnimation->SetMode(0);
  int whiteHint = 0;
  for (int y = 150; y < 250; ++y)
    for (int x = 150; x < 250; ++x) whiteHint += hint.Pixel(x, y) == 0xFFFFFFu;
  EXPECT_GT(whiteHint, whitePlain + 50);
  EXPECT_GE(hint.Pixel(w.HintArrowX1, w.HintArrowY1) & 0xFF, 235u);
  EXPECT_EQ(hint.Pixel(0, 100), 0xFFFFFFu);  // the frame
}

// Inside their frames the board and the piece show their whole picture,
// stretched from its corner (0, 0) over the context from its corner (0, 0),
// without smoothing: pixel for pixel the picture drawn alone.
TEST_F(BoardDrawingTest, BoardAndPieceShowTheirWholePictureInsideTheFrame) {
  winGame& w = StartPlain();
  struct Canvas {
    const char* name;
    std::function<void(fw::Graphics&)> paint;
    std::function<fw::PicturePtr()> picture;
  } canvases[] = {
      {"board", [&w](fw::Graphics& g) { w.DrawGameBoard(&g, false); }, [&w] { return w.pBoardPuzzle->Image(); }},
      {"piece", [&w](fw::Graphics& g) { w.cCurrentPiece_Paint(g); }, [&w] { return w.pPiecePuzzle->Image(); }},
  };
  constexpr int kSide = 200;
  for (const Canvas& c : canvases) {
    for (int rm : {1, 2}) {
      SCOPED_TRACE(testing::Message() << c.name << " at " << rm);
      Surface drawn(kSide, kSide, rm);
      c.paint(drawn.g());
      const fw::PicturePtr pic = c.picture();
      ASSERT_NE(pic, nullptr);
      Surface alone(kSide, kSide, rm);
      alone.g().AntiAlias = false;
      alone.g().DrawPicture(pic, 0, 0, kSide, kSide, 0, 0, pic->Width(), pic->Height());
      int differing = 0;
      for (int y = rm; y < (kSide - 1) * rm; ++y)
        for (int x = rm; x < (kSide - 1) * rm; ++x) differing += drawn.Pixel(x, y) != alone.Pixel(x, y);
      EXPECT_EQ(differing, 0);
    }
  }
}

TEST_F(BoardDrawingTest, PieceShowsItsPictureFrameAndVeilWhenPaused) {
  winGame& w = StartPlain();
  Surface s(128, 128, 1);
  w.cCurrentPiece_Paint(s.g());
  uint32_t clear = s.Pixel(64, 64);
  EXPECT_EQ(s.Pixel(0, 64), 0xBFBFBFu);
  Pause(w);
  Surface d(128, 128, 1);
  w.cCurrentPiece_Paint(d.g());
  uint32_t dark = d.Pixel(64, 64);
  for (int shift : {0, 8, 16}) {
    EXPECT_NEAR(int((dark >> shift) & 255), int(((clear >> shift) & 255) * 0.65), 2);
  }
}

// Drawn straight onto the canvas during a move, the board switches to fast
// rendering; a hue change at the end of a click (no fast) and a drawing
// into a given context never do.
TEST_F(BoardDrawingTest, FastRenderingOnlyForDirectDrawingsDuringMoves) {
  winGame& w = StartPlain();
  // Each timer in the mode it runs in: the wheel's is a single shot.
  struct Case {
    const char* name;
    fw::Timer* timer;
    int mode;
    bool resizing;
    bool noFast;
    bool intoPicture;
    bool fast;
  } cases[] = {
      {"idle", nullptr, 0, false, false, false, false},
      {"drag", w.tmrMouseMove, 2, false, false, false, true},
      {"wheel", w.tmrMouseWheel, 1, false, false, false, true},
      {"keys", w.tmrKeyboardScroller, 2, false, false, false, true},
      {"resize", nullptr, 0, true, false, false, true},
      {"click hue change", w.tmrMouseMove, 2, false, true, false, false},
      {"snapshot during a drag", w.tmrMouseMove, 2, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w.pBoardPuzzle->SetNoHighRes(false);
    w.tmrDisableFastRender->SetMode(0);
    if (c.timer) c.timer->SetMode(c.mode);
    WinGameAccess::bResizing(w) = c.resizing;
    Surface s(400, 400, 1);
    w.DrawGameBoard(c.intoPicture ? &s.g() : nullptr, c.noFast);
    EXPECT_EQ(w.pBoardPuzzle->NoHighRes(), c.fast);
    EXPECT_EQ(w.tmrDisableFastRender->Mode(), c.fast ? 2 : 0);
    if (c.timer) c.timer->SetMode(0);
    WinGameAccess::bResizing(w) = false;
  }
}

TEST_F(BoardDrawingTest, DirectDrawingWaitsForAnimationsAndPaintStoresTheMultiple) {
  winGame& w = StartPlain();
  hb.RunPending();
  int frames = hb.FrameCount(w);
  w.bAnimating = true;
  w.DrawGameBoard(nullptr, false);
  hb.RunPending();
  EXPECT_EQ(hb.FrameCount(w), frames);
  w.bAnimating = false;
  w.DrawGameBoard(nullptr, false);
  hb.RunPending();
  EXPECT_EQ(hb.FrameCount(w), frames + 1);

  hb.SetRetinaMultiple(2);
  hb.Advance(50);
  EXPECT_EQ(WinGameAccess::gameBoard_RetinaMultiple(w), 2);
  EXPECT_EQ(w.pBoardPuzzle->MaximumResolution, w.cGameBoard->Width() * 2);
  // Without a board puzzle the paint still stores the multiple.
  auto board = std::move(w.pBoardPuzzle);
  Surface s(100, 100, 1);
  w.cGameBoard_Paint(s.g());
  EXPECT_EQ(WinGameAccess::gameBoard_RetinaMultiple(w), 1);
  w.pBoardPuzzle = std::move(board);
}

TEST_F(BoardDrawingTest, InfoLineAndDeveloperReadout) {
  winGame& w = StartPlain();
  struct Case {
    int32_t ticks;
    std::string text;
  } cases[] = {
      {0, "0:00"},
      {59 * 60 + 59, "0:59"},
      {60 * 60, "1:00"},
      {3599 * 60, "59:59"},
      {3600 * 60, GlobalMethods::TicksToTime(3600 * 60)},
      {86400 * 60, GlobalMethods::TicksToTime(86400.0 * 60)},
  };
  for (const Case& c : cases) {
    w.pBoardPuzzle->GameTime = c.ticks;
    w.UpdateInfo();
    EXPECT_EQ(w.stInfo->Text(), c.text);
  }
  EXPECT_NE(cases[4].text, cases[3].text);
  EXPECT_NE(cases[5].text, cases[4].text);

  w.pBoardPuzzle->GameTime = 0;
  w.pPiecePuzzle->SetSlideHorizontal(105);
  w.pPiecePuzzle->SetSlideVertical(-3);
  w.pPiecePuzzle->SetHueShift(1);
  w.pBoardPuzzle->SetSlideHorizontal(7);
  w.pBoardPuzzle->SetSlideVertical(8);
  w.pBoardPuzzle->SetHueShift(2);
  w.pBoardPuzzle->DistanceTraveled = 12.9;
  w.stDebug->SetVisible(false);
  std::string before = w.stDebug->Text();
  w.UpdateInfo();
  EXPECT_EQ(w.stDebug->Text(), before);
  w.stDebug->SetVisible(true);
  w.UpdateInfo();
  std::string expected = "Piece:\nX: 105, Y: -3, Hue: 1\nX: " +
                         std::to_string(w.pPiecePuzzle->SlideHorizontalDisplayed()) + ", Y: " +
                         std::to_string(w.pPiecePuzzle->SlideVerticalDisplayed()) +
                         "\nBoard:\nX: 7, Y: 8, Hue: 2\nX: 7, Y: 8\nDistance: 12";
  EXPECT_EQ(w.stDebug->Text(), expected);
}

// The longest win phrase stays whole on a small board: a phrase wider than
// the board at the headline size is set smaller, centred, inside the frame.
TEST_F(BoardDrawingTest, LongWinPhraseStaysInsideASmallBoard) {
  winGame& w = StartPlain();
  Solve(w, true, true, 3);  // "Highscore? You score!"
  for (int side : {240, 400}) {
    SCOPED_TRACE(side);
    Surface s(side, side, 1);
    w.DrawGameBoard(&s.g(), false);
    auto phrase = s.Bright(235, 0, side / 2.0);
    ASSERT_FALSE(phrase.empty());
    EXPECT_GE(phrase.left, 3);
    EXPECT_LE(phrase.right, side - 3);
    EXPECT_NEAR((phrase.left + phrase.right) / 2, side / 2.0, 3);
  }
}

}  // namespace
