// The sound-volume slider: opening and closing its panel, the volume from the
// pointer, the button's icon, and the volume reaching the sounds played.
#include <gtest/gtest.h>

#include "app/GameWindowFixture.h"
#include "browser/GameSounds.h"

namespace {

using fw::headless::HeadlessBackend;

class GameSoundsTest : public ::testing::Test {
 protected:
  GameSoundsTest() : hb(fw::headless::Install()) {}
  ~GameSoundsTest() override {
    Preferences::SoundVolume = 0;
    fw::SetBackend(nullptr);
  }
  HeadlessBackend& hb;
};

}  // namespace

// The volume setting reaches the sound just before it plays; a stored value
// out of range is kept within 0 to 100, and silence plays nothing at all.
TEST_F(GameSoundsTest, EachPlayTakesTheVolumeSetting) {
  SoundPtr flip = FlipPiece();
  ASSERT_NE(flip, nullptr);
  struct Case {
    int32_t setting;
    bool played;
    int volume;
  } cases[] = {{12, true, 12}, {100, true, 100}, {1, true, 1}, {0, false, 0}, {-5, false, 0}, {250, true, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    hb.SoundsPlayed.clear();
    Preferences::SoundVolume = c.setting;
    EXPECT_EQ(PlaySound(flip), c.played);
    ASSERT_EQ(hb.SoundsPlayed.size(), c.played ? 1u : 0u);
    if (c.played) {
      EXPECT_EQ(hb.SoundsPlayed[0].File.filename(), "FlipPiece.mp3");
      EXPECT_EQ(hb.SoundsPlayed[0].Volume, c.volume);
    }
    EXPECT_EQ(flip->Volume(), c.volume);
  }
  hb.SoundsPlayed.clear();
  Preferences::SoundVolume = 50;
  EXPECT_FALSE(PlaySound(nullptr));
  EXPECT_TRUE(hb.SoundsPlayed.empty());
}
