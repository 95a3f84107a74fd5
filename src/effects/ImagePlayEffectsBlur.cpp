// Blur and resizing.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "effects/BandedDrawing.h"
#include "effects/ImagePlayEffectsLibrary.h"
#include "effects/PixelOps.h"
#include "effects/RenderPool.h"
#include "effects/RowKernels.h"
#include "framework/Graphics.h"
#include "framework/Notifier.h"

namespace ImagePlayEffectsLibrary {

using effects_internal::Blit;
using effects_internal::ConstPixelView;
using effects_internal::HalfOver;
using effects_internal::kOpaque;
using effects_internal::PixelView;

namespace {

// Draws src into dst at (x, y) at natural size, src's mask applying.
void DrawNatural(fw::Picture& dst, const fw::Picture& src, int x, int y) {
  if (src.HasMask())
    dst.GetGraphics().DrawPicture(&src, x, y);
  else
    Blit(dst, src, x, y);
}

// One step of the shift blur: the picture becomes the mean of itself and a
// copy of itself shifted by (dx, dy) under a grey 0x7F7F7F mask, as drawing
// the half-transparent copy at that offset does. Rows [first, end) of out are
// made from in, which this step does not change, so bands of rows can run at
// once.
void ShiftRows(const PixelView& out, const PixelView& in, int dx, int dy, int first, int end) {
  const int W = in.width, H = in.height;
  const int y0 = std::max(0, dy), y1 = std::min(H, H + dy);
  const int x0 = std::max(0, dx), x1 = std::min(W, W + dx);
  const size_t rowBytes = static_cast<size_t>(W) * 4;
  for (int y = first; y < end; ++y) {
    uint32_t* dst = out.Row(y);
    const uint32_t* under = in.Row(y);
    if (y < y0 || y >= y1 || x1 <= x0) {
      std::memcpy(dst, under, rowBytes);
      continue;
    }
    // Indexed from the row start: a pointer moved before the buffer is undefined.
    const uint32_t* src = in.Row(y - dy);
    std::memcpy(dst, under, static_cast<size_t>(x0) * 4);
    RowKernels::HalfOverRowTo(dst + x0, src + (x0 - dx), under + x0, x1 - x0);
    for (int x = x0; x < x1; ++x) dst[x] |= kOpaque;
    std::memcpy(dst + x1, under + x1, static_cast<size_t>(W - x1) * 4);
  }
}

// The shift blur, on a working picture: every step reads the picture as the
// step before left it (the pixels of drawing the copy onto the picture
// itself) and writes the other of two buffers; the steps come in fours, so
// the last one lands in the picture again.
void ShiftBlur(fw::Picture& u, double radius, int32_t shape) {
  // Shifts as long as the picture's larger side or longer move nothing: they
  // are left out (the same pixels, and a huge radius cannot hang the call).
  const int32_t n0 = std::min(fw::Int(std::fabs(radius)), std::max(u.Width(), u.Height()));
  if (n0 <= 0) return;
  const PixelView picture(u);
  std::unique_ptr<uint32_t[]> scratch(new uint32_t[picture.stride / 4 * static_cast<size_t>(picture.height)]);
  PixelView other = picture;
  other.base = reinterpret_cast<uint8_t*>(scratch.get());
  const PixelView* from = &picture;
  const PixelView* to = &other;
  auto step = [&](int dx, int dy) {
    RenderPool::ForBands(picture.height, RenderPool::MinBandRows(picture.width),
                         [&](int first, int end) { ShiftRows(*to, *from, dx, dy, first, end); });
    std::swap(from, to);
  };
  for (int32_t n = n0; n >= 1; --n) {
    if (shape == 0) {
      step(-n, -n);
      step(-n, n);
      step(n, n);
      step(n, -n);
    } else {
      step(-n, 0);
      step(n, 0);
      step(0, -n);
      step(0, n);
    }
  }
}

fw::PicturePtr CreateChecked(int64_t w, int64_t h) {
  if (w <= 0 || h <= 0 || w > std::numeric_limits<int32_t>::max() || h > std::numeric_limits<int32_t>::max())
    return nullptr;
  return fw::Picture::Create(static_cast<int>(w), static_cast<int>(h));
}

}  // namespace

// ---- blur ----

fw::PicturePtr Blur(const fw::PicturePtr& picture, double radius, int32_t quality, int32_t shape,
                    bool overlayOriginal, bool expand) {
  if (radius == 0) return picture;
  if (!picture) return nullptr;
  const int W = picture->Width(), H = picture->Height();
  // A negative radius spreads like its absolute value.
  const int32_t P = expand ? std::max(0, fw::Int(std::fabs(radius) * 3.3)) : 0;
  const bool reduced = (quality == 1 || quality == 2) && radius > 1;
  const int64_t paddedW = int64_t(W) + 2 * int64_t(P), paddedH = int64_t(H) + 2 * int64_t(P);
  // The working picture: the source padded by P, flattened through its mask.
  auto workingCopy = [&]() -> fw::PicturePtr {
    fw::PicturePtr c = CreateChecked(paddedW, paddedH);
    if (c) DrawNatural(*c, *picture, P, P);
    return c;
  };
  // At reduced resolution the first step only reads it, into a new picture:
  // an unpadded source without a mask is that picture already, uncopied.
  fw::PicturePtr u = reduced && P == 0 && !picture->HasMask() ? picture : workingCopy();
  if (!u) return nullptr;
  // A working picture exists, so the padded size fits a picture's sides.
  const int TW = static_cast<int>(paddedW), TH = static_cast<int>(paddedH);
  // The steps blur in place only pictures of this call's own.
  auto own = [&](fw::PicturePtr p) { return p == picture ? workingCopy() : p; };

  if (reduced) {
    // Reduced resolution: every intermediate is this call's own picture, so
    // the shift blurs run in place (the pixels of Blur(u, r, 0, shape)).
    const double s = radius * 0.4;
    const int32_t k = fw::Int(radius - fw::Round(s));
    if (quality == 2 && radius > 5) {
      u = own(Resize(u, 25.0));
      if (!u) return nullptr;
      ShiftBlur(*u, k * 0.5, shape);
      u = Resize(u, 200.0);
      ShiftBlur(*u, std::max(s, 1.0), shape);
      u = Resize(u, TW, TH, kResizeModeStretch);
    } else {
      u = own(Resize(u, 50.0));
      if (!u) return nullptr;
      ShiftBlur(*u, k, shape);
      u = Resize(u, TW, TH, kResizeModeStretch);
      if (quality == 1) ShiftBlur(*u, 1, shape);
    }
    // Resize hands back its source when a side would be 0; it is still a
    // working picture of this call, but make sure it has the working size.
    if (u->Width() != TW || u->Height() != TH) {
      fw::PicturePtr sized = Resize(u, TW, TH, kResizeModeStretch);
      if (sized) u = sized;
    }
  } else {
    ShiftBlur(*u, radius, shape);
  }

  if (overlayOriginal) {
    // The sharp source, flattened, laid over the blur half-transparently.
    fw::PicturePtr flat = fw::Picture::Create(W, H);
    if (flat) {
      DrawNatural(*flat, *picture, 0, 0);
      ConstPixelView s(*flat);
      PixelView d(*u);
      for (int y = 0; y < H && y + P < TH; ++y) {
        const uint32_t* src = s.Row(y);
        uint32_t* dst = d.Row(y + P) + P;
        for (int x = 0; x < W && x + P < TW; ++x) dst[x] = HalfOver(src[x], dst[x]);
      }
    }
  }
  return u;
}

fw::PicturePtr Blur(const fw::PicturePtr& picture, double radius, int32_t quality, int32_t shape,
                    bool overlayOriginal) {
  return Blur(picture, radius, quality, shape, overlayOriginal, false);
}

fw::PicturePtr Blur(const fw::PicturePtr& picture, double radius, int32_t quality) {
  return Blur(picture, radius, quality, 0, false, false);
}

// ---- resize by percent ----

namespace detail {

int32_t EffectiveResizeMode(double percent, int32_t mode) {
  if (mode != kResizeModeAuto) return mode == kResizeModeAverage || mode == kResizeModeRows ||
                                               mode == kResizeModeNearest
                                           ? mode
                                           : kResizeModeStretch;
  const double f = std::max(percent, 0.0) / 100;
  return f < 0.11 ? kResizeModeNearest : f < 0.5 ? kResizeModeRows : kResizeModeStretch;
}

}  // namespace detail

fw::PicturePtr Resize(const fw::PicturePtr& picture, double percent, int32_t mode, bool keepCanvas) {
  if (!picture || percent == 100) return picture;
  if (!(percent > 0)) percent = 0;  // a negative percent (or NaN) behaves like 0
  const int W = picture->Width(), H = picture->Height();
  const double f = percent / 100;
  const double w = f * W, h = f * H;
  if (w == 0 || h == 0) return picture;
  if (percent < 100) keepCanvas = false;  // keepCanvas counts only when enlarging

  if (mode == kResizeModeAverage) {
    fw::PicturePtr q = ScalePicture(picture, fw::Int(w), fw::Int(h));
    if (!q) return picture;
    if (!keepCanvas) return q;
    Blit(*picture, *q, (W - q->Width()) / 2, (H - q->Height()) / 2);
    return picture;
  }
  mode = detail::EffectiveResizeMode(percent, mode);

  if (keepCanvas) {
    fw::PicturePtr c = fw::Picture::Create(W, H);
    if (!c) return picture;
    c->GetGraphics().DrawPicture(picture.get(), fw::Int(W - w) / 2, fw::Int(H - h) / 2, fw::Int(w), fw::Int(h), 0,
                                 0, W, H);
    return c;
  }

  fw::PicturePtr n = fw::Picture::Create(fw::Int(w), fw::Int(h));
  if (!n) return picture;
  const int NW = n->Width(), NH = n->Height();
  switch (mode) {
    case kResizeModeRows: {
      // Row sampling: the chosen source rows gathered into one picture of the
      // source's width (masks alike), then stretched across in one drawing;
      // the vertical scale is 1:1, so every row lands on its own row.
      fw::PicturePtr rows = fw::Picture::Create(W, NH);
      if (!rows) return picture;
      const double step = static_cast<double>(H) / NH;
      auto gather = [&](const fw::Picture& src, fw::Picture& dst) {
        ConstPixelView s(src);
        PixelView d(dst);
        for (int i = 0; i < NH; ++i)
          std::memcpy(d.Row(i), s.Row(std::clamp(fw::Int(step * i), 0, H - 1)), static_cast<size_t>(W) * 4);
      };
      gather(*picture, *rows);
      if (fw::Picture* m = picture->Mask(false)) {
        if (fw::Picture* rm = rows->Mask(true)) gather(*m, *rm);
      }
      n->GetGraphics().DrawPicture(rows.get(), 0, 0, NW, NH, 0, 0, W, NH);
      break;
    }
    case kResizeModeNearest: {
      std::vector<int> cols(static_cast<size_t>(NW));
      const double sx = static_cast<double>(W) / NW, sy = static_cast<double>(H) / NH;
      for (int j = 0; j < NW; ++j) cols[static_cast<size_t>(j)] = std::clamp(fw::Int(sx * j), 0, W - 1);
      ConstPixelView s(*picture);
      PixelView d(*n);
      for (int i = 0; i < NH; ++i) {
        const uint32_t* src = s.Row(std::clamp(fw::Int(sy * i), 0, H - 1));
        uint32_t* dst = d.Row(i);
        for (int j = 0; j < NW; ++j) dst[j] = kOpaque | src[cols[static_cast<size_t>(j)]];
      }
      break;
    }
    default:
      effects_internal::DrawStretchedInBands(*n, *picture);
      break;
  }
  return n;
}

fw::PicturePtr Resize(const fw::PicturePtr& picture, double percent) { return Resize(picture, percent, 0, false); }

// ---- resize to a size ----

fw::PicturePtr Resize(const fw::PicturePtr& picture, int32_t a, int32_t b, int32_t mode) {
  if (!picture) return nullptr;
  const int W = picture->Width(), H = picture->Height();
  int32_t tw = 0, th = 0;
  switch (mode) {
    case 0:
      tw = a, th = b;
      break;
    case 1:
      tw = fw::Int(W * (a / 100.0)), th = fw::Int(H * (b / 100.0));
      break;
    case 2:
      // Shrink to fit, never enlarge. A bound below 1 fits nothing: the source.
      if (a >= 1 && b >= 1) {
        tw = W, th = H;
        for (int guard = 0; guard < 64 && (tw > a || th > b); ++guard) {
          const double f = tw > a ? static_cast<double>(a) / tw : static_cast<double>(b) / th;
          tw = fw::Int(tw * f);
          th = fw::Int(f * th);
        }
      }
      break;
    case 4:
      fw::Beep();
      fw::MessageBox("kResizeModeRestrictToPercent not implemented.");
      return nullptr;
    default:
      break;
  }
  if (tw == 0 && th == 0) return picture;
  fw::PicturePtr n = fw::Picture::Create(tw, th);
  if (!n) return picture;
  effects_internal::DrawStretchedInBands(*n, *picture);
  return n;
}

// ---- four-sample scaling ----

fw::PicturePtr ScalePicture(const fw::PicturePtr& picture, int32_t newWidth, int32_t newHeight) {
  if (!picture) return nullptr;
  fw::PicturePtr n = fw::Picture::Create(newWidth, newHeight);
  if (!n) return nullptr;
  const int W = picture->Width(), H = picture->Height();
  const int NW = newWidth, NH = newHeight;

  struct Axis {
    double step, offset;
  };
  auto axis = [](double factor) {
    if (factor > 0.5) return Axis{0.5, 0.45};
    if (factor < 0.5) return Axis{2, 0.75};
    return Axis{1, 0};
  };
  const Axis ax = axis(static_cast<double>(NW) / W), ay = axis(static_cast<double>(NH) / H);
  const double sx = static_cast<double>(W) / NW, sy = static_cast<double>(H) / NH;

  // Sample positions, clamped into the source (never a read outside it).
  std::vector<int> c0(static_cast<size_t>(NW)), c1(static_cast<size_t>(NW));
  for (int j = 0; j < NW; ++j) {
    const double x = sx * j - ax.offset;
    c0[static_cast<size_t>(j)] = std::clamp(fw::Int(x), 0, W - 1);
    c1[static_cast<size_t>(j)] = std::clamp(fw::Int(x + ax.step), 0, W - 1);
  }
  ConstPixelView s(*picture);
  PixelView d(*n);
  for (int i = 0; i < NH; ++i) {
    const double y = sy * i - ay.offset;
    const uint32_t* r0 = s.Row(std::clamp(fw::Int(y), 0, H - 1));
    const uint32_t* r1 = s.Row(std::clamp(fw::Int(y + ay.step), 0, H - 1));
    uint32_t* dst = d.Row(i);
    for (int j = 0; j < NW; ++j) {
      const uint32_t p[4] = {r0[c0[static_cast<size_t>(j)]], r0[c1[static_cast<size_t>(j)]],
                             r1[c0[static_cast<size_t>(j)]], r1[c1[static_cast<size_t>(j)]]};
      uint32_t rb = 0, g = 0;
      for (uint32_t q : p) {
        rb += q & 0x00FF00FFu;
        g += q & 0x0000FF00u;
      }
      dst[j] = kOpaque | ((rb >> 2) & 0x00FF00FFu) | ((g >> 2) & 0x0000FF00u);
    }
  }
  return n;
}

}  // namespace ImagePlayEffectsLibrary
