// The buffer passes must give the pixels of the Cairo drawing they stand for,
// with every kernel the processor may pick.
#include "puzzle/RenderPasses.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "framework/Graphics.h"
#include "puzzle/RenderRules.h"

namespace {

using RenderPasses::Kernel;

// Each test loops over all three kernels, so any pixel where a kernel differs from the plain
// arithmetic fails, and the message carries the kernel's number.
const Kernel kKernels[] = {Kernel::Scalar, Kernel::Sse2, Kernel::Avx2};

// The top byte is fixed by top, opaque unless a caller passes another. Only the low 24 colour bits
// are random.
std::vector<uint32_t> RandomRow(std::mt19937& rng, int n, uint32_t top = 0xFF000000u) {
  std::vector<uint32_t> row(static_cast<size_t>(n));
  for (auto& p : row) p = top | (rng() & 0x00FFFFFFu);
  return row;
}

fw::PicturePtr RandomPicture(std::mt19937& rng, int w, int h) {
  fw::PicturePtr p = fw::Picture::Create(w, h);
  for (int y = 0; y < h; ++y) {
    uint32_t* row = p->Row(y);
    for (int x = 0; x < w; ++x) row[x] = 0xFF000000u | (rng() & 0x00FFFFFFu);
  }
  return p;
}

// Writes the grey into all three colour channels of the mask from Mask(true). Only the low byte of
// grey's result is kept, so a lambda returning 300 writes 44.
void FillMask(fw::Picture& p, const std::function<int(int, int)>& grey) {
  fw::Picture* m = p.Mask(true);
  for (int y = 0; y < p.Height(); ++y) {
    uint32_t* row = m->Row(y);
    for (int x = 0; x < p.Width(); ++x) {
      const uint32_t g = static_cast<uint32_t>(grey(x, y)) & 0xFF;
      row[x] = 0xFF000000u | (g << 16) | (g << 8) | g;
    }
  }
}

// Compares only the blue, green and red bytes (shifts 0, 8 and 16), never alpha. It returns the
// largest absolute difference, so 0 means identical colours.
int MaxChannelDiff(const fw::Picture& a, const fw::Picture& b) {
  int worst = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      for (int s = 0; s < 24; s += 8)
        worst = std::max(worst, std::abs(static_cast<int>((a.ConstRow(y)[x] >> s) & 0xFF) -
                                         static_cast<int>((b.ConstRow(y)[x] >> s) & 0xFF)));
  return worst;
}

// Blits into a fresh picture of the same size at 0,0.
fw::PicturePtr Copy(const fw::Picture& p) {
  fw::PicturePtr c = fw::Picture::Create(p.Width(), p.Height());
  RenderPasses::Blit(*c, p, 0, 0);
  return c;
}

TEST(RenderPasses, EveryKernelGivesThePlainArithmetic) {
  std::mt19937 rng(7);
  const int n = 37;  // vector bodies and a tail
  const auto src = RandomRow(rng, n), under = RandomRow(rng, n), dst0 = RandomRow(rng, n);
  auto mask = RandomRow(rng, n);
  for (auto& m : mask) m = 0xFF000000u | ((m & 0xFF) * 0x010101u);
  RenderPasses::ChannelTable affine, lookup;
  // Contrast mode 0 must come out affine. The squared curve (128 -> 16384 / 255 = 64) must not, so
  // both MapRow paths run.
  ASSERT_TRUE(RenderPasses::MakeTable(*RenderRules::ContrastModeMap(0), affine));
  std::vector<int32_t> curve(256);
  for (int i = 0; i < 256; ++i) curve[static_cast<size_t>(i)] = (i * i) / 255;
  ASSERT_TRUE(RenderPasses::MakeTable(curve, lookup));
  ASSERT_TRUE(affine.affine);
  ASSERT_FALSE(lookup.affine);

  for (Kernel kernel : kKernels) {
    // Every kernel starts from fresh copies, because all calls but HalfOverRowTo change their row
    // in place.
    std::vector<uint32_t> out(static_cast<size_t>(n)), over = dst0, mapped = src, looked = src;
    RenderPasses::HalfOverRowTo(out.data(), src.data(), under.data(), n, kernel);
    RenderPasses::MaskedOverRow(over.data(), src.data(), mask.data(), n, kernel);
    RenderPasses::MapRow(mapped.data(), n, affine, kernel);
    RenderPasses::MapRow(looked.data(), n, lookup, kernel);
    for (int i = 0; i < n; ++i) {
      const size_t k = static_cast<size_t>(i);
      // HalfOverRowTo must equal Over with weight 128 for every pixel, including the tail past the
      // vector bodies.
      ASSERT_EQ(out[k], RenderPasses::Over(src[k], under[k], 128)) << int(kernel) << " at " << i;
      ASSERT_EQ(over[k], RenderPasses::Over(src[k], dst0[k], 255 - (mask[k] & 0xFF))) << int(kernel) << " at " << i;
      for (int s = 0; s < 24; s += 8) {
        ASSERT_EQ((mapped[k] >> s) & 0xFF, affine.table[(src[k] >> s) & 0xFF]) << int(kernel) << " at " << i;
        ASSERT_EQ((looked[k] >> s) & 0xFF, lookup.table[(src[k] >> s) & 0xFF]) << int(kernel) << " at " << i;
      }
      // Mapping touches only the colour channels. The opaque input keeps alpha 0xFF.
      ASSERT_EQ(mapped[k] >> 24, 0xFFu);
    }
  }
}

// A one-colour overlay is laid from its colour and one grey byte per pixel:
// the same pixels as through the whole mask, with every kernel.
TEST(RenderPasses, OneColourOverlayKernelsGiveThePlainArithmetic) {
  std::mt19937 rng(11);
  // The short lengths and 37 make each kernel's row end at different points.
  for (int n : {1, 3, 4, 7, 8, 9, 37}) {
    const auto dst0 = RandomRow(rng, n);
    std::vector<uint8_t> grey(static_cast<size_t>(n));
    for (auto& g : grey) g = static_cast<uint8_t>(rng());
    // The grey ends are fixed so both weights 255 and 0 occur in every row. When n is 1, both
    // writes hit the same byte, and 255 stays.
    grey[0] = 0;
    grey[static_cast<size_t>(n - 1)] = 255;
    // Opaque white, an opaque colour, and a white with alpha 0.
    for (uint32_t colour : {0xFFFFFFFFu, 0xFF3A7BC4u, 0x00FFFFFFu}) {
      for (Kernel kernel : kKernels) {
        std::vector<uint32_t> out = dst0;
        RenderPasses::ColourOverRow(out.data(), colour, grey.data(), n, kernel);
        for (int i = 0; i < n; ++i) {
          const size_t k = static_cast<size_t>(i);
          ASSERT_EQ(out[k], RenderPasses::Over(colour, dst0[k], 255u - grey[k]))
              << int(kernel) << " n " << n << " at " << i;
        }
      }
    }
  }
}

TEST(RenderPasses, TheRenderersMapsRunWithoutLookUps) {
  std::vector<std::vector<int32_t>> maps = {*RenderRules::ContrastModeMap(0), *RenderRules::ContrastModeMap(1),
                                            *RenderRules::ContrastModeMap(2), RenderRules::WireFrameEdgeMap()};
  for (const auto& map : maps) {
    RenderPasses::ChannelTable t;
    ASSERT_TRUE(RenderPasses::MakeTable(map, t));
    EXPECT_TRUE(t.affine);
    for (int i = 0; i < 256; ++i) {
      // slope * i + offset, clamped to 0..255, must rebuild every entry of each renderer map. The
      // table must hold the same values, so the affine path and the lookup agree.
      const int v = std::clamp(t.slope * i + t.offset, 0, 255);
      ASSERT_EQ(v, map[static_cast<size_t>(i)]) << i;
      ASSERT_EQ(t.table[i], map[static_cast<size_t>(i)]);
    }
  }
  RenderPasses::ChannelTable shortMap;
  // A map of 10 entries is refused. The table is left as the identity, checked at entry 200.
  EXPECT_FALSE(RenderPasses::MakeTable(std::vector<int32_t>(10, 0), shortMap));
  EXPECT_EQ(shortMap.table[200], 200);  // identity: changes nothing
}

TEST(RenderPasses, BlendsMatchCairoDrawingThroughMasks) {
  std::mt19937 rng(11);
  const int w = 23, h = 17;

  // The half blend: a picture with a 0x7F7F7F mask drawn over another.
  fw::PicturePtr top = RandomPicture(rng, w, h), bottom = RandomPicture(rng, w, h);
  // Grey 0x7F in every channel. HalfOverRow must match Cairo's draw of the masked picture exactly.
  FillMask(*top, [](int, int) { return 0x7F; });
  fw::PicturePtr viaCairo = Copy(*bottom), viaPass = Copy(*bottom);
  viaCairo->GetGraphics().DrawPicture(top.get(), 0, 0);
  for (int y = 0; y < h; ++y) RenderPasses::HalfOverRow(viaPass->Row(y), top->ConstRow(y), w);
  EXPECT_EQ(MaxChannelDiff(*viaCairo, *viaPass), 0);

  // A varying mask, at natural size and stretched, under a picture of many
  // colours and under one of a single colour (the gloss overlay, laid from
  // its colour and the mask's greys).
  fw::PicturePtr white = fw::Picture::Create(w, h);
  // Runs once with a many-coloured overlay and once with a white one, each at natural size w x h
  // and stretched to 40 x 40.
  for (fw::PicturePtr overlay : {RandomPicture(rng, w, h), white})
  for (int size : {w, 40}) {
    // The grey varies with position, e.g. (3,2) gives (33 + 14) % 256 = 47.
    FillMask(*overlay, [](int x, int y) { return (x * 11 + y * 7) % 256; });
    fw::PicturePtr base = RandomPicture(rng, size, size == w ? h : size);
    fw::PicturePtr cairo = Copy(*base), pass = Copy(*base);
    if (size == w)
      cairo->GetGraphics().DrawPicture(overlay.get(), 0, 0);
    else
      cairo->GetGraphics().DrawPicture(overlay.get(), 0, 0, size, size, 0, 0, w, h);
    // The plan is built for the target's size and then applied to the copy. Cairo's result is
    // drawn over an identical copy.
    auto plan = GlossOverlayPlan::Build(overlay, pass->Width(), pass->Height());
    ASSERT_TRUE(plan);
    plan->Apply(*pass);
    // Stretched, colour and mask are sampled apart and rounded once more.
    EXPECT_LE(MaxChannelDiff(*cairo, *pass), size == w ? 0 : 1) << "size " << size;
  }
}

TEST(RenderPasses, ShiftedSelfBlendMatchesCairo) {
  std::mt19937 rng(5);
  // Shifts of both signs on each axis and both diagonals, plus two purely horizontal ones.
  for (auto [dx, dy] : {std::pair{3, 3}, {-2, -2}, {1, -3}, {-3, 1}, {4, 0}, {-1, 0}}) {
    fw::PicturePtr p = RandomPicture(rng, 19, 13);
    FillMask(*p, [](int, int) { return 0x7F; });
    fw::PicturePtr expected = Copy(*p);
    // The expected copy gets the same 0x7F mask before Cairo draws it over itself at dx,dy.
    FillMask(*expected, [](int, int) { return 0x7F; });
    expected->GetGraphics().DrawPicture(expected.get(), dx, dy);
    RenderPasses::ShiftHalfOver(*p, dx, dy);
    EXPECT_EQ(MaxChannelDiff(*expected, *p), 0) << dx << "," << dy;
  }
}

// The wire frame composed in one sweep gives the pixels of its steps done
// one after the other over whole pictures.
TEST(RenderPasses, OneSweepWireFrameEqualsTheStepByStepOne) {
  std::mt19937 rng(3);
  const RenderPasses::ChannelTable* none = nullptr;
  RenderPasses::ChannelTable edgeTable;
  RenderPasses::MakeTable(RenderRules::WireFrameEdgeMap(), edgeTable);
  const RenderPasses::ChannelTable* edge = &edgeTable;
  // 1x1 and 3x30 make d as large as or larger than a side.
  for (auto [w, h] : {std::pair{1, 1}, {5, 3}, {17, 9}, {40, 40}, {3, 30}}) {
    for (int d : {1, 2, 3}) {
      for (const RenderPasses::ChannelTable* table : {none, edge}) {
        fw::PicturePtr source = RandomPicture(rng, w, h);
        // Step by step.
        fw::PicturePtr expected = Copy(*source);
        fw::PicturePtr wire = Copy(*source);
        // Four diagonal half blends of the picture over itself, at distance d.
        RenderPasses::ShiftHalfOver(*wire, d, d);
        RenderPasses::ShiftHalfOver(*wire, -d, -d);
        RenderPasses::ShiftHalfOver(*wire, d, -d);
        RenderPasses::ShiftHalfOver(*wire, -d, d);
        for (int y = 0; y < h; ++y) {
          // Each row is inverted, blended at half over the untouched source copy, then mapped when
          // a table is given.
          RenderPasses::InvertRow(wire->Row(y), w);
          RenderPasses::HalfOverRow(expected->Row(y), wire->ConstRow(y), w);
          if (table) RenderPasses::MapRow(expected->Row(y), w, *table);
        }
        // One sweep, composing each row from the source as it goes.
        fw::PicturePtr result = fw::Picture::Create(w, h);
        // ComposeRows asks the callback for each source row and builds the wire frame at distance
        // d with the same table in one sweep. The result must match the step-by-step one exactly.
        RenderPasses::ComposeRows(
            *result,
            [&, w = w](int y, uint32_t* row) { std::copy(source->ConstRow(y), source->ConstRow(y) + w, row); }, d,
            table);
        ASSERT_EQ(MaxChannelDiff(*expected, *result), 0) << w << "x" << h << " d " << d;
      }
    }
  }
}

}  // namespace
