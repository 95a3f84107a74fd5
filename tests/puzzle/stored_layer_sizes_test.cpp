// Stored layers are read only when the game may use them now: no larger
// than the largest picture the screens show (the bound of the window's
// pictures), a whole picture, and of the size its file name gives.
// Anything else is drawn again, and the board is the puzzle, never a flat
// colour.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "PuzzleRenderTestAccess.h"
#include "effects/PictureLimits.h"
#include "framework/Files.h"
#include "framework/headless/HeadlessBackend.h"
#include "puzzle/CacheFileWriter.h"
#include "puzzle/CacheModule.h"
#include "puzzle/KeyList.h"
#include "puzzle/PuzzleObject.h"
#include "support/ProcessState.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;

namespace {

// One screen of 96 x 64 at multiple 1: no picture of the game is larger
// than 64 x 64.
constexpr int kLargest = 64;
// The board's size in the cases; every case records widths of all three.
constexpr int kAsked = 48;
const char* const kKeys[] = {"1 3 0", "2 4 0", "gloss"};

// What a case stores under a sized key.
enum class Stored {
  Layer,        // the layer as the game drew it at that width
  Flat,         // a picture of one colour at that width (opaque)
  WrongSize,    // a picture of one colour, 32 x 32
  NotAPicture,  // text
  CutShort,     // the first half of the layer's file
};

struct StoredFile {
  int width;
  Stored what;
};

bool SamePixels(const fw::Picture& a, const fw::Picture& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if ((a.ConstRow(y)[x] & 0xFFFFFFu) != (b.ConstRow(y)[x] & 0xFFFFFFu)) return false;
  return true;
}

size_t ColourCount(const fw::Picture& p) {
  std::set<uint32_t> colours;
  for (int y = 0; y < p.Height(); ++y)
    for (int x = 0; x < p.Width(); ++x) colours.insert(p.ConstRow(y)[x] & 0xFFFFFFu);
  return colours.size();
}

fw::PicturePtr FlatPicture(int size) {
  fw::PicturePtr p = fw::Picture::Create(size, size);
  for (int y = 0; y < size; ++y) std::fill(p->Row(y), p->Row(y) + size, 0xFFFF00FFu);
  return p;
}

class StoredLayerSizesTest : public ::testing::Test {
 protected:
  StoredLayerSizesTest() : hb_(fw::headless::Install()) {
    hb_.SetScreens({fw::ScreenInfo{0, 0, 96, 64, 0, 0, 96, 64}});
  }
  ~StoredLayerSizesTest() override {
    CacheFileWriter::Flush();
    fw::SetBackend(nullptr);
  }

  fs::path Folder() const { return home_.CacheFolder(); }
  fs::path File(const std::string& key, int width) const {
    return Folder() / (key + " " + std::to_string(width) + ".dat");
  }

  void EmptyCache() {
    CacheFileWriter::Flush();
    CacheModule::ResetState();
    fs::remove_all(Folder());
    fs::create_directories(Folder());
  }

  // A new puzzle of one design at width, bounded as the window bounds the
  // board's pictures, rendered from the cache folder as a start finds it.
  fw::PicturePtr Render(int width, int64_t& drawn) {
    CacheModule::ResetState();
    CacheModule::MultiKeys_Load();
    PuzzleObject p;
    p.SetGradientStyle1(3);
    p.SetGradientStyle2(4);
    p.SetHueShift(0);
    p.SetSlideHorizontal(30);
    p.SetSlideVertical(70);
    p.ContrastMode = 1;
    p.SetWireFrame(false);
    p.SetWidth(width);
    p.SetHeight(width);
    p.LargestSide = PictureLimits::LargestSquare(1);
    fw::PicturePtr picture = p.Image();
    drawn = PuzzleRenderTestAccess::PicturesDrawn(p);
    CacheFileWriter::Flush();
    return picture;
  }

  // The files of the three keys after a render into an empty cache.
  std::map<std::string, std::string> LayerFiles(int width) {
    EmptyCache();
    int64_t drawn = 0;
    Render(width, drawn);
    std::map<std::string, std::string> files;
    for (const char* key : kKeys) files[key] = fw::ReadFile(File(key, width)).value_or("");
    return files;
  }

  void WriteIndex(const std::vector<int>& widths) {
    std::string list;
    for (size_t i = 0; i < widths.size(); ++i) list += (i ? "," : "") + std::to_string(widths[i]);
    KeyList index = KeyList::Binary();
    for (const char* key : kKeys) index.AddItem(key, list);
    ASSERT_TRUE(fw::WriteFileAtomic(Folder() / "cache.db", index.GetData()));
  }

  std::string RecordedWidths(const std::string& key) {
    CacheFileWriter::Flush();
    CacheModule::ResetState();
    CacheModule::MultiKeys_Load();
    for (const CacheModule::IndexEntry& e : CacheModule::IndexEntries())
      if (e.key == key) return e.widths.ToString();
    return "";
  }

  fw::headless::HeadlessBackend& hb_;
  test_support::TempHome home_{test_support::HomeScope::CacheOnly};
  test_support::ProcessStateScope state_;
};

}  // namespace

TEST_F(StoredLayerSizesTest, OnlyLayersTheGameMayUseNowAreRead) {
  ASSERT_EQ(PictureLimits::LargestSquare(1), kLargest);
  const std::map<std::string, std::string> layers64 = LayerFiles(kLargest);
  const std::map<std::string, std::string> layers48 = LayerFiles(kAsked);

  // The board drawn anew, and the board scaled down from the layers stored
  // at the largest width.
  int64_t drawn = 0;
  EmptyCache();
  const fw::PicturePtr drawnAnew = Render(kAsked, drawn);
  ASSERT_TRUE(drawnAnew);
  ASSERT_EQ(drawn, 3);
  EmptyCache();
  for (const char* key : kKeys) ASSERT_TRUE(fw::WriteFileAtomic(File(key, kLargest), layers64.at(key)));
  WriteIndex({kLargest});
  const fw::PicturePtr fromLargest = Render(kAsked, drawn);
  ASSERT_TRUE(fromLargest);
  ASSERT_EQ(drawn, 0);
  ASSERT_FALSE(SamePixels(*drawnAnew, *fromLargest)) << "the cases could not tell the two apart";

  struct Case {
    const char* what;
    std::vector<int> recorded;
    std::vector<StoredFile> files;
    bool served;  // from the layers at 64; otherwise drawn anew (and the
                  // file of the asked width written again)
  } cases[] = {
      {"a width above the largest picture passed over for a smaller one that covers", {kLargest, 96},
       {{96, Stored::Flat}, {kLargest, Stored::Layer}}, true},
      {"a width above the largest picture and none that covers", {96}, {{96, Stored::Flat}}, false},
      {"a file of another size than its name gives", {kAsked}, {{kAsked, Stored::WrongSize}}, false},
      {"a file that is not a picture", {kAsked}, {{kAsked, Stored::NotAPicture}}, false},
      {"a picture cut short", {kAsked}, {{kAsked, Stored::CutShort}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EmptyCache();
    WriteIndex(c.recorded);
    for (const char* key : kKeys) {
      for (const StoredFile& f : c.files) {
        const fs::path file = File(key, f.width);
        switch (f.what) {
          case Stored::Layer: ASSERT_TRUE(fw::WriteFileAtomic(file, layers64.at(key))); break;
          case Stored::Flat: ASSERT_TRUE(FlatPicture(f.width)->Save(file)); break;
          case Stored::WrongSize: ASSERT_TRUE(FlatPicture(32)->Save(file)); break;
          case Stored::NotAPicture: std::ofstream(file, std::ios::binary) << "not a picture"; break;
          case Stored::CutShort:
            ASSERT_TRUE(fw::WriteFileAtomic(file, layers48.at(key).substr(0, layers48.at(key).size() / 2)));
            break;
        }
      }
    }

    const fw::PicturePtr board = Render(kAsked, drawn);
    ASSERT_TRUE(board);
    EXPECT_EQ(drawn, c.served ? 0 : 3);
    EXPECT_TRUE(SamePixels(*board, c.served ? *fromLargest : *drawnAnew)) << "the board is not the puzzle";
    EXPECT_GT(ColourCount(*board), 20u) << "a flat board";
    for (const char* key : kKeys) {
      // The index keeps what it listed.
      for (int width : c.recorded)
        EXPECT_NE(("," + RecordedWidths(key) + ",").find("," + std::to_string(width) + ","), std::string::npos)
            << key << " " << width;
      if (!c.served) {
        // What was drawn is stored under the asked width, in place of a
        // damaged file there.
        const fw::PicturePtr stored = fw::Picture::OpenSized(File(key, kAsked), kAsked, kAsked);
        EXPECT_TRUE(stored) << key;
      }
    }
  }
}
