// Gradient generators.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/BandedDrawing.h"
#include "effects/ImagePlayEffectsLibrary.h"
#include "effects/PixelOps.h"
#include "effects/RenderPool.h"
#include "framework/Graphics.h"

namespace ImagePlayEffectsLibrary {

using effects_internal::Blit;
using effects_internal::FillAll;
using effects_internal::kOpaque;
using effects_internal::PixelView;

fw::Color BlendColor(fw::Color a, fw::Color b, int32_t k, int32_t n) {
  // Step k of 0 steps counts as step 0 (no division by zero).
  const double t = n == 0 ? 0.0 : static_cast<double>(k) / n;
  auto channel = [t](int ca, int cb) { return fw::Int(ca + t * (cb - ca)); };
  return fw::RGB(channel(fw::Red(a), fw::Red(b)), channel(fw::Green(a), fw::Green(b)),
                 channel(fw::Blue(a), fw::Blue(b)));
}

fw::PicturePtr Gradient(int32_t width, int32_t height, int32_t style, std::vector<fw::Color>& colours,
                        double centreX, double centreY) {
  if (colours.size() == 1) return Generator_Basic(width, height, colours[0]);
  switch (style) {
    case kWipeHorizontal: return GradientWipe(width, height, false, colours);
    case kWipeVertical: return GradientWipe(width, height, true, colours);
    case kOval: return GradientExplosion(width, height, true, colours);
    case kBox: return GradientExplosion(width, height, false, colours);
    case kRadial: return GradientRadial(width, height, colours, centreX, centreY);
    case kCircle: return GradientCircle(width, height, colours, centreX, centreY);
    default: return nullptr;
  }
}

fw::PicturePtr Generator_Basic(int32_t width, int32_t height, fw::Color colour) {
  if (width <= 0 || height <= 0) return nullptr;
  fw::PicturePtr p = fw::Picture::Create(width, height);
  if (!p) return nullptr;
  if (fw::Transparency(colour) == 0) {
    FillAll(*p, colour);
  } else {
    // A colour with transparency is filled over the new picture's white.
    fw::Graphics& g = p->GetGraphics();
    g.ForeColor = colour;
    g.FillRect(0, 0, width, height);
  }
  return p;
}

// ---- wipe ----

fw::PicturePtr GradientWipe(int32_t width, int32_t height, bool vertical, const std::vector<fw::Color>& colours) {
  if (colours.size() < 2 || width <= 0 || height <= 0) return nullptr;
  const int32_t n = static_cast<int32_t>(colours.size()) - 1;
  const int32_t side = vertical ? height : width;
  const int32_t seg = side / n;
  // A side shorter than the number of segments has no strip: no picture.
  if (seg <= 0) return nullptr;
  fw::PicturePtr p = fw::Picture::Create(width, height);
  if (!p) return nullptr;

  // The one-pixel strip of n x seg blends.
  const int64_t length = int64_t(n) * seg;
  std::vector<uint32_t> strip;
  strip.reserve(static_cast<size_t>(length));
  fw::Color from = colours[0];
  for (int32_t j = 1; j <= n; ++j) {
    const fw::Color to = colours[static_cast<size_t>(j)];
    for (int32_t k = 0; k < seg; ++k) strip.push_back(kOpaque | BlendColor(from, to, k, seg));
    from = to;
  }

  // Stretched over the picture with anti-aliasing off: each pixel takes the
  // strip pixel under its centre (1:1 when the side is a multiple of n).
  auto at = [&](int64_t pos) { return strip[static_cast<size_t>(((2 * pos + 1) * length) / (2 * int64_t(side)))]; };
  PixelView v(*p);
  if (vertical) {
    for (int y = 0; y < height; ++y) std::fill(v.Row(y), v.Row(y) + width, at(y));
  } else {
    uint32_t* first = v.Row(0);
    for (int x = 0; x < width; ++x) first[x] = at(x);
    for (int y = 1; y < height; ++y) std::copy(first, first + width, v.Row(y));
  }
  return p;
}

// ---- explosion ----

namespace detail {

void DrawExplosionRings(fw::Picture& picture, bool ovals, const std::vector<fw::Color>& colours) {
  const int32_t U = static_cast<int32_t>(colours.size()) - 1;
  if (U < 1) return;
  const int w = picture.Width(), h = picture.Height();
  const int pen = ovals ? 4 : 2;
  const int32_t steps = (std::max(w, h) / 2) / U;
  const double halfW = w / 2.0, halfH = h / 2.0;
  const double rings = static_cast<double>(U) * steps;

  // The rings from the outside in, each drawn over the ones before.
  struct Ring {
    int x, y, w, h;
    fw::Color colour;
  };
  std::vector<Ring> list;
  int64_t i = 0;
  fw::Color from = colours[0];
  for (int32_t j = 0; j <= U; ++j) {
    const fw::Color to = colours[static_cast<size_t>(j)];
    for (int32_t k = 0; k < steps; ++k, ++i) {
      const double p = 1 - i / rings;
      const double rx = halfW * p, ry = halfH * p;
      const int x = fw::Int(rx), y = fw::Int(ry);
      const int rw = fw::Int(w - 2 * rx), rh = fw::Int(h - 2 * ry);
      if (ovals && (rw < pen || rh < pen)) continue;
      // A ring whose hole holds the whole picture changes no pixel; it is
      // skipped (the same pixels, less work for the rings beyond the border).
      const double ix = x + pen, iy = y + pen, iw = rw - 2.0 * pen, ih = rh - 2.0 * pen;
      if (iw > 0 && ih > 0) {
        bool covers;
        if (ovals) {
          const double cx = ix + iw / 2, cy = iy + ih / 2, a = iw / 2, b = ih / 2;
          auto inside = [&](double px, double py) {
            const double dx = (px - cx) / a, dy = (py - cy) / b;
            return dx * dx + dy * dy < 1.0;
          };
          covers = inside(0, 0) && inside(w, 0) && inside(0, h) && inside(w, h);
        } else {
          covers = ix < 0 && iy < 0 && ix + iw > w && iy + ih > h;
        }
        if (covers) continue;
      }
      list.push_back({x, y, rw, rh, BlendColor(from, to, k, steps)});
    }
    from = to;
  }
  auto reaches = [](const Ring& r, int first, int end) { return r.y < end && int64_t(r.y) + r.h > first; };

  if (!ovals) {
    // Whole-pixel frames without anti-aliasing: their pixels are written
    // straight into the rows, band by band on the pool.
    const PixelView v(picture);
    RenderPool::ForBands(h, RenderPool::MinBandRows(w), [&](int first, int end) {
      for (const Ring& r : list)
        if (reaches(r, first, end)) effects_internal::FrameRows(v, first, end, r.x, r.y, r.w, r.h, pen, r.colour);
    });
    fw::Graphics& g = picture.GetGraphics();
    g.PenWidth = g.PenHeight = pen;
    return;
  }
  // Every band of rows draws the rings that reach its rows, clipped to them.
  effects_internal::DrawInBands(picture, [&](fw::Graphics& g, int first, int end) {
    g.AntiAlias = false;
    g.PenWidth = pen;
    g.PenHeight = pen;
    for (const Ring& r : list) {
      if (!reaches(r, first, end)) continue;
      g.ForeColor = r.colour;
      g.DrawOval(r.x, r.y, r.w, r.h);
    }
    g.AntiAlias = true;
  });
}

}  // namespace detail

fw::PicturePtr GradientExplosion(int32_t width, int32_t height, bool ovals, std::vector<fw::Color>& colours) {
  if (colours.size() < 2 || width <= 0 || height <= 0) return nullptr;
  fw::PicturePtr p = fw::Picture::Create(width, height);
  if (!p) return nullptr;
  if (!ovals) colours.push_back(colours.back());
  FillAll(*p, colours.back());
  detail::DrawExplosionRings(*p, ovals, colours);
  return p;
}

// ---- radial ----

namespace detail {

void DrawRadialLines(fw::Picture& picture, const std::vector<fw::Color>& colours, double centreX, double centreY) {
  const int32_t U = static_cast<int32_t>(colours.size()) - 1;
  if (U < 1) return;
  const int w = picture.Width(), h = picture.Height();
  const int32_t P = 2 * w + 2 * h + 4;
  const int32_t steps = P / U;

  std::vector<fw::Color> ramp;
  ramp.reserve(static_cast<size_t>(P) + U + 1);
  for (int32_t j = 1; j <= U; ++j)
    for (int32_t k = 0; k <= steps; ++k)
      ramp.push_back(BlendColor(colours[static_cast<size_t>(j - 1)], colours[static_cast<size_t>(j)], k, steps));
  for (int32_t t = 0; t < P - U * steps + 1; ++t) ramp.push_back(fw::Opaque(colours[static_cast<size_t>(U)]));

  const int X = fw::Int(w * (centreX / 100)), Y = fw::Int(h * (centreY / 100));
  // Every band of rows draws the lines that reach its rows, clipped to
  // them. A line covers at most the rows of its ends and one more on each
  // side (its pen and square caps); two are kept for certain.
  effects_internal::DrawInBands(picture, [&](fw::Graphics& g, int first, int end) {
    g.AntiAlias = false;
    g.PenWidth = 1;
    g.PenHeight = 1;
    size_t entry = 0;
    auto line = [&](int x, int y) {
      const size_t colour = std::min(entry, ramp.size() - 1);
      ++entry;
      if (std::max(y, Y) + 2 < first || std::min(y, Y) - 2 >= end) return;
      g.ForeColor = ramp[colour];
      g.DrawLine(x, y, X, Y);
    };
    for (int x = 0; x <= w; ++x) line(x, 0);           // top
    for (int y = 0; y <= h; ++y) line(w + 1, y);       // right, one pixel outside
    for (int x = w + 1; x >= -1; --x) line(x, h + 1);  // bottom, one pixel outside
    for (int y = h; y >= 0; --y) line(0, y);           // left
    g.AntiAlias = true;
  });
}

}  // namespace detail

fw::PicturePtr GradientRadial(int32_t width, int32_t height, std::vector<fw::Color>& colours, double centreX,
                              double centreY) {
  if (colours.size() < 2 || width <= 0 || height <= 0) return nullptr;
  fw::PicturePtr p = fw::Picture::Create(width, height);
  if (!p) return nullptr;  // never the nil-object exception
  colours.push_back(colours[0]);
  detail::DrawRadialLines(*p, colours, centreX, centreY);
  return p;
}

// ---- circle ----

namespace {

// The rectangle [0, width) x [0, height) of a picture's buffer.
struct Area {
  const PixelView& view;
  int width;
  int height;
  uint32_t* Row(int y) const { return view.Row(y); }
};

// Every pixel from its distance to the centre, through the ramp of colours.
// False for an empty ramp (the area is left as it is).
bool CirclePerPixel(const Area& area, const std::vector<fw::Color>& colours, double centreX, double centreY) {
  const int w = area.width, h = area.height;
  const int32_t U = static_cast<int32_t>(colours.size()) - 1;
  const int32_t steps = U > 0 ? std::max(w, h) / U : 0;
  std::vector<uint32_t> ramp;
  if (steps > 0) {
    ramp.reserve(static_cast<size_t>(U) * steps);
    for (int32_t j = 1; j <= U; ++j)
      for (int32_t k = 0; k < steps; ++k)
        ramp.push_back(kOpaque |
                       BlendColor(colours[static_cast<size_t>(j - 1)], colours[static_cast<size_t>(j)], k, steps));
  }
  if (ramp.empty()) return false;

  const double X = fw::Int(w * (centreX / 100)), Y = fw::Int(h * (centreY / 100));
  auto dist = [&](double px, double py) { return std::sqrt((px - X) * (px - X) + (py - Y) * (py - Y)); };
  const double far = std::max(std::max(dist(0, 0), dist(w, 0)), std::max(dist(0, h), dist(w, h)));
  const int32_t R = static_cast<int32_t>(ramp.size()) - 1;
  const double r = R;

  std::vector<double> dx2(static_cast<size_t>(w));
  for (int x = 0; x < w; ++x) dx2[static_cast<size_t>(x)] = (x - X) * (x - X);
  // Every pixel depends on its own position only: bands of rows on the pool.
  RenderPool::ForBands(h, RenderPool::MinBandRows(w), [&](int first, int end) {
    for (int y = first; y < end; ++y) {
      const double dy2 = (y - Y) * (y - Y);
      uint32_t* row = area.Row(y);
      for (int x = 0; x < w; ++x) {
        const double d = std::sqrt(dx2[static_cast<size_t>(x)] + dy2);
        int32_t idx = far > 0 ? fw::Int(r * (d / far)) : 0;
        idx = std::clamp(idx, 0, R);
        row[x] = ramp[static_cast<size_t>(idx)];
      }
    }
  });
  return true;
}

// Right half of rows [0, rows) from the left half, mirrored: x from w - 1 - x
// for every x of [half, w) (the middle column of an odd width is its own
// mirror image).
void MirrorLeftToRight(const Area& area, int half, int rows) {
  const int w = area.width;
  RenderPool::ForBands(rows, RenderPool::MinBandRows(w), [&](int first, int end) {
    for (int y = first; y < end; ++y) {
      uint32_t* row = area.Row(y);
      for (int x = half; x < w; ++x) row[x] = row[w - 1 - x];
    }
  });
}

// Bottom rows [half, h) from the top ones, mirrored.
void MirrorTopToBottom(const Area& area, int half) {
  const int h = area.height;
  const size_t bytes = static_cast<size_t>(area.width) * 4;
  RenderPool::ForBands(h - half, RenderPool::MinBandRows(area.width), [&](int first, int end) {
    for (int y = half + first; y < half + end; ++y)
      if (h - 1 - y != y) std::memcpy(area.Row(y), area.Row(h - 1 - y), bytes);
  });
}

// The circle gradient drawn into the area. A centre on a middle line is
// drawn on the half (or quarter) with its centre at the corner and mirrored,
// so the picture is exactly symmetric. False when nothing is drawn (an
// empty ramp): the area keeps its pixels.
bool DrawCircle(const Area& area, const std::vector<fw::Color>& colours, double centreX, double centreY) {
  const int w = area.width, h = area.height;
  if (centreX == 50 && centreY == 50) {
    // A quarter with its centre at its bottom-right corner, mirrored three times.
    const int qw = fw::Int((w + 1) / 2.0), qh = fw::Int((h + 1) / 2.0);
    if (!DrawCircle(Area{area.view, qw, qh}, colours, 100, 100)) return false;
    MirrorLeftToRight(area, qw, qh);
    MirrorTopToBottom(area, qh);
    return true;
  }
  if (centreX != 50 && centreY != 50) return CirclePerPixel(area, colours, centreX, centreY);
  if (centreY == 50) {
    // The top half, mirrored top to bottom.
    const int hh = fw::Int((h + 1) / 2.0);
    if (!DrawCircle(Area{area.view, w, hh}, colours, centreX, 100)) return false;
    MirrorTopToBottom(area, hh);
    return true;
  }
  // centreX == 50: the left half, mirrored left to right.
  const int hw = fw::Int((w + 1) / 2.0);
  if (!DrawCircle(Area{area.view, hw, h}, colours, 100, centreY)) return false;
  MirrorLeftToRight(area, hw, h);
  return true;
}

}  // namespace

fw::PicturePtr GradientCircle(int32_t width, int32_t height, const std::vector<fw::Color>& colours, double centreX,
                              double centreY) {
  if (width <= 0 || height <= 0) return nullptr;
  fw::PicturePtr pic = fw::Picture::Create(width, height);
  if (!pic) return nullptr;
  DrawGradientCircle(*pic, colours, centreX, centreY);
  return pic;
}

void DrawGradientCircle(fw::Picture& picture, const std::vector<fw::Color>& colours, double centreX,
                        double centreY) {
  const PixelView view(picture);
  // Nothing drawn leaves a new picture's white.
  if (!DrawCircle(Area{view, view.width, view.height}, colours, centreX, centreY)) FillAll(picture, 0xFFFFFF);
  picture.GetGraphics().AntiAlias = !(centreX == 50 || centreY == 50);
}

}  // namespace ImagePlayEffectsLibrary
