/*
 * Exercises Picture and its Graphics on small pictures made with Picture::Create, checking results
 * pixel by pixel through Surface(), Row views and AlphaAt. A mask is a second Picture reached
 * through Mask(), and alpha reads as 255 minus its level: black is opaque, white is clear. Freed
 * large pictures are parked for reuse, so the tests check that a reused buffer starts fresh,
 * including across threads, and that the parked total stays within kParkedBytesMax until
 * ReturnFreedMemory empties it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "framework/Graphics.h"
#include "framework/Picture.h"

using namespace fw;

// Under AddressSanitizer every picture stays with the allocator.
#if defined(__SANITIZE_ADDRESS__)
#define TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEST_UNDER_ASAN 1
#endif
#endif
#ifndef TEST_UNDER_ASAN
// Defined as 0 otherwise, so the #if in the parking test always reads a value.
#define TEST_UNDER_ASAN 0
#endif

TEST(Picture, CreationLimitsGiveNoPictureInsteadOfACrash) {
  struct Case { int w, h; bool made; } cases[] = {
      {1, 1, true}, {400, 300, true}, {0, 10, false}, {10, 0, false}, {-5, 5, false},
      {Picture::kMaxSide + 1, 1, false}, {30000, 30000, false},
  };
  // Only whether a picture came out is compared, so every refused size must give nullptr rather
  // than throw or abort.
  for (const auto& c : cases) EXPECT_EQ(Picture::Create(c.w, c.h) != nullptr, c.made) << c.w << "x" << c.h;
}

TEST(Picture, StartsOpaqueWhiteAndAMaskStartsBlack) {
  auto p = Picture::Create(4, 3);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->Surface().Pixel(0, 0), 0xFFFFFFu);
  EXPECT_EQ(p->Surface().Pixel(3, 2), 0xFFFFFFu);
  EXPECT_FALSE(p->HasMask());
  EXPECT_EQ(p->AlphaAt(1, 1), 255);
  Picture* m = p->Mask();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Surface().Pixel(2, 1), 0x000000u);
  // A fresh mask is black, so merely making it leaves the picture opaque.
  EXPECT_EQ(p->AlphaAt(1, 1), 255);
  m->GetGraphics().ForeColor = 0xFFFFFF;
  m->GetGraphics().FillRect(0, 0, 2, 3);
  // Filling columns 0 and 1 of the mask white makes (0,0) clear, while column 3 keeps its black
  // mask and stays at 255.
  EXPECT_EQ(p->AlphaAt(0, 0), 0);
  EXPECT_EQ(p->AlphaAt(3, 0), 255);
}

// A large picture's buffer is used again after the picture is freed: the
// new picture starts white with a black mask whatever the old one held,
// also when pictures come and go on several threads at once.
TEST(Picture, ReusedMemoryStartsWhiteWithABlackMaskOnEveryThread) {
  struct Size { int w, h; } sizes[] = {{300, 200}, {600, 600}, {1920, 1080}, {601, 600}};
  auto fillAndCheck = [](const Size& s) {
    auto p = Picture::Create(s.w, s.h);
    if (!p) return ::testing::AssertionFailure() << "no picture " << s.w << "x" << s.h;
    // Only the low 24 bits are compared, so whatever the top byte holds is ignored.
    for (int y = 0; y < s.h; ++y)
      for (int x = 0; x < s.w; ++x)
        if ((p->ConstRow(y)[x] & 0xFFFFFFu) != 0xFFFFFFu) return ::testing::AssertionFailure() << "not white at " << x << "," << y;
    const Picture* m = p->Mask(true);
    for (int y = 0; y < s.h; ++y)
      for (int x = 0; x < s.w; ++x)
        if ((m->ConstRow(y)[x] & 0xFFFFFFu) != 0u) return ::testing::AssertionFailure() << "mask not black at " << x << "," << y;
    // The whole picture is dirtied red and its mask white before it is freed, so a later picture
    // given this buffer would show any leftover.
    p->GetGraphics().ForeColor = 0xFF0000;
    p->GetGraphics().FillRect(0, 0, s.w, s.h);
    p->Mask()->GetGraphics().ForeColor = 0xFFFFFF;
    p->Mask()->GetGraphics().FillRect(0, 0, s.w, s.h);
    return ::testing::AssertionSuccess();
  };
  for (int round = 0; round < 3; ++round)
    for (const Size& s : sizes) EXPECT_TRUE(fillAndCheck(s)) << "round " << round;

  std::vector<std::thread> threads;
  // Each thread counts its own failures, so no counter is shared between threads.
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 12; ++i)
        if (!fillAndCheck(sizes[static_cast<size_t>(i + t) % 3])) ++failures[static_cast<size_t>(t)];
    });
  for (std::thread& t : threads) t.join();
  for (int f : failures) EXPECT_EQ(f, 0);
}

// Freed large pictures waiting for reuse stay within their bound, and
// ReturnFreedMemory hands every one of them back.
TEST(Picture, FreedPicturesWaitWithinTheirBoundUntilReturned) {
  // The parked total starts at zero, so what follows counts only this test's pictures.
  Picture::ReturnFreedMemory();
  for (int i = 0; i < 40; ++i) {
    // Each a size of its own, about 4 MB: none is taken again.
    auto p = Picture::Create(1000 + i, 1000);
    ASSERT_TRUE(p);
    p.reset();
    EXPECT_LE(Picture::ParkedBytes(), Picture::kParkedBytesMax) << i;
  }
#if !TEST_UNDER_ASAN
  // Forty frees of about 4 MB each add up to far more than the bound, so parking must have filled
  // past half of it.
  EXPECT_GT(Picture::ParkedBytes(), Picture::kParkedBytesMax / 2);
  // A picture below the size with pages of its own never waits here.
  const size_t before = Picture::ParkedBytes();
  // At 100 x 100 the buffer is about 40 KB.
  Picture::Create(100, 100).reset();
  EXPECT_EQ(Picture::ParkedBytes(), before);
#endif
  Picture::ReturnFreedMemory();
  EXPECT_EQ(Picture::ParkedBytes(), 0u);
}

TEST(Picture, PixelAccessIsSafeAtTheBounds) {
  auto p = Picture::Create(2, 2);
  p->Surface().SetPixel(-1, 0, 0x123456);
  p->Surface().SetPixel(2, 2, 0x123456);
  // A write outside the picture is ignored, and a read outside it gives 0.
  EXPECT_EQ(p->Surface().Pixel(-1, 0), 0u);
  EXPECT_EQ(p->Surface().Pixel(5, 5), 0u);
  p->Surface().SetPixel(1, 1, 0xABCDEF);
  EXPECT_EQ(p->Surface().Pixel(1, 1), 0xABCDEFu);
}

TEST(Picture, TransformMapsColourChannelsAndLeavesTheMaskAlone) {
  auto p = Picture::Create(2, 1);
  p->Surface().SetPixel(0, 0, 0x102030);
  p->Surface().SetPixel(1, 0, 0xFF0080);
  p->Mask()->Surface().SetPixel(0, 0, 0x404040);
  std::vector<int32_t> invert(256);
  for (int i = 0; i < 256; ++i) invert[i] = 255 - i;
  p->Surface().Transform(invert);
  // With the inverting table, 0x10, 0x20 and 0x30 map to 0xEF, 0xDF and 0xCF, and 0xFF0080 becomes
  // 0x00FF7F.
  EXPECT_EQ(p->Surface().Pixel(0, 0), 0xEFDFCFu);
  EXPECT_EQ(p->Surface().Pixel(1, 0), 0x00FF7Fu);
  EXPECT_EQ(p->Mask()->Surface().Pixel(0, 0), 0x404040u);
  std::vector<int32_t> tooShort(10, 0);
  // A table shorter than 256 entries leaves every pixel as it was.
  p->Surface().Transform(tooShort);
  EXPECT_EQ(p->Surface().Pixel(0, 0), 0xEFDFCFu);
}

TEST(Picture, PngRoundTripKeepsColoursAndAlpha) {
  auto p = Picture::Create(3, 2);
  p->Surface().SetPixel(0, 0, 0xFF0000);
  p->Surface().SetPixel(1, 0, 0x00FF00);
  p->Surface().SetPixel(2, 1, 0x0000FF);
  Picture* m = p->Mask();
  m->Surface().SetPixel(1, 0, 0xFFFFFF);  // clear
  m->Surface().SetPixel(2, 1, 0x808080);  // half
  // The process id in the name keeps concurrent runs from sharing one file.
  auto path = std::filesystem::temp_directory_path() / ("tessora_png_" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(p->Save(path));
  auto q = Picture::Open(path);
  ASSERT_TRUE(q);
  EXPECT_EQ(q->Width(), 3);
  EXPECT_EQ(q->Height(), 2);
  EXPECT_EQ(q->Surface().Pixel(0, 0), 0xFF0000u);
  EXPECT_EQ(q->Surface().Pixel(2, 1), 0x0000FFu);
  EXPECT_EQ(q->AlphaAt(0, 0), 255);
  EXPECT_EQ(q->AlphaAt(1, 0), 0);
  // A mask level of 0x80 reads back as alpha 255 - 128 = 127.
  EXPECT_EQ(q->AlphaAt(2, 1), 255 - 0x80);
  std::filesystem::remove(path);
  EXPECT_EQ(Picture::Open(path), nullptr);
  // A file that is not a picture gives no picture either.
  std::string garbage = "not a picture";
  EXPECT_EQ(Picture::DecodeImage(reinterpret_cast<const uint8_t*>(garbage.data()), garbage.size()), nullptr);
}

TEST(Picture, OpaqueDrawingIgnoresNoMaskAndMaskedDrawingBlends) {
  auto src = Picture::Create(2, 1);
  src->Surface().SetPixel(0, 0, 0x000000);
  src->Surface().SetPixel(1, 0, 0x000000);
  src->Mask()->Surface().SetPixel(1, 0, 0xFFFFFF);  // second pixel clear
  auto dst = Picture::Create(2, 1);
  dst->GetGraphics().DrawPicture(src, 0, 0);
  EXPECT_EQ(dst->Surface().Pixel(0, 0), 0x000000u);
  // Drawing goes through the mask by default, so the clear second pixel leaves the destination
  // white.
  EXPECT_EQ(dst->Surface().Pixel(1, 0), 0xFFFFFFu);
  auto dst2 = Picture::Create(2, 1);
  dst2->GetGraphics().DrawPicture(src, 0, 0, 2, 1, 0, 0, 2, 1, /*useMask=*/false);
  EXPECT_EQ(dst2->Surface().Pixel(1, 0), 0x000000u);
}
