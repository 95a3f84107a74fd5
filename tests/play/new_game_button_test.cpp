// The new-game button brings the next puzzle in with the slide-in, frame by
// frame, not at once.
#include <gtest/gtest.h>

#include "play/PlayFixture.h"

namespace {

using NewGameButtonTest = PlayTest;

TEST_F(NewGameButtonTest, NewPuzzleSlidesInFrameByFrame) {
  winGame& w = StartGame();
  hb.Advance(500);
  const std::string before = w.pPiecePuzzle->ToString();
  const int frames = hb.FrameCount(w);
  w.btnNew_Action();
  EXPECT_NE(w.pPiecePuzzle->ToString(), before);
  EXPECT_GE(hb.FrameCount(w) - frames, 3);
}

}  // namespace
