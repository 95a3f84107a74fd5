// The solved board's frame pulse and the new-game button's glow.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "play/PlayFixture.h"
#include "support/DeviceSurface.h"
#include "play/PulseMath.h"
#include "records/Preferences.h"

namespace {

// ---- The frame pulse ----

TEST(PulseMath, OnePulseOfTheSolvedFrameIsTwelveGreysAndTheFourthWhiteEndsIt) {
  double pulse = 1.0, direction = -0.2;
  int32_t count = 0;
  const std::vector<int32_t> onePulse = {204, 153, 102, 51, 0, 0, 51, 102, 153, 204, 255, 255};
  int step = 0;
  for (int pulseNo = 1; pulseNo <= 4; ++pulseNo) {
    for (int32_t grey : onePulse) {
      ++step;
      EXPECT_FALSE(pulse_math::SolvePulseDone(count)) << "step " << step;
      EXPECT_EQ(pulse_math::SolvePulseStep(pulse, direction, count), grey) << "step " << step;
    }
    EXPECT_EQ(count, pulseNo);
  }
  EXPECT_EQ(step, 48);
  EXPECT_TRUE(pulse_math::SolvePulseDone(count));
}

using SolvedAnimationTest = PlayTest;

// The frame's grey at the board's top-left pixel in the last frame shown.
int32_t FrameGrey(fw::headless::HeadlessBackend& hb, winGame& w) {
  fw::PicturePtr frame = hb.LastFrame(w);
  if (!frame) return -1;
  return static_cast<int32_t>(frame->Surface().Pixel(w.cGameBoard->Left() + 1, w.cGameBoard->Top() + 1) & 0xFF);
}

// The frame is two points wide along every edge of the board, at both
// multiples; the board shows again right inside it.
TEST_F(SolvedAnimationTest, FrameIsTwoPointsWideOnEverySide) {
  for (int rm : {1, 2}) {
    SCOPED_TRACE(rm);
    hb.SetRetinaMultiple(rm);
    winGame& w = Start();  // the board where the layout puts it
    CloseLaunchInstructions(w);
    hb.Advance(50);
    w.StartPulse();
    hb.RunPending();
    w.tmrSolvedAnimation->SetMode(2);
    hb.Advance(33);  // the first step: grey 204
    const fw::PicturePtr frame = hb.LastFrame(w);
    ASSERT_NE(frame, nullptr);
    const fw::Rect b = w.cGameBoard->Bounds();
    const int L = b.Left * rm, T = b.Top * rm, R = (b.Left + b.Width) * rm - 1, B = (b.Top + b.Height) * rm - 1;
    auto at = [&](int x, int y) { return frame->Surface().Pixel(x, y) & 0xFFFFFF; };
    for (int along : {L + 40 * rm, (L + R) / 2, R - 40 * rm}) {
      for (int i = 0; i <= 2 * rm; ++i) {
        const bool inFrame = i < 2 * rm;
        SCOPED_TRACE(std::to_string(along) + " depth " + std::to_string(i));
        EXPECT_EQ(at(L + i, along - L + T) == 0xCCCCCCu, inFrame);  // left
        EXPECT_EQ(at(R - i, along - L + T) == 0xCCCCCCu, inFrame);  // right
        EXPECT_EQ(at(along, T + i) == 0xCCCCCCu, inFrame);          // top
        EXPECT_EQ(at(along, B - i) == 0xCCCCCCu, inFrame);          // bottom
      }
    }
    w.tmrSolvedAnimation->SetMode(0);
    Restart();
  }
}

TEST_F(SolvedAnimationTest, FramePulsesFourTimesThenOpensTheLevelListInLevelMode) {
  struct Case {
    const char* mode;
    const char* nextMode;
    bool listAsked;
  } cases[] = {
      {"level", "", true},
      {"level", "level", true},
      {"level", "shuffle", false},  // the player picked shuffle on the tiles
      {"shuffle", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " / " + c.nextMode);
    winGame& w = StartGame();
    Preferences::GameMode = c.mode;
    WinGameAccess::sNextGameMode(w) = c.nextMode;
    w.StartPulse();
    EXPECT_EQ(w.iPulseCount, 0);
    EXPECT_EQ(w.dSolvePulse, 1.0);
    EXPECT_EQ(w.dSolvePulseDirection, -0.2);
    EXPECT_EQ(w.tmrPulse->Mode(), 2);
    EXPECT_EQ(w.tmrSolvedAnimation->Mode(), 0);  // the solve switches it on
    hb.RunPending();  // the window painted as it stands
    w.tmrSolvedAnimation->SetMode(2);
    const int32_t greys[] = {204, 153, 102, 51, 0, 0, 51, 102, 153, 204, 255, 255};
    for (int step = 1; step <= 48; ++step) {
      EXPECT_EQ(w.tmrSolvedAnimation->Mode(), 2) << "step " << step;
      hb.Advance(33);
      EXPECT_EQ(FrameGrey(hb, w), greys[(step - 1) % 12]) << "step " << step;
    }
    EXPECT_EQ(w.tmrSolvedAnimation->Mode(), 0);
    EXPECT_EQ(w.iPulseCount, 4);
    EXPECT_EQ(WinGameAccess::bLevelListSelectNextWhenAnimationDone(w), c.listAsked);
    // The glow goes on after the frame has stopped.
    EXPECT_EQ(w.tmrPulse->Mode(), 2);
    Restart();
  }
}

// ---- The new-game glow ----

TEST(PulseMath, NewGameGlowStaysLowTwiceThenSwingsAndSlowsToItsFloor) {
  double glow = 0, direction = 0.1;
  std::vector<double> seen;
  for (int i = 0; i < 200; ++i) {
    pulse_math::NewGamePulseStep(glow, direction);
    seen.push_back(glow);
    EXPECT_GE(glow, 0.15);
    EXPECT_LE(glow, 0.5);
    if (i + 1 < 130) {
      EXPECT_GT(std::fabs(direction), 0.035) << "step " << i + 1;
    } else {
      EXPECT_EQ(std::fabs(direction), 0.035) << "step " << i + 1;
    }
  }
  EXPECT_EQ(seen[0], 0.15);
  EXPECT_EQ(seen[1], 0.15);
  EXPECT_LT(seen[4], 0.5);
  EXPECT_EQ(seen[5], 0.5);  // up within four steps of rising
  // At the floor a swing from one bound to the other takes ten steps.
  int lastBound = -1, swings = 0;
  for (int i = 130; i < 200; ++i) {
    if (seen[i] == 0.15 || seen[i] == 0.5) {
      if (lastBound >= 0 && seen[i] != seen[lastBound]) {
        EXPECT_EQ(i - lastBound, 10);
        ++swings;
      }
      lastBound = i;
    }
  }
  EXPECT_GE(swings, 3);
}

TEST(PulseMath, NewIconIsEighteenPixelsHighOrWide) {
  EXPECT_EQ(fw::Int(64 * pulse_math::NewIconFactor(64, 64) * 2), 36);
  EXPECT_EQ(pulse_math::NewIconFactor(18, 12), 1.0);
  EXPECT_EQ(pulse_math::NewIconFactor(40, 36), 0.5);
  EXPECT_EQ(pulse_math::NewIconFactor(9, 6), 2.0);   // narrow: its larger side to 18
  EXPECT_EQ(pulse_math::NewIconFactor(6, 9), 2.0);
  EXPECT_EQ(pulse_math::NewIconFactor(0, 9), 1.0);
}

TEST_F(SolvedAnimationTest, GlowStepsEveryHundredFiftyMillisecondsFreezesAndResets) {
  winGame& w = StartGame();
  w.NewButton_Reset();
  EXPECT_EQ(w.dNewGamePulse, 0);
  EXPECT_EQ(w.dPulseDirection, 0.1);
  w.StartPulse();
  double glow = 0, direction = 0.1;
  for (int i = 0; i < 6; ++i) {
    hb.Advance(150);
    pulse_math::NewGamePulseStep(glow, direction);
    EXPECT_EQ(w.dNewGamePulse, glow);
    EXPECT_EQ(w.dPulseDirection, direction);
  }

  // A press held on the button freezes the glow until the release.
  const int bx = w.btnNew->Left() + 15, by = w.btnNew->Top() + 15;
  fw::headless::SendMouseDown(w, bx, by);
  ASSERT_TRUE(w.btnNew->IsMouseDown());
  hb.Advance(600);
  EXPECT_EQ(w.dNewGamePulse, glow);
  fw::headless::SendMouseMove(w, bx + 200, by + 200);  // away: no click
  fw::headless::SendMouseUp(w, bx + 200, by + 200);
  hb.Advance(150);
  pulse_math::NewGamePulseStep(glow, direction);
  EXPECT_EQ(w.dNewGamePulse, glow);

  // A hidden application freezes it too.
  hb.SetProcessVisible(false);
  hb.Advance(900);
  EXPECT_EQ(w.dNewGamePulse, glow);
  hb.SetProcessVisible(true);
  hb.Advance(150);
  pulse_math::NewGamePulseStep(glow, direction);
  EXPECT_EQ(w.dNewGamePulse, glow);

  w.NewButton_Reset();
  EXPECT_EQ(w.tmrPulse->Mode(), 0);
  EXPECT_EQ(w.dNewGamePulse, 0);
  EXPECT_EQ(w.dPulseDirection, 0.1);
}

// Each glow step repaints the button over the window's background: the
// round button's rim, where it lets the background through, shows after
// many steps what a repaint of the whole window shows, at both multiples.
TEST_F(SolvedAnimationTest, GlowStepsRepaintTheButtonOverItsBackground) {
  for (int rm : {1, 2}) {
    SCOPED_TRACE("multiple " + std::to_string(rm));
    hb.SetRetinaMultiple(rm);
    winGame& w = Start();
    CloseLaunchInstructions(w);
    hb.Advance(50);
    const fw::Rect b = w.btnNew->Bounds();
    auto buttonPixels = [&] {
      const fw::PicturePtr frame = hb.LastFrame(w);
      std::vector<uint32_t> out;
      if (!frame) return out;
      for (int y = b.Top * rm; y < (b.Top + b.Height) * rm; ++y)
        for (int x = b.Left * rm; x < (b.Left + b.Width) * rm; ++x)
          out.push_back(frame->Surface().Pixel(x, y) & 0xFFFFFF);
      return out;
    };
    w.StartPulse();
    hb.Advance(30 * 150);
    w.tmrPulse->SetMode(0);
    const std::vector<uint32_t> stepped = buttonPixels();
    ASSERT_FALSE(stepped.empty());
    w.Refresh(true);
    hb.Advance(20);
    const std::vector<uint32_t> whole = buttonPixels();
    int differing = 0;
    for (size_t i = 0; i < stepped.size(); ++i) differing += stepped[i] != whole[i];
    EXPECT_EQ(differing, 0);
    Restart();
  }
}

// A solved screen left glowing shows anew only what changes: a glow step the
// new-game button's rectangle, a step of the frame pulse the board's four
// two-point edges; never the whole window, at both multiples.
TEST_F(SolvedAnimationTest, GlowAndFrameStepsShowAnewOnlyWhatTheyChange) {
  for (int rm : {1, 2}) {
    SCOPED_TRACE("multiple " + std::to_string(rm));
    hb.SetRetinaMultiple(rm);
    winGame& w = Start();
    CloseLaunchInstructions(w);
    hb.Advance(500);
    w.StartPulse();
    for (int step = 0; step < 3; ++step) {
      const int frames = hb.FrameCount(w);
      hb.Advance(150);
      EXPECT_EQ(hb.FrameCount(w), frames + 1);
      EXPECT_EQ(hb.LastFrameAreas(w), std::vector<fw::Rect>{w.btnNew->Bounds()}) << "glow step " << step;
    }
    w.tmrSolvedAnimation->SetMode(2);
    hb.Advance(33);
    const fw::Rect b = w.cGameBoard->Bounds();
    const std::vector<fw::Rect> edges = {{b.Left, b.Top, b.Width, 2},
                                         {b.Left, b.Bottom() - 2, b.Width, 2},
                                         {b.Left, b.Top + 2, 2, b.Height - 4},
                                         {b.Right() - 2, b.Top + 2, 2, b.Height - 4}};
    EXPECT_EQ(hb.LastFrameAreas(w), edges) << "frame step";
    w.tmrSolvedAnimation->SetMode(0);
    Restart();
  }
}

// Each channel of `got` is `colour` laid at `opacity` over `under`.
void ExpectLaidOver(uint32_t got, uint32_t under, uint32_t colour, double opacity) {
  for (int shift : {16, 8, 0}) {
    const double want = ((under >> shift) & 0xFF) * (1 - opacity) + ((colour >> shift) & 0xFF) * opacity;
    EXPECT_NEAR(static_cast<double>((got >> shift) & 0xFF), want, 1.0)
        << "channel at bit " << shift << " of " << std::hex << got << " over " << under;
  }
}

// The face is green 0x00FF00 at 15 % over the button's grey gradient, and
// the glow lays pale green 0xDDFFDD over that at its opacity; probed below
// the icon at multiples 1 and 2.
TEST_F(SolvedAnimationTest, ButtonIsTintedGreenAndTheGlowLightensIt) {
  winGame& w = StartGame();
  w.NewButton_Reset();
  cButtonBlack& button = *w.btnNew;
  const int pw = button.Width(), ph = button.Height();
  for (int rm : {1, 2}) {
    SCOPED_TRACE("multiple " + std::to_string(rm));
    auto face = [&] {
      test_support::DeviceSurface s(pw, ph, rm);
      button.Event_Paint(s.g(), {});  // takes the multiple
      button.Render();
      button.Event_Paint(s.g(), {});
      return s.Pixel(pw / 2 * rm, (ph - 5) * rm);
    };
    const auto paintBuffer = button.PaintBuffer;
    button.PaintBuffer = nullptr;
    const uint32_t grey = face();
    button.PaintBuffer = paintBuffer;
    ASSERT_EQ((grey >> 16) & 0xFF, grey & 0xFF);
    ASSERT_EQ((grey >> 8) & 0xFF, grey & 0xFF);

    w.dNewGamePulse = 0;
    const uint32_t tinted = face();
    ExpectLaidOver(tinted, grey, 0x00FF00, 0.15);
    for (double glow : {0.15, 0.5}) {
      SCOPED_TRACE("glow " + std::to_string(glow));
      w.dNewGamePulse = glow;
      ExpectLaidOver(face(), tinted, 0xDDFFDD, glow);
    }
    w.dNewGamePulse = 0;
  }
}

TEST_F(SolvedAnimationTest, NewGameButtonIsIgnoredDuringAnAnimation) {
  winGame& w = StartGame();
  w.bAnimating = true;
  w.bIsPuzzleSolved = true;
  w.btnNew_Action();
  EXPECT_TRUE(w.bIsPuzzleSolved);  // no new puzzle started
}

}  // namespace
