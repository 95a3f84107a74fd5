// What the drawn controls look like, probed at the pixels where their
// gradients, outlines, rings, arcs and texts fall, at multiples 1 and 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "controls/ShadowText.h"
#include "controls/cButtonBlack.h"
#include "controls/cCustomScrollbar.h"
#include "controls/cSelectorButton.h"
#include "controls_helpers.h"
#include "effects/ImagePlayEffectsLibrary.h"
#include "framework/Graphics.h"
#include "grid_test_support.h"

namespace {

using controls_test::WindowFixture;
using ImagePlayEffectsLibrary::GradientWipe;

constexpr fw::Color kGreen = 0x00FF00;

fw::Color PixelOf(const fw::PicturePtr& p, int x, int y) { return fw::Opaque(p->Surface().Pixel(x, y)); }

int Diff(fw::Color a, fw::Color b) {
  return std::max({std::abs(fw::Red(a) - fw::Red(b)), std::abs(fw::Green(a) - fw::Green(b)),
                   std::abs(fw::Blue(a) - fw::Blue(b))});
}

// a over b with coverage c (0 to 1).
fw::Color Mix(fw::Color a, fw::Color b, double c) {
  auto ch = [&](int x, int y) { return static_cast<int>(std::lround(x * c + y * (1 - c))); };
  return fw::RGB(ch(fw::Red(a), fw::Red(b)), ch(fw::Green(a), fw::Green(b)), ch(fw::Blue(a), fw::Blue(b)));
}

std::string Hex(fw::Color c) {
  char text[16];
  snprintf(text, sizeof text, "%06X", c & 0xFFFFFF);
  return text;
}

// ---- pill button ----

struct ButtonLook {
  fw::Color upperTop, upperBottom, lowerTop, lowerBottom;
};

// The column of the two gradients: the upper one over Int(H / 2) rows, the
// lower one over the rest.
std::vector<fw::Color> GradientColumn(int H, const ButtonLook& look) {
  fw::PicturePtr t = GradientWipe(1, fw::Int(H / 2.0), true, {look.upperTop, look.upperBottom});
  fw::PicturePtr b = GradientWipe(1, H - t->Height(), true, {look.lowerTop, look.lowerBottom});
  std::vector<fw::Color> column;
  for (int y = 0; y < t->Height(); ++y) column.push_back(PixelOf(t, 0, y));
  for (int y = 0; y < b->Height(); ++y) column.push_back(PixelOf(b, 0, y));
  return column;
}

TEST(ControlLooks, PillButtonGradientsOutlinesAndFocusRing) {
  const ButtonLook idle{0x7B7B7B, 0x4A4A4A, 0x353535, 0x292929};
  const ButtonLook pressed{0x5A5A5A, 0x1C1C1C, 0x070707, 0x000000};
  // The focus ring: the highlight blue at full saturation, so its smallest
  // channel is 0 (a few steps more where its edge meets the grey).
  auto isRing = [](fw::Color c) { return fw::Red(c) < 0x10 && fw::Blue(c) > 0xC0; };
  for (int m : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "multiple " << m);
    WindowFixture w;
    auto* b = w.Add(std::make_unique<cButtonBlack>(), 10, 10, 30, 30);
    w.Show(m);
    const int W = 30 * m, H = 30 * m;
    for (bool down : {false, true}) {
      SCOPED_TRACE(down ? "pressed" : "idle");
      b->DisplayPressed = down;
      b->Render();
      const fw::PicturePtr p = b->pBuffer;
      ASSERT_TRUE(p && p->Width() == W);
      // Between the outlines the middle column is the two gradients.
      const std::vector<fw::Color> column = GradientColumn(H, down ? pressed : idle);
      for (int y = 2 * m + 1; y < H - 3 * m; ++y)
        ASSERT_EQ(Hex(PixelOf(p, W / 2, y)), Hex(column[static_cast<size_t>(y)])) << "row " << y;
      // The 0x5A5A5A pill: its sides along the upper edges and its bottom
      // on the last row; the 0x111111 inner outline just above the bottom.
      const struct {
        int x, y;
        fw::Color colour;
        const char* what;
      } probes[] = {
          {0, 2 * m, 0x5A5A5A, "pill side, left"},      {W - 1, 2 * m, 0x5A5A5A, "pill side, right"},
          {W / 2, H - 1, 0x5A5A5A, "pill bottom"},      {W / 2, H - 1 - m, 0x111111, "inner outline, bottom"},
          {W / 2, 0, 0x111111, "inner outline, top"},   {0, H / 2, 0x111111, "outlines at the side"},
      };
      for (const auto& probe : probes)
        EXPECT_LE(Diff(PixelOf(p, probe.x, probe.y), probe.colour), 4)
            << probe.what << ": " << Hex(PixelOf(p, probe.x, probe.y));
    }
    b->DisplayPressed = false;

    // The focus ring rm inside the outline, only on an enabled button.
    b->HasFocus = true;
    for (bool enabled : {true, false}) {
      b->SetEnabled(enabled);
      b->Render();
      for (int y = m; y < 2 * m; ++y)
        EXPECT_EQ(isRing(PixelOf(b->pBuffer, W / 2, y)), enabled)
            << (enabled ? "enabled" : "disabled") << " row " << y << ": " << Hex(PixelOf(b->pBuffer, W / 2, y));
    }
    b->HasFocus = false;
    b->SetEnabled(true);
    b->Render();
    EXPECT_FALSE(isRing(PixelOf(b->pBuffer, W / 2, m)));
  }
}

// ---- selector tile ----

// Coverage of the pixel (px, py) by a rectangle w x h with elliptic corners
// of radius r, sampled 16 x 16.
double RoundRectCoverage(int px, int py, int w, int h, double r) {
  int inside = 0;
  for (int i = 0; i < 16; ++i)
    for (int j = 0; j < 16; ++j) {
      const double x = px + (j + 0.5) / 16, y = py + (i + 0.5) / 16;
      const double cx = std::clamp(x, r, w - r), cy = std::clamp(y, r, h - r);
      inside += (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
    }
  return inside / 256.0;
}

TEST(ControlLooks, SelectorTileCornersAndEdgeLines) {
  struct State {
    bool selected;
    fw::Color top, bottom, line;
    // The edge lines, in the tile's pixels: left from (l1, -h) to (l2, h),
    // right from (w + r1, -h) to (w + r2, h).
    int l1, l2, r1, r2;
  };
  const State states[] = {{false, 0x9C9C9C, 0x212121, 0xB8B8B8, -1, -2, -1, 0},
                          {true, 0x212121, 0x636363, 0x8B8B8B, -3, -1, 1, -1}};
  for (int m : {1, 2})
    for (const State& s : states) {
      SCOPED_TRACE(testing::Message() << "multiple " << m << (s.selected ? ", selected" : ""));
      WindowFixture win;
      win.win->SetBackColor(kGreen);
      auto* tile = win.Add(std::make_unique<cSelectorButton>(), 10, 10, 24, 19);
      tile->SetIsSelected(s.selected);
      win.Show(m);
      const fw::PicturePtr f = win.Frame();
      const int w = 24 * m, h = 19 * m, ox = 10 * m, oy = 10 * m;
      auto at = [&](int x, int y) { return PixelOf(f, ox + x, oy + y); };

      // Corners of arc 8 pixels at every multiple: the opacity of each corner
      // pixel (read against the green behind) follows a 4-pixel radius.
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
          for (auto [cx, cy] : {std::pair{x, y}, {w - 1 - x, y}, {x, h - 1 - y}, {w - 1 - x, h - 1 - y}}) {
            const fw::Color c = at(cx, cy);
            const double alpha = 1 - (fw::Green(c) - fw::Red(c)) / 255.0;
            ASSERT_NEAR(alpha, RoundRectCoverage(cx, cy, w, h, 4), 0.1) << cx << "," << cy << ": " << Hex(c);
          }

      // The gradient down the middle, and the edge lines (pen 2, slanted)
      // covering part of the outer columns over it.
      fw::PicturePtr gradient = GradientWipe(w, h, true, {s.top, s.bottom});
      for (int y = 6; y < h - 7; ++y) {
        const fw::Color back = PixelOf(gradient, w / 2, y);
        ASSERT_EQ(Hex(at(w / 2, y)), Hex(back)) << "row " << y;
        const double t = (y + 0.5 + h) / (2.0 * h);
        const double left = s.l1 + 1 + (s.l2 - s.l1) * t, right = w + s.r1 + 1 + (s.r2 - s.r1) * t;
        const double coverLeft = std::clamp(std::min(1.0, left + 1) - std::max(0.0, left - 1), 0.0, 1.0);
        const double coverRight =
            std::clamp(std::min(double(w), right + 1) - std::max(double(w - 1), right - 1), 0.0, 1.0);
        EXPECT_LE(Diff(at(0, y), Mix(s.line, back, coverLeft)), 8) << "left, row " << y << ": " << Hex(at(0, y));
        EXPECT_LE(Diff(at(w - 1, y), Mix(s.line, back, coverRight)), 8)
            << "right, row " << y << ": " << Hex(at(w - 1, y));
      }
    }
}

// ---- scroll bar ----

TEST(ControlLooks, ScrollBarTrackOutlineAndGreyThumb) {
  for (int m : {1, 2})
    for (int value : {0, 300}) {
      SCOPED_TRACE(testing::Message() << "multiple " << m << ", value " << value);
      WindowFixture win(120, 200);
      win.win->SetBackColor(kGreen);
      auto* bar = win.Add(std::make_unique<cCustomScrollbar>("scr"), 100, 0, 12, 200);
      bar->SetPageStep(100 * m);
      bar->SetMaximum(300 * m);
      bar->SetValue(value * m);
      win.Show(m);
      const fw::PicturePtr f = win.Frame();
      const int ox = 100 * m, h = 200 * m, w = 12 * m;
      // A thumb of h x (page / 2) / maximum, at the top or at the bottom end.
      const int L = fw::Int(h * ((100.0 * m / 2) / (300.0 * m)));
      const int thumbTop = value == 0 ? 0 : h - L;
      auto at = [&](int x, int y) { return PixelOf(f, ox + x, y); };
      for (int y = thumbTop + w; y < thumbTop + L - w; ++y)
        for (int x = 0; x < w; ++x) ASSERT_EQ(Hex(at(x, y)), "7F7F7F") << x << "," << y;
      // The track: a 1-point outline in 0x3F3F3F along both long sides, the
      // window showing through inside it.
      const int free0 = value == 0 ? L + 2 : w, free1 = value == 0 ? h - w : h - L - 2;
      for (int y = free0; y < free1; y += 7) {
        for (int x = 0; x < m; ++x) {
          ASSERT_EQ(Hex(at(x, y)), "3F3F3F") << x << "," << y;
          ASSERT_EQ(Hex(at(w - 1 - x, y)), "3F3F3F") << w - 1 - x << "," << y;
        }
        ASSERT_EQ(at(m, y), kGreen) << y;
        ASSERT_EQ(at(w / 2, y), kGreen) << y;
        ASSERT_EQ(at(w - 1 - m, y), kGreen) << y;
      }
      // The round end of the track away from the thumb, on the edge row.
      const int endRow = value == 0 ? h - 1 : 0;
      // (Its red: the green behind shows a little through the smoothed edge.)
      EXPECT_NEAR(fw::Red(at(w / 2, endRow)), 0x3F, 6) << "end of the track: " << Hex(at(w / 2, endRow));
      EXPECT_EQ(at(w / 2, value == 0 ? h - 1 - 2 * m : 2 * m), kGreen);
    }
}

// ---- shadowed label ----

// The label's baseline is Int(height / 2 - text height / 2 + ascent): the
// line's box centred vertically. Drawn here by hand, shadow and all, and
// compared with what the label paints.
TEST(ControlLooks, ShadowTextCentresTheLineVertically) {
  for (int height : {18, 28, 41}) {
    SCOPED_TRACE(height);
    WindowFixture win(120, 60);
    auto* label = win.Add(std::make_unique<ShadowText>("stLevel"), 10, 5, 93, height);
    label->TextFont = "Impact";
    label->TextSize = 15;
    label->SetText("Level 42");
    win.Show(1);

    fw::PicturePtr want = fw::Picture::Create(93, height);
    fw::Graphics& g = want->GetGraphics();
    g.ForeColor = 0x808080;
    g.FillRect(0, 0, 93, height);
    g.TextFont = "Impact";
    g.TextSize = 15;
    const int y = fw::Int(height / 2.0 - g.TextHeight() / 2.0 + g.TextAscent());
    g.ForeColor = 0x000000;
    g.DrawString("Level 42", 1, y + 1);
    g.ForeColor = 0xFFFFFF;
    g.DrawString("Level 42", 1, y);

    int differing = 0;
    for (int yy = 0; yy < height; ++yy)
      for (int xx = 0; xx < 93; ++xx) differing += win.Pixel(10 + xx, 5 + yy) != PixelOf(want, xx, yy);
    EXPECT_EQ(differing, 0);
  }
  // At multiple 2 a label 20 points taller moves its line 10 points down.
  std::vector<int> tops;
  for (int height : {20, 40}) {
    WindowFixture win(120, 60);
    auto* label = win.Add(std::make_unique<ShadowText>(), 10, 5, 93, height);
    label->SetText("Hint");
    win.Show(2);
    int top = -1;
    for (int yy = 10; yy < 10 + 2 * height && top < 0; ++yy)
      for (int xx = 20; xx < 20 + 186; ++xx)
        if (win.Pixel(xx, yy) != 0x808080) {
          top = yy;
          break;
        }
    tops.push_back(top);
  }
  ASSERT_GE(tops[0], 0);
  EXPECT_EQ(tops[1] - tops[0], 20);
}

// ---- thumbnail grid ----

using grid_test::GridWindow;
using grid_test::Solid;

// One cell drawn by hand from its parts: background, preview, the frame of
// an enabled entry or the veil of a disabled one, the stars with their
// shadow, and the number badge with the text badge inside its right end.
fw::PicturePtr ExpectedCell(const GridWindow& w, int index, double cx, int rm, const fw::PicturePtr& bufferLike) {
  const ImageGridItem& it = w.grid->Item[index];
  const int size = 96 * rm, m = 3 * rm;
  fw::PicturePtr p = fw::Picture::Create(bufferLike->Width(), bufferLike->Height());
  fw::Graphics& g = p->GetGraphics();
  g.ForeColor = 0x1F1F1F;
  g.FillRect(0, 0, p->Width(), p->Height());
  const int rt = it.y + m, py = rt + m + 2 * rm;
  g.DrawPicture(it.image, fw::Int(cx), py);
  if (it.enable) {
    g.PenWidth = rm;
    g.PenHeight = rm;
    g.ForeColor = 0xE0E0E0;
    g.DrawRect(fw::Int(cx), py, size, size);
  } else {
    g.ForeColor = 0x7F000000;
    g.FillRect(fw::Int(cx + 1), py + 1, size - 2, size - 2);
  }
  const char* stars[] = {"☆ ☆ ☆", "☆ ☆ ☆", "★ ☆ ☆", "★ ★ ☆", "★ ★ ★"};
  const std::string text = stars[std::clamp(it.rating, -1, 3) + 1];
  g.TextSize = 13 * rm;
  const int a13 = fw::Int(g.TextAscent());
  const int sx = fw::Int(cx + size / 2.0 - g.StringWidth(text) / 2.0 + 0.3);
  const int sy = py + size + a13;
  g.ForeColor = 0x000000;
  g.DrawString(text, sx, sy + 1);
  g.ForeColor = !it.enable ? 0x5F5F5F : it.rating < 1 ? 0xCFCFCF : 0xFFFFFF;
  g.DrawString(text, sx, sy);

  const std::string number = std::to_string(index + 1);
  const fw::Color light = it.enable ? 0xFFFFFF : 0x5F5F5F;
  const fw::Color badge = !it.enable ? 0x000000 : it.highlight ? 0x0080FF : 0x555555;
  g.TextSize = 9 * rm;
  const int th = fw::Int(g.TextHeight()), a9 = fw::Int(g.TextAscent());
  const int tw = it.text.empty() ? 0 : fw::Int(g.StringWidth(it.text));
  const int nw = fw::Int(g.StringWidth(number) + (it.text.empty() ? 6 : 14));
  g.ForeColor = badge;
  g.FillRoundRect(fw::Int(cx - m), rt + 2 * rm - 1, tw + nw + 3, th + 2, 8 * rm, 8 * rm);
  g.ForeColor = light;
  g.DrawString(number, fw::Int(cx - m + 4), rt + 2 * rm + a9);
  if (!it.text.empty()) {
    g.FillRoundRect(fw::Int(cx + (nw - 7) - m), rt + 2 * rm, tw + 9, th, 6 * rm, 6 * rm);
    g.ForeColor = 0x000000;
    g.DrawString(it.text, fw::Int(cx + (nw - 7) - m + 5), rt + 2 * rm + a9);
  }
  return p;
}

TEST(ControlLooks, GridCellsAsTheirPartsPlaceThem) {
  for (int rm : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "multiple " << rm);
    GridWindow w;
    w.Show(rm);
    const int size = 96 * rm;
    struct Entry {
      const char* text;
      bool enable, highlight;
      int rating;
      fw::Color colour;
    };
    const Entry entries[] = {{"", true, false, -1, 0x2060C0},  {"1:07", true, true, 2, 0x40A040},
                             {"", false, false, 3, 0xC0C0C0},  {"12:34", false, false, 0, 0x806020},
                             {"", true, true, 3, 0x102030},    {"9", true, false, 1, 0x709090}};
    for (const Entry& e : entries) {
      w.grid->AddItem("1 " + std::string(e.text) + " 0 F", e.text, e.enable, "");
      ImageGridItem& it = w.grid->Item.back();
      it.rating = e.rating;
      it.highlight = e.highlight;
      it.image = Solid(size, size, e.colour);
    }
    w.grid->BufferDirty = true;
    w.grid->Refresh(false);
    w.Flush();
    const fw::PicturePtr buffer = ImageGridTestAccess::Buffer(*w.grid);
    ASSERT_TRUE(buffer);
    const double starts[] = {24, 162.25, 300.5, 438.75};
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(i);
      const fw::PicturePtr want = ExpectedCell(w, i, starts[i % 4] * rm, rm, buffer);
      const ImageGridItem& it = w.grid->Item[i];
      int differing = 0;
      std::string first;
      for (int y = std::max(0, it.y); y < std::min(buffer->Height(), it.y + it.h); ++y)
        for (int x = it.x; x < it.x + it.w; ++x)
          if (PixelOf(buffer, x, y) != PixelOf(want, x, y) && differing++ == 0)
            first = std::to_string(x) + "," + std::to_string(y) + " " + Hex(PixelOf(buffer, x, y)) + " instead of " +
                    Hex(PixelOf(want, x, y));
      EXPECT_EQ(differing, 0) << first;
    }
  }
}

// A grid that grows (or a list that shrinks) leaves an offset above the
// largest useful one: the next Draw brings it down, telling the owner.
TEST(ControlLooks, DrawLowersTheScrollOffsetToTheLargestUseful) {
  GridWindow w(556, 415);
  w.AddEntries(40);
  w.Show(1);
  w.grid->SetScrollPosition(w.grid->ScrollMax());
  w.Flush();
  const int before = w.grid->ScrollPosition();
  ASSERT_GT(before, 0);
  const int changes = w.scrollChanges;
  w.win->SetBounds(0, 0, 556, 815);
  w.grid->SetBounds(0, 0, 556, 815);
  w.grid->BufferDirty = true;
  w.grid->Refresh(false);
  w.Flush();
  const int largest = w.grid->ScrollMax();
  ASSERT_LT(largest, before);
  EXPECT_EQ(w.grid->ScrollPosition(), largest);
  EXPECT_GT(w.scrollChanges, changes);
  // A negative offset is left as it is.
  w.grid->SetScrollPosition(-30);
  w.grid->BufferDirty = true;
  w.grid->Refresh(false);
  w.Flush();
  EXPECT_EQ(w.grid->ScrollPosition(), -30);
}

// After a scroll that redraws only the exposed band, every entry whose cell
// lies anywhere in the buffer counts as on screen, not only those in the band.
TEST(ControlLooks, OnScreenMeansAnywhereInTheBuffer) {
  for (int rm : {1, 2}) {
    SCOPED_TRACE(rm);
    GridWindow w;
    w.AddEntries(40);
    w.Show(rm);
    for (int step : {37, 150, 400}) {
      w.grid->SetScrollPosition(w.grid->ScrollPosition() + step * rm);
      w.Flush();
      const int H = 415 * rm;
      int onscreen = 0;
      for (int i = 0; i < w.grid->ItemCount(); ++i) {
        const ImageGridItem& it = w.grid->Item[i];
        const bool inBuffer = it.y < H && it.y + it.h > 0;
        EXPECT_EQ(it.onscreen, inBuffer) << "entry " << i << " at " << it.y << " after " << step;
        onscreen += it.onscreen;
      }
      EXPECT_GE(onscreen, 8);
    }
  }
}

}  // namespace
