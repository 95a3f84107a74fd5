// Numbers, text and colours as the whole game uses them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fw {

// The one conversion of a real number to a 32-bit integer: truncation toward
// zero; NaN gives 0; values beyond the Int32 range saturate at its limits.
// Inline: per-pixel loops call it.
inline int32_t Int(double v) {
  if (v != v) return 0;  // NaN
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return static_cast<int32_t>(-2147483648LL);
  return static_cast<int32_t>(v);  // truncates toward zero
}

// A 64-bit whole number held to the Int32 range.
constexpr int32_t SaturateInt32(int64_t v) {
  return v > 2147483647 ? 2147483647 : v < -2147483648LL ? static_cast<int32_t>(-2147483648LL) : static_cast<int32_t>(v);
}

// Nearest whole number, halves away from zero (saturating like Int).
int32_t Round(double v);

// Integer division dropping the fraction (toward zero); a zero divisor gives 0
// instead of a crash.
int32_t IntDiv(int32_t a, int32_t b);

// Locale-independent number text. Whole numbers are written without a
// fraction; other reals with the shortest text that reads back exactly.
std::string Str(int64_t v);
std::string Str(double v);

// Reads the leading decimal number of a text ("12abc" reads 12, "" and
// "abc" read 0), like the classic Val: leading blanks skipped, an optional
// sign, digits, an optional fraction and exponent. Never depends on the locale.
double Val(std::string_view text);

// Val converted with Int: out-of-range values saturate instead of overflowing.
int32_t ValInt(std::string_view text);

// Text comparison used everywhere: ASCII letters compare without case.
bool TextEquals(std::string_view a, std::string_view b);
int TextCompare(std::string_view a, std::string_view b);  // <0, 0, >0
std::string Lowercase(std::string_view text);

// Colours: 24-bit RGB, red in the high byte; an optional transparency byte
// above them (0 opaque, 255 fully clear).
using Color = uint32_t;

constexpr Color RGB(int r, int g, int b, int transparency = 0) {
  return (static_cast<uint32_t>(transparency & 0xFF) << 24) |
         (static_cast<uint32_t>(r & 0xFF) << 16) |
         (static_cast<uint32_t>(g & 0xFF) << 8) | static_cast<uint32_t>(b & 0xFF);
}
constexpr int Red(Color c) { return (c >> 16) & 0xFF; }
constexpr int Green(Color c) { return (c >> 8) & 0xFF; }
constexpr int Blue(Color c) { return c & 0xFF; }
constexpr int Transparency(Color c) { return (c >> 24) & 0xFF; }
constexpr Color Opaque(Color c) { return c & 0x00FFFFFF; }

// Colour from hue, saturation and value, each 0 to 1.
Color HSV(double hue, double saturation, double value);

// The one application identifier (reverse-DNS): names the single-instance
// application, the settings and cache folders and the desktop file.
inline constexpr const char* kAppId = "org.example.Tessora";
inline constexpr const char* kAppName = "Tessora";

}  // namespace fw
