// The level list's entries (badges, best times, ratings, highlight, enable
// states) after sequences of solves, the refresh after a solve, damaged
// records, and the scroll link between bar, grid and wheel.
#include <gtest/gtest.h>

#include "browser/LevelBrowserFixture.h"
#include "browser/LevelBrowserMath.h"
#include "puzzle/AchievementCache.h"

namespace {

struct Expected {
  std::string text;
  int rating;
  bool enable;
  bool highlight;
};

void ExpectEntries(winGame& w, const std::vector<Expected>& want) {
  ASSERT_EQ(w.cLevelSelector->ItemCount(), static_cast<int32_t>(want.size()));
  for (size_t i = 0; i < want.size(); ++i) {
    const ImageGridItem& it = w.cLevelSelector->Item[i];
    SCOPED_TRACE("entry " + std::to_string(i));
    EXPECT_EQ(it.data, LevelBrowserTest::Key(static_cast<int>(i)).c_str());
    EXPECT_EQ(it.text, want[i].text);
    EXPECT_EQ(it.rating, want[i].rating);
    EXPECT_EQ(it.enable, want[i].enable);
    EXPECT_EQ(it.highlight, want[i].highlight);
  }
}

TEST_F(LevelBrowserTest, FirstFillListsEveryLevelWithTimesRatingsHighlightAndEnableStates) {
  UseLevels(7);
  Preferences::GameMode = "level";
  winGame& w = Start();
  Solve(w, 0, 20);     // well under the average: three stars
  Solve(w, 1, 40, 1);  // over it with a hint: one star, the hint shown
  Solve(w, 3, 30);     // about the average: two stars; level 2 never solved
  Solve(w, 4, 31, 2);  // two stars less two hints: still one star
  WinGameAccess::LoadLevels(w);
  ExpectEntries(w, {{"0:20", 3, true, false},
                    {"0:40 +1", 1, true, false},
                    {"", -1, true, false},  // the level after a solved one opens up
                    {"0:30", 2, true, false},
                    {"0:31 +2", 1, true, true},  // solved last
                    {"", -1, true, false},
                    {"", -1, false, false}});  // after an unsolved level: closed
  EXPECT_EQ(w.stLevellisHeader->Text(), "7 Boards");
  EXPECT_FALSE(w.stLevellisHeader->Visible());
  // The thumbnails come from the best games, none made yet.
  EXPECT_EQ(w.cLevelSelector->Item[0].user_data, AchievementManager::GetGameData(Key(0)));
  EXPECT_EQ(w.cLevelSelector->Item[2].user_data, "");
  for (const ImageGridItem& it : w.cLevelSelector->Item) EXPECT_EQ(it.image, nullptr);
}

TEST_F(LevelBrowserTest, NothingSolvedOpensOnlyTheFirstLevel) {
  UseLevels(3);
  winGame& w = Start();
  WinGameAccess::LoadLevels(w);
  ExpectEntries(w, {{"", -1, true, false}, {"", -1, false, false}, {"", -1, false, false}});
}

// A level whose average time is under a second rates a solve 0 stars: it
// still counts as solved, for its own entry and for the next, in the first
// fill and in the refresh after a solve.
TEST_F(LevelBrowserTest, ASolveOfNoStarsOpensItsLevelAndTheNext) {
  UseLevels(5);
  LevelManager::iEntryTimeAvg[2] = 0;
  Preferences::GameMode = "level";
  winGame& w = Start();
  Solve(w, 2, 5);
  const std::vector<Expected> want = {{"", -1, true, false},
                                      {"", -1, false, false},
                                      {"0:05", 0, true, true},
                                      {"", -1, true, false},
                                      {"", -1, false, false}};
  WinGameAccess::LoadLevels(w);
  ExpectEntries(w, want);
  WinGameAccess::LoadLevels_Updater(w);
  ExpectEntries(w, want);
}

TEST_F(LevelBrowserTest, FirstFillSelectsTheBoardsLevelInLevelModeOnly) {
  struct Case {
    const char* mode;
    std::string boardKey;
    int selected;
  };
  for (const Case& c : {Case{"level", Key(3), 3}, Case{"shuffle", Key(3), 0}, Case{"level", "19 19 2 T", 0}}) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.boardKey);
    UseLevels(6);
    winGame& w = Start();
    Preferences::GameMode = c.mode;
    LevelManager::SetFromKey(*w.pBoardPuzzle, c.boardKey);
    WinGameAccess::LoadLevels(w);
    EXPECT_EQ(w.cLevelSelector->SelectedItem(), c.selected);
    Restart();
  }
}

TEST_F(LevelBrowserTest, NoBoardPuzzleOrNoLevelsLeaveTheGridEmpty) {
  UseLevels(0);
  winGame& w = Start();
  WinGameAccess::LoadLevels(w);
  EXPECT_EQ(w.cLevelSelector->ItemCount(), 0);
  EXPECT_EQ(w.cLevelSelector->SelectedItem(), -1);
  EXPECT_EQ(w.stLevellisHeader->Text(), "0 Boards");
  UseLevels(3);
  w.pBoardPuzzle.reset();
  WinGameAccess::LoadLevels(w);
  EXPECT_EQ(w.cLevelSelector->ItemCount(), 0);
}

TEST_F(LevelBrowserTest, RefreshAfterSolvesFollowsEachSolve) {
  UseLevels(5);
  Preferences::GameMode = "level";
  winGame& w = Start();
  // A solve before the browser was ever opened fills the whole grid.
  Solve(w, 0, 25);
  WinGameAccess::LoadLevels_Updater(w);
  ExpectEntries(w, {{"0:25", 3, true, true}, {"", -1, true, false}, {"", -1, false, false},
                    {"", -1, false, false}, {"", -1, false, false}});

  Solve(w, 1, 29, 1);
  WinGameAccess::LoadLevels_Updater(w);
  ExpectEntries(w, {{"0:25", 3, true, false}, {"0:29 +1", 1, true, true}, {"", -1, true, false},
                    {"", -1, false, false}, {"", -1, false, false}});
  EXPECT_EQ(w.cLevelSelector->Item[1].user_data, AchievementManager::GetGameData(Key(1)));

  // A solve in shuffle mode: nothing highlighted, enable states recomputed.
  WinGameAccess::LastLevelWonKey(w) = "";
  AchievementManager::AddUnlocked(Key(3), Game(Key(3), 50));  // recorded elsewhere
  w.cLevelSelector->Item[3].rating = 1;
  WinGameAccess::LoadLevels_Updater(w);
  ExpectEntries(w, {{"0:25", 3, true, false}, {"0:29 +1", 1, true, false}, {"", -1, true, false},
                    {"", 1, true, false}, {"", -1, true, false}});
}

TEST_F(LevelBrowserTest, RefreshKeepsTheThumbnailOfAnUnchangedBestGameAndDropsAReplacedOne) {
  UseLevels(3);
  Preferences::GameMode = "level";
  winGame& w = Start();
  Solve(w, 0, 20);
  WinGameAccess::LoadLevels_Updater(w);
  const std::string best = AchievementManager::GetGameData(Key(0));
  const fw::PicturePtr thumb = AchievementManager::GetPreview(Key(0), best, 96, true);
  ASSERT_NE(thumb, nullptr);
  w.cLevelSelector->Item[0].image = thumb;

  // Slower: the best game stays, so does its remembered thumbnail.
  AchievementManager::AddUnlocked(Key(0), Game(Key(0), 28, 0, 40));
  WinGameAccess::LoadLevels_Updater(w);
  EXPECT_EQ(w.cLevelSelector->Item[0].user_data, best);
  EXPECT_EQ(w.cLevelSelector->Item[0].image, thumb);

  // Faster: a new best game, whose thumbnail is still to be rendered.
  AchievementManager::AddUnlocked(Key(0), Game(Key(0), 10, 0, 40));
  WinGameAccess::LoadLevels_Updater(w);
  EXPECT_NE(w.cLevelSelector->Item[0].user_data, best);
  EXPECT_EQ(w.cLevelSelector->Item[0].text, "0:10");
  EXPECT_EQ(w.cLevelSelector->Item[0].image, nullptr);
}

TEST_F(LevelBrowserTest, DamagedRecordsShowNothingWrongAndNeverCrash) {
  UseLevels(4);
  Preferences::GameMode = "level";
  winGame& w = Start();
  // A record of a design that is no level, and a record of level 1 whose
  // game is of another design.
  AchievementManager::sKey = {"17 17 2 T", Key(1)};
  AchievementManager::sKeyData = {Game("17 17 2 T", 20), Game(Key(2), 20)};
  WinGameAccess::LastLevelWonKey(w) = "17 17 2 T";
  WinGameAccess::LoadLevels_Updater(w);
  ASSERT_EQ(w.cLevelSelector->ItemCount(), 4);
  for (const ImageGridItem& it : w.cLevelSelector->Item) EXPECT_FALSE(it.highlight);
  // Level 1 counts as solved, but its thumbnail shows its own design.
  EXPECT_EQ(w.cLevelSelector->Item[1].rating, 3);
  EXPECT_EQ(w.cLevelSelector->Item[1].user_data, "");
  EXPECT_TRUE(w.cLevelSelector->Item[2].enable);
  EXPECT_FALSE(w.cLevelSelector->Item[3].enable);

  // The damaged level solved last: the same rule for the refreshed entry.
  WinGameAccess::LastLevelWonKey(w) = Key(1);
  WinGameAccess::LoadLevels_Updater(w);
  EXPECT_TRUE(w.cLevelSelector->Item[1].highlight);
  EXPECT_EQ(w.cLevelSelector->Item[1].user_data, "");

  // The level list shrank under the grid (a level file imported): opening
  // the selected entry takes its own key and does not read past the list.
  w.btnLevelList_Action();
  SettleSlide();
  ASSERT_TRUE(w.cLevelsContainer->Visible());
  w.cLevelSelector->SetSelectedItem(3);
  LevelManager::sEntryKey.resize(1);
  w.cLevelSelector->Item[3].enable = true;
  w.cLevelSelector_Action();
  EXPECT_TRUE(w.bNewPuzzleWhenScoreAnimDone);
  hb.Advance(1000);
  EXPECT_FALSE(w.cLevelsContainer->Visible());
  EXPECT_EQ(LevelManager::GetKey(w.pPiecePuzzle->ToString()), Key(3));
}

// The whole road of a solve in level mode: the solved test records the
// game and refreshes the list, the solved animation ends by sliding the
// browser in with the next level selected.
TEST_F(LevelBrowserTest, SolveInLevelModeRefreshesTheListAndSlidesItInOnTheNextLevel) {
  UseLevels(6);
  winGame& w = Start();
  Preferences::GameMode = "level";
  w.cInstructions->SetVisible(false);
  w.NewPuzzle(false, "");
  hb.Advance(500);
  ASSERT_EQ(LevelManager::GetKey(w.pPiecePuzzle->ToString()), Key(0));
  w.pBoardPuzzle->SetSlideHorizontal(w.pPiecePuzzle->SlideHorizontal());
  w.pBoardPuzzle->SetSlideVertical(w.pPiecePuzzle->SlideVertical());
  w.pBoardPuzzle->SetHueShift(w.pPiecePuzzle->HueShift());
  w.CheckForSolvedNow();
  ASSERT_TRUE(w.IsPuzzleSolved());
  // Filled at the solve, before the browser was ever shown.
  ASSERT_EQ(w.cLevelSelector->ItemCount(), 6);
  EXPECT_TRUE(w.cLevelSelector->Item[0].highlight);
  EXPECT_GE(w.cLevelSelector->Item[0].rating, 1);
  EXPECT_FALSE(w.cLevelSelector->Item[0].text.empty());
  EXPECT_TRUE(w.cLevelSelector->Item[1].enable);
  EXPECT_FALSE(w.cLevelSelector->Item[2].enable);

  for (int i = 0; i < 1000 && !(w.cLevelsContainer->Visible() && w.tmrAnimLevels->Mode() == 0); ++i) hb.Advance(10);
  ASSERT_TRUE(w.cLevelsContainer->Visible());
  EXPECT_FALSE(w.cGameContainer->Visible());
  EXPECT_EQ(w.cLevelSelector->SelectedItem(), 1);
  EXPECT_TRUE(w.cLevelSelector->IsFocused());
}

TEST(LevelBrowserMath, PanelWheelSteps) {
  struct Case {
    int32_t delta, step;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 4}, Case{3, 9}, Case{5, 15}, Case{-1, -1}, Case{-2, -4},
                        Case{-3, -9}, Case{INT32_MAX, INT32_MAX}, Case{INT32_MIN, INT32_MIN}}) {
    EXPECT_EQ(LevelBrowser::PanelWheelStep(c.delta), c.step) << c.delta;
  }
}

// The grid, the bar and the wheel stay in step: every way of scrolling
// leaves the bar's Value equal to the grid's scroll offset.
TEST_F(LevelBrowserTest, ScrollBarAndGridStayInStepUnderWheelDragAndSelection) {
  UseLevels(60);
  winGame& w = Start();
  CloseLaunchInstructions(w);
  w.btnLevelList_Action();
  SettleSlide();
  ASSERT_TRUE(w.cLevelsContainer->Visible());
  ImageGrid& g = *w.cLevelSelector;
  cCustomScrollbar& bar = *w.scrLevel;
  ASSERT_GT(g.ScrollMax(), 0);
  EXPECT_EQ(bar.Maximum(), g.ScrollMax());
  EXPECT_EQ(bar.PageStep(), g.ScrollPageStep());

  // The wheel over the panel's rim (outside the grid): a notch moves the
  // 415-point page by 415^(2/3) = 55.6 pixels, 3 by nine notches.
  ASSERT_EQ(bar.PageStep(), 415);
  const fw::Rect panel = w.cLevelListContainer->Bounds();
  const int px = panel.Left + 2, py = panel.Top + 200;
  fw::headless::SendWheel(w, px, py, 0, 3);
  EXPECT_EQ(bar.Value(), 501);
  EXPECT_EQ(g.ScrollPosition(), 501);
  fw::headless::SendWheel(w, px, py, 0, -1);
  EXPECT_EQ(bar.Value(), 445);
  EXPECT_EQ(g.ScrollPosition(), 445);
  // Over the grid itself and over the bar: the same steps.
  const fw::Rect grid = g.Bounds();
  fw::headless::SendWheel(w, grid.Left + 100, grid.Top + 100, 0, 2);
  EXPECT_EQ(bar.Value(), 668);
  EXPECT_EQ(g.ScrollPosition(), 668);
  fw::headless::SendWheel(w, grid.Left + 100, grid.Top + 100, 0, -2);
  EXPECT_EQ(bar.Value(), 445);
  fw::headless::SendWheel(w, bar.Left() + 5, bar.Top() + 200, 0, 1);
  EXPECT_EQ(bar.Value(), 501);
  EXPECT_EQ(g.ScrollPosition(), 501);
  // Not past 0.
  fw::headless::SendWheel(w, px, py, 0, -3);
  EXPECT_EQ(bar.Value(), 0);
  EXPECT_EQ(g.ScrollPosition(), 0);

  // Dragging the bar's thumb down.
  const fw::Rect b = bar.Bounds();
  fw::headless::SendDrag(w, b.Left + b.Width / 2, b.Top + 10, b.Left + b.Width / 2, b.Top + 200);
  EXPECT_GT(bar.Value(), 0);
  EXPECT_EQ(g.ScrollPosition(), bar.Value());
  // Not past Maximum.
  for (int i = 0; i < 400; ++i) fw::headless::SendWheel(w, px, py, 0, 3);
  EXPECT_EQ(bar.Value(), bar.Maximum());
  EXPECT_EQ(g.ScrollPosition(), bar.Maximum());

  // Selecting the first entry with the keyboard scrolls the grid back up,
  // and the bar follows.
  hb.Advance(200);
  g.SetSelectedItem(0);
  hb.Advance(50);
  EXPECT_EQ(g.ScrollPosition(), 0);
  EXPECT_EQ(bar.Value(), 0);
}

TEST_F(LevelBrowserTest, ScrollingWithThumbnailsMissingHoldsInputUntilTheTailEnds) {
  UseLevels(60);
  winGame& w = Start();
  CloseLaunchInstructions(w);
  w.btnLevelList_Action();
  SettleSlide();
  ASSERT_FALSE(w.bAnimating);
  ASSERT_TRUE(w.cLevelSelector->PreviewsNeedUpdating());
  const fw::Rect panel = w.cLevelListContainer->Bounds();
  // Far enough down to bring rows without thumbnails into view.
  for (int i = 0; i < 8; ++i) fw::headless::SendWheel(w, panel.Left + 2, panel.Top + 200, 0, 1);
  ASSERT_LT(w.scrLevel->Value(), w.scrLevel->Maximum()) << "room left for the next step";
  EXPECT_TRUE(w.bAnimating);
  EXPECT_EQ(w.tmrAnimDone->Mode(), 1);
  // Each step rearms it: the tail ends 100 ms after the last one.
  auto rendered = [&w] {
    int n = 0;
    for (const ImageGridItem& it : w.cLevelSelector->Item) n += it.image != nullptr;
    return n;
  };
  const int before = rendered();
  hb.Advance(80);
  fw::headless::SendWheel(w, panel.Left + 2, panel.Top + 200, 0, 1);
  hb.Advance(80);
  EXPECT_TRUE(w.bAnimating);
  EXPECT_EQ(rendered(), before);  // no thumbnail while the user scrolls
  hb.Advance(30);
  EXPECT_FALSE(w.bAnimating);
  EXPECT_GT(rendered(), before);
}

TEST_F(LevelBrowserTest, PanelIsARoundedDarkCardWithALightRim) {
  UseLevels(3);
  winGame& w = Start();
  CloseLaunchInstructions(w);
  w.btnLevelList_Action();
  SettleSlide();
  hb.Advance(50);
  const fw::PicturePtr frame = hb.LastFrame(w);
  ASSERT_NE(frame, nullptr);
  const fw::Rect p = w.cLevelListContainer->Bounds();
  // Inside the panel, left of the grid: the card's colour.
  EXPECT_EQ(fw::RGBSurface(*frame).Pixel(p.Left + 2, p.Top + 100) & 0xFFFFFF, 0x1F1F1Fu);
  // The left rim.
  EXPECT_EQ(fw::RGBSurface(*frame).Pixel(p.Left, p.Top + 100) & 0xFFFFFF, 0xEEEEEEu);
  // The corner outside the rounding shows the backdrop, not the card.
  EXPECT_NE(fw::RGBSurface(*frame).Pixel(p.Left, p.Top) & 0xFFFFFF, 0x1F1F1Fu);
}

}  // namespace
