// A drawing context of W x H points at a retina multiple, as a window's
// drawing gets it, and its device pixels: for tests that draw through the
// framework and look at what lands.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/Graphics.h"

namespace test_support {

class DeviceSurface {
 public:
  // Starts black, or filled with `fill` (0xRRGGBB) when one is given.
  DeviceSurface(int w, int h, int rm, int64_t fill = -1) : w_(w), h_(h), rm_(rm) {
    s_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w * rm, h * rm);
    cairo_surface_set_device_scale(s_, rm, rm);
    g_ = std::make_unique<fw::Graphics>(s_, w, h);
    if (fill >= 0) {
      g_->ForeColor = static_cast<uint32_t>(fill);
      g_->FillRect(0, 0, w, h);
    }
  }
  ~DeviceSurface() {
    g_.reset();
    cairo_surface_destroy(s_);
  }
  DeviceSurface(const DeviceSurface&) = delete;
  DeviceSurface& operator=(const DeviceSurface&) = delete;

  fw::Graphics& g() { return *g_; }
  int Points() const { return w_; }
  int RetinaMultiple() const { return rm_; }

  // 0xRRGGBB of a device pixel.
  uint32_t Pixel(int x, int y) {
    cairo_surface_flush(s_);
    return Row(y)[x] & 0xFFFFFF;
  }
  // Every device pixel, row by row, as stored (0x??RRGGBB).
  std::vector<uint32_t> Pixels() {
    cairo_surface_flush(s_);
    std::vector<uint32_t> out;
    for (int y = 0; y < h_ * rm_; ++y) out.insert(out.end(), Row(y), Row(y) + w_ * rm_);
    return out;
  }

 protected:
  int w_, h_, rm_;

 private:
  const uint32_t* Row(int y) const {
    return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s_) + y * cairo_image_surface_get_stride(s_));
  }
  cairo_surface_t* s_;
  std::unique_ptr<fw::Graphics> g_;
};

}  // namespace test_support
