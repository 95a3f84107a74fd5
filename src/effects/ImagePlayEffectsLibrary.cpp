// Channel maps, mirroring and tiling.
#include "effects/ImagePlayEffectsLibrary.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "effects/PixelOps.h"
#include "effects/RenderPool.h"
#include "framework/Graphics.h"
#include "framework/Notifier.h"

namespace ImagePlayEffectsLibrary {

using effects_internal::HalfOver;
using effects_internal::kOpaque;
using effects_internal::PixelView;

namespace {

double Clamp255(double v) { return std::min(std::max(v, 0.0), 255.0); }

}  // namespace

// ---- channel maps ----

void Contrast(std::vector<int32_t>& map, int32_t amount, int32_t pivot) {
  const double f = amount / 100.0;
  if (f == 0) return;
  const size_t n = std::min<size_t>(256, map.size());
  for (size_t i = 0; i < n; ++i) {
    const double m = map[i];
    map[i] = fw::Int(Clamp255(m + f * (m - pivot)));
  }
}

void Contrast(fw::Picture* picture, double amount, int32_t pivot) {
  if (amount == 0 || !picture) return;
  int32_t map[256];
  const double f = amount / 100.0;
  for (int i = 0; i < 256; ++i) map[i] = fw::Int(Clamp255(i + f * (i - pivot)));
  picture->Surface().Transform(map, 256);
}

void Invert(fw::Picture* picture) {
  if (!picture) return;
  // Every channel c becomes 255 - c and the top byte 0xFF, as the channel
  // map 255 - i gives it; rows in bands on the pool.
  const PixelView v(*picture);
  RenderPool::ForBands(v.height, RenderPool::MinBandRows(v.width), [&](int first, int end) {
    for (int y = first; y < end; ++y) {
      uint32_t* row = v.Row(y);
      for (int x = 0; x < v.width; ++x) row[x] = kOpaque | ~row[x];
    }
  });
}

void Invert(std::vector<int32_t>& map, int32_t mode) {
  size_t first, step;
  switch (mode) {
    case 0: first = 0, step = 1; break;
    case 1: first = 0, step = 2; break;
    case 2: first = 1, step = 2; break;
    default: return;
  }
  const size_t n = std::min<size_t>(256, map.size());
  for (size_t i = first; i < n; i += step) map[i] = 255 - map[i];
}

// ---- mirroring ----

void Flip(fw::Picture* picture, int32_t hMode, int32_t vMode) {
  if (!picture || (hMode == 0 && vMode == 0)) return;
  const int W = picture->Width(), H = picture->Height();
  // The rows the horizontal pass works on: with vertical mode 2 only those
  // that the vertical pass reads afterwards.
  const int R = vMode == 2 ? std::min(H, fw::Int(H / 2.0 + 2)) : H;
  PixelView v(*picture);

  // Every row of the horizontal pass, and every row the mirroring halves
  // of the vertical one write, reads only itself or a row nobody writes:
  // bands of rows run on the pool.
  const int minRows = RenderPool::MinBandRows(W);
  switch (hMode) {
    case 1:
      RenderPool::ForBands(R, minRows, [&](int first, int end) {
        for (int y = first; y < end; ++y) std::reverse(v.Row(y), v.Row(y) + W);
      });
      break;
    case 2: {
      picture->GetGraphics().AntiAlias = false;
      const int half = fw::Int(W / 2.0);
      RenderPool::ForBands(R, minRows, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
          uint32_t* row = v.Row(y);
          for (int x = half; x < W; ++x) row[x] = row[W - 1 - x];
        }
      });
      break;
    }
    case 3: {
      std::vector<uint32_t> mirror(static_cast<size_t>(W));
      for (int y = 0; y < R; ++y) {
        uint32_t* row = v.Row(y);
        std::reverse_copy(row, row + W, mirror.begin());
        for (int x = 0; x < W; ++x) row[x] = HalfOver(mirror[x], row[x]);
      }
      break;
    }
    default: break;
  }

  const size_t rowBytes = static_cast<size_t>(W) * 4;
  switch (vMode) {
    case 1: {
      std::vector<uint32_t> tmp(static_cast<size_t>(W));
      for (int y = 0, z = H - 1; y < z; ++y, --z) {
        std::memcpy(tmp.data(), v.Row(y), rowBytes);
        std::memcpy(v.Row(y), v.Row(z), rowBytes);
        std::memcpy(v.Row(z), tmp.data(), rowBytes);
      }
      picture->GetGraphics().AntiAlias = false;
      break;
    }
    case 2: {
      picture->GetGraphics().AntiAlias = false;
      const int from = fw::Int(H / 2.0);
      RenderPool::ForBands(H - from, minRows, [&](int first, int end) {
        for (int y = from + first; y < from + end; ++y)
          if (H - 1 - y != y) std::memcpy(v.Row(y), v.Row(H - 1 - y), rowBytes);
      });
      break;
    }
    case 3: {
      std::vector<uint32_t> a(static_cast<size_t>(W)), b(static_cast<size_t>(W));
      for (int y = 0, z = H - 1; y < z; ++y, --z) {
        std::memcpy(a.data(), v.Row(y), rowBytes);
        std::memcpy(b.data(), v.Row(z), rowBytes);
        uint32_t* top = v.Row(y);
        uint32_t* bottom = v.Row(z);
        for (int x = 0; x < W; ++x) {
          top[x] = HalfOver(b[x], a[x]);
          bottom[x] = HalfOver(a[x], b[x]);
        }
      }
      // A middle row is drawn over itself and keeps its colours.
      break;
    }
    default: break;
  }
}

// ---- tiling ----

fw::PicturePtr Tile(const fw::PicturePtr& picture, int32_t across, int32_t down) {
  if (!picture || across < 1 || down < 1 || (across == 1 && down == 1)) return picture;
  const int W = picture->Width(), H = picture->Height();
  const int64_t tw = int64_t(across) * W, th = int64_t(down) * H;
  fw::PicturePtr result;
  if (tw <= std::numeric_limits<int32_t>::max() && th <= std::numeric_limits<int32_t>::max())
    result = fw::Picture::Create(static_cast<int>(tw), static_cast<int>(th));
  if (!result) {
    fw::Beep();
    fw::MessageBox("Couldn't tile image, not enough memory.");
    return picture;
  }
  if (!picture->HasMask()) {
    // Opaque source: every copy is a plain buffer copy.
    PixelView s(*picture), d(*result);
    const size_t rowBytes = static_cast<size_t>(W) * 4;
    RenderPool::ForBands(static_cast<int>(th), RenderPool::MinBandRows(static_cast<int>(tw)), [&](int first, int end) {
      for (int row = first; row < end; ++row) {
        uint32_t* dst = d.Row(row);
        const uint32_t* src = s.Row(row % H);
        for (int i = 0; i < across; ++i) std::memcpy(dst + static_cast<size_t>(i) * W, src, rowBytes);
      }
    });
  } else {
    // The source's mask applies while it is drawn.
    fw::Graphics& g = result->GetGraphics();
    for (int j = 0; j < down; ++j)
      for (int i = 0; i < across; ++i) g.DrawPicture(picture.get(), i * W, j * H);
  }
  return result;
}

}  // namespace ImagePlayEffectsLibrary
