#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "PuzzleRenderTestAccess.h"
#include "support/ProcessState.h"
#include "support/TempHome.h"
#include "puzzle/AchievementCache.h"
#include "puzzle/CacheFileWriter.h"
#include "puzzle/CacheModule.h"
#include "puzzle/PuzzleObject.h"

using Access = PuzzleRenderTestAccess;
namespace fs = std::filesystem;

namespace {

fw::PicturePtr Square(int size, fw::Color colour) {
  fw::PicturePtr p = fw::Picture::Create(size, size);
  for (int y = 0; y < size; ++y) std::fill(p->Row(y), p->Row(y) + size, 0xFF000000u | colour);
  return p;
}

fw::Color Middle(const fw::PicturePtr& p) { return p->ConstRow(p->Height() / 2)[p->Width() / 2] & 0x00FFFFFFu; }

std::string Widths(const std::string& key) {
  for (const CacheModule::IndexEntry& e : CacheModule::IndexEntries())
    if (e.key == key) return e.widths.ToString();
  return "";
}

class LayerCacheTest : public ::testing::Test {
 protected:
  void TearDown() override {
    CacheFileWriter::Flush();
    AchievementManager::Cache_Clear();
  }
  fs::path File(const std::string& sizedKey) const { return home_.CacheFolder() / (sizedKey + ".dat"); }
  // Stores pictures as a render would, then forgets the memory cache, as a
  // new puzzle or a new run starts.
  void Store(const std::string& key, std::initializer_list<std::pair<int, fw::Color>> pictures) {
    for (auto [size, colour] : pictures) Access::Add(p_, key, Square(size, colour));
    CacheFileWriter::Flush();
    p_.sCacheKey.clear();
    p_.pCache.clear();
  }

  test_support::TempHome home_{test_support::HomeScope::CacheOnly};

  test_support::ProcessStateScope state_;
  PuzzleObject p_;
};

constexpr fw::Color kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

}  // namespace

TEST_F(LayerCacheTest, AnUnrecordedWidthIsScaledFromTheLargestAndKeptInMemoryOnly) {
  Store("1 3 0", {{40, kRed}, {80, kBlue}});
  const fw::PicturePtr scaled = Access::Lookup(p_, "1 3 0", 60, false);
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->Width(), 60);
  EXPECT_EQ(scaled->Height(), 60);
  EXPECT_EQ(Middle(scaled), kBlue);  // from "1 3 0 80.dat"
  EXPECT_EQ(Access::Lookup(p_, "1 3 0", 60, false), scaled);
  EXPECT_EQ(p_.sCacheKey, std::vector<std::string>{"1 3 0 60"});
  CacheFileWriter::Flush();
  EXPECT_FALSE(fs::exists(File("1 3 0 60")));
  EXPECT_EQ(Widths("1 3 0"), "40,80");

  // With the largest in memory, memory serves before the file.
  Access::Add(p_, "1 3 0", Square(80, kGreen));
  CacheFileWriter::Flush();
  p_.pCache.back() = Square(80, kRed);  // memory now differs from the file
  const fw::PicturePtr fromMemory = Access::Lookup(p_, "1 3 0", 70, false);
  ASSERT_TRUE(fromMemory);
  EXPECT_EQ(Middle(fromMemory), kRed);
}

TEST_F(LayerCacheTest, TheLargestRecordedWidthServesNotTheNearest) {
  Store("2 5 1", {{40, kRed}, {60, kGreen}, {80, kBlue}});
  const fw::PicturePtr picture = Access::Lookup(p_, "2 5 1", 50, false);
  ASSERT_TRUE(picture);
  EXPECT_EQ(Middle(picture), kBlue);
}

TEST_F(LayerCacheTest, RecordedWidthsReadOnlyTheirOwnFile) {
  Store("1 3 0", {{60, kRed}, {80, kBlue}});
  struct Case {
    int width;
    bool found;
    fw::Color colour;
  };
  for (const Case& c : {Case{60, true, kRed}, Case{80, true, kBlue}, Case{90, false, 0}}) {
    p_.sCacheKey.clear();
    p_.pCache.clear();
    const fw::PicturePtr picture = Access::Lookup(p_, "1 3 0", c.width, false);
    ASSERT_EQ(static_cast<bool>(picture), c.found) << c.width;
    if (picture) {
      EXPECT_EQ(Middle(picture), c.colour) << c.width;
    }
  }

  // A recorded width whose file is gone does not fall back to a larger one;
  // an unrecorded width whose larger file is gone does not try its own.
  p_.sCacheKey.clear();
  p_.pCache.clear();
  fs::remove(File("1 3 0 60"));
  EXPECT_EQ(Access::Lookup(p_, "1 3 0", 60, false), nullptr);
  ASSERT_TRUE(Square(70, kGreen)->Save(File("1 3 0 70")));
  fs::remove(File("1 3 0 80"));
  EXPECT_EQ(Access::Lookup(p_, "1 3 0", 70, false), nullptr);
  EXPECT_TRUE(p_.sCacheKey.empty());
}

TEST_F(LayerCacheTest, TheGlossKeepsItsTransparency) {
  fw::PicturePtr gloss = Square(80, 0xFFFFFF);
  fw::Picture* mask = gloss->Mask(true);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 80; ++x) mask->Row(y)[x] = 0xFF000000u | (uint32_t(y * 3) * 0x010101u);
  Access::Add(p_, "gloss", gloss);
  EXPECT_EQ(Widths("gloss"), "80");

  // From memory, scaled with its mask.
  const fw::PicturePtr small = Access::Lookup(p_, "gloss", 40, true);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->Width(), 40);
  ASSERT_TRUE(small->HasMask());
  EXPECT_NEAR(small->AlphaAt(20, 39), gloss->AlphaAt(40, 79), 6);

  // From the file, as read, whatever its size, under the asked key.
  CacheFileWriter::Flush();
  p_.sCacheKey.clear();
  p_.pCache.clear();
  const fw::PicturePtr read = Access::Lookup(p_, "gloss", 60, true);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Width(), 80);
  ASSERT_TRUE(read->HasMask());
  EXPECT_EQ(read->AlphaAt(5, 50), gloss->AlphaAt(5, 50));
  EXPECT_EQ(p_.sCacheKey, std::vector<std::string>{"gloss 60"});
  EXPECT_EQ(Access::Lookup(p_, "gloss", 60, true), read);
}

TEST_F(LayerCacheTest, AddingReplacesTheMemoryEntryAndTheFile) {
  Access::Add(p_, "1 2 1", Square(30, kRed));
  Access::Add(p_, "1 2 1", Square(30, kBlue));
  Access::Add(p_, "1 2 1", nullptr);  // nothing to keep: nothing happens
  EXPECT_EQ(p_.sCacheKey, std::vector<std::string>{"1 2 1 30"});
  CacheFileWriter::Flush();
  const fw::PicturePtr file = fw::Picture::Open(File("1 2 1 30"));
  ASSERT_TRUE(file);
  EXPECT_EQ(Middle(file), kBlue);
  EXPECT_EQ(Widths("1 2 1"), "30");
}

TEST_F(LayerCacheTest, TheGlobalListTouchesNoFileAndNoIndex) {
  p_.UseGlobalCache = true;
  const fw::PicturePtr layer = Square(30, kGreen);
  Access::Add(p_, "1 2 0", layer);
  Access::Add(p_, "1 2 0", nullptr);
  EXPECT_EQ(AchievementManager::Cache_Lookup("1 2 0 30"), layer);
  EXPECT_EQ(Access::Lookup(p_, "1 2 0", 30, false), layer);
  EXPECT_EQ(Access::Lookup(p_, "1 2 0", 20, false), nullptr);  // no scaling between widths
  EXPECT_TRUE(p_.sCacheKey.empty());
  EXPECT_TRUE(CacheModule::IndexEntries().empty());
  CacheFileWriter::Flush();
  EXPECT_FALSE(fs::exists(File("1 2 0 30")));

  const fw::PicturePtr other = Square(30, kRed);
  AchievementManager::Cache_Add("1 2 0 30", other);
  EXPECT_EQ(AchievementManager::Cache_Count(), 1u);
  EXPECT_EQ(AchievementManager::Cache_Lookup("1 2 0 30"), other);
  AchievementManager::Cache_Clear();
  EXPECT_EQ(AchievementManager::Cache_Lookup("1 2 0 30"), nullptr);
  EXPECT_EQ(AchievementManager::Cache_Count(), 0u);
}

TEST_F(LayerCacheTest, AGarbageLayerFileIsDrawnAgainAndReplaced) {
  fs::create_directories(home_.CacheFolder());
  std::ofstream(File("1 3 0 40"), std::ios::binary) << "not a picture";
  auto p = std::make_unique<PuzzleObject>();
  p->SetWidth(40);
  p->SetHeight(40);
  p->SetGradientStyle1(3);
  p->SetHueShift(0);
  ASSERT_TRUE(p->Image());
  CacheFileWriter::Flush();
  const fw::PicturePtr file = fw::Picture::Open(File("1 3 0 40"));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Width(), 40);
}

TEST_F(LayerCacheTest, AnUnusableCacheFolderLeavesTheMemoryCacheWorking) {
  // A file where the folder should be: nothing can be created inside it.
  fs::remove_all(home_.CacheFolder());
  std::ofstream(home_.CacheFolder()) << "in the way";
  ASSERT_TRUE(fs::is_regular_file(home_.CacheFolder()));
  auto p = std::make_unique<PuzzleObject>();
  p->SetWidth(40);
  p->SetHeight(40);
  p->UseCaching = true;
  ASSERT_TRUE(p->Image());
  const int64_t drawn = Access::PicturesDrawn(*p);
  p->SetSlideHorizontal(p->SlideHorizontal() + 7);
  ASSERT_TRUE(p->Image());
  EXPECT_EQ(Access::PicturesDrawn(*p), drawn);
  EXPECT_EQ(p->sCacheKey.size(), 3u);
  p->ClearCache();
  CacheFileWriter::Flush();
  EXPECT_TRUE(fs::is_regular_file(home_.CacheFolder()));
}

TEST_F(LayerCacheTest, AFileStillBeingWrittenIsWaitedFor) {
  // Files are written in the background; a lookup right after a store must
  // still find them.
  for (int i = 0; i < 5; ++i) {
    const std::string key = "1 4 " + std::to_string(i);
    Access::Add(p_, key, Square(300, kGreen));
    p_.sCacheKey.clear();
    p_.pCache.clear();
    const fw::PicturePtr read = Access::Lookup(p_, key, 300, false);
    ASSERT_TRUE(read) << i;
    EXPECT_EQ(Middle(read), kGreen);
  }

  // A picture handed over for writing may change afterwards: the file keeps
  // what it was when it was handed over.
  const fw::PicturePtr thumbnail = Square(20, kRed);
  CacheFileWriter::SaveLater(thumbnail, File("list x 20"));
  for (int y = 0; y < 20; ++y) std::fill(thumbnail->Row(y), thumbnail->Row(y) + 20, 0xFF000000u | kBlue);
  CacheFileWriter::WaitFor(File("list x 20"));
  const fw::PicturePtr file = fw::Picture::Open(File("list x 20"));
  ASSERT_TRUE(file);
  EXPECT_EQ(Middle(file), kRed);
}

// Widths passed through and hues turned to add layers for the whole puzzle:
// the memory cache keeps the most recently used within its bytes, and what
// it forgets is read from the cache folder again.
TEST_F(LayerCacheTest, TheMemoryCacheForgetsTheLeastRecentlyUsedBeyondItsBytes) {
  const int side = 1000;  // 4 MB a layer
  const int64_t layerBytes = int64_t(side) * side * 4;
  auto bytes = [&] {
    int64_t total = 0;
    for (const fw::PicturePtr& p : p_.pCache) total += int64_t(p->Stride()) * p->Height();
    return total;
  };
  Access::Add(p_, "1 2 0", Square(side, kRed));
  const int layers = static_cast<int>(PuzzleObject::kMemoryCacheBytes / layerBytes) + 4;
  for (int i = 1; i <= layers; ++i) {
    Access::Add(p_, "1 " + std::to_string(10 + i) + " 0", Square(side, kBlue));
    // The first layer is used again and again: it stays.
    ASSERT_TRUE(Access::Lookup(p_, "1 2 0", side, false)) << i;
    EXPECT_LE(bytes(), PuzzleObject::kMemoryCacheBytes) << i;
  }
  EXPECT_EQ(p_.sCacheKey.back(), "1 2 0 1000");
  EXPECT_EQ(Middle(p_.pCache.back()), kRed);
  EXPECT_LT(p_.pCache.size(), static_cast<size_t>(layers));
  EXPECT_EQ(std::count(p_.sCacheKey.begin(), p_.sCacheKey.end(), "1 11 0 1000"), 0) << "the oldest went";
  // A forgotten layer comes back from its file.
  CacheFileWriter::Flush();
  const fw::PicturePtr again = Access::Lookup(p_, "1 11 0", side, false);
  ASSERT_TRUE(again);
  EXPECT_EQ(Middle(again), kBlue);
}
