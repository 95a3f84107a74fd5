// The press-drag gesture of the sound button polls the mouse: the first
// poll 250 ms after the press only notes the button's state and turns the
// poll to every 100 ms; the volume follows the pointer from the next one.
#include <gtest/gtest.h>

#include "support/GameWindowFixture.h"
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

}  // namespace
