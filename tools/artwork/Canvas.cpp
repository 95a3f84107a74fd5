/*
 * A drawing surface (a cairo ARGB32 image and a context on it) and the conversions from it to the
 * game's pictures and files. Drawing goes through the context; BlurToShadow and ToPicture then
 * read the surface's premultiplied pixels directly, so each flushes first, and BlurToShadow marks
 * the surface dirty after writing. ToPicture gives an opaque picture with straight colour and,
 * when any pixel is not opaque, a grey mask made from the alpha. SavePng and SaveJpeg write such a
 * picture, and SetColour and RoundedRect are path helpers used by the drawing code.
 */
#include "Canvas.h"

#include "framework/Files.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace artwork {

// Members start in declaration order, so surface_ exists before cr_ is made on it.
Canvas::Canvas(int width, int height)
    : width_(width), height_(height), surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_BEST);
}

Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

namespace {

// One box pass of the given half width along rows (step 1) or columns.
void BoxPass(std::vector<float>& v, int w, int h, int half, bool rows) {
  // A half width of zero or less leaves the values as they were.
  if (half <= 0) return;
  std::vector<float> out(v.size());
  // For a column pass, each line is a column and runs down the image.
  int lines = rows ? h : w, len = rows ? w : h;
  for (int l = 0; l < lines; ++l) {
    auto at = [&](int i) -> float& { return rows ? v[size_t(l) * w + i] : v[size_t(i) * w + l]; };
    double sum = 0;
    // The window starts over -half..half, clipped to the line. Outside values count as zero but
    // the divisor stays 2*half+1, so edges fade: with half 1 and all ones, out[0] is 2/3.
    for (int i = -half; i <= half; ++i)
      if (i >= 0 && i < len) sum += at(i);
    for (int i = 0; i < len; ++i) {
      (rows ? out[size_t(l) * w + i] : out[size_t(i) * w + l]) = float(sum / (2 * half + 1));
      // Sliding from i to i+1 adds index i+half+1 and drops i-half.
      int add = i + half + 1, drop = i - half;
      if (add < len) sum += at(add);
      if (drop >= 0) sum -= at(drop);
    }
  }
  v.swap(out);
}

}  // namespace

void Canvas::BlurToShadow(double radius, double red, double green, double blue, double opacity) {
  // Pending drawing must reach the pixel data before it is read.
  cairo_surface_flush(surface_);
  unsigned char* data = cairo_image_surface_get_data(surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  std::vector<float> a(size_t(width_) * height_);
  for (int y = 0; y < height_; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
    // Only alpha is kept; the colour channels are rebuilt from the tint.
    for (int x = 0; x < width_; ++x) a[size_t(y) * width_ + x] = float((row[x] >> 24) / 255.0);
  }
  // Three box passes of this half width give a Gaussian of about that radius.
  int half = std::max(1, int(std::lround(radius / std::sqrt(3.0))));
  // For radius 2.5, half is lround(1.44) = 1; std::max keeps at least 1 so a small radius still
  // blurs.
  for (int pass = 0; pass < 3; ++pass) {
    BoxPass(a, width_, height_, half, true);
    BoxPass(a, width_, height_, half, false);
  }
  for (int y = 0; y < height_; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
    for (int x = 0; x < width_; ++x) {
      double al = std::clamp(a[size_t(y) * width_ + x] * opacity, 0.0, 1.0);
      auto ch = [&](double c) { return uint32_t(std::lround(c * al * 255)); };
      // Colour is stored premultiplied by alpha, as ARGB32 requires.
      row[x] = (uint32_t(std::lround(al * 255)) << 24) | (ch(red) << 16) | (ch(green) << 8) | ch(blue);
    }
  }
  // Tells cairo the pixels changed outside its own drawing.
  cairo_surface_mark_dirty(surface_);
}

fw::PicturePtr ToPicture(const Canvas& canvas, ClearColour clear) {
  fw::PicturePtr pic = fw::Picture::Create(canvas.Width(), canvas.Height());
  // Null when no picture could be made.
  if (!pic) return nullptr;
  cairo_surface_flush(canvas.Surface());
  const unsigned char* data = cairo_image_surface_get_data(canvas.Surface());
  int stride = cairo_image_surface_get_stride(canvas.Surface());
  bool anyClear = false;
  // The scan stops at the first pixel that is not opaque; a fully opaque canvas gets no mask.
  for (int y = 0; y < canvas.Height() && !anyClear; ++y) {
    auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
    for (int x = 0; x < canvas.Width(); ++x)
      if ((row[x] >> 24) != 255) {
        anyClear = true;
        break;
      }
  }
  fw::Picture* mask = anyClear ? pic->Mask(true) : nullptr;
  for (int y = 0; y < canvas.Height(); ++y) {
    auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
    uint32_t* dst = pic->Row(y);
    uint32_t* mrow = mask ? mask->Row(y) : nullptr;
    for (int x = 0; x < canvas.Width(); ++x) {
      uint32_t p = row[x], a = p >> 24;
      uint32_t r = 0, g = 0, b = 0;
      // Fully transparent pixels have no colour to recover, so the clear colour is used.
      if (a == 0) {
        if (clear == ClearColour::White) r = g = b = 255;
      } else {
        // Un-premultiplies with rounding: c 64, a 128 gives (16320 + 64) / 128 = 128; min caps any
        // value above 255.
        auto un = [&](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
        r = un((p >> 16) & 0xFF);
        g = un((p >> 8) & 0xFF);
        b = un(p & 0xFF);
      }
      dst[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
      if (mrow) {
        // Opaque pixels become black in the mask and transparent ones white.
        uint32_t grey = 255 - a;
        mrow[x] = 0xFF000000u | (grey << 16) | (grey << 8) | grey;
      }
    }
  }
  return pic;
}

bool SavePng(const fw::PicturePtr& picture, const std::filesystem::path& file) {
  // False for a null picture.
  return picture && picture->Save(file);
}

bool SaveJpeg(const fw::PicturePtr& picture, const std::filesystem::path& file, int quality) {
  if (!picture) return false;
  int w = picture->Width(), h = picture->Height();
  GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
  if (!pb) return false;
  guchar* dst = gdk_pixbuf_get_pixels(pb);
  int dstStride = gdk_pixbuf_get_rowstride(pb);
  for (int y = 0; y < h; ++y) {
    const uint32_t* src = picture->ConstRow(y);
    guchar* row = dst + size_t(y) * dstStride;
    for (int x = 0; x < w; ++x) {
      // Only the RGB bytes are copied; alpha is dropped.
      row[x * 3] = (src[x] >> 16) & 0xFF;
      row[x * 3 + 1] = (src[x] >> 8) & 0xFF;
      row[x * 3 + 2] = src[x] & 0xFF;
    }
  }
  std::string q = std::to_string(quality);
  gchar* buffer = nullptr;
  gsize size = 0;
  GError* err = nullptr;
  bool ok = gdk_pixbuf_save_to_buffer(pb, &buffer, &size, "jpeg", &err, "quality", q.c_str(), nullptr);
  // Only the success flag is kept; the error's text is discarded.
  if (err) g_error_free(err);
  g_object_unref(pb);
  // Replaced whole, so a failed run keeps the old file.
  if (ok) ok = fw::WriteFileAtomic(file, std::string(buffer, size));
  g_free(buffer);
  return ok;
}

void SetColour(cairo_t* cr, unsigned rgb, double opacity) {
  cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, opacity);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // The radius is capped at half the shorter side: w 8 with r 5 gives r 4, and the arcs meet.
  r = std::min({r, w / 2, h / 2});
  // A new sub-path keeps the shape from joining the path's current point.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

}  // namespace artwork
