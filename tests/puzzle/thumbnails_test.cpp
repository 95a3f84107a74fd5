/*
 * Tests the picture memory and the cache files behind AchievementManager::GetPreview for a single
 * level key. Every test starts and ends with ResetPictureState, and teardown flushes
 * CacheFileWriter first so pending writes reach the temporary cache folder before the state is
 * cleared. Text varies only the slides, game time and creation date of one fixed design, so the
 * tests can tell which fields change a thumbnail's file name and which do not. File turns a text
 * and size into the path PreviewFileName gives inside that folder.
 */
#include <gtest/gtest.h>

#include "puzzle/AchievementCache.h"
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>

#include "support/ProcessState.h"
#include "support/TempHome.h"
#include "framework/Notifier.h"
#include "puzzle/AchievementCache.h"
#include "puzzle/CacheFileWriter.h"
#include "puzzle/PuzzleObject.h"

namespace fs = std::filesystem;
namespace am = AchievementManager;

namespace {

const std::string kKey = "3 20 1 T";

// Only the slides, time and date vary; the gradient styles, contrast, wire frame and hue shift
// stay fixed.
std::string Text(int32_t slideH, int32_t slideV, int32_t gameTime = 0, double created = 1000) {
  PuzzleObject p;
  p.SetGradientStyle1(3);
  p.SetGradientStyle2(20);
  p.ContrastMode = 1;
  p.SetWireFrame(true);
  p.SetHueShift(2);
  p.SetSlideHorizontal(slideH);
  p.SetSlideVertical(slideV);
  p.GameTime = gameTime;
  p.CreationDate = created;
  return p.ToString();
}

// Pixels are compared after masking with 0x00FFFFFF, so the top eight bits of each 32-bit pixel
// never count; a size mismatch is unequal without looking at pixels.
bool SamePixels(const fw::PicturePtr& a, const fw::PicturePtr& b) {
  if (a->Width() != b->Width() || a->Height() != b->Height()) return false;
  for (int y = 0; y < a->Height(); ++y)
    for (int x = 0; x < a->Width(); ++x)
      if ((a->ConstRow(y)[x] ^ b->ConstRow(y)[x]) & 0x00FFFFFFu) return false;
  return true;
}


class ThumbnailTest : public ::testing::Test {
 protected:
  void SetUp() override { AchievementManager::ResetPictureState(); }
  void TearDown() override {
    CacheFileWriter::Flush();
    AchievementManager::ResetPictureState();
  }
  fs::path File(const std::string& text, int size) const {
    return home_.CacheFolder() / am::PreviewFileName(kKey, text, size);
  }

  // home_ is declared before state_, so it is constructed first and destroyed last.
  test_support::TempHome home_{test_support::HomeScope::CacheOnly};

  test_support::ProcessStateScope state_;
};

}  // namespace

TEST_F(ThumbnailTest, ARememberedThumbnailServesTheSameTextAtItsSizeOrBelow) {
  const std::string a = Text(10, 20);
  const fw::PicturePtr big = am::GetPreview(kKey, a, 48, true);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->Width(), 48);
  EXPECT_EQ(big->Height(), 48);
  // The 24-pixel request gets the 48-pixel picture itself: the pointers compare equal, so no
  // scaled copy is made.
  EXPECT_EQ(am::GetPreview(kKey, a, 24, true), big);
  EXPECT_EQ(am::GetPreview(kKey, a, 48, false), big);
  // Rendered at twice the size through the global list.
  for (const char* key : {"1 3 2 96", "2 20 96", "gloss 96"})
    EXPECT_NE(am::Cache_Lookup(key), nullptr) << key;

  // 60 is above the remembered 48, so the picture is built again and replaces the single memory
  // entry instead of adding a second one.
  const fw::PicturePtr bigger = am::GetPreview(kKey, a, 60, true);
  ASSERT_TRUE(bigger);
  EXPECT_EQ(bigger->Width(), 60);
  ASSERT_EQ(am::sPreviewKey.size(), 1u);
  EXPECT_EQ(am::iPreviewSize[0], 60);
  EXPECT_EQ(am::pPreview[0], bigger);
}

TEST_F(ThumbnailTest, WithoutBuildOnlyMemoryAnswers) {
  const std::string a = Text(10, 20), b = Text(30, 40);
  // A lookup that misses without build leaves the memory empty.
  EXPECT_EQ(am::GetPreview(kKey, a, 24, false), nullptr);
  EXPECT_TRUE(am::sPreviewKey.empty());
  ASSERT_TRUE(am::GetPreview(kKey, a, 24, true));
  EXPECT_EQ(am::GetPreview(kKey, b, 24, false), nullptr);
  // Even the same text misses at 32, because the remembered picture is only 24 pixels.
  EXPECT_EQ(am::GetPreview(kKey, a, 32, false), nullptr);
  ASSERT_EQ(am::sPreviewData.size(), 1u);
  EXPECT_EQ(am::sPreviewData[0], a);
}

// A new best game of a level must show its own picture, not the file made
// from the earlier game; the same picture made from a text that differs only
// in what the picture does not show still comes from the file.
TEST_F(ThumbnailTest, TheFileNameFollowsWhatThePictureShows) {
  const std::string first = Text(10, 20), faster = Text(70, 5);
  const fw::PicturePtr old = am::GetPreview(kKey, first, 24, true);
  const fw::PicturePtr now = am::GetPreview(kKey, faster, 24, true);
  ASSERT_TRUE(old && now);
  EXPECT_FALSE(SamePixels(old, now));
  EXPECT_EQ(am::sPreviewData[0], faster);
  CacheFileWriter::Flush();
  // Building the new design deletes the file of the design it replaced.
  EXPECT_FALSE(fs::exists(File(first, 24))) << "the superseded design's file is gone";
  EXPECT_TRUE(fs::exists(File(faster, 24)));

  // Another run: same design and slides, other time and date.
  AchievementManager::ResetPictureState();
  // Slide 170 gives the same file name as slide 70, which the next check confirms, so this replay
  // reads the earlier file.
  const std::string replay = Text(170, 5, 4321, 99999);
  EXPECT_EQ(File(replay, 24), File(faster, 24));
  const fw::PicturePtr fromFile = am::GetPreview(kKey, replay, 24, true);
  ASSERT_TRUE(fromFile);
  EXPECT_TRUE(SamePixels(fromFile, now));
  // An empty global list after the reset shows that the picture was read from the file, not drawn.
  EXPECT_EQ(am::Cache_Count(), 0u) << "read, not rendered";
}

TEST_F(ThumbnailTest, FileNames) {
  const std::string name = am::PreviewFileName(kKey, Text(10, 20), 192);
  EXPECT_TRUE(std::regex_match(name, std::regex("list 3 20 1 T [0-9a-f]{8} 192\\.dat"))) << name;
  EXPECT_NE(am::PreviewFileName(kKey, Text(11, 20), 192), name);
  EXPECT_NE(am::PreviewFileName(kKey, Text(10, 20), 96), name);
  EXPECT_EQ(am::PreviewFileName(kKey, Text(-90, 120), 192), name);  // the same slides as shown

  fw::RecordingNotifier notes;
  const std::string odd = am::PreviewFileName("../x/y", "no puzzle text", 8);
  // A key containing slashes still yields a name without '/', and no message is shown.
  EXPECT_EQ(odd.find('/'), std::string::npos) << odd;
  EXPECT_TRUE(notes.messages.empty());
}

TEST_F(ThumbnailTest, WithoutAWritableCacheTheThumbnailIsStillMadeAndRemembered) {
  struct Case {
    const char* name;
    std::function<void(const test_support::TempHome&)> spoil;
  };
  std::optional<std::string> home;
  if (const char* h = getenv("HOME")) home = h;
  const Case cases[] = {
      {"no cache folder at all",
       [](const test_support::TempHome&) {
         // Both variables get a relative path for the case with no cache folder at all.
         setenv("XDG_CACHE_HOME", "relative", 1);
         setenv("HOME", "relative", 1);
       }},
      {"a file where the folder should be",
       [](const test_support::TempHome& h) {
         fs::remove_all(h.CacheFolder());
         // A regular file now sits at the cache folder's path.
         std::ofstream(h.CacheFolder()) << "in the way";
       }},
  };
  for (const Case& c : cases) {
    AchievementManager::ResetPictureState();
    c.spoil(home_);
    const std::string text = Text(1, 2);
    const fw::PicturePtr picture = am::GetPreview(kKey, text, 20, true);
    CacheFileWriter::Flush();
    // The environment is restored before the asserts, since a failed ASSERT returns at once and
    // would leave HOME at "relative".
    setenv("XDG_CACHE_HOME", home_.CacheHome().c_str(), 1);
    if (home) setenv("HOME", home->c_str(), 1);
    ASSERT_TRUE(picture) << c.name;
    EXPECT_EQ(picture->Width(), 20) << c.name;
    EXPECT_EQ(am::GetPreview(kKey, text, 20, false), picture) << c.name;
    // Whatever happened to the folder, no thumbnail file was written for this text.
    EXPECT_FALSE(fs::is_directory(home_.CacheFolder()) && fs::exists(File(text, 20))) << c.name;
  }
}
