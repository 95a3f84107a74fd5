// The thumbnail files of a level: one design at a time. When the level's
// best game changes its picture, the files of the earlier design go, at
// every size, while other levels' files and the layer files stay.
#include <gtest/gtest.h>

#include "puzzle/AchievementCache.h"

#include <filesystem>
#include <fstream>
#include <set>

#include "support/ProcessState.h"
#include "support/TempHome.h"
#include "puzzle/AchievementCache.h"
#include "puzzle/CacheFileWriter.h"
#include "puzzle/PuzzleObject.h"

namespace fs = std::filesystem;
namespace am = AchievementManager;

namespace {

std::string Text(int32_t style1, int32_t slideH, int32_t gameTime = 0) {
  PuzzleObject p;
  p.SetGradientStyle1(style1);
  p.SetGradientStyle2(20);
  p.ContrastMode = 0;
  p.SetWireFrame(false);
  p.SetHueShift(1);
  p.SetSlideHorizontal(slideH);
  p.SetSlideVertical(30);
  p.GameTime = gameTime;
  return p.ToString();
}


class ThumbnailFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { AchievementManager::ResetPictureState(); }
  void TearDown() override {
    CacheFileWriter::Flush();
    AchievementManager::ResetPictureState();
  }
  // The names in the cache folder that start with "list ".
  std::set<std::string> ThumbnailFiles() const {
    CacheFileWriter::Flush();
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(home_.CacheFolder())) {
      const std::string name = e.path().filename().string();
      if (name.rfind("list ", 0) == 0) names.insert(name);
    }
    return names;
  }
  void Touch(const std::string& name) const {
    fs::create_directories(home_.CacheFolder());
    std::ofstream(home_.CacheFolder() / name) << "x";
  }

  test_support::TempHome home_{test_support::HomeScope::CacheOnly};

  test_support::ProcessStateScope state_;
};

}  // namespace

TEST_F(ThumbnailFilesTest, ANewBestGameReplacesTheLevelsFilesAtEverySize) {
  const std::string key = "1 7 0 F", other = "1 17 0 F";
  const std::string first = Text(3, 10), faster = Text(3, 55), sameDesign = Text(3, 110, 999);
  ASSERT_TRUE(am::GetPreview(key, first, 16, true));
  ASSERT_TRUE(am::GetPreview(key, first, 32, true));
  ASSERT_TRUE(am::GetPreview(other, first, 16, true));
  EXPECT_EQ(ThumbnailFiles(), (std::set<std::string>{am::PreviewFileName(key, first, 16),
                                                     am::PreviewFileName(key, first, 32),
                                                     am::PreviewFileName(other, first, 16)}));

  // The same design from another game (other time, slides folding alike):
  // its file serves and nothing is removed.
  ASSERT_TRUE(am::GetPreview(key, sameDesign, 32, true));
  EXPECT_EQ(ThumbnailFiles().size(), 3u);

  // A faster game with another picture: the level's files of the earlier
  // design go at both sizes; the other level keeps its file.
  ASSERT_TRUE(am::GetPreview(key, faster, 16, true));
  EXPECT_EQ(ThumbnailFiles(),
            (std::set<std::string>{am::PreviewFileName(key, faster, 16), am::PreviewFileName(other, first, 16)}));
}

// Files left by earlier runs: drawing a level's thumbnail anew removes the
// files of its other designs, and only names of exactly that form.
TEST_F(ThumbnailFilesTest, DrawingADesignRemovesEarlierRunsFilesOfTheLevelOnly) {
  const std::string key = "2 4 1 T";
  const std::string text = Text(5, 20);
  const std::string kept[] = {
      "list 2 4 1 T 0123abcd.dat",          // no size
      "list 2 4 1 T 0123ABCD 96.dat",       // not this system's hash
      "list 2 4 1 T 5 0123abcd 96.dat",     // another level's key
      "list 2 4 1 0123abcd 96.dat",         // another level's key
      "list 2 4 1 T 0123abcd 96.png",       // not a cache file
      "1 3 1 400.dat",                      // a layer
      "cache.db",
  };
  for (const std::string& name : kept) Touch(name);
  Touch("list 2 4 1 T 0123abcd 96.dat");
  Touch("list 2 4 1 T ffffffff 192.dat");

  ASSERT_TRUE(am::GetPreview(key, text, 12, true));
  std::set<std::string> want(std::begin(kept), std::end(kept));
  want.insert(am::PreviewFileName(key, text, 12));
  std::set<std::string> have;
  CacheFileWriter::Flush();
  for (const auto& e : fs::directory_iterator(home_.CacheFolder())) {
    const std::string name = e.path().filename().string();
    if (name.rfind("list ", 0) == 0 || want.count(name)) have.insert(name);
  }
  EXPECT_EQ(have, want);
}
