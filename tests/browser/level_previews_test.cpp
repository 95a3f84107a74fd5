// Thumbnails rendered in passes: only entries on screen, at least one per
// pass, the pass ends by its budget, random order covering everything, held
// during animations, stopped when the browser hides, and rendered again for
// a retina multiple of 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "browser/LevelBrowserFixture.h"
#include "browser/LevelBrowserMath.h"
#include "puzzle/AchievementCache.h"

namespace {

// The pass rule on a clock of its own: renders at the given tick costs.
TEST(LevelPreviewPass, EndsAfterTheRenderThatFinishesMoreThanFifteenTicksIn) {
  struct Case {
    int cost;      // ticks per render
    int expected;  // thumbnails in the pass
  };
  for (const Case& c : {Case{5, 4}, Case{6, 3}, Case{8, 2}, Case{15, 2}, Case{16, 1}, Case{40, 1}, Case{0, 10}}) {
    SCOPED_TRACE(c.cost);
    int32_t clock = 1000;
    std::vector<int32_t> order(10);
    for (int i = 0; i < 10; ++i) order[i] = i;
    const int32_t n = LevelBrowser::RunPreviewPass(
        order, [&](int32_t) { clock += c.cost; return true; }, [&] { return clock; });
    EXPECT_EQ(n, c.expected);
  }
}

TEST(LevelPreviewPass, EntriesThatNeedNothingCostNoTimeCheck) {
  int32_t clock = 0;
  int checks = 0;
  std::vector<int32_t> order{0, 1, 2, 3, 4, 5};
  const int32_t n = LevelBrowser::RunPreviewPass(
      order, [&](int32_t i) { return i == 4; }, [&] { ++checks; return clock; });
  EXPECT_EQ(n, 1);
  EXPECT_EQ(checks, 2);  // the start and after the one render
  EXPECT_EQ(LevelBrowser::RunPreviewPass({}, [](int32_t) { return true; }, [] { return 0; }), 0);
}

TEST(LevelPreviewPass, OrderIsAPermutationAndVaries) {
  std::set<std::vector<int32_t>> seen;
  std::set<int32_t> firsts;
  for (int run = 0; run < 200; ++run) {
    std::vector<int32_t> o = LevelBrowser::ShuffledOrder(8);
    std::vector<int32_t> sorted = o;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    seen.insert(o);
    firsts.insert(o[0]);
  }
  EXPECT_GT(seen.size(), 150u);
  EXPECT_EQ(firsts.size(), 8u);
  EXPECT_TRUE(LevelBrowser::ShuffledOrder(0).empty());
}

// Thumbnails from here: a plain picture of the size asked for, each render
// taking `cost` ticks of the test clock; every request is recorded.
class FakePreviews : public ImageGridPreviewSource {
 public:
  FakePreviews(fw::headless::HeadlessBackend& hb, int cost) : hb(hb), cost(cost) {}
  fw::PicturePtr GetPreview(const std::string& key, const std::string&, int32_t size) override {
    keys.push_back(key);
    sizes.push_back(size);
    hb.Clock().AdvanceTicks(cost);
    fw::PicturePtr p = fw::Picture::Create(size, size);
    p->GetGraphics().ForeColor = 0x00A0FF;
    p->GetGraphics().FillRect(0, 0, size, size);
    return p;
  }
  fw::headless::HeadlessBackend& hb;
  int cost;
  std::vector<std::string> keys;
  std::vector<int32_t> sizes;
};

class LevelPreviewsTest : public LevelBrowserTest {
 protected:
  // Opens the browser with `levels` levels and the fake thumbnails, and
  // stops right after the slide, before the 100 ms tail has let the passes in.
  winGame& Open(int levels, int cost) {
    UseLevels(levels);
    winGame& w = Start();
    CloseLaunchInstructions(w);
    fake = std::make_shared<FakePreviews>(hb, cost);
    w.cLevelSelector->SetPreviewSource(fake);
    for (int i = 0; i < levels; ++i) index[Key(i)] = i;
    w.btnLevelList_Action();
    while (w.tmrAnimLevels->Mode() != 0) hb.Advance(10);
    return w;
  }
  // The loop in 10 ms steps (each fake render moves the clock on) until
  // the tail has run and the passes have stopped.
  void RunPasses(winGame& w) {
    hb.Advance(10);
    for (int i = 0; i < 500 && (w.tmrUpdateLevelPreview->Mode() != 0 || w.tmrAnimDone->Mode() != 0 || w.bAnimating);
         ++i)
      hb.Advance(10);
  }
  std::vector<int> Rendered() const {
    std::vector<int> r;
    for (const std::string& k : fake->keys) r.push_back(index.at(k));
    return r;
  }
  static std::set<int> OnScreen(winGame& w) {
    std::set<int> s;
    for (int i = 0; i < w.cLevelSelector->ItemCount(); ++i)
      if (w.cLevelSelector->Item[i].onscreen) s.insert(i);
    return s;
  }
  std::shared_ptr<FakePreviews> fake;
  std::map<std::string, int> index;
};

TEST_F(LevelPreviewsTest, PassesWaitForTheTailThenFillTheScreenInRandomOrderWithinTheBudget) {
  winGame& w = Open(60, 6);
  // During the slide and its tail nothing was rendered.
  EXPECT_TRUE(fake->keys.empty());
  hb.Advance(99);
  EXPECT_TRUE(fake->keys.empty());
  EXPECT_TRUE(w.bAnimating);

  hb.Advance(1);  // the tail ends and switches the passes on
  ASSERT_FALSE(w.bAnimating);
  ASSERT_EQ(w.tmrUpdateLevelPreview->Mode(), 2);
  const std::set<int> screen = OnScreen(w);
  ASSERT_GE(screen.size(), 8u);
  ASSERT_LT(screen.size(), 60u);

  // Pass by pass: 6 ticks a render, so three per pass (18 > 15).
  std::vector<size_t> perPass;
  for (int guard = 0; guard < 100 && w.tmrUpdateLevelPreview->Mode() != 0; ++guard) {
    const size_t before = fake->keys.size();
    w.tmrUpdateLevelPreview_Action();
    perPass.push_back(fake->keys.size() - before);
  }
  ASSERT_GE(perPass.size(), 2u);
  for (size_t i = 0; i + 2 < perPass.size(); ++i) EXPECT_EQ(perPass[i], 3u) << i;
  EXPECT_EQ(perPass.back(), 0u);  // the pass that finds nothing ends the passes
  EXPECT_EQ(w.tmrUpdateLevelPreview->Mode(), 0);

  // Exactly the entries on screen, each once, not in grid order.
  std::vector<int> order = Rendered();
  EXPECT_EQ(std::set<int>(order.begin(), order.end()), screen);
  EXPECT_EQ(order.size(), screen.size());
  EXPECT_FALSE(std::is_sorted(order.begin(), order.end()));
  for (int i = 0; i < 60; ++i) EXPECT_EQ(w.cLevelSelector->Item[i].image != nullptr, screen.count(i) == 1) << i;
}

TEST_F(LevelPreviewsTest, ASlowRenderStillGivesOneThumbnailPerPass) {
  winGame& w = Open(20, 40);
  hb.Advance(100);
  w.tmrUpdateLevelPreview_Action();
  EXPECT_EQ(fake->keys.size(), 1u);
  w.tmrUpdateLevelPreview_Action();
  EXPECT_EQ(fake->keys.size(), 2u);
}

TEST_F(LevelPreviewsTest, ScrollingToMissingThumbnailsRendersThemNext) {
  winGame& w = Open(60, 1);
  RunPasses(w);
  ASSERT_EQ(w.tmrUpdateLevelPreview->Mode(), 0);
  const size_t first = fake->keys.size();
  // Down to the end of the list with the bar.
  w.scrLevel->SetValue(w.scrLevel->Maximum());
  EXPECT_TRUE(w.bAnimating);
  hb.Advance(50);
  EXPECT_EQ(fake->keys.size(), first);  // held while scrolling
  RunPasses(w);
  const std::set<int> screen = OnScreen(w);
  EXPECT_TRUE(screen.count(59));
  for (int i : screen) EXPECT_NE(w.cLevelSelector->Item[i].image, nullptr) << i;
  EXPECT_GT(fake->keys.size(), first);
}

// With every thumbnail there, a scroll has nothing to hold back: input is
// not held, and no tail or pass follows.
TEST_F(LevelPreviewsTest, ScrollingWithEveryThumbnailThereHoldsNothing) {
  winGame& w = Open(60, 1);
  RunPasses(w);
  const fw::PicturePtr thumbnail = fw::Picture::Create(96, 96);
  for (ImageGridItem& it : w.cLevelSelector->Item) {
    if (it.image) continue;
    it.image = thumbnail;
    it.image_retina = 1;
  }
  ASSERT_FALSE(w.cLevelSelector->PreviewsNeedUpdating());
  ASSERT_FALSE(w.bAnimating);
  const size_t made = fake->keys.size();
  w.scrLevel->SetValue(w.scrLevel->Maximum());
  ASSERT_EQ(w.cLevelSelector->ScrollPosition(), w.scrLevel->Maximum());
  EXPECT_FALSE(w.bAnimating);
  EXPECT_EQ(w.tmrAnimDone->Mode(), 0);
  hb.Advance(200);
  EXPECT_EQ(w.tmrUpdateLevelPreview->Mode(), 0);
  EXPECT_EQ(fake->keys.size(), made);
}

TEST_F(LevelPreviewsTest, EveryEntryOnScreenGetsItsThumbnailAndTheSharedLayersAreDropped) {
  winGame& w = Open(8, 2);  // all on one screen
  AchievementManager::Cache_Add("layer 96", fw::Picture::Create(4, 4));
  RunPasses(w);
  EXPECT_EQ(w.tmrUpdateLevelPreview->Mode(), 0);
  EXPECT_FALSE(w.cLevelSelector->PreviewsNeedUpdating());
  EXPECT_EQ(AchievementManager::Cache_Count(), 0u);
  // The frame shows the pictures in the cells.
  const ImageGridItem& it = w.cLevelSelector->Item[0];
  const fw::Rect g = w.cLevelSelector->Bounds();
  const fw::PicturePtr f = hb.LastFrame(w);
  EXPECT_EQ(fw::RGBSurface(*f).Pixel(g.Left + it.x + it.w / 2, g.Top + it.y + it.h / 2) & 0xFFFFFF, 0x00A0FFu);

  // Opening again when every thumbnail is there: one pass, nothing made.
  w.btnLevelList_Action();
  RunPasses(w);
  const size_t made = fake->keys.size();
  w.btnLevelList_Action();
  RunPasses(w);
  EXPECT_EQ(fake->keys.size(), made);
  EXPECT_EQ(w.tmrUpdateLevelPreview->Mode(), 0);
}

TEST_F(LevelPreviewsTest, OffScreenEntriesStillMissingKeepTheSharedLayers) {
  winGame& w = Open(60, 1);
  AchievementManager::Cache_Add("layer 96", fw::Picture::Create(4, 4));
  RunPasses(w);
  EXPECT_EQ(w.tmrUpdateLevelPreview->Mode(), 0);
  EXPECT_TRUE(w.cLevelSelector->PreviewsNeedUpdating());
  EXPECT_GT(AchievementManager::Cache_Count(), 0u);
}

TEST_F(LevelPreviewsTest, NoPassDuringAnAnimationAndOneLastPassOnceTheBrowserHides) {
  winGame& w = Open(60, 6);
  hb.Advance(100);
  w.bAnimating = true;  // a transition runs
  w.tmrUpdateLevelPreview_Action();
  EXPECT_TRUE(fake->keys.empty());
  EXPECT_EQ(w.tmrUpdateLevelPreview->Mode(), 2);
  w.bAnimating = false;

  w.cLevelsContainer->SetVisible(false);
  w.tmrUpdateLevelPreview_Action();
  EXPECT_EQ(fake->keys.size(), 3u);
  EXPECT_EQ(w.tmrUpdateLevelPreview->Mode(), 0);
}

TEST_F(LevelPreviewsTest, RetinaMultipleTwoRendersTheThumbnailsAgain) {
  winGame& w = Open(8, 1);
  RunPasses(w);
  ASSERT_FALSE(w.cLevelSelector->PreviewsNeedUpdating());
  for (int32_t s : fake->sizes) EXPECT_EQ(s, 96);
  const size_t first = fake->keys.size();

  hb.SetRetinaMultiple(2);
  hb.Advance(50);
  EXPECT_TRUE(w.cLevelSelector->PreviewsNeedUpdating());
  // A scroll step (or a resize) brings the passes back.
  w.cLevelSelector->SetScrollPosition(1);
  RunPasses(w);
  EXPECT_FALSE(w.cLevelSelector->PreviewsNeedUpdating());
  ASSERT_EQ(fake->keys.size(), first + 8);
  for (size_t i = first; i < fake->sizes.size(); ++i) EXPECT_EQ(fake->sizes[i], 192);
  for (const ImageGridItem& it : w.cLevelSelector->Item) EXPECT_EQ(it.image_retina, 2);
}

}  // namespace
