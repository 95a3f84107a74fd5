// The game-type selector (the mode chosen for the next puzzle, the tiles'
// icons, the pill) and the level icon.
#include <gtest/gtest.h>

#include "support/GameWindowFixture.h"
#include "app/ResourceItems.h"

namespace {

namespace hl = fw::headless;

class SelectorTest : public GameWindowTest {
 protected:
  winGame& StartClosed() {
    winGame& w = Start();
    w.ToggleInstructions(false);
    return w;
  }
  void Click(winGame& w, const fw::Control* c) { hl::SendClick(w, c->Left() + c->Width() / 2, c->Top() + c->Height() / 2); }
};

TEST_F(SelectorTest, TilesFollowTheStoredModeAtLaunch) {
  for (const char* mode : {"level", "shuffle"}) {
    SCOPED_TRACE(mode);
    Preferences::Load();
    Preferences::GameMode = mode;
    Preferences::Save();
    Restart();
    winGame& w = Start();
    EXPECT_EQ(w.cGameTypeShuffle->IsSelected(), std::string(mode) == "shuffle");
    EXPECT_EQ(w.cGameTypeLevels->IsSelected(), std::string(mode) == "level");
    EXPECT_EQ(WinGameAccess::sNextGameMode(w), "");
    Restart();
  }
}

// A choice changes the tiles and the pending mode at once, and nothing else;
// the last choice before the next puzzle is the one that counts.
TEST_F(SelectorTest, ChoosingATileRecordsTheModeForTheNextPuzzle) {
  winGame& w = StartClosed();
  ASSERT_EQ(Preferences::GameMode, "level");
  const std::string boardBefore = w.pBoardPuzzle->ToString();

  Click(w, w.cGameTypeShuffle);
  EXPECT_EQ(WinGameAccess::sNextGameMode(w), "shuffle");
  EXPECT_TRUE(w.cGameTypeShuffle->IsSelected());
  EXPECT_FALSE(w.cGameTypeLevels->IsSelected());
  EXPECT_EQ(Preferences::GameMode, "level") << "the mode changes only with the next puzzle";

  Click(w, w.cGameTypeLevels);
  EXPECT_EQ(WinGameAccess::sNextGameMode(w), "level");
  EXPECT_TRUE(w.cGameTypeLevels->IsSelected());
  EXPECT_FALSE(w.cGameTypeShuffle->IsSelected());

  // Choosing the mode already in force still records it.
  Click(w, w.cGameTypeLevels);
  EXPECT_EQ(WinGameAccess::sNextGameMode(w), "level");
  EXPECT_TRUE(w.cGameTypeLevels->IsSelected());
  hb.Advance(2000);
  EXPECT_EQ(w.pBoardPuzzle->ToString(), boardBefore) << "no new puzzle is started";
  EXPECT_EQ(Preferences::GameMode, "level");
}

// The next new puzzle applies the choice: the mode, and the level icon and
// level label shown exactly in level mode.
TEST_F(SelectorTest, NextPuzzleAppliesTheChoiceAndShowsTheLevelIconInLevelModeOnly) {
  winGame& w = StartClosed();
  EXPECT_TRUE(w.cLevelIcon->Visible());
  EXPECT_TRUE(w.stLevel->Visible());

  // Shuffle chosen: the game stays in level mode until the next puzzle.
  Click(w, w.cGameTypeShuffle);
  EXPECT_TRUE(w.cLevelIcon->Visible()) << "the icon changes with the next puzzle";
  w.NewPuzzle(false, "");
  hb.Advance(100);
  EXPECT_EQ(Preferences::GameMode, "shuffle");
  EXPECT_EQ(WinGameAccess::sNextGameMode(w), "");
  EXPECT_FALSE(w.cLevelIcon->Visible());
  EXPECT_FALSE(w.stLevel->Visible());

  // Shuffle, then Levels before the next puzzle: level mode.
  Click(w, w.cGameTypeShuffle);
  Click(w, w.cGameTypeLevels);
  w.NewPuzzle(false, "");
  hb.Advance(100);
  EXPECT_EQ(Preferences::GameMode, "level");
  EXPECT_TRUE(w.cLevelIcon->Visible());
  EXPECT_TRUE(w.stLevel->Visible());
}

TEST_F(SelectorTest, ChoosingDuringATransitionDoesNothing) {
  winGame& w = StartClosed();
  w.bAnimating = true;
  Click(w, w.cGameTypeShuffle);
  EXPECT_EQ(WinGameAccess::sNextGameMode(w), "");
  EXPECT_TRUE(w.cGameTypeLevels->IsSelected());
  EXPECT_FALSE(w.cGameTypeShuffle->IsSelected());
  w.bAnimating = false;
}

TEST_F(SelectorTest, MakeIconKeepsTheShapeInsideAThreePixelMargin) {
  winGame& w = Start();
  fw::PicturePtr src = fw::Picture::Create(24, 24);
  fw::Graphics& g = src->GetGraphics();
  g.ForeColor = 0x000000;
  g.FillRect(4, 4, 10, 10);  // dark square on white
  fw::PicturePtr icon = w.MakeIcon(src);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->Width(), 30);
  EXPECT_EQ(icon->Height(), 30);
  for (int i = 0; i < 30; ++i) {
    for (int m = 0; m < 3; ++m) {
      EXPECT_EQ(icon->AlphaAt(i, m), 0);
      EXPECT_EQ(icon->AlphaAt(m, i), 0);
      EXPECT_EQ(icon->AlphaAt(29 - m, i), 0);
      EXPECT_EQ(icon->AlphaAt(i, 29 - m), 0);
    }
  }
  EXPECT_EQ(icon->AlphaAt(3 + 4, 3 + 4), 255) << "dark source pixels are opaque";
  EXPECT_EQ(icon->AlphaAt(3 + 13, 3 + 13), 255);
  EXPECT_EQ(icon->AlphaAt(3 + 14, 3 + 14), 0) << "light ones transparent";
  EXPECT_EQ(w.MakeIcon(nullptr), nullptr);

  // The tiles get the small pictures at multiple 1, the large ones else.
  fw::PicturePtr small = w.cGameTypeLevels_GetIcon(1), large = w.cGameTypeShuffle_GetIcon(2);
  ASSERT_NE(small, nullptr);
  ASSERT_NE(large, nullptr);
  EXPECT_EQ(small->Width(), GameTypeLevels()->Width() + 6);
  EXPECT_EQ(large->Width(), GameTypeShuffleLarge()->Width() + 6);
  EXPECT_EQ(large->Height(), GameTypeShuffleLarge()->Height() + 6);
}

// The pill behind the tiles: rounded corners cut by the mask.
TEST_F(SelectorTest, PillBackdropHasRoundedCorners) {
  winGame& w = Start();
  fw::PicturePtr pill = w.cLevels->Backdrop();
  ASSERT_NE(pill, nullptr);
  EXPECT_EQ(pill->Width(), 76);
  EXPECT_EQ(pill->Height(), 26);
  EXPECT_EQ(pill->AlphaAt(0, 0), 0);
  EXPECT_EQ(pill->AlphaAt(75, 25), 0);
  EXPECT_EQ(pill->AlphaAt(38, 13), 255);
  // Lighter above than below.
  EXPECT_GT(fw::Green(pill->Surface().Pixel(38, 4)), fw::Green(pill->Surface().Pixel(38, 21)));
}

// The level icon: LevelsImage as a silhouette fitted into its canvas, at
// device resolution, built once per device size.
TEST_F(SelectorTest, LevelIconIsASilhouetteAtDeviceResolution) {
  for (int rm : {1, 2}) {
    SCOPED_TRACE(rm);
    hb.SetRetinaMultiple(rm);
    winGame& w = Start();
    w.ToggleInstructions(false);
    hb.Advance(50);
    fw::PicturePtr icon = WinGameAccess::pLevelIcon(w);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Width(), 20 * rm);
    EXPECT_EQ(icon->Height(), 20 * rm);
    // The staircase: the lower right corner is filled, the upper left empty.
    EXPECT_EQ(icon->AlphaAt(17 * rm, 17 * rm), 255);
    EXPECT_EQ(icon->AlphaAt(3 * rm, 6 * rm), 0);
    EXPECT_EQ(icon->AlphaAt(1, 1), 0);
    // Every pixel: LevelsImage fitted into the canvas, aspect kept, centred.
    const fw::PicturePtr shape = LevelsImage();
    ASSERT_NE(shape, nullptr);
    const int W = 20 * rm, H = 20 * rm;
    const double s = std::min(double(W) / shape->Width(), double(H) / shape->Height());
    const int sw = fw::Int(s * shape->Width()), sh = fw::Int(s * shape->Height());
    fw::PicturePtr fitted = fw::Picture::Create(W, H);
    fw::Graphics& mg = fitted->Mask()->GetGraphics();
    mg.ClearRect(0, 0, W, H);
    mg.DrawPicture(shape, fw::Int(W / 2.0 - sw / 2.0), fw::Int(H / 2.0 - sh / 2.0), sw, sh, 0, 0, shape->Width(),
                   shape->Height());
    int different = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) different += icon->AlphaAt(x, y) != fitted->AlphaAt(x, y);
    EXPECT_EQ(different, 0);
    w.cLevelIcon->Refresh();
    hb.Advance(50);
    EXPECT_EQ(WinGameAccess::pLevelIcon(w), icon) << "kept between paints";
    Restart();
  }
}

}  // namespace
