// The grid announces the previews of every on-screen entry to its source at
// the first render of a pass, so the source can make them side by side; the
// entries still receive them one call at a time, in call order.
#include <gtest/gtest.h>

#include "controls/LevelThumbnailSource.h"
#include "grid_test_support.h"
#include "puzzle/AchievementCache.h"
#include "puzzle/AchievementCache.h"

using namespace grid_test;

namespace {

struct PreparingPreviews : FakePreviews {
  std::vector<std::vector<std::string>> batches;  // level keys of each announcement
  void PreparePreviews(const std::vector<std::pair<std::string, std::string>>& keysAndTexts, int32_t) override {
    std::vector<std::string> keys;
    for (const auto& [key, text] : keysAndTexts) keys.push_back(key);
    batches.push_back(keys);
  }
};

bool SamePixels(const fw::PicturePtr& a, const fw::PicturePtr& b) {
  if (a->Width() != b->Width() || a->Height() != b->Height()) return false;
  for (int y = 0; y < a->Height(); ++y)
    for (int x = 0; x < a->Width(); ++x)
      if ((a->ConstRow(y)[x] & 0x00FFFFFFu) != (b->ConstRow(y)[x] & 0x00FFFFFFu)) return false;
  return true;
}

void Redraw(GridWindow& w) {
  w.grid->BufferDirty = true;
  w.grid->Refresh(false);
  w.Flush();
}

class GridPrepare : public ::testing::Test {
 protected:
  test_support::TempHome cacheHome{test_support::HomeScope::CacheOnly};
};

}  // namespace

TEST_F(GridPrepare, TheFirstRenderAnnouncesEveryVisibleEntryOnce) {
  GridWindow w;
  auto source = std::make_shared<PreparingPreviews>();
  w.grid->SetPreviewSource(source);
  w.Show(1);
  w.AddEntries(20);  // rows 0 to 3 of 4 entries are on screen
  Redraw(w);

  ASSERT_TRUE(w.grid->ItemPreviewUpdater(5));
  ASSERT_EQ(source->batches.size(), 1u);
  ASSERT_EQ(source->batches[0].size(), 16u);
  EXPECT_EQ(source->batches[0][0], source->requests[0].key) << "the entry asked for comes first";
  for (int i = 0; i < 16; ++i) {
    if (i == 5) continue;
    EXPECT_TRUE(w.grid->ItemPreviewUpdater(i));
  }
  EXPECT_EQ(source->batches.size(), 1u) << "announced once";
  ASSERT_EQ(source->requests.size(), 16u);
  EXPECT_EQ(source->requests[1].key, "1 0 0 F") << "handed over in call order";

  // Off screen until scrolled: the newly visible entries form a new batch.
  w.grid->SetScrollPosition(w.grid->ScrollMax());
  w.Flush();
  EXPECT_TRUE(w.grid->ItemPreviewUpdater(16));
  ASSERT_EQ(source->batches.size(), 2u);
  EXPECT_EQ(source->batches[1].size(), 4u);

  // A new size forgets the previews: everything visible is announced again.
  w.grid->SetSize(64);
  Redraw(w);
  EXPECT_TRUE(w.grid->ItemPreviewUpdater(16));
  EXPECT_EQ(source->batches.size(), 3u);
}

// With the level thumbnails: the batch renders every visible entry, and the
// pictures the entries then receive are those a render one by one gives.
TEST_F(GridPrepare, BatchedThumbnailsEqualThoseRenderedOneByOne) {
  auto run = [&](bool batched) {
    AchievementManager::ResetPictureState();
    test_support::TempHome home{test_support::HomeScope::CacheOnly};
    GridWindow w;
    struct OneByOne : LevelThumbnailSource {
      void PreparePreviews(const std::vector<std::pair<std::string, std::string>>&, int32_t) override {}
    };
    std::shared_ptr<ImageGridPreviewSource> source;
    if (batched) source = std::make_shared<LevelThumbnailSource>();
    else source = std::make_shared<OneByOne>();
    w.grid->SetPreviewSource(source);
    w.Show(1);
    for (const char* key : {"5 5 0 F", "3 4 0 T", "2 20 1 T", "4 3 2 F", "0 50 1 T", "1 2 0 F"})
      w.grid->AddItem(key, "", true, "");
    Redraw(w);
    std::vector<fw::PicturePtr> pictures;
    EXPECT_TRUE(w.grid->ItemPreviewUpdater(0));
    EXPECT_EQ(AchievementManager::sPreviewKey.size(), batched ? 6u : 1u) << "made by the first call";
    for (int i = 0; i < 6; ++i) {
      if (i > 0) {
        EXPECT_TRUE(w.grid->ItemPreviewUpdater(i)) << i;
      }
      pictures.push_back(w.grid->Item[i].image);
    }
    return pictures;
  };
  const std::vector<fw::PicturePtr> one = run(false), batch = run(true);
  AchievementManager::ResetPictureState();
  ASSERT_EQ(one.size(), batch.size());
  for (size_t i = 0; i < one.size(); ++i) {
    ASSERT_TRUE(one[i] && batch[i]) << i;
    EXPECT_TRUE(SamePixels(one[i], batch[i])) << "entry " << i;
  }
}
