// The worker pool, and the picture effects that run on it: the same pixels
// with one thread as with many, whatever the bands.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "effects/ImagePlayEffectsLibrary.h"
#include "effects/RenderPool.h"
#include "effects/effects_helpers.h"

using namespace effects_test;

namespace {

// Limits the pool for one scope.
struct PoolLimit {
  explicit PoolLimit(int n) { RenderPool::SetThreadLimit(n); }
  ~PoolLimit() { RenderPool::SetThreadLimit(0); }
};

fw::PicturePtr Noise(int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  fw::PicturePtr p = fw::Picture::Create(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p->Row(y)[x] = 0xFF000000u | (rng() & 0x00FFFFFFu);
  return p;
}

// The shift blur as drawing the half-transparent copy onto the picture
// itself gives it, one whole-picture step after the other.
void ReferenceShiftBlur(fw::Picture& p, int n0, int shape) {
  const int W = p.Width(), H = p.Height();
  for (int n = n0; n >= 1; --n) {
    const int steps[2][4][2] = {{{-n, -n}, {-n, n}, {n, n}, {n, -n}}, {{-n, 0}, {n, 0}, {0, -n}, {0, n}}};
    for (const auto& s : steps[shape]) {
      const int dx = s[0], dy = s[1];
      std::vector<uint32_t> before;
      for (int y = 0; y < H; ++y) before.insert(before.end(), p.ConstRow(y), p.ConstRow(y) + W);
      for (int y = std::max(0, dy); y < std::min(H, H + dy); ++y)
        for (int x = std::max(0, dx); x < std::min(W, W + dx); ++x) {
          const uint32_t src = before[static_cast<size_t>(y - dy) * W + (x - dx)];
          const uint32_t dst = before[static_cast<size_t>(y) * W + x];
          uint32_t out = 0xFF000000u;
          for (int shift = 0; shift < 24; shift += 8) {
            auto mul = [](uint32_t c, uint32_t a) {
              const uint32_t t = c * a + 0x80u;
              return (t + (t >> 8)) >> 8;
            };
            out |= (mul((src >> shift) & 0xFF, 128) + mul((dst >> shift) & 0xFF, 127)) << shift;
          }
          p.Row(y)[x] = out;
        }
    }
  }
}

}  // namespace

TEST(RenderPool, EveryItemRunsOnceAlsoWhenNested) {
  for (int limit : {1, 0}) {
    PoolLimit pool(limit);
    std::vector<std::atomic<int>> runs(50);
    RenderPool::ForEach(5, [&](int outer) {
      RenderPool::ForEach(10, [&](int inner) { runs[static_cast<size_t>(outer * 10 + inner)]++; });
    });
    for (size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].load(), 1) << "item " << i << " limit " << limit;
  }
}

// Several threads hand jobs to the pool at once, each nesting jobs in its
// items, and a chain of jobs nested deeper than the pool keeps jobs open at
// once: every item still runs exactly once.
TEST(RenderPool, EveryItemRunsOnceWithCallersOnSeveralThreadsAndDeepNesting) {
  constexpr int kCallers = 4, kRounds = 50, kOuter = 6, kInner = 9;
  std::vector<std::atomic<int>> runs(static_cast<size_t>(kCallers * kOuter * kInner));
  std::vector<std::thread> callers;
  for (int c = 0; c < kCallers; ++c)
    callers.emplace_back([&, c] {
      for (int round = 0; round < kRounds; ++round)
        RenderPool::ForEach(kOuter, [&](int outer) {
          RenderPool::ForEach(kInner, [&](int inner) {
            runs[static_cast<size_t>((c * kOuter + outer) * kInner + inner)]++;
          });
        });
    });
  for (std::thread& t : callers) t.join();
  for (size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i].load(), kRounds) << "item " << i;

  std::atomic<int> leaves{0};
  std::function<void(int)> nest = [&](int depth) {
    if (depth == 0) {
      ++leaves;
      return;
    }
    RenderPool::ForEach(2, [&](int) { nest(depth - 1); });
  };
  nest(12);  // 4095 jobs, up to 12 open on each path at once
  EXPECT_EQ(leaves.load(), 1 << 12);
}

TEST(RenderPool, OneThreadRunsEverythingOnTheCaller) {
  PoolLimit pool(1);
  EXPECT_EQ(RenderPool::Threads(), 1);
  const std::thread::id caller = std::this_thread::get_id();
  bool elsewhere = false;
  RenderPool::ForBands(1000, 1, [&](int, int) { elsewhere |= std::this_thread::get_id() != caller; });
  EXPECT_FALSE(elsewhere);
}

TEST(RenderPool, BandsCoverEveryRowOnce) {
  for (int rows : {0, 1, 7, 31, 32, 33, 100, 1601}) {
    for (int minRows : {1, 32, 5000}) {
      std::vector<std::atomic<int>> seen(static_cast<size_t>(rows));
      RenderPool::ForBands(rows, minRows, [&](int first, int end) {
        EXPECT_LT(first, end);
        for (int y = first; y < end; ++y) seen[static_cast<size_t>(y)]++;
      });
      for (int y = 0; y < rows; ++y) ASSERT_EQ(seen[static_cast<size_t>(y)].load(), 1) << rows << " " << minRows;
      EXPECT_LE(RenderPool::BandCount(rows, minRows), std::max(1, (rows + minRows - 1) / minRows));
    }
  }
}

TEST(RenderPool, AnExceptionReachesTheCallerAfterTheOtherItems) {
  std::atomic<int> runs{0};
  EXPECT_THROW(RenderPool::ForEach(20,
                                   [&](int i) {
                                     ++runs;
                                     if (i == 3) throw std::runtime_error("item 3");
                                   }),
               std::runtime_error);
  EXPECT_EQ(runs.load(), 20);
}

// The blur's steps run in bands of rows on the pool; every step must still
// read the picture as the step before left it.
TEST(RenderPool, BlurEqualsTheWholePictureStepsWithAnyThreads) {
  struct Case {
    int w, h;
    double radius;
    int quality, shape;
  } cases[] = {
      {37, 29, 3, 0, 0}, {64, 64, 2, 0, 1}, {101, 7, 4, 0, 0}, {5, 90, 3, 0, 1},  // shift blur only
      {201, 133, 3, 2, 1}, {400, 400, 6, 2, 1}, {123, 77, 2, 1, 0},               // the layers' blurs
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " r" + std::to_string(c.radius) + " q" +
                 std::to_string(c.quality) + " shape " + std::to_string(c.shape));
    const fw::PicturePtr source = Noise(c.w, c.h, static_cast<unsigned>(c.w * 31 + c.h));
    fw::PicturePtr one, many;
    {
      PoolLimit pool(1);
      one = ImagePlayEffectsLibrary::Blur(source, c.radius, c.quality, c.shape, false, false);
    }
    many = ImagePlayEffectsLibrary::Blur(source, c.radius, c.quality, c.shape, false, false);
    ASSERT_TRUE(one && many);
    EXPECT_TRUE(SamePixels(one, many));
    if (c.quality == 0) {
      fw::PicturePtr expected = Noise(c.w, c.h, static_cast<unsigned>(c.w * 31 + c.h));
      ReferenceShiftBlur(*expected, static_cast<int>(c.radius), c.shape);
      EXPECT_TRUE(SamePixels(expected, many));
    }
  }
}

TEST(RenderPool, CircleGradientRowsWithAnyThreads) {
  for (auto [w, h, cx, cy] : {std::tuple{401, 399, 50.0, 0.0}, {1000, 1000, 50.0, 0.0}, {33, 250, 50.0, 50.0},
                              {250, 33, 100.0, 100.0}, {77, 91, 10.0, 70.0}}) {
    std::vector<fw::Color> colours = {0x7F7F7F, 0xDFDFDF, 0xFFFFFF};
    fw::PicturePtr one;
    {
      PoolLimit pool(1);
      std::vector<fw::Color> c = colours;
      one = ImagePlayEffectsLibrary::Gradient(w, h, ImagePlayEffectsLibrary::kCircle, c, cx, cy);
    }
    std::vector<fw::Color> c = colours;
    fw::PicturePtr many = ImagePlayEffectsLibrary::Gradient(w, h, ImagePlayEffectsLibrary::kCircle, c, cx, cy);
    ASSERT_TRUE(one && many);
    EXPECT_TRUE(SamePixels(one, many)) << w << "x" << h << " centre " << cx << "," << cy;
  }
}

// The ring, line and stretch drawings run in bands of rows, each band
// drawing every shape clipped to its rows: the pixels must be those of one
// drawing over the whole picture.
TEST(RenderPool, BandedDrawingsEqualOneDrawingWithAnyThreads) {
  namespace fx = ImagePlayEffectsLibrary;
  const std::vector<fw::Color> hues = {0xFF0000, 0x00FF00, 0x0000FF};
  struct Size {
    int w, h;
  } sizes[] = {{1001, 1001}, {500, 500}, {501, 333}, {257, 999}, {1600, 1600}};
  for (const Size& s : sizes) {
    for (int style : {fx::kBox, fx::kOval, fx::kRadial, fx::kWipeHorizontal}) {
      SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + " style " + std::to_string(style));
      fw::PicturePtr one;
      {
        PoolLimit pool(1);
        std::vector<fw::Color> c = hues;
        one = fx::Gradient(s.w, s.h, style, c, 50, 50);
      }
      std::vector<fw::Color> c = hues;
      fw::PicturePtr many = fx::Gradient(s.w, s.h, style, c, 50, 50);
      ASSERT_TRUE(one && many);
      EXPECT_TRUE(SamePixels(one, many));
    }
    const fw::PicturePtr source = Noise(s.w, s.h, static_cast<unsigned>(s.w + s.h));
    for (double percent : {25.0, 50.0, 200.0}) {
      SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + " resize " + std::to_string(percent));
      fw::PicturePtr one;
      {
        PoolLimit pool(1);
        one = fx::Resize(source, percent);
      }
      fw::PicturePtr many = fx::Resize(source, percent);
      ASSERT_TRUE(one && many);
      EXPECT_TRUE(SamePixels(one, many));
    }
  }
}
