#include "puzzle/RenderPasses.h"

#include <algorithm>
#include <cstring>

#include "effects/RenderPool.h"
#include "framework/Graphics.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace RenderPasses {

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

// ---- plain versions: the reference for the vector ones ----

void HalfOverRowScalar(uint32_t* out, const uint32_t* src, const uint32_t* under, int count) {
  for (int i = 0; i < count; ++i) out[i] = Over(src[i], under[i], kHalfAlpha);
}

void MaskedOverRowScalar(uint32_t* dst, const uint32_t* colour, const uint32_t* mask, int count) {
  for (int i = 0; i < count; ++i) dst[i] = Over(colour[i], dst[i], 255u - ((mask[i] >> 8) & 0xFFu));
}

void MapRowScalar(uint32_t* row, int count, const uint8_t* table) {
  for (int i = 0; i < count; ++i) {
    const uint32_t c = row[i];
    row[i] = kOpaque | (uint32_t(table[(c >> 16) & 0xFF]) << 16) | (uint32_t(table[(c >> 8) & 0xFF]) << 8) |
             table[c & 0xFF];
  }
}

// ---- SSE2 (every x86-64 processor) ----
// In 16-bit lanes, t = c * a + 128 and (t * 257) >> 16 is exactly MulUn8.

#if defined(__SSE2__)
inline __m128i MulBytes(__m128i a, __m128i b) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i round = _mm_set1_epi16(0x80), k257 = _mm_set1_epi16(257);
  __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero)), round);
  __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero)), round);
  return _mm_packus_epi16(_mm_mulhi_epu16(lo, k257), _mm_mulhi_epu16(hi, k257));
}

inline __m128i MulConst(__m128i a, __m128i alpha16) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i round = _mm_set1_epi16(0x80), k257 = _mm_set1_epi16(257);
  __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), alpha16), round);
  __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), alpha16), round);
  return _mm_packus_epi16(_mm_mulhi_epu16(lo, k257), _mm_mulhi_epu16(hi, k257));
}

void HalfOverRowSse2(uint32_t* out, const uint32_t* src, const uint32_t* under, int count) {
  int i = 0;
  const __m128i a = _mm_set1_epi16(static_cast<short>(kHalfAlpha));
  const __m128i ia = _mm_set1_epi16(static_cast<short>(255 - kHalfAlpha));
  for (; i + 4 <= count; i += 4) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(under + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_adds_epu8(MulConst(s, a), MulConst(d, ia)));
  }
  HalfOverRowScalar(out + i, src + i, under + i, count - i);
}

void MaskedOverRowSse2(uint32_t* dst, const uint32_t* colour, const uint32_t* mask, int count) {
  int i = 0;
  const __m128i byte = _mm_set1_epi32(0xFF);
  for (; i + 4 <= count; i += 4) {
    // The mask's grey (its green byte) in all four bytes of each pixel: the
    // destination's share; the source's share is its complement.
    __m128i g = _mm_and_si128(_mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i)), 8), byte);
    g = _mm_or_si128(g, _mm_slli_epi32(g, 8));
    g = _mm_or_si128(g, _mm_slli_epi32(g, 16));
    const __m128i a = _mm_xor_si128(g, _mm_set1_epi32(-1));
    __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colour + i));
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_adds_epu8(MulBytes(c, a), MulBytes(d, g)));
  }
  MaskedOverRowScalar(dst + i, colour + i, mask + i, count - i);
}

void MapRowAffineSse2(uint32_t* row, int count, const ChannelTable& t) {
  int i = 0;
  const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32(static_cast<int>(kOpaque));
  const __m128i a = _mm_set1_epi16(t.slope), b = _mm_set1_epi16(t.offset);
  for (; i + 4 <= count; i += 4) {
    __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(c, zero), a), b);
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(c, zero), a), b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_or_si128(_mm_packus_epi16(lo, hi), opaque));
  }
  MapRowScalar(row + i, count - i, t.table);
}
#endif

// ---- AVX2 (chosen at run time; the program itself targets plain x86-64) ----

#if defined(__x86_64__) && defined(__GNUC__)
#define TESSORA_HAVE_AVX2_PATH 1
__attribute__((target("avx2"))) inline __m256i MulBytes256(__m256i a, __m256i b) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i round = _mm256_set1_epi16(0x80), k257 = _mm256_set1_epi16(257);
  __m256i lo =
      _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero)), round);
  __m256i hi =
      _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero)), round);
  return _mm256_packus_epi16(_mm256_mulhi_epu16(lo, k257), _mm256_mulhi_epu16(hi, k257));
}

__attribute__((target("avx2"))) inline __m256i MulConst256(__m256i a, __m256i alpha16) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i round = _mm256_set1_epi16(0x80), k257 = _mm256_set1_epi16(257);
  __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(a, zero), alpha16), round);
  __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(a, zero), alpha16), round);
  return _mm256_packus_epi16(_mm256_mulhi_epu16(lo, k257), _mm256_mulhi_epu16(hi, k257));
}

__attribute__((target("avx2"))) void HalfOverRowAvx2(uint32_t* out, const uint32_t* src, const uint32_t* under,
                                                     int count) {
  int i = 0;
  const __m256i a = _mm256_set1_epi16(static_cast<short>(kHalfAlpha));
  const __m256i ia = _mm256_set1_epi16(static_cast<short>(255 - kHalfAlpha));
  for (; i + 8 <= count; i += 8) {
    __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(under + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                        _mm256_adds_epu8(MulConst256(s, a), MulConst256(d, ia)));
  }
  HalfOverRowScalar(out + i, src + i, under + i, count - i);
}

__attribute__((target("avx2"))) void MaskedOverRowAvx2(uint32_t* dst, const uint32_t* colour, const uint32_t* mask,
                                                       int count) {
  int i = 0;
  const __m256i green = _mm256_setr_epi8(1, 1, 1, 1, 5, 5, 5, 5, 9, 9, 9, 9, 13, 13, 13, 13, 1, 1, 1, 1, 5, 5, 5, 5, 9,
                                         9, 9, 9, 13, 13, 13, 13);
  const __m256i ones = _mm256_set1_epi32(-1);
  for (; i + 8 <= count; i += 8) {
    const __m256i g =
        _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask + i)), green);
    const __m256i a = _mm256_xor_si256(g, ones);
    __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colour + i));
    __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                        _mm256_adds_epu8(MulBytes256(c, a), MulBytes256(d, g)));
  }
  MaskedOverRowScalar(dst + i, colour + i, mask + i, count - i);
}

__attribute__((target("avx2"))) void MapRowAffineAvx2(uint32_t* row, int count, const ChannelTable& t) {
  int i = 0;
  const __m256i zero = _mm256_setzero_si256(), opaque = _mm256_set1_epi32(static_cast<int>(kOpaque));
  const __m256i a = _mm256_set1_epi16(t.slope), b = _mm256_set1_epi16(t.offset);
  for (; i + 8 <= count; i += 8) {
    __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i));
    __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(c, zero), a), b);
    __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(c, zero), a), b);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), _mm256_or_si256(_mm256_packus_epi16(lo, hi), opaque));
  }
  MapRowScalar(row + i, count - i, t.table);
}

bool HasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}
#endif

Kernel Usable(Kernel kernel) {
#if defined(TESSORA_HAVE_AVX2_PATH)
  if (kernel == Kernel::Avx2 && !HasAvx2()) kernel = Kernel::Sse2;
#else
  if (kernel == Kernel::Avx2) kernel = Kernel::Sse2;
#endif
#if !defined(__SSE2__)
  if (kernel == Kernel::Sse2) kernel = Kernel::Scalar;
#endif
  return kernel;
}

}  // namespace

Kernel ActiveKernel() {
  static const Kernel best = Usable(Kernel::Avx2);
  return best;
}

void HalfOverRowTo(uint32_t* out, const uint32_t* src, const uint32_t* under, int count, Kernel kernel) {
  switch (Usable(kernel)) {
#if defined(TESSORA_HAVE_AVX2_PATH)
    case Kernel::Avx2: return HalfOverRowAvx2(out, src, under, count);
#endif
#if defined(__SSE2__)
    case Kernel::Sse2: return HalfOverRowSse2(out, src, under, count);
#endif
    default: return HalfOverRowScalar(out, src, under, count);
  }
}

void HalfOverRowTo(uint32_t* out, const uint32_t* src, const uint32_t* under, int count) {
  HalfOverRowTo(out, src, under, count, ActiveKernel());
}

void MaskedOverRow(uint32_t* dst, const uint32_t* colour, const uint32_t* mask, int count, Kernel kernel) {
  if (!mask) {
    std::memcpy(dst, colour, static_cast<size_t>(std::max(count, 0)) * 4);
    return;
  }
  switch (Usable(kernel)) {
#if defined(TESSORA_HAVE_AVX2_PATH)
    case Kernel::Avx2: return MaskedOverRowAvx2(dst, colour, mask, count);
#endif
#if defined(__SSE2__)
    case Kernel::Sse2: return MaskedOverRowSse2(dst, colour, mask, count);
#endif
    default: return MaskedOverRowScalar(dst, colour, mask, count);
  }
}

void MaskedOverRow(uint32_t* dst, const uint32_t* colour, const uint32_t* mask, int count) {
  MaskedOverRow(dst, colour, mask, count, ActiveKernel());
}

bool MakeTable(const std::vector<int32_t>& map, ChannelTable& out) {
  out = ChannelTable{};
  if (map.size() < 256) {
    for (int i = 0; i < 256; ++i) out.table[i] = static_cast<uint8_t>(i);
    return false;
  }
  for (size_t i = 0; i < 256; ++i) out.table[i] = static_cast<uint8_t>(std::clamp<int32_t>(map[i], 0, 255));
  // A clamped line through the first two entries strictly inside 0..255,
  // kept only when it gives every entry and stays within 16 bits.
  int first = -1, second = -1;
  for (int i = 0; i < 256 && second < 0; ++i)
    if (out.table[i] > 0 && out.table[i] < 255) (first < 0 ? first : second) = i;
  if (second < 0) return true;
  const int rise = out.table[second] - out.table[first], run = second - first;
  if (rise % run != 0) return true;
  const int64_t a = rise / run, b = out.table[first] - a * first;
  for (int64_t i = 0; i < 256; ++i) {
    const int64_t v = a * i + b;
    if (v < -32768 || v > 32767 || std::clamp<int64_t>(v, 0, 255) != out.table[i]) return true;
  }
  out.affine = true;
  out.slope = static_cast<int16_t>(a);
  out.offset = static_cast<int16_t>(b);
  return true;
}

void MapRow(uint32_t* row, int count, const ChannelTable& table, Kernel kernel) {
  if (table.affine) {
    switch (Usable(kernel)) {
#if defined(TESSORA_HAVE_AVX2_PATH)
      case Kernel::Avx2: return MapRowAffineAvx2(row, count, table);
#endif
#if defined(__SSE2__)
      case Kernel::Sse2: return MapRowAffineSse2(row, count, table);
#endif
      default: break;
    }
  }
  MapRowScalar(row, count, table.table);
}

void MapRow(uint32_t* row, int count, const ChannelTable& table) { MapRow(row, count, table, ActiveKernel()); }

void InvertRow(uint32_t* row, int count) {
  for (int i = 0; i < count; ++i) row[i] ^= 0x00FFFFFFu;
}


void Blit(fw::Picture& dst, const fw::Picture& src, int x, int y) {
  if (&dst == &src) return;
  const int sx0 = std::max(0, -x), sy0 = std::max(0, -y);
  const int sx1 = std::min(src.Width(), dst.Width() - x), sy1 = std::min(src.Height(), dst.Height() - y);
  if (sx1 <= sx0 || sy1 <= sy0) return;
  const size_t bytes = static_cast<size_t>(sx1 - sx0) * 4;
  dst.Pixels();  // one flush before the rows are written
  for (int sy = sy0; sy < sy1; ++sy) std::memcpy(dst.Row(sy + y) + sx0 + x, src.ConstRow(sy) + sx0, bytes);
}

void ShiftHalfOver(fw::Picture& picture, int dx, int dy) {
  const int W = picture.Width(), H = picture.Height();
  const int x0 = std::max(0, dx), x1 = std::min(W, W + dx);
  const int y0 = std::max(0, dy), y1 = std::min(H, H + dy);
  if (x1 <= x0 || y1 <= y0) return;
  const int n = x1 - x0;
  picture.Pixels();
  std::vector<uint32_t> scratch;
  auto row = [&](int y) {
    uint32_t* dst = picture.Row(y) + x0;
    const uint32_t* src = picture.Row(y - dy) + (x0 - dx);
    if (dy == 0) {
      // Same row: read the pixels as they were before this draw.
      scratch.assign(src, src + n);
      src = scratch.data();
    }
    HalfOverRow(dst, src, n);
  };
  // Rows are visited so that each reads a source row not yet written.
  if (dy > 0)
    for (int y = y1 - 1; y >= y0; --y) row(y);
  else
    for (int y = y0; y < y1; ++y) row(y);
}

namespace {

// Rows [y0, y1) of the composed (and, with a wire-frame distance d, wire-
// framed) picture. A band writes only its own rows of result. The wire frame
// of row y reads composed rows up to 2d away; the rows of that margin that
// lie outside the band are composed once more into the band's own ring, so
// bands never read what a neighbour writes and every row comes out as the
// sweep over the whole picture gives it.
struct Rows {
  uint8_t* base;
  size_t stride;
  int width, height;
};

void ComposeBand(const Rows& result, const RowComposer& compose, int d, const ChannelTable* edgeTable, int y0,
                 int y1) {
  const int W = result.width, H = result.height;
  uint8_t* const base = result.base;
  const size_t stride = result.stride;
  auto row = [&](int y) { return reinterpret_cast<uint32_t*>(base + static_cast<size_t>(y) * stride); };
  if (d <= 0) {
    for (int y = y0; y < y1; ++y) compose(y, row(y));
    return;
  }

  // Each of the four shifted blends reads rows of the step before it, at
  // most d rows away; rings of d + 1 rows hold what is still to be read.
  // At step t the composed row t exists, then shift 1 of row t, shift 2 of
  // row t - d, and shifts 3 and 4 and the final blend of row t - 2d; the
  // composed rows read by shift 1 (t and t - d) are never among those
  // already replaced by a final row (t - 2d and before).
  const int slots = d + 1;
  std::vector<uint32_t> rings(static_cast<size_t>(4 * slots) * static_cast<size_t>(W));
  std::vector<uint32_t> last(static_cast<size_t>(W));
  auto ring = [&](int stage, int y) {
    return rings.data() + static_cast<size_t>(stage * slots + y % slots) * static_cast<size_t>(W);
  };
  // A composed row: the picture's own inside the band, the margin ring's
  // outside it.
  auto composed = [&](int y) { return y >= y0 && y < y1 ? row(y) : ring(3, y); };
  // What the band's rows need of each stage.
  const int cLo = std::max(0, y0 - 2 * d), cHi = std::min(H, y1 + 2 * d);  // composed
  const int aLo = std::max(0, y0 - d), aHi = cHi;                          // shift 1
  const int bLo = aLo, bHi = std::min(H, y1 + d);                          // shift 2
  const int sLo = aLo, sHi = y1;                                           // shift 3
  // out = in, with source (the row dy above or below, or none past the
  // edge) shifted by dx and blended over the pixels it covers.
  const Kernel kernel = ActiveKernel();
  auto shifted = [&](uint32_t* out, const uint32_t* in, const uint32_t* source, int dx) {
    const int x0 = std::max(0, dx), x1 = std::min(W, W + dx);
    if (!source || x1 <= x0) {
      std::memcpy(out, in, static_cast<size_t>(W) * 4);
      return;
    }
    std::memcpy(out, in, static_cast<size_t>(x0) * 4);
    HalfOverRowTo(out + x0, source + (x0 - dx), in + x0, x1 - x0, kernel);
    std::memcpy(out + x1, in + x1, static_cast<size_t>(W - x1) * 4);
  };
  for (int t = cLo; t < y1 + 2 * d; ++t) {
    if (t < cHi) compose(t, composed(t));
    if (t >= aLo && t < aHi) shifted(ring(0, t), composed(t), t - d >= 0 ? composed(t - d) : nullptr, d);
    const int yb = t - d;
    if (yb >= bLo && yb < bHi) shifted(ring(1, yb), ring(0, yb), yb + d < H ? ring(0, yb + d) : nullptr, -d);
    const int yc = t - 2 * d;
    if (yc >= sLo && yc < sHi) shifted(ring(2, yc), ring(1, yc), yc + d < H ? ring(1, yc + d) : nullptr, d);
    if (yc >= y0 && yc < y1) {
      shifted(last.data(), ring(2, yc), yc - d >= 0 ? ring(2, yc - d) : nullptr, -d);
      InvertRow(last.data(), W);
      uint32_t* out = row(yc);
      HalfOverRowTo(out, last.data(), out, W, kernel);
      if (edgeTable) MapRow(out, W, *edgeTable, kernel);
    }
  }
}

// Bands at least this tall: shorter ones would spend more on their margins
// and hand-over than they save; a small picture is one band.
int MinComposeRows(int width, int height) {
  if (int64_t(width) * height < RenderPool::SmallPicturePixels()) return std::max(height, 1);
  return std::max(16, RenderPool::MinBandRows(width));
}

}  // namespace

void ComposeRows(fw::Picture& result, const RowComposer& compose, int wireDistance, const ChannelTable* edgeTable,
                 int bands) {
  const int H = result.Height();
  if (H <= 0 || result.Width() <= 0) return;
  // The buffer is taken here, once: the bands touch plain memory only.
  const Rows rows{reinterpret_cast<uint8_t*>(result.Pixels()), static_cast<size_t>(result.Stride()), result.Width(),
                  H};
  bands = std::clamp(bands, 1, H);
  if (bands == 1) return ComposeBand(rows, compose, wireDistance, edgeTable, 0, H);
  RenderPool::ForEach(bands, [&](int i) {
    const int first = static_cast<int>(int64_t(H) * i / bands), end = static_cast<int>(int64_t(H) * (i + 1) / bands);
    if (end > first) ComposeBand(rows, compose, wireDistance, edgeTable, first, end);
  });
}

void ComposeRows(fw::Picture& result, const RowComposer& compose, int wireDistance, const ChannelTable* edgeTable) {
  const int bands = RenderPool::BandCount(result.Height(), MinComposeRows(result.Width(), result.Height()));
  ComposeRows(result, compose, wireDistance, edgeTable, bands);
}

}  // namespace RenderPasses

std::shared_ptr<GlossOverlayPlan> GlossOverlayPlan::Build(const fw::PicturePtr& overlay, int width, int height) {
  if (!overlay || width <= 0 || height <= 0) return nullptr;
  auto plan = std::make_shared<GlossOverlayPlan>();
  plan->source = overlay.get();
  plan->keepAlive = overlay;
  plan->width = width;
  plan->height = height;
  fw::Picture* mask = overlay->Mask(false);
  if (overlay->Width() == width) {
    plan->colour = overlay;
    plan->maskPicture = mask;
    return plan;
  }
  plan->colour = fw::Picture::Create(width, height);
  if (!plan->colour) return nullptr;
  plan->colour->GetGraphics().DrawPicture(overlay.get(), 0, 0, width, height, 0, 0, overlay->Width(),
                                          overlay->Height(), false);
  if (mask) {
    plan->mask = fw::Picture::Create(width, height);
    if (!plan->mask) return nullptr;
    plan->mask->GetGraphics().DrawPicture(mask, 0, 0, width, height, 0, 0, mask->Width(), mask->Height(), false);
    plan->maskPicture = plan->mask.get();
  }
  return plan;
}

void GlossOverlayPlan::Apply(fw::Picture& target) const {
  const int w = std::min({width, target.Width(), colour->Width()});
  const int h = std::min({height, target.Height(), colour->Height()});
  if (w <= 0 || h <= 0) return;
  // Buffers taken once here; the bands of rows run on the pool.
  uint8_t* base = reinterpret_cast<uint8_t*>(target.Pixels());
  const size_t stride = static_cast<size_t>(target.Stride());
  const uint8_t* colourBase = reinterpret_cast<const uint8_t*>(colour->ConstPixels());
  const size_t colourStride = static_cast<size_t>(colour->Stride());
  const uint8_t* maskBase = maskPicture ? reinterpret_cast<const uint8_t*>(maskPicture->ConstPixels()) : nullptr;
  const size_t maskStride = maskPicture ? static_cast<size_t>(maskPicture->Stride()) : 0;
  const RenderPasses::Kernel kernel = RenderPasses::ActiveKernel();
  RenderPool::ForBands(h, RenderPasses::MinComposeRows(w, h), [&](int first, int end) {
    for (int y = first; y < end; ++y) {
      const size_t yy = static_cast<size_t>(y);
      RenderPasses::MaskedOverRow(reinterpret_cast<uint32_t*>(base + yy * stride),
                                  reinterpret_cast<const uint32_t*>(colourBase + yy * colourStride),
                                  maskBase ? reinterpret_cast<const uint32_t*>(maskBase + yy * maskStride) : nullptr,
                                  w, kernel);
    }
  });
}
