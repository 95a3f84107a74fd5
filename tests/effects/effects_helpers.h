// Small picture helpers for the effects tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>

#include "framework/Core.h"
#include "framework/Picture.h"

namespace effects_test {

// A w x h picture whose pixel (x, y) is colour(x, y).
inline fw::PicturePtr MakePicture(int w, int h, const std::function<fw::Color(int, int)>& colour) {
  // Calls colour once per pixel, row by row, and writes the result straight to the surface.
  fw::PicturePtr p = fw::Picture::Create(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p->Surface().SetPixel(x, y, colour(x, y));
  return p;
}

inline fw::PicturePtr Flat(int w, int h, fw::Color c) {
  return MakePicture(w, h, [c](int, int) { return c; });
}

// Every pixel different: red from x, green from y, blue from both.
inline fw::PicturePtr Unique(int w, int h) {
  return MakePicture(w, h, [](int x, int y) { return fw::RGB(x * 7 + 1, y * 11 + 2, x * 3 + y * 5); });
}

inline fw::Color At(const fw::PicturePtr& p, int x, int y) { return p->Surface().Pixel(x, y); }

// Pictures of different sizes compare unequal before any pixel is read.
inline bool SamePixels(const fw::PicturePtr& a, const fw::PicturePtr& b) {
  if (a->Width() != b->Width() || a->Height() != b->Height()) return false;
  for (int y = 0; y < a->Height(); ++y)
    for (int x = 0; x < a->Width(); ++x)
      if (At(a, x, y) != At(b, x, y)) return false;
  return true;
}

// Counts exact colour matches; comparing the count with width × height checks that a picture is
// uniform.
inline int Count(const fw::PicturePtr& p, fw::Color c) {
  int n = 0;
  for (int y = 0; y < p->Height(); ++y)
    for (int x = 0; x < p->Width(); ++x) n += At(p, x, y) == c;
  return n;
}

// acrossX compares each pixel with its left-right mirror and acrossY with its top-bottom mirror;
// with both false the function returns true.
inline bool MirrorSymmetric(const fw::PicturePtr& p, bool acrossX, bool acrossY) {
  const int w = p->Width(), h = p->Height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (acrossX && At(p, x, y) != At(p, w - 1 - x, y)) return false;
      if (acrossY && At(p, x, y) != At(p, x, h - 1 - y)) return false;
    }
  return true;
}

// Largest single-channel difference: 0x102030 against 0x152010 gives max(5, 0, 32) = 32.
inline int ChannelDiff(fw::Color a, fw::Color b) {
  int d = std::abs(fw::Red(a) - fw::Red(b));
  d = std::max(d, std::abs(fw::Green(a) - fw::Green(b)));
  return std::max(d, std::abs(fw::Blue(a) - fw::Blue(b)));
}

}  // namespace effects_test
