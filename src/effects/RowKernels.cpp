// The row kernels of picture blending: plain versions and SSE2 and AVX2
// ones that give exactly the same pixels; the best one the processor runs is
// chosen once.
#include "effects/RowKernels.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace RowKernels {

namespace {

// OR'd into every pixel that MapRow writes, so its output's top byte is 0xFF whatever the input's
// top byte held.
constexpr uint32_t kOpaque = 0xFF000000u;

// ---- plain versions: the reference for the vector ones ----

void HalfOverRowScalar(uint32_t* out, const uint32_t* src, const uint32_t* under, int count) {
  // Also finishes the last count % 4 (SSE2) or count % 8 (AVX2) pixels of the vector versions; a
  // count of zero or less writes nothing.
  for (int i = 0; i < count; ++i) out[i] = Over(src[i], under[i], kHalfAlpha);
}

void MaskedOverRowScalar(uint32_t* dst, const uint32_t* colour, const uint32_t* mask, int count) {
  // The grey is the mask's bits 8..15. A black mask pixel gives alpha 255 and dst becomes
  // colour[i]; 0xFFFFFF gives alpha 0 and dst keeps its pixel.
  for (int i = 0; i < count; ++i) dst[i] = Over(colour[i], dst[i], 255u - ((mask[i] >> 8) & 0xFFu));
}

void ColourOverRowScalar(uint32_t* dst, uint32_t colour, const uint8_t* grey, int count) {
  // Same blend as MaskedOverRowScalar, but with one colour and the greys packed one byte per
  // pixel.
  for (int i = 0; i < count; ++i) dst[i] = Over(colour, dst[i], 255u - grey[i]);
}

void MapRowScalar(uint32_t* row, int count, const uint8_t* table) {
  for (int i = 0; i < count; ++i) {
    const uint32_t c = row[i];
    // Each of the three low bytes indexes the table and the input top byte is dropped; with an
    // identity table, 0x12345678 becomes 0xFF345678.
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
  // Unpacking against zero widens eight bytes into zero-extended 16-bit lanes; the largest product
  // plus rounding, 255 * 255 + 128 = 65153, still fits an unsigned 16-bit lane.
  __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero)), round);
  __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero)), round);
  // Each result is at most 255, so packus only narrows and never saturates; packing lo then hi
  // restores the byte order that the two unpacks split.
  return _mm_packus_epi16(_mm_mulhi_epu16(lo, k257), _mm_mulhi_epu16(hi, k257));
}

// Same rounding as MulBytes, but every 16-bit lane of alpha16 already holds one alpha, so only a
// is widened.
inline __m128i MulConst(__m128i a, __m128i alpha16) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i round = _mm_set1_epi16(0x80), k257 = _mm_set1_epi16(257);
  __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), alpha16), round);
  __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), alpha16), round);
  return _mm_packus_epi16(_mm_mulhi_epu16(lo, k257), _mm_mulhi_epu16(hi, k257));
}

void HalfOverRowSse2(uint32_t* out, const uint32_t* src, const uint32_t* under, int count) {
  int i = 0;
  // 128 in every 16-bit lane is the source share and ia (127) the destination share, so the two
  // shares sum to 255 as in Over.
  const __m128i a = _mm_set1_epi16(static_cast<short>(kHalfAlpha));
  const __m128i ia = _mm_set1_epi16(static_cast<short>(255 - kHalfAlpha));
  // Four 32-bit pixels per 128-bit step; the top byte is blended like the colour bytes, as in
  // Over.
  for (; i + 4 <= count; i += 4) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(under + i));
    // MulUn8(x, a) never exceeds a, so the two shares sum to at most 255 per byte; the saturating
    // add therefore never clips, and the result equals Over's plain sum.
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
    // The two shift-and-OR steps turn 0x000000GG into 0x0000GGGG, then 0xGGGGGGGG.
    g = _mm_or_si128(g, _mm_slli_epi32(g, 8));
    g = _mm_or_si128(g, _mm_slli_epi32(g, 16));
    // XOR with all ones is 255 minus each byte, e.g. grey 0x40 gives 0xBF: the per-byte alpha that
    // Over applies to the colour.
    const __m128i a = _mm_xor_si128(g, _mm_set1_epi32(-1));
    __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colour + i));
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    // MulBytes(d, g) is dst times 255 - alpha, matching Over's destination term byte for byte.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_adds_epu8(MulBytes(c, a), MulBytes(d, g)));
  }
  MaskedOverRowScalar(dst + i, colour + i, mask + i, count - i);
}

void ColourOverRowSse2(uint32_t* dst, uint32_t colour, const uint8_t* grey, int count) {
  int i = 0;
  // The single colour is broadcast to all four lanes once, outside the loop.
  const __m128i zero = _mm_setzero_si128(), c = _mm_set1_epi32(static_cast<int>(colour));
  for (; i + 4 <= count; i += 4) {
    int32_t four;
    // memcpy reads four grey bytes at any alignment.
    std::memcpy(&four, grey + i, 4);
    // Each grey in all four bytes of its pixel.
    __m128i g = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zero), zero);
    g = _mm_or_si128(g, _mm_slli_epi32(g, 8));
    g = _mm_or_si128(g, _mm_slli_epi32(g, 16));
    const __m128i a = _mm_xor_si128(g, _mm_set1_epi32(-1));
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_adds_epu8(MulBytes(c, a), MulBytes(d, g)));
  }
  ColourOverRowScalar(dst + i, colour, grey + i, count - i);
}

void MapRowAffineSse2(uint32_t* row, int count, const ChannelTable& t) {
  int i = 0;
  const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32(static_cast<int>(kOpaque));
  // The table is bypassed: slope and offset sit in every 16-bit lane, and the caller must only use
  // this when t.affine is set.
  const __m128i a = _mm_set1_epi16(t.slope), b = _mm_set1_epi16(t.offset);
  for (; i + 4 <= count; i += 4) {
    __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    // The 16-bit multiply and add may wrap partway, but wrapping arithmetic ends at the same
    // value, and MakeTable only sets affine when every a * c + b fits in int16.
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(c, zero), a), b);
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(c, zero), a), b);
    // Signed packus clamps each lane to 0..255, which is the clamp of the table; the top byte is
    // also mapped, but the OR with opaque overwrites it.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_or_si128(_mm_packus_epi16(lo, hi), opaque));
  }
  // The leftover pixels go through the table, which MakeTable filled with the same clamped values.
  MapRowScalar(row + i, count - i, t.table);
}
#endif

// ---- AVX2 (chosen at run time; the program itself targets plain x86-64) ----

#if defined(__x86_64__) && defined(__GNUC__)
#define TESSORA_HAVE_AVX2_PATH 1
// The target attribute lets these functions use AVX2 in a build for plain x86-64; they are reached
// only when Usable has confirmed HasAvx2.
__attribute__((target("avx2"))) inline __m256i MulBytes256(__m256i a, __m256i b) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i round = _mm256_set1_epi16(0x80), k257 = _mm256_set1_epi16(257);
  __m256i lo =
      _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero)), round);
  __m256i hi =
      _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero)), round);
  // 256-bit unpack and pack work inside each 128-bit half, so the pack puts every byte back in its
  // own half and position, as in MulBytes.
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
  // Eight pixels per step; the leftover count % 8 go to the scalar version.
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
    // The complement of g is the colour's per-byte share, as in the SSE2 version.
    const __m256i a = _mm256_xor_si256(g, ones);
    __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colour + i));
    __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                        _mm256_adds_epu8(MulBytes256(c, a), MulBytes256(d, g)));
  }
  MaskedOverRowScalar(dst + i, colour + i, mask + i, count - i);
}

__attribute__((target("avx2"))) void ColourOverRowAvx2(uint32_t* dst, uint32_t colour, const uint8_t* grey,
                                                       int count) {
  int i = 0;
  // Multiplying a zero-extended grey by spread copies it into each byte: 0x40 * 0x01010101 =
  // 0x40404040.
  const __m256i c = _mm256_set1_epi32(static_cast<int>(colour)), spread = _mm256_set1_epi32(0x01010101);
  const __m256i ones = _mm256_set1_epi32(-1);
  for (; i + 8 <= count; i += 8) {
    // Each grey in all four bytes of its pixel.
    const __m256i g = _mm256_mullo_epi32(
        _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(grey + i))), spread);
    const __m256i a = _mm256_xor_si256(g, ones);
    __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_adds_epu8(MulBytes256(c, a), MulBytes256(d, g)));
  }
  ColourOverRowScalar(dst + i, colour, grey + i, count - i);
}

__attribute__((target("avx2"))) void MapRowAffineAvx2(uint32_t* row, int count, const ChannelTable& t) {
  int i = 0;
  const __m256i zero = _mm256_setzero_si256(), opaque = _mm256_set1_epi32(static_cast<int>(kOpaque));
  const __m256i a = _mm256_set1_epi16(t.slope), b = _mm256_set1_epi16(t.offset);
  for (; i + 8 <= count; i += 8) {
    __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i));
    __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(c, zero), a), b);
    __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(c, zero), a), b);
    // As in the SSE2 version, the signed pack clamps to 0..255 and the OR sets the top byte to
    // 0xFF.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), _mm256_or_si256(_mm256_packus_epi16(lo, hi), opaque));
  }
  MapRowScalar(row + i, count - i, t.table);
}

bool HasAvx2() {
  // The processor check runs once, thread-safely, on first use; later calls return the stored
  // answer.
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}
#endif

// Steps a requested kernel down until the build and the processor can run it: Avx2 becomes Sse2
// without AVX2, and Sse2 becomes Scalar in a build without SSE2. Scalar is returned unchanged.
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
  // Computed on first call by asking for the best kernel and stepping it down.
  static const Kernel best = Usable(Kernel::Avx2);
  return best;
}

void HalfOverRowTo(uint32_t* out, const uint32_t* src, const uint32_t* under, int count, Kernel kernel) {
  // Going through Usable means an explicit kernel a caller asks for can never reach an uncompiled
  // or unsupported path; any other case lands on the scalar default.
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
    // A negative count copies zero bytes.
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

void ColourOverRow(uint32_t* dst, uint32_t colour, const uint8_t* grey, int count, Kernel kernel) {
  switch (Usable(kernel)) {
#if defined(TESSORA_HAVE_AVX2_PATH)
    case Kernel::Avx2: return ColourOverRowAvx2(dst, colour, grey, count);
#endif
#if defined(__SSE2__)
    case Kernel::Sse2: return ColourOverRowSse2(dst, colour, grey, count);
#endif
    default: return ColourOverRowScalar(dst, colour, grey, count);
  }
}

void ColourOverRow(uint32_t* dst, uint32_t colour, const uint8_t* grey, int count) {
  ColourOverRow(dst, colour, grey, count, ActiveKernel());
}

bool MakeTable(const std::vector<int32_t>& map, ChannelTable& out) {
  // Resetting first means no affine flag or slope from an earlier table survives into this one.
  out = ChannelTable{};
  if (map.size() < 256) {
    // The identity table makes MapRow leave the colour bytes unchanged for a short map.
    for (int i = 0; i < 256; ++i) out.table[i] = static_cast<uint8_t>(i);
    return false;
  }
  for (size_t i = 0; i < 256; ++i) out.table[i] = static_cast<uint8_t>(std::clamp<int32_t>(map[i], 0, 255));
  // A clamped line through the first two entries strictly inside 0..255,
  // kept only when it gives every entry and stays within 16 bits.
  int first = -1, second = -1;
  // Clamped 0 and 255 entries may lie off the line, so only interior entries fix it; the loop
  // stops once a second one is found.
  for (int i = 0; i < 256 && second < 0; ++i)
    if (out.table[i] > 0 && out.table[i] < 255) (first < 0 ? first : second) = i;
  // With fewer than two interior entries, only the table is used.
  if (second < 0) return true;
  const int rise = out.table[second] - out.table[first], run = second - first;
  // A slope that is not an integer cannot be expressed, e.g. rise 1 over run 2, so the table is
  // used.
  if (rise % run != 0) return true;
  // Inversion gives table[i] = 255 - i: first = 1, second = 2, rise = -1, run = 1, so a = -1 and b
  // = 254 + 1 = 255.
  const int64_t a = rise / run, b = out.table[first] - a * first;
  for (int64_t i = 0; i < 256; ++i) {
    const int64_t v = a * i + b;
    // Every entry must equal the clamped line, and each a * i + b must fit int16 for the 16-bit
    // vector lanes; int64 keeps this test itself from overflowing.
    if (v < -32768 || v > 32767 || std::clamp<int64_t>(v, 0, 255) != out.table[i]) return true;
  }
  out.affine = true;
  out.slope = static_cast<int16_t>(a);
  out.offset = static_cast<int16_t>(b);
  return true;
}

void MapRow(uint32_t* row, int count, const ChannelTable& table, Kernel kernel) {
  // Only affine tables have vector versions; any other table, or a kernel that steps down to
  // Scalar, uses the per-channel look-up, which gives the same pixels.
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
  // XOR flips the three low bytes, e.g. 0xFF102030 becomes 0xFFEFDFCF. There is no vector version,
  // so the kernel choice plays no part.
  for (int i = 0; i < count; ++i) row[i] ^= 0x00FFFFFFu;
}

}  // namespace RowKernels
