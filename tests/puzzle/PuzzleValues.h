// Every value a puzzle text carries, set on a puzzle and compared with one,
// for the tests of the puzzle text and of the saved game.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "puzzle/PuzzleObject.h"

namespace puzzle_values {

struct Values {
  int32_t gr1, gr2, ct;
  bool wr;
  int32_t slX, slY, hu, ht;
  double di, ds;
  int32_t tm;
  double cd;
};

inline void Apply(PuzzleObject& p, const Values& v) {
  p.SetGradientStyle1(v.gr1);
  p.SetGradientStyle2(v.gr2);
  p.ContrastMode = v.ct;
  p.SetWireFrame(v.wr);
  p.SetSlideHorizontal(v.slX);
  p.SetSlideVertical(v.slY);
  p.SetHueShift(v.hu);
  p.HintCount = v.ht;
  p.InitialDistanceRequired = v.di;
  p.DistanceTraveled = v.ds;
  p.GameTime = v.tm;
  p.GameTimeBlockStart = 0;
  p.CreationDate = v.cd;
}

inline void ExpectValues(const PuzzleObject& p, const Values& v) {
  EXPECT_EQ(p.GradientStyle1(), v.gr1);
  EXPECT_EQ(p.GradientStyle2(), v.gr2);
  EXPECT_EQ(p.ContrastMode, v.ct);
  EXPECT_EQ(p.WireFrame(), v.wr);
  EXPECT_EQ(p.SlideHorizontal(), v.slX);
  EXPECT_EQ(p.SlideVertical(), v.slY);
  EXPECT_EQ(p.HueShift(), v.hu);
  EXPECT_EQ(p.HintCount, v.ht);
  EXPECT_EQ(p.InitialDistanceRequired, v.di);
  EXPECT_EQ(p.DistanceTraveled, v.ds);
  EXPECT_EQ(p.GameTime, v.tm);
  EXPECT_EQ(p.CreationDate, v.cd);
}

}  // namespace puzzle_values
