/*
 * Converts numbers to and from text without the locale, compares ASCII text without case, and
 * builds colours from hue, saturation and value. Real numbers become integers through Int, so NaN
 * and out-of-range values saturate rather than overflow.
 */
#include "framework/Core.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace fw {

int32_t Round(double v) {
  if (std::isnan(v)) return 0;
  return Int(std::round(v));  // std::round: halves away from zero
}

int32_t IntDiv(int32_t a, int32_t b) {
  if (b == 0) return 0;
  // The only quotient that overflows Int32 is saturated instead.
  if (a == std::numeric_limits<int32_t>::min() && b == -1) return std::numeric_limits<int32_t>::max();
  return a / b;
}

std::string Str(int64_t v) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

std::string Str(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  // Whole values such as 3.0 print as "3"; from 1e15 up they take to_chars's shortest form.
  if (v == std::floor(v) && std::fabs(v) < 1e15) return Str(static_cast<int64_t>(v));
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

double Val(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  size_t start = i;
  bool negative = false;
  // The sign is applied after parsing, so that "+" is handled too.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  size_t numStart = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  }
  // Nothing after the sign but nothing or a lone "." reads 0: "", "-" and "." all give 0.
  if (i == numStart || (i == numStart + 1 && text[numStart] == '.')) return 0;
  size_t mantissaEnd = i;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    size_t digits = j;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
    // An exponent counts only when digits follow it: "2e" and "2e+" read 2.
    if (j > digits) mantissaEnd = j;
  }
  double value = 0;
  auto res = std::from_chars(text.data() + numStart, text.data() + mantissaEnd, value,
                             std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range) {
    value = std::numeric_limits<double>::infinity();
  } else if (res.ec != std::errc()) {
    return 0;
  }
  (void)start;
  return negative ? -value : value;
}

int32_t ValInt(std::string_view text) { return Int(Val(text)); }

static char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool TextEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

int TextCompare(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    unsigned char ca = static_cast<unsigned char>(LowerAscii(a[i]));
    unsigned char cb = static_cast<unsigned char>(LowerAscii(b[i]));
    // Bytes compare as unsigned, so characters above 127 sort after ASCII.
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  // A prefix sorts first: "ab" before "ABC".
  return a.size() < b.size() ? -1 : 1;
}

std::string Lowercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

Color HSV(double h, double s, double v) {
  // A hue of NaN or infinity has no sector; converting it would be undefined.
  if (!std::isfinite(h)) h = 0;
  // Wraps the hue into 0 to 1: 1.25 and -0.75 both become 0.25.
  h = h - std::floor(h);
  s = std::clamp(s, 0.0, 1.0);
  v = std::clamp(v, 0.0, 1.0);
  double r = v, g = v, b = v;
  if (s > 0) {
    double hh = h * 6.0;
    // Worked: h 0.25 gives hh 1.5, sector 1 and f 0.5, so green is full and red is falling.
    int sector = static_cast<int>(hh) % 6;
    double f = hh - std::floor(hh);
    double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (sector) {
      case 0: r = v; g = t; b = p; break;
      case 1: r = q; g = v; b = p; break;
      case 2: r = p; g = v; b = t; break;
      case 3: r = p; g = q; b = v; break;
      case 4: r = t; g = p; b = v; break;
      default: r = v; g = p; b = q; break;
    }
  }
  return RGB(Round(r * 255), Round(g * 255), Round(b * 255));
}

}  // namespace fw
