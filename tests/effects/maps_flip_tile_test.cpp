// Channel maps, mirroring and tiling.
#include <gtest/gtest.h>

#include <limits>
#include <numeric>

#include "effects/ImagePlayEffectsLibrary.h"
#include "effects/effects_helpers.h"
#include "framework/Graphics.h"
#include "framework/Notifier.h"

using namespace ImagePlayEffectsLibrary;
using namespace effects_test;

namespace {

// In the identity map, entry i holds i, so every change to an entry comes only from the operation
// under test.
std::vector<int32_t> Identity() {
  std::vector<int32_t> m(256);
  std::iota(m.begin(), m.end(), 0);
  return m;
}

}  // namespace

// The steps are applied in order to one identity map. The cases fit entry v becoming pivot + (v −
// pivot) × (1 + amount / 100), cut to a whole number and clamped to 0..255. For example, amount
// 8000 gives a factor of 81, so at pivot 127 entry 126 becomes 127 − 81 = 46.
TEST(ContrastMap, Tables) {
  struct Step { int amount, pivot; };
  struct Case {
    std::vector<Step> steps;
    std::vector<std::pair<int, int>> entries;  // index, value
  } cases[] = {
      {{{8000, 127}}, {{0, 0}, {125, 0}, {126, 46}, {127, 127}, {128, 208}, {129, 255}, {255, 255}}},
      {{{100, 255}, {500, 0}},
       {{0, 0}, {127, 0}, {128, 6}, {129, 18}, {148, 246}, {149, 255}, {255, 255}}},
      {{{8000, 136}}, {{135, 55}, {136, 136}, {137, 217}}},
      {{{-50, 128}}, {{0, 64}, {128, 128}, {255, 191}}},  // pulled towards the pivot
  };
  for (const auto& c : cases) {
    std::vector<int32_t> m = Identity();
    for (const auto& s : c.steps) Contrast(m, s.amount, s.pivot);
    for (auto [i, v] : c.entries) EXPECT_EQ(m[i], v) << "entry " << i;
    // Whatever the steps, every entry must end inside the 0..255 channel range.
    for (int v : m) ASSERT_TRUE(v >= 0 && v <= 255);
  }
}

// An amount of 0 must leave every entry alone, including out-of-range values such as 300 and −7.
TEST(ContrastMap, ZeroAmountAndShortMapsAreSafe) {
  std::vector<int32_t> m(256, 300);
  m[5] = -7;
  Contrast(m, 0, 127);
  EXPECT_EQ(m[0], 300);
  EXPECT_EQ(m[5], -7);
  std::vector<int32_t> shortMap{0, 100, 200};
  // A map shorter than 256 entries is still processed. At pivot 100 the factor is 2, so 200
  // becomes 100 + 2 × 100 = 300, clamped to 255, and 0 becomes −100, clamped to 0.
  Contrast(shortMap, 100, 100);
  EXPECT_EQ(shortMap, (std::vector<int32_t>{0, 100, 255}));
  std::vector<int32_t> none;
  Contrast(none, 100, 100);
  Invert(none, 0);
  EXPECT_TRUE(none.empty());
}

// Mode 0 inverts every entry. Mode 1 inverts only the even indices, mode 2 only the odd ones, and
// modes 3 and −1 change nothing. Since 255 − (255 − i) = i, applying any mode twice gives back the
// identity map.
TEST(InvertMap, Modes) {
  std::vector<int32_t> m = Identity();
  Invert(m, 0);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(m[i], 255 - i);
  struct Case { int mode; bool even, odd; } cases[] = {
      {1, true, false}, {2, false, true}, {3, false, false}, {-1, false, false}};
  for (const auto& c : cases) {
    std::vector<int32_t> x = Identity();
    Invert(x, c.mode);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(x[i], ((i % 2 == 0) ? c.even : c.odd) ? 255 - i : i) << c.mode;
    Invert(x, c.mode);
    EXPECT_EQ(x, Identity()) << "twice restores, mode " << c.mode;
  }
}

TEST(PictureMaps, ContrastAndInvertInPlace) {
  // Red rises from 0 to 255 across the row while green falls, so one row tests the whole map on
  // two channels.
  fw::PicturePtr p = MakePicture(256, 1, [](int x, int) { return fw::RGB(x, 255 - x, x); });
  p->Mask(true)->Surface().SetPixel(3, 0, 0x808080);
  Contrast(p, 50, 255);
  for (int i = 0; i <= 85; ++i) ASSERT_EQ(fw::Red(At(p, i, 0)), 0) << i;
  // With amount 50 and pivot 255 the factor is 1.5: 255 + (128 − 255) × 1.5 = 64.5, which becomes
  // 64. Every x up to 85 falls to 0 or below and is clamped.
  EXPECT_EQ(fw::Red(At(p, 128, 0)), 64);  // Int truncates 64.5
  EXPECT_EQ(fw::Red(At(p, 255, 0)), 255);
  EXPECT_EQ(fw::Green(At(p, 0, 0)), 255);
  Invert(p);
  EXPECT_EQ(At(p, 255, 0), fw::RGB(0, 255, 0));
  // Green at x 128 is 127. Contrast gives 255 − 128 × 1.5 = 63, and inverting gives 192. Red went
  // from 64 to 191.
  EXPECT_EQ(At(p, 128, 0), fw::RGB(191, 192, 191));  // green 127 went to 63
  EXPECT_EQ(p->Mask(false)->Surface().Pixel(3, 0), 0x808080u);  // the mask is left alone

  fw::PicturePtr q = Unique(9, 4);
  fw::PicturePtr before = Unique(9, 4);
  Contrast(q, 0, 127);
  EXPECT_TRUE(SamePixels(q, before));
  Invert(q);
  Invert(q);
  EXPECT_TRUE(SamePixels(q, before));
  // These calls pass null pictures. The test only requires them to return.
  Contrast(fw::PicturePtr(), 100, 1);
  Invert(fw::PicturePtr());
  Contrast(static_cast<fw::Picture*>(nullptr), 100, 1);
}

// The lambda gives the index each result pixel is copied from. Mode 1 mirrors the whole axis. Mode
// 2 keeps the first half and mirrors it onto the second: for n = 5, index 3 reads 1 and index 4
// reads 0. Modes 0, 4 and −1 keep each pixel in place.
TEST(Flip, ModesOnEvenAndOddSizes) {
  // Where each pixel of the result comes from, by the definition of each mode.
  auto source = [](int mode, int i, int n) {
    switch (mode) {
      case 1: return n - 1 - i;
      case 2: return i >= n / 2 ? n - 1 - i : i;
      default: return i;
    }
  };
  for (auto [w, h] : {std::pair{5, 4}, {6, 7}, {1, 3}, {4, 1}, {7, 7}})
    for (int hm : {0, 1, 2, 4})
      for (int vm : {0, 1, 2, -1}) {
        fw::PicturePtr orig = Unique(w, h);
        fw::PicturePtr p = Unique(w, h);
        Flip(p, hm, vm);
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x)
            ASSERT_EQ(At(p, x, y), At(orig, source(hm, x, w), source(vm, y, h)))
                << w << "x" << h << " modes " << hm << "," << vm << " at " << x << "," << y;
      }
}

TEST(Flip, FiveWideModeTwoAndRoundTrips) {
  fw::PicturePtr orig = Unique(5, 3);
  fw::PicturePtr p = Unique(5, 3);
  Flip(p, 2, 0);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x <= 2; ++x) EXPECT_EQ(At(p, x, y), At(orig, x, y));
    EXPECT_EQ(At(p, 3, y), At(orig, 1, y));
    EXPECT_EQ(At(p, 4, y), At(orig, 0, y));
  }
  fw::PicturePtr r = Unique(8, 5);
  Flip(r, 1, 0);
  // A full horizontal mirror of a picture with unique pixels must change it, and a second mirror
  // must restore it.
  EXPECT_FALSE(SamePixels(r, Unique(8, 5)));
  Flip(r, 1, 0);
  EXPECT_TRUE(SamePixels(r, Unique(8, 5)));
  Flip(r, 0, 0);
  EXPECT_TRUE(SamePixels(r, Unique(8, 5)));
  Flip(fw::PicturePtr(), 1, 1);
}

TEST(Flip, AntiAliasIsLeftOffAfterTheModesThatSwitchIt) {
  // The table expects AntiAlias on after horizontal mode 1 or 3 and after vertical mode 3. It
  // expects it off after horizontal mode 2 and after vertical modes 1 and 2.
  struct Case { int hm, vm; bool antiAlias; } cases[] = {
      {1, 0, true}, {3, 0, true}, {0, 3, true}, {2, 0, false}, {0, 1, false}, {0, 2, false}};
  for (const auto& c : cases) {
    fw::PicturePtr p = Unique(6, 6);
    Flip(p, c.hm, c.vm);
    EXPECT_EQ(p->GetGraphics().AntiAlias, c.antiAlias) << c.hm << "," << c.vm;
  }
}

TEST(Flip, ModeThreeBlendsTheMirrorAboutHalfway) {
  fw::PicturePtr flat = Flat(7, 5, 0x336699);
  Flip(flat, 3, 3);
  // All 7 × 5 = 35 pixels of a flat picture keep their colour.
  EXPECT_EQ(Count(flat, 0x336699), 35);
  // Black left, white right: every pixel near mid-grey, the two sides mirror
  // images of each other within one level.
  fw::PicturePtr p = MakePicture(8, 3, [](int x, int) { return x < 4 ? 0x000000u : 0xFFFFFFu; });
  Flip(p, 3, 0);
  for (int x = 0; x < 8; ++x) {
    EXPECT_NEAR(fw::Red(At(p, x, 1)), 127.5, 1) << x;
    EXPECT_LE(ChannelDiff(At(p, x, 1), At(p, 7 - x, 1)), 1);
  }
  fw::PicturePtr v = MakePicture(3, 6, [](int, int y) { return y < 3 ? 0x000000u : 0xFFFFFFu; });
  Flip(v, 0, 3);
  for (int y = 0; y < 6; ++y) EXPECT_NEAR(fw::Green(At(v, 1, y)), 127.5, 1) << y;
}

TEST(Tile, SizesCopiesAndSources) {
  fw::PicturePtr p = Unique(10, 20);
  // Tiling 2 across and 3 down makes a new 20 × 60 picture, and each pixel repeats the source
  // pixel at (x % 10, y % 20).
  fw::PicturePtr t = Tile(p, 2, 3);
  ASSERT_NE(t, p);
  EXPECT_EQ(t->Width(), 20);
  EXPECT_EQ(t->Height(), 60);
  EXPECT_FALSE(t->HasMask());
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(At(t, x, y), At(p, x % 10, y % 20));
  struct Case { int across, down; } same[] = {{1, 1}, {0, 3}, {3, 0}, {-1, 2}};
  // When a count is zero or below, or both counts are 1, the source pointer itself is returned. A
  // count of 1 with 2 down still makes a new picture.
  for (const auto& c : same) EXPECT_EQ(Tile(p, c.across, c.down), p) << c.across << "," << c.down;
  EXPECT_EQ(Tile(fw::PicturePtr(), 2, 2), nullptr);
  EXPECT_EQ(Tile(p, 1, 2)->Height(), 40);
}

TEST(Tile, AMaskedSourceIsDrawnThroughItsMask) {
  fw::PicturePtr p = Flat(4, 4, 0x000000);
  p->Mask(true)->Surface().SetPixel(1, 1, 0xFFFFFF);  // fully transparent
  fw::PicturePtr t = Tile(p, 2, 1);
  EXPECT_FALSE(t->HasMask());
  // The transparent source pixel lets the new picture's white show through in both copies: at (1,
  // 1) and at (5, 1), which is 1 + 4.
  EXPECT_EQ(At(t, 1, 1), 0xFFFFFFu);  // the new picture's white shows through
  EXPECT_EQ(At(t, 5, 1), 0xFFFFFFu);
  EXPECT_EQ(At(t, 0, 0), 0x000000u);
}

TEST(Tile, FailureBeepsShowsTheMessageAndReturnsTheSource) {
  fw::PicturePtr p = Unique(10, 10);
  // Each of these sizes is too large. The notifier must record a beep followed by the message, and
  // the source must come back. A 2 × 2 tile records no events.
  for (auto [across, down] : {std::pair{100000, 100000}, {std::numeric_limits<int32_t>::max(), 2}, {4000, 1}}) {
    fw::RecordingNotifier rec;
    EXPECT_EQ(Tile(p, across, down), p);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"beep", "message:Couldn't tile image, not enough memory."}));
  }
  fw::RecordingNotifier rec;
  Tile(p, 2, 2);
  EXPECT_TRUE(rec.events.empty());
}

TEST(Tile, ThenFlipIsSymmetricBothWays) {
  for (auto [w, h] : {std::pair{7, 5}, {8, 8}, {1, 3}}) {
    fw::PicturePtr t = Tile(Unique(w, h), 2, 2);
    Flip(t, 2, 2);
    EXPECT_TRUE(MirrorSymmetric(t, true, true)) << w << "x" << h;
  }
  // As the renderer does it: a half-size radial layer made four-fold symmetric.
  std::vector<fw::Color> list{0x102030, 0xF0A040, 0x30C0E0};
  // A 101 × 101 radial gradient tiled 2 × 2 is 202 pixels wide. Mirroring mode 2 on both axes
  // copies the first quarter into the other three, which makes the layer symmetric both ways.
  fw::PicturePtr layer = Tile(Gradient(101, 101, kRadial, list, 50, 50), 2, 2);
  Flip(layer, 2, 2);
  EXPECT_EQ(layer->Width(), 202);
  EXPECT_TRUE(MirrorSymmetric(layer, true, true));
}
