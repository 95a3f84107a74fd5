#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/cSelectorButton.h"
#include "controls_helpers.h"

namespace {

using controls_test::WindowFixture;
namespace hl = fw::headless;

constexpr fw::Color kRed = 0xFF0000;

// A solid picture, or one whose mask leaves only the rectangle opaque.
fw::PicturePtr Solid(int w, int h, fw::Color c) {
  fw::PicturePtr p = fw::Picture::Create(w, h);
  p->GetGraphics().ForeColor = c;
  p->GetGraphics().FillRect(0, 0, w, h);
  return p;
}
fw::PicturePtr MaskedShape(int w, int h, int x, int y, int sw, int sh) {
  fw::PicturePtr p = Solid(w, h, 0x000000);
  fw::Graphics& mg = p->Mask(true)->GetGraphics();
  mg.ClearRect(0, 0, w, h);
  mg.ForeColor = 0x000000;
  mg.FillRect(x, y, sw, sh);
  return p;
}

// The tile at (10, 10), 24 x 19 points, as the game makes it.
struct TileWindow : WindowFixture {
  TileWindow() { tile = Add(std::make_unique<cSelectorButton>("tile"), 10, 10, 24, 19); }
  cSelectorButton* tile;
};

TEST(SelectorTile, IconIsCentredAtNaturalSizeOrHalfSize) {
  // 18 x 13 points at (3, 3) of the tile at both multiples.
  for (int m : {1, 2}) {
    SCOPED_TRACE(m);
    TileWindow w;
    std::vector<int> asked;
    w.tile->GetIcon = [&](int32_t multiple) {
      asked.push_back(multiple);
      return Solid(18 * multiple, 13 * multiple, kRed);
    };
    w.Show(m);
    EXPECT_EQ(asked, std::vector<int>{m});
    const int left = (10 + 3) * m, top = (10 + 3) * m, right = (10 + 3 + 18) * m, bottom = (10 + 3 + 13) * m;
    EXPECT_EQ(w.Pixel(left, top), kRed);
    EXPECT_EQ(w.Pixel(right - 1, bottom - 1), kRed);
    EXPECT_NE(w.Pixel(left - 1, top), kRed);
    EXPECT_NE(w.Pixel(left, top - 1), kRed);
    EXPECT_NE(w.Pixel(right, bottom - 1), kRed);
    EXPECT_NE(w.Pixel(right - 1, bottom), kRed);

    w.tile->Refresh();
    w.Flush();
    EXPECT_EQ(asked.size(), 1u) << "the icon is asked for only when the multiple changes";
  }
}

TEST(SelectorTile, SelectionRepaintsOnlyOnAChange) {
  TileWindow w;
  w.Show(1);
  const fw::Color unselected = w.Pixel(10 + 12, 10 + 2);
  int frames = w.Frames();
  w.tile->SetIsSelected(false);
  w.Flush();
  EXPECT_EQ(w.Frames(), frames);
  w.tile->SetIsSelected(true);
  w.Flush();
  EXPECT_EQ(w.Frames(), frames + 1);
  EXPECT_TRUE(w.tile->IsSelected());
  // Near the top the selected tile is dark (0x212121 upwards), the other light.
  EXPECT_LT(fw::Red(w.Pixel(10 + 12, 10 + 2)), 0x40);
  EXPECT_GT(fw::Red(unselected), 0x80);
  frames = w.Frames();
  w.tile->SetIsSelected(true);
  w.Flush();
  EXPECT_EQ(w.Frames(), frames);
}

TEST(SelectorTile, SelectedBeforeTheFirstPaintShowsSelectedAtIt) {
  TileWindow w;
  w.tile->SetIsSelected(true);
  w.Show(1);
  EXPECT_LT(fw::Red(w.Pixel(10 + 12, 10 + 2)), 0x40);
}

TEST(SelectorTile, SelectedIconGlowsLightBlueAroundAWhiteShape) {
  TileWindow w;
  // An 18 x 13 icon whose opaque part is the rectangle (6, 4) to (11, 8).
  w.tile->GetIcon = [](int32_t) { return MaskedShape(18, 13, 6, 4, 6, 5); };
  w.tile->SetIsSelected(true);
  w.Show(1);
  ASSERT_TRUE(w.tile->IconSelected);
  const int ix = 10 + 3, iy = 10 + 3;  // where the icon lies in the window
  EXPECT_EQ(w.Pixel(ix + 8, iy + 6), 0xFFFFFFu) << "the shape in the new picture's colour";
  const fw::Color justOutside = w.Pixel(ix + 5, iy + 6);
  // Far from the shape the tile's own grey shows.
  const fw::Color far = w.Pixel(ix + 0, iy + 12);
  EXPECT_NEAR(fw::Blue(far), fw::Red(far), 4);
  // Next to it, a strong light blue (0x66CCFF) over that grey.
  EXPECT_GT(fw::Blue(justOutside), fw::Blue(far) + 0x40);
  EXPECT_GT(fw::Blue(justOutside), fw::Red(justOutside) + 0x40);
  EXPECT_GT(fw::Green(justOutside), fw::Red(justOutside) + 0x20);
  EXPECT_LT(fw::Green(justOutside), fw::Blue(justOutside));

  // Unselected, the plain icon: its black shape, no halo.
  w.tile->SetIsSelected(false);
  w.Flush();
  EXPECT_EQ(w.Pixel(ix + 8, iy + 6), 0x000000u);
  const fw::Color plain = w.Pixel(ix + 5, iy + 6);
  EXPECT_NEAR(fw::Blue(plain), fw::Red(plain), 4);

  // A new icon drops the glow; the next selected paint builds it again.
  w.tile->SetIcon(MaskedShape(18, 13, 0, 0, 4, 4));
  EXPECT_FALSE(w.tile->IconSelected);
  w.tile->SetIsSelected(true);
  w.Flush();
  EXPECT_TRUE(w.tile->IconSelected);
}

TEST(SelectorTile, PressLooksPressedAndAReleaseInsideActsWhileStillPressed) {
  struct Case {
    const char* name;
    int dragX, upX;
    int actions;
  };
  const Case cases[] = {{"click", 20, 20, 1}, {"drag out, release outside", 60, 60, 0}, {"release on the right edge", 20, 34, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TileWindow w;
    w.Show(1);
    const fw::Color released = w.Pixel(10 + 12, 10 + 2);
    int actions = 0;
    fw::Color duringAction = 0;
    w.tile->Action = [&] {
      ++actions;
      w.Flush();
      duringAction = w.Pixel(10 + 12, 10 + 2);
    };
    hl::SendMouseDown(*w.win, 20, 15);
    w.Flush();
    const fw::Color pressed = w.Pixel(10 + 12, 10 + 2);
    EXPECT_NE(pressed, released);
    hl::SendMouseMove(*w.win, c.dragX, 15);
    w.Flush();
    EXPECT_EQ(w.Pixel(10 + 12, 10 + 2), c.dragX > 34 ? released : pressed);
    hl::SendMouseUp(*w.win, c.upX, 15);
    w.Flush();
    EXPECT_EQ(actions, c.actions);
    if (c.actions) {
      EXPECT_EQ(duringAction, pressed);
    }
    EXPECT_EQ(w.Pixel(10 + 12, 10 + 2), released);
  }
}

TEST(SelectorTile, ZeroSizedTileDrawsNothing) {
  for (auto [width, height] : {std::pair{0, 19}, std::pair{24, 0}}) {
    TileWindow w;
    w.tile->SetBounds(10, 10, width, height);
    bool asked = false;
    w.tile->GetIcon = [&](int32_t) {
      asked = true;
      return Solid(18, 13, kRed);
    };
    w.Show(1);
    w.tile->SetIsSelected(true);
    w.tile->Event_MouseDown(0, 0);
    w.tile->Event_MouseUp(0, 0);
    w.tile->Refresh();
    w.Flush();
    EXPECT_FALSE(asked);
  }
}

}  // namespace
