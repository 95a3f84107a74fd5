// Every road to the next puzzle that the player takes by hand (the new-game
// button, the menu's New Game) brings it in with the slide-in, frame by
// frame, not at once.
#include <gtest/gtest.h>

#include <functional>

#include "play/PlayFixture.h"

namespace {

using NewGameButtonTest = PlayTest;

TEST_F(NewGameButtonTest, NewPuzzleSlidesInFrameByFrame) {
  const struct {
    const char* road;
    std::function<void(winGame&)> ask;
  } kRoads[] = {
      {"new-game button", [](winGame& w) { w.btnNew_Action(); }},
      {"menu New Game", [](winGame&) { EXPECT_TRUE(fw::headless::ChooseMenuItem("FileNew")); }},
  };
  for (const auto& road : kRoads) {
    SCOPED_TRACE(road.road);
    winGame& w = StartGame();
    hb.Advance(500);
    const std::string before = w.pPiecePuzzle->ToString();
    const int frames = hb.FrameCount(w);
    road.ask(w);
    EXPECT_NE(w.pPiecePuzzle->ToString(), before);
    EXPECT_GE(hb.FrameCount(w) - frames, 3);
    Restart();
  }
}

}  // namespace
