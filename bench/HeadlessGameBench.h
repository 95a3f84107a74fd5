// A started game on the headless backend for the game benchmarks (the tests'
// own headless game): given a screen size, one screen of that size, so that
// large windows fit. Each benchmark program makes one and keeps it to its end.
#pragma once

#include <string>

#include "support/HeadlessGame.h"

class HeadlessGameBench : public test_support::HeadlessGame {
 public:
  explicit HeadlessGameBench(const std::string& prefix, int screenWidth = 0, int screenHeight = 0)
      : HeadlessGame(prefix) {
    if (screenWidth > 0) {
      fw::ScreenInfo s;
      s.Width = s.AvailableWidth = screenWidth;
      s.Height = s.AvailableHeight = screenHeight;
      hb.SetScreens({s});
    }
    w = &Start();
  }

  winGame* w = nullptr;
};
