// What the level grid draws: cells, badges, stars, the buffer moved by a
// scroll, the first paint, and the previews it asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/Clock.h"
#include "framework/headless/HeadlessBackend.h"
#include "grid_test_support.h"
#include "puzzle/AchievementCache.h"
#include "puzzle/PuzzleObject.h"
#include "records/LevelManager.h"

namespace {

using grid_test::FakePreviews;
using grid_test::GridWindow;
using grid_test::Solid;

// Pixels that differ between two pictures of one size, with the first one.
struct Difference {
  int count = 0;
  int x = -1, y = -1;
};
Difference Compare(const fw::Picture& a, const fw::Picture& b) {
  Difference d;
  for (int y = 0; y < a.Height(); ++y) {
    const uint32_t* ra = a.ConstRow(y);
    const uint32_t* rb = b.ConstRow(y);
    for (int x = 0; x < a.Width(); ++x) {
      if ((ra[x] & 0xFFFFFF) != (rb[x] & 0xFFFFFF) && d.count++ == 0) {
        d.x = x;
        d.y = y;
      }
    }
  }
  return d;
}

fw::PicturePtr Copy(const fw::PicturePtr& p) {
  fw::PicturePtr c = fw::Picture::Create(p->Width(), p->Height());
  c->GetGraphics().DrawPicture(p, 0, 0);
  return c;
}

bool Near(fw::Color a, fw::Color b, int tolerance) {
  return std::abs(fw::Red(a) - fw::Red(b)) <= tolerance && std::abs(fw::Green(a) - fw::Green(b)) <= tolerance &&
         std::abs(fw::Blue(a) - fw::Blue(b)) <= tolerance;
}

// Whether a colour occurs in a rectangle of the last frame.
bool Occurs(const GridWindow& w, fw::Color c, fw::Rect r) {
  for (int y = r.Top; y < r.Bottom(); ++y)
    for (int x = r.Left; x < r.Right(); ++x)
      if (w.Pixel(x, y) == c) return true;
  return false;
}

void Redraw(GridWindow& w) {
  w.grid->BufferDirty = true;
  w.grid->Refresh(false);
  w.Flush();
}

// A varied list: previews and placeholders, disabled entries, badges,
// highlight, ratings and a selection.
void FillVaried(GridWindow& w, int n) {
  for (int i = 0; i < n; ++i) {
    w.grid->AddItem("2 " + std::to_string(i) + " 1 T", i % 3 == 0 ? "1:0" + std::to_string(i % 10) : "",
                    i % 5 != 4, "");
    ImageGridItem& it = w.grid->Item.back();
    it.rating = i % 5 - 1;
    it.highlight = i == 6;
    if (i % 2 == 0) it.image = Solid(96 * w.grid->RetinaMultiple(), 96 * w.grid->RetinaMultiple(), 0x2060C0 + i);
  }
}

TEST(GridDrawing, IncrementalScrollEqualsAFullRedraw) {
  for (int rm : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "multiple " << rm);
    GridWindow w;
    w.Show(rm);
    FillVaried(w, 40);
    w.grid->SetSelectedItem(9);
    Redraw(w);
    const int H = 415 * rm;
    ASSERT_GT(w.grid->ScrollMax(), 60 * rm + 40 + H);
    w.grid->SetScrollPosition(60 * rm);
    w.Flush();
    for (int d : {10, -10, 7, H, -H, H + 33}) {
      SCOPED_TRACE(testing::Message() << "by " << d);
      const int before = w.grid->ScrollPosition();
      w.grid->SetScrollPosition(before + d);
      w.Flush();
      ASSERT_TRUE(ImageGridTestAccess::Buffer(*w.grid)) << "a clean buffer is moved, not dropped";
      const fw::PicturePtr moved = Copy(w.Frame());
      Redraw(w);
      const Difference diff = Compare(*moved, *w.Frame());
      EXPECT_EQ(diff.count, 0) << "first at (" << diff.x << ", " << diff.y << ")";
    }
  }
}

// A grid larger than every screen keeps no buffer of its size and draws
// straight into the window: the pixels the screens show are those of the
// grid drawn through its buffer.
TEST(GridDrawing, AGridLargerThanTheScreensDrawsWithoutABufferAsWithOne) {
  for (int rm : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "multiple " << rm);
    fw::PicturePtr buffered;
    for (bool oversize : {false, true}) {
      GridWindow w;
      // 300 x 200: the grid of 556 x 415 is larger than the screen.
      if (oversize) w.hb.SetScreens({fw::ScreenInfo{0, 0, 300, 200, 0, 0, 300, 200}});
      w.Show(rm);
      FillVaried(w, 40);
      w.grid->SetSelectedItem(4);
      Redraw(w);
      w.grid->SetScrollPosition(30 * rm);
      w.Flush();
      if (!oversize) {
        ASSERT_TRUE(ImageGridTestAccess::Buffer(*w.grid));
        buffered = Copy(w.Frame());
        continue;
      }
      EXPECT_EQ(ImageGridTestAccess::Buffer(*w.grid), nullptr) << "no picture of the grid's size";
      const fw::PicturePtr frame = w.Frame();
      ASSERT_EQ(frame->Width(), 300 * rm) << "the window keeps what the screen shows";
      ASSERT_EQ(frame->Height(), 200 * rm);
      fw::PicturePtr shown = fw::Picture::Create(300 * rm, 200 * rm);
      shown->GetGraphics().DrawPicture(buffered, 0, 0);
      const Difference diff = Compare(*shown, *frame);
      EXPECT_EQ(diff.count, 0) << "first at (" << diff.x << ", " << diff.y << ")";
      // Hits and the selection keep the grid's own size.
      EXPECT_EQ(w.grid->Width(), 556);
      EXPECT_EQ(w.grid->SelectedItem(), 4);
    }
  }
}

TEST(GridDrawing, AScrollRepaintsOnlyTheExposedBand) {
  GridWindow w;
  w.Show(1);
  for (int i = 0; i < 24; ++i) {
    w.grid->AddItem("1 1 0 F", "", true, "");
    w.grid->Item.back().image = Solid(96, 96, 0xC02020);
  }
  Redraw(w);
  // New pictures without a dirty buffer show only where the scroll redraws:
  // scrolling down by 10 exposes the bottom 10 rows of pixels.
  for (ImageGridItem& it : w.grid->Item) it.image = Solid(96, 96, 0x20C020);
  const int rh = w.grid->getItemHeight();
  ASSERT_LT(3 * rh - 10, 405);
  ASSERT_GT(4 * rh - 10, 405) << "row 3 meets the band";
  w.grid->SetScrollPosition(10);
  w.Flush();
  EXPECT_EQ(w.Pixel(60, 20), 0xC02020u) << "row 0 moved up, not repainted";
  EXPECT_EQ(w.Pixel(60, 2 * rh - 10 + 8 + 20), 0xC02020u) << "row 2 moved up, not repainted";
  EXPECT_EQ(w.Pixel(60, 3 * rh - 10 + 8 + 20), 0x20C020u) << "the cell meeting the band is drawn whole";
}

TEST(GridDrawing, FirstPaintWithASelectionBelowTheView) {
  for (int rm : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "multiple " << rm);
    GridWindow w;
    w.hb.KeepFrames = true;
    w.Open();
    w.AddEntries(20);
    w.grid->SetSelectedItem(18);
    w.Show(rm);
    w.Flush();
    const std::vector<fw::PicturePtr> frames = w.hb.AllFrames(*w.win);
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(fw::Opaque(frames[0]->Surface().Pixel(278 * rm, 200 * rm)), 0x808080u)
        << "the first paint shows no grid yet";
    EXPECT_EQ(w.scrollChanges, 1);
    const int rh = w.grid->getItemHeight();
    const int H = 415 * rm;
    EXPECT_EQ(w.grid->ScrollPosition(), 5 * rh - H + 3);
    const fw::Rect cell = w.Cell(18);
    EXPECT_EQ(cell.Bottom(), H - 3) << "3 pixels, not 3 points";
    EXPECT_EQ(w.Pixel(cell.Left + cell.Width / 2, cell.Bottom() - 1), 0x0080FFu) << "the selection's outline";
    EXPECT_EQ(w.Pixel(cell.Left + cell.Width / 2, H - 2), 0x1F1F1Fu);
  }
}

TEST(GridDrawing, ProbePixels) {
  for (int rm : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "multiple " << rm);
    GridWindow w;
    w.Show(rm);
    const int size = 96 * rm;
    w.grid->AddItem("1 1 0 F", "", true, "");   // 0: placeholder, enabled
    w.grid->AddItem("1 2 0 F", "", false, "");  // 1: placeholder, disabled
    w.grid->AddItem("1 3 0 F", "", false, "");  // 2: white preview, disabled
    w.grid->AddItem("1 4 0 F", "", true, "");   // 3: white preview, selected
    w.grid->AddItem("1 5 0 F", "9:99", true, "");  // 4: highlighted, with a text badge
    w.grid->Item[2].image = Solid(size, size, 0xFFFFFF);
    w.grid->Item[3].image = Solid(size / 2, size / 2, 0xFFFFFF);  // drawn scaled up
    w.grid->Item[4].highlight = true;
    w.grid->SetSelectedItem(3);
    Redraw(w);

    const double starts[] = {24, 162.25, 300.5, 438.75};
    auto px = [&](int i) { return fw::Int(starts[i % 4] * rm); };
    const int py = 8 * rm;

    // Placeholder: light at the middle of its top edge, dark in the corners,
    // under the frame of an enabled entry (the badges cover the top left).
    EXPECT_EQ(w.Pixel(px(0), py + size / 2), 0xE0E0E0u) << "frame";
    EXPECT_EQ(w.Pixel(px(0) + rm - 1, py + size - 1), 0xE0E0E0u);
    EXPECT_NE(w.Pixel(px(0) + rm, py + size / 2), 0xE0E0E0u) << "the frame is rm wide";
    const fw::Color top = w.Pixel(px(0) + size / 2, py + rm + 1);
    const fw::Color corner = w.Pixel(px(0) + size - rm - 2, py + size - rm - 2);
    EXPECT_TRUE(Near(top, 0x7F7F7F, 8)) << std::hex << top;
    EXPECT_LT(fw::Red(corner), 0x10) << std::hex << corner;

    // Disabled placeholder: no frame, its own border left, a veil inside.
    EXPECT_EQ(w.Pixel(px(1), py + size / 2), 0x3F3F3Fu) << "border";
    EXPECT_EQ(w.Pixel(px(1) + size / 2, py + size - 1), 0x3F3F3Fu) << "border under the veil's edge";
    EXPECT_TRUE(Near(w.Pixel(px(1) + size / 2, py + 2), 0x3F3F3F, 3)) << std::hex << w.Pixel(px(1) + size / 2, py + 2);

    // Disabled white preview: half-black veil over it.
    EXPECT_TRUE(Near(w.Pixel(px(2) + size / 2, py + size / 2), 0x808080, 2)) << std::hex
                                                                              << w.Pixel(px(2) + size / 2, py + size / 2);
    EXPECT_EQ(w.Pixel(px(2), py + size / 2), 0xFFFFFFu) << "the veil leaves the outer pixel";

    // Selected: scaled preview, frame, the fill between cell and preview and
    // the outline on the cell's edge.
    const fw::Rect c3 = w.Cell(3);
    EXPECT_EQ(w.Pixel(px(3) + size - rm - 1, py + size - rm - 1), 0xFFFFFFu) << "scaled to the full square";
    EXPECT_EQ(w.Pixel(px(3) + size - 1, py + size / 2), 0xE0E0E0u);
    EXPECT_EQ(w.Pixel(c3.Left + 3 * rm, c3.Top + c3.Height / 2), 0x004080u) << "selected fill";
    EXPECT_EQ(w.Pixel(c3.Left, c3.Top + c3.Height / 2), 0x0080FFu) << "outline";
    EXPECT_EQ(w.Pixel(c3.Left + 2 * rm - 1, c3.Top + c3.Height / 2), 0x0080FFu);
    const fw::Rect c2 = w.Cell(2);
    EXPECT_EQ(w.Pixel(c2.Left + 3 * rm, c2.Top + c2.Height / 2), 0x1F1F1Fu) << "unselected cell";

    // Number badges: grey, black when disabled, blue when highlighted; the
    // text badge's light pill sits inside the right end of the dark one.
    const int badgeY = 5 * rm + 4 * rm;  // inside the pill, below the corner
    const int badgeX = [&](int i) { return fw::Int(starts[i] * rm - 3 * rm) + 1; }(0);
    EXPECT_EQ(w.Pixel(badgeX, badgeY), 0x555555u);
    EXPECT_EQ(w.Pixel(fw::Int(starts[1] * rm - 3 * rm) + 1, badgeY), 0x000000u);
    const fw::Rect c4 = w.Cell(4);
    const int x4 = fw::Int(starts[0] * rm - 3 * rm) + 1;
    EXPECT_EQ(w.Pixel(x4, c4.Top + badgeY), 0x0080FFu);
    EXPECT_TRUE(Occurs(w, 0xFFFFFF, fw::Rect{x4 + 20 * rm, c4.Top + 4 * rm, 40 * rm, 10 * rm}))
        << "the light text badge";
  }
}

TEST(GridDrawing, StarsByRating) {
  GridWindow w;
  w.Show(1);
  const int ratings[] = {-1, 0, 1, 3, 7};
  for (int r : ratings) {
    w.grid->AddItem("1 1 0 F", "", true, "");
    w.grid->Item.back().rating = r;
  }
  w.grid->AddItem("1 1 0 F", "", false, "");
  w.grid->Item.back().rating = 3;
  Redraw(w);
  const int rh = w.grid->getItemHeight();
  auto starLine = [&](int i) {
    const fw::Rect c = w.Cell(i);
    return fw::Rect{c.Left, c.Top + 8 + 96 + 1, c.Width, rh - 8 - 96 - 1};
  };
  auto brightest = [&](int i) {
    const fw::Rect r = starLine(i);
    int most = 0;
    for (int y = r.Top; y < r.Bottom(); ++y)
      for (int x = r.Left; x < r.Right(); ++x) most = std::max(most, controls_test::Brightest(w.Pixel(x, y)));
    return most;
  };
  struct Case {
    int index;
    int low, high;  // range of the brightest channel on the star line
  } cases[] = {
      {0, 0x60, 0xCF}, {1, 0x60, 0xCF},  // never solved, no star: thin outlines in 0xCFCFCF
      {2, 0xFF, 0xFF}, {3, 0xFF, 0xFF}, {4, 0xFF, 0xFF},
      {5, 0x30, 0x5F},  // disabled
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_GE(brightest(c.index), c.low);
    EXPECT_LE(brightest(c.index), c.high);
  }
  // Above three: the three full stars of a three, in the same place.
  const fw::Rect three = starLine(3), seven = starLine(4);
  for (int y = 0; y < three.Height; ++y)
    for (int x = 0; x < three.Width; ++x)
      ASSERT_EQ(w.Pixel(three.Left + x, three.Top + y), w.Pixel(seven.Left + x, seven.Top + y)) << x << "," << y;
}

// An outsized preview edge (set by an owner, never by the game) lays the
// grid out at the Int32 limits; the sanitizer build checks that no cell
// position wraps on the way.
TEST(GridDrawing, OutsizedPreviewEdgeDrawsWithoutOverflow) {
  for (int rm : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "multiple " << rm);
    GridWindow w;
    w.Show(rm);
    w.AddEntries(3);
    w.grid->Item[1].text = "1:00";
    w.grid->SetSize(INT32_MAX);
    Redraw(w);
    EXPECT_EQ(w.grid->getColumnCount(), 1);
    EXPECT_EQ(w.Cell(0).Top, 0);
    EXPECT_EQ(w.grid->ScrollMax(), INT32_MAX);
  }
}

TEST(GridDrawing, StarTextAndColour) {
  struct Case {
    bool enabled;
    int rating;
    const char* text;
    fw::Color colour;
  } cases[] = {
      {true, -1, "\u2606 \u2606 \u2606", 0xCFCFCF}, {true, 0, "\u2606 \u2606 \u2606", 0xCFCFCF},
      {true, 1, "\u2605 \u2606 \u2606", 0xFFFFFF},  {true, 2, "\u2605 \u2605 \u2606", 0xFFFFFF},
      {true, 3, "\u2605 \u2605 \u2605", 0xFFFFFF},  {true, 9, "\u2605 \u2605 \u2605", 0xFFFFFF},
      {false, 3, "\u2605 \u2605 \u2605", 0x5F5F5F}, {false, -1, "\u2606 \u2606 \u2606", 0x5F5F5F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.enabled << " " << c.rating);
    EXPECT_EQ(ImageGrid::StarText(c.rating), c.text);
    EXPECT_EQ(ImageGrid::StarColour(c.enabled, c.rating), c.colour);
  }
}

// ---- previews ----

class GridPreviews : public ::testing::Test {
 protected:
  test_support::TempHome cacheHome{test_support::HomeScope::CacheOnly};
};

TEST_F(GridPreviews, RendersOnlyVisibleEntriesThatNeedIt) {
  GridWindow w;
  auto source = std::make_shared<FakePreviews>();
  w.grid->SetPreviewSource(source);
  w.Show(1);
  w.AddEntries(20);  // rows 0 to 4; rows 0 to 3 meet the 415 points shown
  Redraw(w);
  EXPECT_TRUE(w.grid->Item[15].onscreen);
  ASSERT_FALSE(w.grid->Item[16].onscreen);

  EXPECT_FALSE(w.grid->ItemPreviewUpdater(16)) << "off screen";
  EXPECT_FALSE(w.grid->ItemPreviewUpdater(99));
  EXPECT_TRUE(source->requests.empty());

  for (int i = 0; i < 20; ++i) w.grid->ItemPreviewUpdater(i);
  ASSERT_EQ(source->requests.size(), 16u);
  EXPECT_EQ(source->requests[0].size, 96);
  const ImageGridItem& it = w.grid->Item[0];
  ASSERT_TRUE(it.image);
  EXPECT_EQ(it.image_retina, 1);
  EXPECT_EQ(fw::Opaque(it.image->Surface().Pixel(0, 0)), 0x3F3F3Fu) << "a border on the picture itself";
  EXPECT_EQ(fw::Opaque(it.image->Surface().Pixel(95, 50)), 0x3F3F3Fu);
  EXPECT_EQ(fw::Opaque(it.image->Surface().Pixel(50, 50)), source->colour);

  EXPECT_FALSE(w.grid->ItemPreviewUpdater(0)) << "up to date";
  EXPECT_EQ(source->requests.size(), 16u);
  EXPECT_FALSE(w.grid->ItemPreviewNeedsUpdate(0));
  EXPECT_FALSE(w.grid->ItemPreviewNeedsUpdate(16)) << "needs one, but is off screen";
  EXPECT_TRUE(w.grid->PreviewsNeedUpdating()) << "the last row still has none";

  w.grid->SetScrollPosition(w.grid->ScrollMax());
  w.Flush();
  for (int i = 16; i < 20; ++i) EXPECT_TRUE(w.grid->ItemPreviewUpdater(i));
  EXPECT_FALSE(w.grid->PreviewsNeedUpdating());

  w.grid->SetSize(64);
  EXPECT_FALSE(w.grid->Item[0].image) << "a new size forgets every preview";
  EXPECT_TRUE(w.grid->PreviewsNeedUpdating());
}

TEST_F(GridPreviews, RendersAgainAtMultipleTwo) {
  GridWindow w;
  auto source = std::make_shared<FakePreviews>();
  w.grid->SetPreviewSource(source);
  w.Show(1);
  w.AddEntries(4);
  Redraw(w);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(w.grid->ItemPreviewUpdater(i));
  EXPECT_FALSE(w.grid->PreviewsNeedUpdating());

  w.hb.SetRetinaMultiple(2);
  w.Flush();
  EXPECT_TRUE(w.grid->PreviewsNeedUpdating()) << "1 is below the new multiple";
  EXPECT_TRUE(w.grid->ItemPreviewUpdater(2));
  EXPECT_EQ(source->requests.back().size, 192);
  EXPECT_EQ(w.grid->Item[2].image_retina, 2);
  EXPECT_EQ(w.grid->Item[2].image->Width(), 192);

  // The rest still shows the old picture scaled into the square.
  EXPECT_EQ(w.Pixel(fw::Int(162.25 * 2) + 50, 8 * 2 + 50), source->colour);
}

TEST_F(GridPreviews, AskForTheLevelsPuzzle) {
  // A puzzle's text carries its creation date: one fixed date keeps two
  // requests that straddle a second alike.
  fw::Date::SetSource([] { return 3.0e9; });
  struct RealDateAgain {
    ~RealDateAgain() { fw::Date::SetSource(nullptr); }
  } realDateAgain;
  GridWindow w;
  auto source = std::make_shared<FakePreviews>();
  w.grid->SetPreviewSource(source);
  w.Show(1);

  PuzzleObject best;
  LevelManager::SetFromKey(best, "4 30 2 T");
  best.SetSlideHorizontal(12);
  best.GameTime = 3725;
  const std::string bestText = best.ToString();
  w.grid->AddItem("4 30 2 T", "1:02", true, bestText);
  w.grid->AddItem("3 20 1 T", "", true, "");
  Redraw(w);
  ASSERT_TRUE(w.grid->ItemPreviewUpdater(0));
  ASSERT_TRUE(w.grid->ItemPreviewUpdater(1));
  ASSERT_EQ(source->requests.size(), 2u);
  EXPECT_EQ(source->requests[0].key, "4 30 2 T");
  EXPECT_EQ(source->requests[0].text, bestText) << "the preview shows the best game";
  EXPECT_EQ(source->requests[1].key, "3 20 1 T");

  // Without a game: the key's design with slides and hue from its seed, the
  // same at every start.
  GridWindow again;
  again.grid->SetPreviewSource(source);
  again.Show(1);
  again.grid->AddItem("3 20 1 T", "", true, "");
  Redraw(again);
  ASSERT_TRUE(again.grid->ItemPreviewUpdater(0));
  EXPECT_EQ(source->requests[2].text, source->requests[1].text);
  PuzzleObject p;
  p.FromString(source->requests[1].text);
  PuzzleObject expected;
  LevelManager::SetFromKey(expected, "3 20 1 T");
  expected.RandomizeInputs(ImageGridTestAccess::KeyToHash("3 20 1 T"));
  EXPECT_EQ(p.SlideHorizontal(), expected.SlideHorizontal());
  EXPECT_EQ(p.SlideVertical(), expected.SlideVertical());
  EXPECT_EQ(p.HueShift(), expected.HueShift());
}

TEST_F(GridPreviews, NoPictureLeavesTheEntryAsItWas) {
  GridWindow w;
  auto source = std::make_shared<FakePreviews>();
  source->none = true;
  w.grid->SetPreviewSource(source);
  w.Show(1);
  w.AddEntries(2);
  Redraw(w);
  EXPECT_FALSE(w.grid->ItemPreviewUpdater(0));
  EXPECT_EQ(source->requests.size(), 1u);
  EXPECT_FALSE(w.grid->Item[0].image);
  EXPECT_TRUE(w.grid->ItemPreviewNeedsUpdate(0));
}

TEST_F(GridPreviews, ByDefaultTheLevelThumbnailsOfThePictureCache) {
  GridWindow w;
  w.Show(1);
  w.grid->AddItem("3 20 1 T", "", true, "");
  Redraw(w);
  ASSERT_TRUE(w.grid->ItemPreviewUpdater(0));
  const fw::PicturePtr& image = w.grid->Item[0].image;
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Width(), 96);
  // The remembered thumbnail itself, with the grid's border drawn on it.
  auto at = std::find(AchievementManager::sPreviewKey.begin(), AchievementManager::sPreviewKey.end(), "3 20 1 T");
  ASSERT_NE(at, AchievementManager::sPreviewKey.end());
  EXPECT_EQ(AchievementManager::pPreview[at - AchievementManager::sPreviewKey.begin()], image);
  EXPECT_EQ(fw::Opaque(image->Surface().Pixel(0, 40)), 0x3F3F3Fu);
}

}  // namespace
