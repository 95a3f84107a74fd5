// The resource pictures as the game finds them in the build's Resources
// folder, and the rules by which an item reads its file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/ResourceItems.h"
#include "support/TempHome.h"
#include "framework/Files.h"
#include "framework/Graphics.h"
#include "effects/ImagePlayUtilityLibrary.h"

namespace fs = std::filesystem;

namespace {

struct PictureItem {
  const char* file;
  std::function<fw::PicturePtr()> item;
};

// Silhouette icons with the size in points the game draws them at (the first
// scaling step of the caller); they are made at twice that size so that a
// display of retina multiple 2 needs no enlargement.
struct Icon {
  const char* file;
  std::function<fw::PicturePtr()> item;
  int points;
};

const std::vector<Icon>& SquareIcons() {
  static const std::vector<Icon> icons = {
      {"ControlPause.png", ControlPause, 20},   {"ControlPlay.png", ControlPlay, 20},
      {"HelpImage.png", HelpImage, 15},         {"LargeVolumeHigh.png", LargeVolumeHigh, 15},
      {"LargeVolumeLow.png", LargeVolumeLow, 15}, {"LargeVolumeOff.png", LargeVolumeOff, 15},
      {"LargeLevelSelector.png", LargeLevelSelector, 16}, {"ReloadImage.png", ReloadImage, 18},
      {"LevelsImage.png", LevelsImage, 20},
  };
  return icons;
}

const std::vector<PictureItem>& GameTypeIcons() {
  static const std::vector<PictureItem> icons = {
      {"GameTypeLevels.png", GameTypeLevels},
      {"GameTypeLevelsLarge.png", GameTypeLevelsLarge},
      {"GameTypeShuffle.png", GameTypeShuffle},
      {"GameTypeShuffleLarge.png", GameTypeShuffleLarge},
  };
  return icons;
}

const std::vector<PictureItem>& ColourPictures() {
  static const std::vector<PictureItem> pictures = {
      {"LifePreserve.png", LifePreserve},     {"InstructionsClose.png", InstructionsClose},
      {"HandOpenImage.png", HandOpenImage},   {"HandClosedImage.png", HandClosedImage},
      {"GrowHandle.png", GrowHandle},
  };
  return pictures;
}

std::vector<PictureItem> AllPictures() {
  std::vector<PictureItem> all;
  for (const Icon& i : SquareIcons()) all.push_back({i.file, i.item});
  for (const PictureItem& p : GameTypeIcons()) all.push_back(p);
  for (const PictureItem& p : ColourPictures()) all.push_back(p);
  all.push_back({"VisualInstructions.jpg", VisualInstructions});
  return all;
}

struct Coverage {
  int clear = 0;     // fully transparent pixels
  int solid = 0;     // fully opaque pixels
  int notBlack = 0;  // visible pixels whose colour is not black
  int pixels = 0;
  double ink = 0;    // the opacity of all pixels added up, in whole pixels
};

Coverage Measure(const fw::Picture& pic) {
  Coverage c;
  auto& p = const_cast<fw::Picture&>(pic);
  for (int y = 0; y < pic.Height(); ++y)
    for (int x = 0; x < pic.Width(); ++x) {
      int a = pic.AlphaAt(x, y);
      ++c.pixels;
      c.ink += a / 255.0;
      if (a == 0) ++c.clear;
      if (a == 255) ++c.solid;
      if (a > 0 && (p.Surface().Pixel(x, y) & 0xFFFFFF) != 0) ++c.notBlack;
    }
  return c;
}

int Grey(const fw::Picture& pic, int x, int y) {
  return fw::Red(const_cast<fw::Picture&>(pic).Surface().Pixel(x, y));
}

}  // namespace

TEST(ResourcePictures, EveryFileIsInTheResourcesFolderAndLoadsOnce) {
  auto all = AllPictures();
  ASSERT_EQ(all.size(), 19u);
  for (const PictureItem& p : all) {
    SCOPED_TRACE(p.file);
    EXPECT_TRUE(fs::is_regular_file(fw::ResourcesFolder() / p.file));
    fw::PicturePtr first = p.item();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(p.item(), first);  // the very same object for every caller
  }
}

TEST(ResourcePictures, OnlyTheIllustrationIsJpeg) {
  for (const PictureItem& p : AllPictures()) {
    std::ifstream f(fw::ResourcesFolder() / p.file, std::ios::binary);
    unsigned char head[4] = {};
    f.read(reinterpret_cast<char*>(head), 4);
    bool jpeg = head[0] == 0xFF && head[1] == 0xD8;
    bool png = head[0] == 0x89 && head[1] == 'P' && head[2] == 'N' && head[3] == 'G';
    EXPECT_EQ(jpeg, std::string(p.file) == "VisualInstructions.jpg") << p.file;
    EXPECT_EQ(png, !jpeg) << p.file;
  }
}

TEST(ResourcePictures, SilhouettesAreBlackGlyphsOnTransparency) {
  std::vector<PictureItem> icons;
  for (const Icon& i : SquareIcons())
    if (std::string(i.file) != "LevelsImage.png") icons.push_back({i.file, i.item});
  for (const PictureItem& p : GameTypeIcons()) icons.push_back(p);
  for (const PictureItem& p : icons) {
    SCOPED_TRACE(p.file);
    fw::PicturePtr pic = p.item();
    ASSERT_NE(pic, nullptr);
    ASSERT_TRUE(pic->HasMask());
    Coverage c = Measure(*pic);
    // A glyph, not a filled square, and nothing but black where it shows.
    EXPECT_GT(c.clear, c.pixels / 4);
    EXPECT_GT(c.solid, c.pixels / 10);
    EXPECT_EQ(c.notBlack, 0);
  }
}

namespace {

namespace IPU = ImagePlayUtilityLibrary;

// A template icon as the dark pill button makes one: a new picture whose
// mask (made on demand, so starting opaque) has the picture drawn into it.
fw::PicturePtr ButtonTemplate(const fw::PicturePtr& pic) {
  fw::PicturePtr icon = fw::Picture::Create(pic->Width(), pic->Height());
  icon->Mask(true)->GetGraphics().DrawPicture(pic, 0, 0);
  return icon;
}

double Fit(double points, const fw::PicturePtr& p) {
  return std::min(std::max(points / p->Width(), 1.0), points / p->Height());
}

}  // namespace

// Each caller turns its icon into a shape through the steps of its own code;
// the shape must come out with a transparent background at both multiples.
TEST(ResourcePictures, IconsKeepTheirShapeThroughTheCallersSteps) {
  struct Use {
    const char* what;
    std::function<fw::PicturePtr(int rm)> make;
    int points;  // the size it ends at, per retina multiple
  };
  auto copyAndScale = [](std::function<fw::PicturePtr()> item, double points) {
    return [item, points](int rm) {
      fw::PicturePtr copy = IPU::CopyPicture(item());
      return ButtonTemplate(IPU::Scale(copy, Fit(points, copy) * rm));
    };
  };
  auto pause = [](std::function<fw::PicturePtr()> item) {
    return [item](int rm) {
      fw::PicturePtr p1 = IPU::Scale(item(), Fit(20, item()) * rm);
      return ButtonTemplate(IPU::Scale(p1, Fit(12, p1) * rm));
    };
  };
  const Use uses[] = {
      {"pause", pause(ControlPause), 12},
      {"play", pause(ControlPlay), 12},
      {"help", copyAndScale(HelpImage, 15), 15},
      {"volume high", copyAndScale(LargeVolumeHigh, 15), 15},
      {"volume low", copyAndScale(LargeVolumeLow, 15), 15},
      {"volume off", copyAndScale(LargeVolumeOff, 15), 15},
      {"reload", copyAndScale(ReloadImage, 18), 18},
      {"level list",
       [](int rm) {
         fw::PicturePtr src = LargeLevelSelector();
         fw::PicturePtr pic = fw::Picture::Create(src->Width(), src->Height());
         pic->GetGraphics().DrawPicture(src, 0, 0);
         return ButtonTemplate(IPU::Scale(pic, Fit(16, pic) * rm));
       },
       16},
      {"level icon",  // fitted into the mask of a fresh picture, not cleared
       [](int rm) {
         fw::PicturePtr src = LevelsImage();
         fw::PicturePtr icon = fw::Picture::Create(20 * rm, 20 * rm);
         double s = std::min(double(icon->Width()) / src->Width(), double(icon->Height()) / src->Height());
         int w = int(s * src->Width()), h = int(s * src->Height());
         icon->Mask(true)->GetGraphics().DrawPicture(src, icon->Width() / 2 - w / 2, icon->Height() / 2 - h / 2, w, h,
                                                     0, 0, src->Width(), src->Height());
         return icon;
       },
       20},
      {"hint", [](int rm) { return IPU::ScaleDeep(LifePreserve(), Fit(18, LifePreserve()) * rm); }, 18},
  };
  for (const Use& u : uses)
    for (int rm : {1, 2}) {
      SCOPED_TRACE(std::string(u.what) + " at multiple " + std::to_string(rm));
      fw::PicturePtr icon = u.make(rm);
      ASSERT_NE(icon, nullptr);
      EXPECT_EQ(icon->Width(), u.points * rm);
      Coverage c = Measure(*icon);
      EXPECT_GT(c.clear, c.pixels / 5);
      EXPECT_GT(c.ink, c.pixels / 10.0);
      EXPECT_GT(c.solid, 0);
    }
}

// The game-type tiles clear the mask and draw the icon into it with a margin
// of 3 pixels, which must stay transparent.
TEST(ResourcePictures, GameTypeIconsMakeTileShapes) {
  for (const PictureItem& p : GameTypeIcons()) {
    SCOPED_TRACE(p.file);
    fw::PicturePtr src = p.item();
    fw::PicturePtr icon = fw::Picture::Create(src->Width() + 6, src->Height() + 6);
    fw::Graphics& mg = icon->Mask(true)->GetGraphics();
    mg.ClearRect(0, 0, icon->Width(), icon->Height());
    mg.DrawPicture(src, 3, 3);
    Coverage c = Measure(*icon);
    EXPECT_GT(c.solid, c.pixels / 10);
    for (int x = 0; x < icon->Width(); ++x)
      for (int y : {0, 1, 2, icon->Height() - 3, icon->Height() - 2, icon->Height() - 1})
        EXPECT_EQ(icon->AlphaAt(x, y), 0) << x << "," << y;
  }
}

TEST(ResourcePictures, IconsAreTwiceTheSizeTheGameDrawsThem) {
  for (const Icon& i : SquareIcons()) {
    fw::PicturePtr pic = i.item();
    ASSERT_NE(pic, nullptr) << i.file;
    EXPECT_EQ(pic->Width(), 2 * i.points) << i.file;
    EXPECT_EQ(pic->Height(), 2 * i.points) << i.file;
  }
}

// A tile of 24 x 19 points shows the icon with a margin of 3 pixels on each
// side: at natural size on multiple 1, at half size otherwise.
TEST(ResourcePictures, GameTypeIconsFitTheirTile) {
  const int tileW = 24, tileH = 19, margin = 3;
  for (auto [small, large] : {std::pair{GameTypeLevels(), GameTypeLevelsLarge()},
                              std::pair{GameTypeShuffle(), GameTypeShuffleLarge()}}) {
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    EXPECT_LE(small->Width() + 2 * margin, tileW);
    EXPECT_LE(small->Height() + 2 * margin, tileH);
    EXPECT_LE((large->Width() + 2 * margin) / 2, tileW);
    EXPECT_LE((large->Height() + 2 * margin) / 2, tileH);
    // The same glyph at both multiples.
    EXPECT_EQ(large->Width(), 2 * small->Width());
    EXPECT_EQ(large->Height(), 2 * small->Height());
  }
}

TEST(ResourcePictures, ColourPicturesHaveTransparentSurroundings) {
  for (const PictureItem& p : ColourPictures()) {
    SCOPED_TRACE(p.file);
    fw::PicturePtr pic = p.item();
    ASSERT_NE(pic, nullptr);
    ASSERT_TRUE(pic->HasMask());
    EXPECT_EQ(pic->AlphaAt(0, 0), 0);
    Coverage c = Measure(*pic);
    EXPECT_GT(c.clear, 0);
    EXPECT_GT(c.notBlack, 0);
  }
}

// The hint centres the hand picture on the point it moves, so the hand takes
// hold at the picture's centre.
TEST(ResourcePictures, HandsHoldAtTheirCentre) {
  for (const PictureItem& p : {PictureItem{"HandOpenImage.png", HandOpenImage},
                               PictureItem{"HandClosedImage.png", HandClosedImage}}) {
    SCOPED_TRACE(p.file);
    fw::PicturePtr pic = p.item();
    ASSERT_NE(pic, nullptr);
    int cx = pic->Width() / 2, cy = pic->Height() / 2;
    EXPECT_EQ(pic->AlphaAt(cx, cy), 255);
    EXPECT_GT(Grey(*pic, cx, cy), 200);  // the light body, not the outline
    for (auto [x, y] : {std::pair{0, 0}, {pic->Width() - 1, 0}})  // the corners above are free
      EXPECT_EQ(pic->AlphaAt(x, y), 0);
  }
}

// The overlay letters "Tessora" (size 320) and the version (72, bold) in
// "Gill Sans" above the illustration and cuts the lettering where the
// illustration is narrower. Measured in the font the alias file gives for it
// and in fontconfig's fallback for a system without the alias.
TEST(ResourcePictures, IllustrationIsWiderThanTheTitle) {
  fw::PicturePtr pic = VisualInstructions();
  ASSERT_NE(pic, nullptr);
  for (const char* font : {"Gillius ADF", "Gill Sans"}) {
    fw::PicturePtr scratch = fw::Picture::Create(1, 1);
    fw::Graphics& g = scratch->GetGraphics();
    g.TextFont = font;
    g.TextSize = 320;
    double title = g.StringWidth("Tessora");
    g.TextSize = 72;
    g.Bold = true;
    title += g.StringWidth(" 99.99.99");
    EXPECT_GT(pic->Width(), title) << font;
  }
  EXPECT_GT(pic->Width(), pic->Height());
}

// Its edges continue the window's backdrop (black over the upper half, then
// rising to 0x333333 at the bottom), whose outer columns the overlay draws
// beside it.
TEST(ResourcePictures, IllustrationEdgesBlendWithTheBackdrop) {
  fw::PicturePtr pic = VisualInstructions();
  ASSERT_NE(pic, nullptr);
  for (int x : {0, pic->Width() - 1}) {
    SCOPED_TRACE(x);
    EXPECT_LE(Grey(*pic, x, 0), 4);
    EXPECT_NEAR(Grey(*pic, x, pic->Height() - 1), 0x33, 4);
    // The grey never falls going down.
    int last = 0;
    for (int y = 0; y < pic->Height(); y += 20) {
      EXPECT_GE(Grey(*pic, x, y), last - 3) << y;
      last = std::max(last, Grey(*pic, x, y));
    }
  }
}

class ResourceFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_ = std::make_unique<test_support::TempResources>("tessora-resources");
    folder_ = temp_->Path();
  }
  void TearDown() override { temp_.reset(); }
  void CopyIn(const std::string& from, const std::string& to) {
    fs::copy_file(BuiltResources() / from, folder_ / to, fs::copy_options::overwrite_existing);
  }
  static fs::path BuiltResources() {
    fw::SetResourcesFolder({});
    fs::path p = fw::ResourcesFolder();
    return p;
  }
  std::unique_ptr<test_support::TempResources> temp_;
  fs::path folder_;
};

TEST_F(ResourceFolderTest, PictureMissingAtFirstLoadsWhenItAppears) {
  fs::path built = BuiltResources();
  fw::SetResourcesFolder(folder_);
  ResourcePicture item("GrowHandle.png");
  EXPECT_EQ(item.Get(), nullptr);
  EXPECT_EQ(item.Get(), nullptr);
  fs::copy_file(built / "GrowHandle.png", folder_ / "GrowHandle.png");
  fw::PicturePtr pic = item.Get();
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(pic->Width(), 23);
  // Kept: the file is not read again.
  fs::remove(folder_ / "GrowHandle.png");
  EXPECT_EQ(item.Get(), pic);
}

TEST_F(ResourceFolderTest, UnreadablePicturesGiveNothingAndAreTriedAgain) {
  fs::path built = BuiltResources();
  fw::SetResourcesFolder(folder_);
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
  } cases[] = {
      {"empty file", [](const fs::path& f) { std::ofstream(f, std::ios::binary); }},
      {"text", [](const fs::path& f) { std::ofstream(f) << "not a picture at all"; }},
      {"truncated PNG",
       [&](const fs::path& f) {
         auto bytes = fw::ReadFile(built / "HelpImage.png").value_or("");
         std::ofstream(f, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
       }},
      {"a folder", [](const fs::path& f) { fs::create_directory(f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder_ / "HelpImage.png");
    c.make(folder_ / "HelpImage.png");
    ResourcePicture item("HelpImage.png");
    EXPECT_EQ(item.Get(), nullptr);
    fs::remove_all(folder_ / "HelpImage.png");
    fs::copy_file(built / "HelpImage.png", folder_ / "HelpImage.png");
    EXPECT_NE(item.Get(), nullptr);
  }
}
