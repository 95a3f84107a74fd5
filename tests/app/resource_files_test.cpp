// Each picture item reads its own file: what it hands out has the pixels of
// that file opened directly, and of no other picture file.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/ResourceItems.h"
#include "framework/Files.h"

namespace {

// Two pictures count as equal only with the same size and, pixel by pixel, the same row value and
// alpha; the check stops at the first difference.
bool SamePicture(const fw::Picture& a, const fw::Picture& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.ConstRow(y)[x] != b.ConstRow(y)[x] || a.AlphaAt(x, y) != b.AlphaAt(x, y)) return false;
  return true;
}

TEST(ResourceFiles, EachPictureItemReadsItsOwnFile) {
  // Pairs of file name and item: the nested loop compares every item with every file, so each item
  // must match its own file (i == j) and differ from all 18 others.
  const std::vector<std::pair<std::string, std::function<fw::PicturePtr()>>> items = {
      {"ControlPause.png", ControlPause},
      {"ControlPlay.png", ControlPlay},
      {"GameTypeLevels.png", GameTypeLevels},
      {"GameTypeLevelsLarge.png", GameTypeLevelsLarge},
      {"GameTypeShuffle.png", GameTypeShuffle},
      {"GameTypeShuffleLarge.png", GameTypeShuffleLarge},
      {"GrowHandle.png", GrowHandle},
      {"HandClosedImage.png", HandClosedImage},
      {"HandOpenImage.png", HandOpenImage},
      {"HelpImage.png", HelpImage},
      {"InstructionsClose.png", InstructionsClose},
      {"LargeLevelSelector.png", LargeLevelSelector},
      {"LargeVolumeHigh.png", LargeVolumeHigh},
      {"LargeVolumeLow.png", LargeVolumeLow},
      {"LargeVolumeOff.png", LargeVolumeOff},
      {"LevelsImage.png", LevelsImage},
      {"LifePreserve.png", LifePreserve},
      {"ReloadImage.png", ReloadImage},
      {"VisualInstructions.jpg", VisualInstructions},
  };
  fw::SetResourcesFolder({});
  const std::filesystem::path folder = fw::ResourcesFolder();
  std::vector<fw::PicturePtr> files;
  for (const auto& [file, item] : items) {
    // Each file is opened straight from disk, not through an item, so a wrong file behind an item
    // cannot also change the reference it is compared with.
    files.push_back(fw::Picture::Open(folder / file));
    ASSERT_NE(files.back(), nullptr) << file;
  }
  for (size_t i = 0; i < items.size(); ++i) {
    // Each item is called once, and its result is compared against all the references opened
    // above.
    const fw::PicturePtr pic = items[i].second();
    ASSERT_NE(pic, nullptr) << items[i].first;
    for (size_t j = 0; j < items.size(); ++j)
      EXPECT_EQ(SamePicture(*pic, *files[j]), i == j) << items[i].first << " against " << items[j].first;
  }
}

}  // namespace
