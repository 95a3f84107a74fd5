// Rendering on the worker pool: the composite in bands of rows, the layers
// and the gloss drawn side by side, give exactly the pixels of one thread;
// the cache index follows in the background.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>

#include "PuzzleRenderTestAccess.h"
#include "support/ProcessState.h"
#include "support/TempHome.h"
#include "support/WorkerStall.h"
#include "effects/RenderPool.h"
#include "framework/Files.h"
#include "puzzle/AchievementCache.h"
#include "puzzle/CacheFileWriter.h"
#include "puzzle/CacheModule.h"
#include "puzzle/AchievementCache.h"
#include "puzzle/PuzzleObject.h"
#include "puzzle/RenderPasses.h"
#include "puzzle/RenderRules.h"

namespace fs = std::filesystem;
using Access = PuzzleRenderTestAccess;

namespace {

// Limits the pool for one scope; the whole pool cuts even small pictures
// into bands, so band edges fall inside every picture of the tests.
struct PoolLimit {
  explicit PoolLimit(int n) : smallPicture(RenderPool::SmallPicturePixels()) {
    RenderPool::SetThreadLimit(n);
    if (n == 0) RenderPool::SetSmallPicturePixels(0);
  }
  ~PoolLimit() {
    RenderPool::SetThreadLimit(0);
    RenderPool::SetSmallPicturePixels(smallPicture);
  }
  int64_t smallPicture;
};

// The first differing pixel as "x,y", or "" when both are the same.
std::string FirstDifference(const fw::Picture& a, const fw::Picture& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return "size";
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if ((a.ConstRow(y)[x] & 0x00FFFFFFu) != (b.ConstRow(y)[x] & 0x00FFFFFFu))
        return std::to_string(x) + "," + std::to_string(y);
  return "";
}

// Composed rows that differ everywhere, from a seed.
RenderPasses::RowComposer NoiseRows(int w, unsigned seed) {
  return [w, seed](int y, uint32_t* row) {
    std::mt19937 rng(seed * 7919u + static_cast<unsigned>(y));
    for (int x = 0; x < w; ++x) row[x] = 0xFF000000u | (rng() & 0x00FFFFFFu);
  };
}

}  // namespace

// Bands of every height, down to bands thinner than the wire-frame margin,
// give the rows of the single sweep.
TEST(RenderInBands, ComposedRowsEqualTheSingleSweep) {
  RenderPasses::ChannelTable edge;
  RenderPasses::MakeTable(RenderRules::WireFrameEdgeMap(), edge);
  for (auto [w, h] : {std::pair{1, 1}, {7, 5}, {33, 40}, {101, 97}, {400, 67}, {13, 250}}) {
    for (int d : {0, 1, 2, 3}) {
      const RenderPasses::ChannelTable* none = nullptr;
      for (const RenderPasses::ChannelTable* table : {none, static_cast<const RenderPasses::ChannelTable*>(&edge)}) {
        const auto compose = NoiseRows(w, static_cast<unsigned>(w + 3 * h + d));
        fw::PicturePtr expected = fw::Picture::Create(w, h);
        RenderPasses::ComposeRows(*expected, compose, d, table, 1);
        for (int bands : {2, 3, 5, 8, 16, h}) {
          fw::PicturePtr banded = fw::Picture::Create(w, h);
          RenderPasses::ComposeRows(*banded, compose, d, table, bands);
          ASSERT_EQ(FirstDifference(*expected, *banded), "")
              << w << "x" << h << " d " << d << " bands " << bands << (table ? " edge" : "");
        }
      }
    }
  }
}

namespace {

struct Design {
  int32_t style1, style2, contrast;
  bool wire;
  int32_t hue, slideH, slideV;
};

struct Rendered {
  fw::PicturePtr picture, layer1, layer2, gloss, warm;
};

// A cold render in a fresh cache, then a warm one after a slide step, with
// the pool limited to threads (0: the whole pool).
Rendered RenderFresh(int size, const Design& d, int threads) {
  PoolLimit pool(threads);
  test_support::TempHome home{test_support::HomeScope::CacheOnly};
  test_support::ProcessStateScope state;
  AchievementManager::Cache_Clear();
  PuzzleObject p;
  p.UseGlobalCache = true;  // layers in memory only: nothing read back from files
  p.SetWidth(size);
  p.SetHeight(size);
  p.MaximumResolution = size;
  p.SetGradientStyle1(d.style1);
  p.SetGradientStyle2(d.style2);
  p.ContrastMode = d.contrast;
  p.SetWireFrame(d.wire);
  p.SetHueShift(d.hue);
  p.SetSlideHorizontal(d.slideH);
  p.SetSlideVertical(d.slideV);
  p.UseCaching = true;
  Rendered r;
  fw::PicturePtr cold = p.Image();
  if (!cold) return r;
  r.picture = fw::Picture::Create(size, size);
  RenderPasses::Blit(*r.picture, *cold, 0, 0);
  r.layer1 = Access::Layer1(p);
  r.layer2 = Access::Layer2(p);
  r.gloss = Access::Overlay(p);
  p.SetSlideHorizontal(d.slideH + 13);
  p.SetSlideVertical(d.slideV - 29);
  r.warm = p.Image();
  return r;
}

}  // namespace

// The whole render, cold and warm, on the pool and on one thread: every
// style (tiled or not, white-and-black layer 2), every contrast mode, with
// and without the wire frame, at odd and even sizes on both sides of the
// wire-frame distance steps (399: 1, 400: 2, 401: 3 pixels).
TEST(RenderInBands, TheWholeRenderEqualsTheOneThreadRender) {
  const Design designs[] = {
      {3, 4, 0, true, 1, 37, 58},  {5, 2, 1, true, 0, 99, 1},  {2, 30, 2, true, 2, 50, 50},
      {4, 5, 0, false, 0, 12, 87}, {0, 50, 1, true, 1, 0, 0},  {1, 3, 7, false, 2, -13, 250},
  };
  for (int size : {57, 399, 400, 401}) {
    for (const Design& d : designs) {
      SCOPED_TRACE("size " + std::to_string(size) + " styles " + std::to_string(d.style1) + "/" +
                   std::to_string(d.style2) + " contrast " + std::to_string(d.contrast) + (d.wire ? " wire" : ""));
      const Rendered one = RenderFresh(size, d, 1);
      const Rendered many = RenderFresh(size, d, 0);
      ASSERT_TRUE(one.picture && many.picture && one.warm && many.warm);
      EXPECT_EQ(FirstDifference(*one.layer1, *many.layer1), "") << "layer 1";
      EXPECT_EQ(FirstDifference(*one.layer2, *many.layer2), "") << "layer 2";
      ASSERT_TRUE(one.gloss && many.gloss);
      EXPECT_EQ(FirstDifference(*one.gloss->Mask(false), *many.gloss->Mask(false)), "") << "gloss";
      EXPECT_EQ(FirstDifference(*one.picture, *many.picture), "") << "cold";
      EXPECT_EQ(FirstDifference(*one.warm, *many.warm), "") << "warm";
    }
  }
}

// A large board: many bands, the wire frame at 3 pixels.
TEST(RenderInBands, ALargeBoardEqualsTheOneThreadRender) {
  const Design d{3, 4, 0, true, 1, 37, 58};
  const Rendered one = RenderFresh(1001, d, 1);
  const Rendered many = RenderFresh(1001, d, 0);
  ASSERT_TRUE(one.picture && many.picture);
  EXPECT_EQ(FirstDifference(*one.picture, *many.picture), "");
  EXPECT_EQ(FirstDifference(*one.warm, *many.warm), "");
}

// The end of a render hands the cache index to the background writer.
TEST(IndexInTheBackground, ARenderLeavesTheIndexToTheWriter) {
  test_support::TempHome home{test_support::HomeScope::CacheOnly};
  test_support::ProcessStateScope state;
  {
    PuzzleObject p;
    p.SetWidth(120);
    p.SetHeight(120);
    p.UseCaching = false;  // the render ends by clearing the cache, which stores the index
    ASSERT_TRUE(p.Image());
    EXPECT_TRUE(CacheModule::multiKeysSaved);
  }
  CacheFileWriter::Flush();
  const std::optional<std::string> bytes = fw::ReadFile(home.CacheFolder() / "cache.db");
  ASSERT_TRUE(bytes);
  EXPECT_NE(bytes->find("gloss"), std::string::npos);
  EXPECT_NE(bytes->find("120"), std::string::npos);
}

TEST(IndexInTheBackground, AFailedBackgroundWriteCountsAsAFailedWrite) {
  test_support::TempHome home{test_support::HomeScope::CacheOnly};
  test_support::ProcessStateScope state;
  // A folder where the index file should be: no write can replace it.
  fs::create_directories(home.CacheFolder() / "cache.db");
  CacheModule::multiKey_addResolution("1 3 0", 800);
  CacheModule::MultiKeys_StoreLater();
  EXPECT_TRUE(CacheModule::multiKeysSaved) << "marked at the hand-over";
  CacheFileWriter::Flush();
  CacheModule::MultiKeys_Store();
  EXPECT_TRUE(CacheModule::multiKeysWriteFailed) << "the store noted the failure";

  // The store at quit tries again.
  fs::remove(home.CacheFolder() / "cache.db");
  CacheModule::MultiKeys_Store(true);
  EXPECT_FALSE(CacheModule::multiKeysWriteFailed);
  EXPECT_EQ(fw::ReadFile(home.CacheFolder() / "cache.db"), std::string("\x01\x05" "1 3 0" "\x03" "800"));

  // A change handed over later is written by the writer.
  CacheModule::multiKey_addResolution("1 3 0", 400);
  CacheModule::MultiKeys_StoreLater();
  CacheFileWriter::Flush();
  EXPECT_EQ(fw::ReadFile(home.CacheFolder() / "cache.db"), std::string("\x01\x05" "1 3 0" "\x07" "400,800"));
  CacheModule::MultiKeys_Store();
  EXPECT_FALSE(CacheModule::multiKeysWriteFailed);
}

// A synchronous store never lands before a background one handed over
// earlier: the file holds the later index.
TEST(IndexInTheBackground, AStoreWaitsForAnEarlierHandOver) {
  test_support::TempHome home{test_support::HomeScope::CacheOnly};
  test_support::ProcessStateScope state;
  CacheModule::multiKey_addResolution("a", 400);
  CacheModule::MultiKeys_StoreLater();
  CacheModule::multiKey_addResolution("a", 800);
  CacheModule::MultiKeys_Store();
  CacheFileWriter::Flush();
  EXPECT_EQ(fw::ReadFile(home.CacheFolder() / "cache.db"), std::string("\x01\x01" "a" "\x07" "400,800"));
}

// A new puzzle after a render that recorded a new width (ClearCache) hands
// the index to the writer and returns while an earlier write of the index
// is still held: the window's thread never waits for the disk there. The
// index lands once the writer is let go.
TEST(IndexInTheBackground, ANewPuzzleHandsTheIndexOverWithoutWaitingForTheDisk) {
  test_support::TempHome home{test_support::HomeScope::CacheOnly};
  test_support::ProcessStateScope state;
  const fs::path index = home.CacheFolder() / "cache.db";
  CacheModule::multiKey_addResolution("a", 400);
  {
    // Long enough that a new puzzle that waited would find the held write
    // over and its own index on disk when it returns.
    test_support::WorkerStall held("cache files", index.string(), std::chrono::seconds(5));
    CacheModule::MultiKeys_StoreLater();
    held.WaitUntilTaken();
    CacheModule::multiKey_addResolution("a", 800);
    PuzzleObject p;
    p.NewGame();
    EXPECT_FALSE(fs::exists(index)) << "the new puzzle waited for the held write";
  }
  CacheFileWriter::Flush();
  EXPECT_EQ(fw::ReadFile(index), std::string("\x01\x01" "a" "\x07" "400,800"));
}

// Thumbnails rendered side by side: remembered in the order asked, written
// to their files, and handed out from memory by GetPreview afterwards.
TEST(ThumbnailsSideBySide, PreparedThumbnailsAreRememberedInOrderAndWritten) {
  test_support::TempHome home{test_support::HomeScope::CacheOnly};
  test_support::ProcessStateScope state;
  AchievementManager::ResetPictureState();
  auto text = [](int style1, int style2, int hue) {
    PuzzleObject p;
    p.SetGradientStyle1(style1);
    p.SetGradientStyle2(style2);
    p.SetHueShift(hue);
    p.SetWireFrame(style1 % 2 == 0);
    return p.ToString();
  };
  const std::vector<AchievementManager::PreviewRequest> requests = {
      {"a", text(3, 4, 1), 48}, {"b", text(5, 20, 0), 48}, {"c", text(2, 5, 2), 48},
      {"b", text(4, 3, 1), 48},  // a second request for b: left to GetPreview
      {"d", text(4, 40, 0), 48}, {"e", text(0, 0, 1), 0},  // no size: nothing
  };
  const fw::PicturePtr a = AchievementManager::GetPreview("a", requests[0].text, 48, true);
  ASSERT_TRUE(a);
  AchievementManager::PreparePreviews(requests);
  EXPECT_EQ(AchievementManager::sPreviewKey, (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(AchievementManager::pPreview[0], a) << "a remembered thumbnail is kept";
  EXPECT_EQ(AchievementManager::sPreviewData[1], requests[1].text);
  for (size_t i : {size_t(1), size_t(2), size_t(4)}) {
    const fw::PicturePtr kept = AchievementManager::GetPreview(requests[i].levelKey, requests[i].text, 48, false);
    ASSERT_TRUE(kept) << requests[i].levelKey;
    EXPECT_EQ(kept->Width(), 48);
  }
  CacheFileWriter::Flush();
  for (size_t i : {size_t(0), size_t(1), size_t(2), size_t(4)})
    EXPECT_TRUE(fs::is_regular_file(
        home.CacheFolder() / AchievementManager::PreviewFileName(requests[i].levelKey, requests[i].text, 48)))
        << requests[i].levelKey;
  AchievementManager::ResetPictureState();
}
