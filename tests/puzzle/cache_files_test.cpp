// A layer or thumbnail file whose picture does not have the size its name
// gives is treated as missing: drawn again and replaced, never scaled up
// and kept.
#include <gtest/gtest.h>

#include <filesystem>

#include "PuzzleRenderTestAccess.h"
#include "support/ProcessState.h"
#include "support/TempHome.h"
#include "puzzle/AchievementCache.h"
#include "puzzle/CacheFileWriter.h"
#include "puzzle/CacheModule.h"
#include "puzzle/AchievementCache.h"
#include "puzzle/PuzzleObject.h"

namespace fs = std::filesystem;

namespace {

// An ASSERT here leaves only this helper on failure; the calling test goes on.
void WriteTiny(const fs::path& file) {
  fs::create_directories(file.parent_path());
  fw::PicturePtr tiny = fw::Picture::Create(4, 4);
  ASSERT_TRUE(tiny->Save(file));
}

// Reads only the file header, enough to tell whether a file was replaced.
int FileWidth(const fs::path& file) { return fw::Picture::ReadHeader(file).width; }

// home_ is built before state_ and destroyed after it, so the temporary cache folder outlives the
// process state scope.
class CacheFilesTest : public ::testing::Test {
 protected:
  // Runs before the members are destroyed, so queued picture files are flushed while the temporary
  // cache folder still exists.
  void TearDown() override {
    CacheFileWriter::Flush();
    AchievementManager::ResetPictureState();
  }
  test_support::TempHome home_{test_support::HomeScope::CacheOnly};
  test_support::ProcessStateScope state_;
};

}  // namespace

TEST_F(CacheFilesTest, AWrongSizeLayerFileIsDrawnAgainAndReplaced) {
  // Each file carries the name of a 40-wide picture but holds a 4 by 4 one.
  for (const char* name : {"1 3 0 40.dat", "gloss 40.dat"}) WriteTiny(home_.CacheFolder() / name);
  // A recorded larger width whose file is wrong as well.
  CacheModule::multiKey_addResolution("2 30", 80);
  // Because 80 is recorded for "2 30", a lookup at width 40 picks this larger file, which is also
  // too small.
  WriteTiny(home_.CacheFolder() / "2 30 80.dat");

  PuzzleObject p;
  p.SetWidth(40);
  p.SetHeight(40);
  p.SetGradientStyle1(3);
  p.SetGradientStyle2(30);
  p.SetHueShift(0);
  // Each null result shows the wrongly sized file read as missing rather than scaled up.
  EXPECT_EQ(PuzzleRenderTestAccess::Lookup(p, "1 3 0", 40, false), nullptr);
  EXPECT_EQ(PuzzleRenderTestAccess::Lookup(p, "gloss", 40, true), nullptr);
  EXPECT_EQ(PuzzleRenderTestAccess::Lookup(p, "2 30", 40, false), nullptr);
  // Drawing the image renders the missing layers again and queues their files for writing.
  ASSERT_TRUE(p.Image());
  // Flush waits for the queued writes, so the headers below are read from the replaced files.
  CacheFileWriter::Flush();
  EXPECT_EQ(FileWidth(home_.CacheFolder() / "1 3 0 40.dat"), 40);
  EXPECT_EQ(FileWidth(home_.CacheFolder() / "gloss 40.dat"), 40);
}

TEST_F(CacheFilesTest, AWrongSizeThumbnailFileIsDrawnAgainAndReplaced) {
  PuzzleObject design;
  design.SetGradientStyle1(3);
  design.SetGradientStyle2(20);
  design.SetWireFrame(true);
  const std::string text = design.ToString();
  // The file sits under the name GetPreview looks for at size 24.
  const fs::path file = home_.CacheFolder() / AchievementManager::PreviewFileName("3 20 1 T", text, 24);
  WriteTiny(file);
  const fw::PicturePtr thumbnail = AchievementManager::GetPreview("3 20 1 T", text, 24, true);
  ASSERT_TRUE(thumbnail);
  EXPECT_EQ(thumbnail->Width(), 24);
  EXPECT_EQ(thumbnail->Height(), 24);
  EXPECT_GT(AchievementManager::Cache_Count(), 0u) << "drawn, not read";
  CacheFileWriter::Flush();
  // Once flushed, the file holds the redrawn 24-wide thumbnail.
  EXPECT_EQ(FileWidth(file), 24);
}
