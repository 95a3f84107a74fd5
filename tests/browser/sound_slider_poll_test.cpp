// The press-drag gesture of the sound button polls the mouse: the first
// poll 250 ms after the press only notes the button's state and turns the
// poll to every 100 ms; the volume follows the pointer from the next one.
#include <gtest/gtest.h>

#include "support/GameWindowFixture.h"
#include "browser/OverlayGeometry.h"
#include "records/Preferences.h"

namespace {

namespace hl = fw::headless;

using SoundSliderPollTest = GameWindowTest;

TEST_F(SoundSliderPollTest, FirstPollOnlyNotesTheButtonThenTheVolumeFollowsEvery100Ms) {
  winGame& w = Start();
  CloseLaunchInstructions(w);
  hb.Advance(50);
  Preferences::SoundVolume = 12;
  hl::SendMouseDown(w, w.btnSound->Left() + 15, w.btnSound->Top() + 15);
  ASSERT_TRUE(w.cSound->Visible());
  EXPECT_EQ(w.tmrSound->Period(), 250);
  // Held, the pointer on the slider three quarters along.
  const int x = w.sldSound->Left() + w.sldSound->Width() * 3 / 4;
  hb.SetPointer(w.Left() + x, w.Top() + w.sldSound->Top() + 8);
  const struct {
    int advanceMs;
    int period;
    bool followed;
  } steps[] = {
      {249, 250, false},  // before the first poll
      {1, 100, false},    // the first poll notes the held button, nothing else
      {99, 100, false},   // before the second
      {1, 100, true},     // the second sets the volume from the pointer
  };
  for (const auto& s : steps) {
    hb.Advance(s.advanceMs);
    EXPECT_EQ(w.tmrSound->Period(), s.period);
    EXPECT_EQ(Preferences::SoundVolume != 12, s.followed);
  }
  EXPECT_TRUE(w.cSound->Visible());
}

// The region the held pointer sets the volume in: from the panel's left edge
// to the button's left edge, from the panel's top to its bottom edge, every
// bound inclusive; one pixel beyond any of them the volume stays.
TEST_F(SoundSliderPollTest, HeldPointerSetsTheVolumeOnTheRegionsEdgesAndNotBeyond) {
  enum Edge { kLeft, kRight, kTop, kBottom };
  struct Case {
    Edge edge;
    int beyond;  // 0 on the edge, 1 one pixel outside
    bool followed;
  };
  for (const Case& c : {Case{kLeft, 0, true}, Case{kLeft, 1, false}, Case{kRight, 0, true}, Case{kRight, 1, false},
                        Case{kTop, 0, true}, Case{kTop, 1, false}, Case{kBottom, 0, true},
                        Case{kBottom, 1, false}}) {
    SCOPED_TRACE(std::to_string(c.edge) + " " + std::to_string(c.beyond));
    winGame& w = Start();
    CloseLaunchInstructions(w);
    hb.Advance(50);
    Preferences::SoundVolume = 12;
    hl::SendMouseDown(w, w.btnSound->Left() + 15, w.btnSound->Top() + 15);
    hb.Advance(250);  // the first poll notes the held button
    const fw::Rect panel = w.cSound->Bounds();
    int x = w.sldSound->Left() + w.sldSound->Width() / 2, y = panel.Top + panel.Height / 2;
    switch (c.edge) {
      case kLeft: x = panel.Left - c.beyond; break;
      case kRight: x = w.btnSound->Left() + c.beyond; break;
      case kTop: y = panel.Top - c.beyond; break;
      case kBottom: y = panel.Top + panel.Height + c.beyond; break;
    }
    hb.SetPointer(w.Left() + x, w.Top() + y);
    hb.Advance(100);
    EXPECT_TRUE(w.cSound->Visible());
    EXPECT_EQ(Preferences::SoundVolume != 12, c.followed) << Preferences::SoundVolume;
    if (c.followed) {
      EXPECT_EQ(Preferences::SoundVolume, SoundVolumeFromX(x - w.sldSound->Left(), w.sldSound->Width()));
    }
    hl::SendMouseUp(w, w.btnSound->Left() + 15, w.btnSound->Top() + 15);
    Restart();
  }
}

}  // namespace
