#include <gtest/gtest.h>

#include <cairo.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "framework/ui/Geometry.h"

using namespace fw;

namespace {

PicturePtr White(int w, int h) { return Picture::Create(w, h); }

// Every pixel of the picture as 'X' (not white) or '.' (white), row by row.
std::string Ink(const PicturePtr& p) {
  std::string s;
  for (int y = 0; y < p->Height(); ++y) {
    for (int x = 0; x < p->Width(); ++x) s += p->Surface().Pixel(x, y) == 0xFFFFFF ? '.' : 'X';
    s += '\n';
  }
  return s;
}

}  // namespace

TEST(Graphics, OutlinesLieInsideTheirRectangle) {
  auto p = White(6, 5);
  Graphics& g = p->GetGraphics();
  g.AntiAlias = false;
  g.ForeColor = 0;
  g.DrawRect(1, 1, 4, 3);
  EXPECT_EQ(Ink(p), "......\n.XXXX.\n.X..X.\n.XXXX.\n......\n");
  auto q = White(8, 8);
  q->GetGraphics().PenWidth = 2;
  q->GetGraphics().PenHeight = 2;
  q->GetGraphics().ForeColor = 0;
  q->GetGraphics().DrawRect(0, 0, 8, 8);
  EXPECT_EQ(q->Surface().Pixel(1, 1), 0u);
  EXPECT_EQ(q->Surface().Pixel(2, 2), 0xFFFFFFu);
  EXPECT_EQ(q->Surface().Pixel(6, 6), 0u);
}

TEST(Graphics, OvalOutlinesStayInsideAndFillCoversTheCentre) {
  auto p = White(20, 20);
  Graphics& g = p->GetGraphics();
  g.AntiAlias = false;
  g.ForeColor = 0;
  g.PenWidth = g.PenHeight = 4;
  g.DrawOval(2, 2, 16, 16);
  EXPECT_EQ(p->Surface().Pixel(10, 10), 0xFFFFFFu);  // inside the ring
  EXPECT_EQ(p->Surface().Pixel(10, 3), 0u);          // on the ring
  EXPECT_EQ(p->Surface().Pixel(10, 1), 0xFFFFFFu);   // outside the rectangle
  EXPECT_EQ(p->Surface().Pixel(10, 18), 0xFFFFFFu);
  g.FillOval(2, 2, 16, 16);
  EXPECT_EQ(p->Surface().Pixel(10, 10), 0u);
}

TEST(Graphics, LinesCoverBothEndPixels) {
  auto p = White(5, 5);
  Graphics& g = p->GetGraphics();
  g.AntiAlias = false;
  g.ForeColor = 0;
  g.DrawLine(1, 2, 3, 2);
  g.DrawLine(0, 0, 0, 0);
  EXPECT_EQ(Ink(p), "X....\n.....\n.XXX.\n.....\n.....\n");
  auto d = White(5, 5);
  d->GetGraphics().AntiAlias = false;
  d->GetGraphics().ForeColor = 0;
  d->GetGraphics().DrawLine(0, 0, 4, 4);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(d->Surface().Pixel(i, i), 0u) << i;
}

TEST(Graphics, ZeroAndNegativeSizesDrawNothingAndLeaveTheContextWorking) {
  auto p = White(4, 4);
  Graphics& g = p->GetGraphics();
  g.ForeColor = 0;
  g.FillRect(0, 0, 0, 4);
  g.DrawRect(0, 0, 4, -1);
  g.FillOval(0, 0, 0, 0);
  g.DrawOval(1, 1, -3, 2);
  g.FillRoundRect(0, 0, 0, 3, 2, 2);
  g.DrawPicture(nullptr, 0, 0);
  auto src = White(2, 2);
  g.DrawPicture(src, 0, 0, 0, 0, 0, 0, 2, 2);
  g.DrawPicture(src, 0, 0, 2, 2, 0, 0, 0, 2);
  EXPECT_EQ(Ink(p), "....\n....\n....\n....\n");
  g.FillRect(1, 1, 2, 2);
  EXPECT_EQ(Ink(p), "....\n.XX.\n.XX.\n....\n");
  EXPECT_EQ(cairo_status(g.Cairo()), CAIRO_STATUS_SUCCESS);
}

TEST(Graphics, StretchedPicturesPadTheirEdgesAndNeverBleed) {
  // A 3x1 source: red | green | blue. Stretch only the middle pixel: the result
  // must be pure green everywhere, without red or blue from the neighbours.
  auto src = Picture::Create(3, 1);
  src->Surface().SetPixel(0, 0, 0xFF0000);
  src->Surface().SetPixel(1, 0, 0x00FF00);
  src->Surface().SetPixel(2, 0, 0x0000FF);
  auto dst = Picture::Create(10, 10);
  dst->GetGraphics().Interpolation = kInterpolationHigh;
  dst->GetGraphics().DrawPicture(src, 0, 0, 10, 10, 1, 0, 1, 1);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(dst->Surface().Pixel(x, y), 0x00FF00u) << x << "," << y;
  // Stretching the whole source fills the whole destination, edges included.
  auto wide = Picture::Create(30, 2);
  wide->GetGraphics().DrawPicture(src, 0, 0, 30, 2, 0, 0, 3, 1);
  EXPECT_EQ(wide->Surface().Pixel(0, 0), 0xFF0000u);
  EXPECT_EQ(wide->Surface().Pixel(29, 1), 0x0000FFu);
  EXPECT_GT(fw::Green(wide->Surface().Pixel(15, 0)), 200);
}

TEST(Graphics, SourceRectanglesOutsideThePictureAreCut) {
  auto src = Picture::Create(2, 2);
  src->GetGraphics().ForeColor = 0x112233;
  src->GetGraphics().FillRect(0, 0, 2, 2);
  auto dst = Picture::Create(4, 4);
  dst->GetGraphics().DrawPicture(src, 0, 0, 4, 4, -2, -2, 4, 4);
  EXPECT_EQ(dst->Surface().Pixel(0, 0), 0xFFFFFFu);
  EXPECT_EQ(dst->Surface().Pixel(3, 3), 0x112233u);
}

TEST(Graphics, DrawingAPictureOntoItselfWorks) {
  auto p = Picture::Create(4, 1);
  for (int x = 0; x < 4; ++x) p->Surface().SetPixel(x, 0, static_cast<Color>(x * 0x111111));
  // Shift right by one pixel onto itself.
  p->GetGraphics().DrawPicture(p, 1, 0, 3, 1, 0, 0, 3, 1);
  EXPECT_EQ(p->Surface().Pixel(0, 0), 0x000000u);
  EXPECT_EQ(p->Surface().Pixel(1, 0), 0x000000u);
  EXPECT_EQ(p->Surface().Pixel(2, 0), 0x111111u);
  EXPECT_EQ(p->Surface().Pixel(3, 0), 0x222222u);
  // Mirror a column onto another through the picture's own graphics.
  p->GetGraphics().DrawPicture(p, 0, 0, 1, 1, 3, 0, 1, 1);
  EXPECT_EQ(p->Surface().Pixel(0, 0), 0x222222u);
}

TEST(Graphics, TranslucentColourAndShape) {
  auto p = Picture::Create(4, 4);
  Graphics& g = p->GetGraphics();
  RectShape s;
  s.FillColor = 0x000000;
  s.Fill = 50;
  s.X = 1;
  s.Y = 1;
  s.Width = 2;
  s.Height = 2;
  g.DrawObject(s, 1, 1);
  int v = Red(p->Surface().Pixel(1, 1));
  EXPECT_NEAR(v, 128, 1);
  EXPECT_EQ(p->Surface().Pixel(0, 0), 0xFFFFFFu);
  EXPECT_EQ(p->Surface().Pixel(3, 3), 0xFFFFFFu);
}

TEST(Graphics, ClipGivesAnOffsetAndClippedPart) {
  auto p = Picture::Create(6, 6);
  auto part = p->GetGraphics().Clip(2, 2, 2, 2);
  part->ForeColor = 0;
  part->FillRect(-5, -5, 20, 20);
  EXPECT_EQ(p->Surface().Pixel(1, 1), 0xFFFFFFu);
  EXPECT_EQ(p->Surface().Pixel(2, 2), 0u);
  EXPECT_EQ(p->Surface().Pixel(3, 3), 0u);
  EXPECT_EQ(p->Surface().Pixel(4, 4), 0xFFFFFFu);
}

TEST(Graphics, APartOfAPartStaysInsideEveryEnclosingPart) {
  // A context for the left 8 of 12 pixels, as a control's context lies in a
  // wider window surface; parts of parts are filled and must stay inside
  // the first part and the context.
  struct Case {
    int x1, w1;  // the first part
    int x2, w2;  // the part of it
    const char* ink;
  };
  const Case cases[] = {
      {2, 4, 1, 2, "...XX......."},
      {6, 5, 0, 5, "......XX...."},   // the first part reaches beyond the context
      {2, 3, -2, 9, "..XXX......."},  // the inner part is larger than the outer
      {9, 3, -3, 3, "............"},  // the first part lies outside: nothing at all
  };
  for (const Case& c : cases) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 12, 1);
    {
      cairo_t* cr = cairo_create(s);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_paint(cr);
      cairo_destroy(cr);
      Graphics g(s, 0, 0, 8, 1);
      auto inner = g.Clip(c.x1, 0, c.w1, 1)->Clip(c.x2, 0, c.w2, 1);
      inner->ForeColor = 0;
      inner->FillRect(-20, 0, 40, 1);
    }
    cairo_surface_flush(s);
    const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s));
    std::string ink;
    for (int x = 0; x < 12; ++x) ink += (row[x] & 0xFFFFFF) == 0xFFFFFF ? '.' : 'X';
    EXPECT_EQ(ink, c.ink) << c.x1 << "," << c.w1 << " then " << c.x2 << "," << c.w2;
    cairo_surface_destroy(s);
  }
}

TEST(Graphics, PicturesAtTheirOwnSizeOnAScaledSurfaceKeepEdgesAndNeighboursOut) {
  // red | green | blue; at device scale 2 each point is 2 x 2 pixels, so the
  // filter reads between source pixels: it must neither blend the picture's
  // edges with what lies beneath nor reach outside the source rectangle.
  auto src = Picture::Create(3, 1);
  src->Surface().SetPixel(0, 0, 0xFF0000);
  src->Surface().SetPixel(1, 0, 0x00FF00);
  src->Surface().SetPixel(2, 0, 0x0000FF);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 20, 8);
  cairo_surface_set_device_scale(s, 2, 2);
  {
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    Graphics g(s, 10, 4);
    g.DrawPicture(src, 1, 0);                       // whole picture: points 1..3
    g.DrawPicture(src, 6, 2, 1, 1, 1, 0, 1, 1);     // the green pixel alone
  }
  cairo_surface_flush(s);
  auto px = [&](int x, int y) {
    const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s));
    return data[y * cairo_image_surface_get_stride(s) / 4 + x] & 0xFFFFFF;
  };
  // Between its own pixels the picture may be smoothed; its outer pixels
  // keep their colours and nothing lies beyond them.
  for (int y = 0; y < 2; ++y) {
    EXPECT_EQ(px(1, y), 0xFFFFFFu) << y;
    EXPECT_EQ(px(2, y), 0xFF0000u) << y;
    EXPECT_EQ(px(7, y), 0x0000FFu) << y;
    EXPECT_EQ(px(8, y), 0xFFFFFFu) << y;
  }
  for (int x = 12; x < 14; ++x)
    for (int y = 4; y < 6; ++y) EXPECT_EQ(px(x, y), 0x00FF00u) << x << "," << y;
  cairo_surface_destroy(s);
}

// A picture drawn through a small part of a context (a control repainted
// over the window's backdrop, masked or not) shows there exactly what a
// drawing of the whole picture shows: at every interpolation and opacity, at
// multiples 1 and 2 (where the filter reads between pixels), at its own size
// and stretched or shrunk, from a part of the picture, and where the part
// meets the picture's edges.
TEST(Graphics, PicturesDrawnThroughASmallPartMatchTheWholeDrawing) {
  auto masked = Picture::Create(120, 90);
  auto plain = Picture::Create(120, 90);
  Picture* mask = masked->Mask(true);
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (int y = 0; y < masked->Height(); ++y)
    for (int x = 0; x < masked->Width(); ++x) {
      const uint32_t colour = (next() >> 8) & 0xFFFFFF;
      masked->Surface().SetPixel(x, y, colour);
      plain->Surface().SetPixel(x, y, colour);
      mask->Surface().SetPixel(x, y, ((next() >> 16) & 0xFF) * 0x010101u);
    }
  struct Placement {
    int x, y, w, h;                // where it goes, in points
    int srcX, srcY, srcW, srcH;    // the part of the picture
  } placements[] = {
      {7, 5, 120, 90, 0, 0, 120, 90},
      {-20, -11, 120, 90, 0, 0, 120, 90},
      {31, 17, 60, 70, 45, 20, 60, 70},
      {-9, 3, 240, 180, 0, 0, 120, 90},  // stretched
      {10, 8, 50, 40, 10, 5, 100, 80},   // shrunk
  };
  // The parts drawn through: inside, across the picture's edges, in a corner.
  const Rect parts[] = {{40, 30, 17, 13}, {0, 0, 12, 100}, {100, 70, 40, 40}, {5, 4, 3, 2}};
  const int qualities[] = {kInterpolationDefault, kInterpolationNone, kInterpolationLow, kInterpolationMedium,
                           kInterpolationHigh};
  constexpr int kW = 140, kH = 110;
  for (const PicturePtr& src : {masked, plain})
    for (int rm : {1, 2})
      for (const Placement& at : placements)
        for (int quality : qualities)
          for (double opacity : {1.0, 0.6}) {
            SCOPED_TRACE(testing::Message() << (src->HasMask() ? "masked" : "plain") << ", multiple " << rm << ", at "
                                            << at.x << "," << at.y << " " << at.w << " x " << at.h << " from "
                                            << at.srcX << "," << at.srcY << ", quality " << quality << ", opacity "
                                            << opacity);
            auto draw = [&](const Rect& part) {
              cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW * rm, kH * rm);
              cairo_surface_set_device_scale(s, rm, rm);
              Graphics g(s, kW, kH);
              g.ForeColor = 0x336699;
              g.FillRect(0, 0, kW, kH);
              auto inner = g.Clip(part.Left, part.Top, part.Width, part.Height);
              inner->Interpolation = quality;
              const int x = at.x - part.Left, y = at.y - part.Top;
              if (opacity < 1.0)
                inner->DrawPictureAlpha(src.get(), x, y, at.w, at.h, at.srcX, at.srcY, at.srcW, at.srcH, opacity);
              else
                inner->DrawPicture(src, x, y, at.w, at.h, at.srcX, at.srcY, at.srcW, at.srcH);
              cairo_surface_flush(s);
              return s;
            };
            cairo_surface_t* whole = draw(Rect{0, 0, kW, kH});
            const int stride = cairo_image_surface_get_stride(whole);
            auto pixel = [&](cairo_surface_t* s, int x, int y) {
              return *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                                        static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4);
            };
            for (const Rect& part : parts) {
              cairo_surface_t* s = draw(part);
              int differing = 0;
              for (int y = part.Top * rm; y < std::min(part.Bottom(), kH) * rm; ++y)
                for (int x = part.Left * rm; x < std::min(part.Right(), kW) * rm; ++x)
                  differing += pixel(s, x, y) != pixel(whole, x, y);
              EXPECT_EQ(differing, 0) << "part " << part.Left << "," << part.Top << " " << part.Width << " x "
                                      << part.Height;
              cairo_surface_destroy(s);
            }
            cairo_surface_destroy(whole);
          }
}

// A large picture drawn through a small part reads only the rows of it (and
// of its mask) that can show there, with the filter's margin, also where the
// part meets the picture's edge, at multiple 2, stretched and shrunk: a
// repaint of a button over the window's masked backdrop costs the button,
// not the window. In a child process the pages of the picture's and the
// mask's other rows are closed, so a drawing that reads them ends it.
TEST(Graphics, ADrawingThroughASmallPartReadsOnlyTheRowsThatCanShow) {
  constexpr int kSide = 1024;
  constexpr int kOpenRows = 80;
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  auto masked = Picture::Create(kSide, kSide);
  auto plain = Picture::Create(kSide, kSide);
  ASSERT_TRUE(masked && plain);
  Picture* mask = masked->Mask(true);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const uint32_t colour = uint32_t((y * kSide + x) * 2654435761u) & 0xFFFFFF;
      masked->Row(y)[x] = plain->Row(y)[x] = colour;
      mask->Row(y)[x] = ((colour >> 8) & 0xFF) * 0x010101u;
    }
  // The whole pages past the open rows of a picture's buffer.
  auto closeRowsBeyond = [&](const Picture& p) {
    const auto begin = reinterpret_cast<uintptr_t>(p.ConstRow(kOpenRows));
    const auto end = reinterpret_cast<uintptr_t>(p.ConstRow(p.Height() - 1)) + size_t(p.Width()) * 4;
    const uintptr_t from = (begin + page - 1) / page * page, to = end / page * page;
    return to <= from || mprotect(reinterpret_cast<void*>(from), to - from, PROT_NONE) == 0;
  };
  struct Case {
    int rm;
    int w, h;  // the drawing of the whole picture, in points
    int quality;
  } cases[] = {
      {2, kSide, kSide, kInterpolationDefault},  // its own size at multiple 2
      {2, kSide, kSide, kInterpolationHigh},
      {1, kSide * 2, kSide * 2, kInterpolationDefault},  // stretched
      {2, kSide / 2, kSide / 2, kInterpolationMedium},   // shrunk
      {1, kSide / 2, kSide / 2, kInterpolationHigh},
  };
  for (const PicturePtr& src : {masked, plain})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (src->HasMask() ? "masked" : "plain") << ", multiple " << c.rm << ", "
                                      << c.w << " points, quality " << c.quality);
      // A 30 x 20 part at the top edge, 500 points in: at most the top 40
      // rows of the picture can show there.
      EXPECT_EXIT(
          {
            cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 600 * c.rm, 30 * c.rm);
            cairo_surface_set_device_scale(s, c.rm, c.rm);
            if (!closeRowsBeyond(*src) || (src->HasMask() && !closeRowsBeyond(*src->Mask()))) _exit(2);
            {
              Graphics g(s, 600, 30);
              auto inner = g.Clip(500, 0, 30, 20);
              inner->Interpolation = c.quality;
              inner->DrawPicture(src, -500, 0, c.w, c.h, 0, 0, kSide, kSide);
            }
            cairo_surface_destroy(s);
            // Straight out: nothing at exit (a leak check) reads the closed pages.
            _exit(0);
          },
          testing::ExitedWithCode(0), "");
    }
}

TEST(Graphics, TextHasMetricsAndDraws) {
  auto p = Picture::Create(120, 40);
  Graphics& g = p->GetGraphics();
  g.TextFont = "DejaVu Sans";
  g.TextSize = 20;
  g.ForeColor = 0;
  double w1 = g.StringWidth("Tessora");
  EXPECT_GT(w1, 40);
  EXPECT_GT(g.StringWidth("Tessora Tessora"), w1 * 1.8);
  EXPECT_EQ(g.StringWidth(""), 0);
  EXPECT_GT(g.TextHeight(), 18);
  EXPECT_LT(g.TextAscent(), g.TextHeight());
  g.DrawString("Tessora", 2, 30);
  int inked = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x) inked += p->Surface().Pixel(x, y) != 0xFFFFFF;
  EXPECT_GT(inked, 50);
  // Nothing lies below the baseline for letters without descenders (with a
  // pixel of anti-aliasing allowed).
  for (int x = 0; x < 120; ++x) EXPECT_EQ(p->Surface().Pixel(x, 33), 0xFFFFFFu) << x;
}

TEST(Graphics, RetinaMultipleFollowsTheDeviceScale) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 40, 40);
  cairo_surface_set_device_scale(s, 2, 2);
  {
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    Graphics g(s, 20, 20);
    EXPECT_EQ(g.RetinaMultiple(), 2);
    g.ForeColor = 0;
    g.FillRect(0, 0, 1, 1);  // one point = 2x2 device pixels
  }
  cairo_surface_flush(s);
  auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
  int stride = cairo_image_surface_get_stride(s) / 4;
  EXPECT_EQ(data[stride * 1 + 1] & 0xFFFFFF, 0u);
  EXPECT_EQ(data[stride * 2 + 2] & 0xFFFFFF, 0xFFFFFFu);
  cairo_surface_destroy(s);
  auto p = Picture::Create(5, 5);
  EXPECT_EQ(p->GetGraphics().RetinaMultiple(), 1);
}
