// A drawing surface with an alpha channel for authoring artwork, and the
// conversions that turn it into the game's pictures and files.
#pragma once

#include <cairo.h>

#include <filesystem>
#include <string>

#include "framework/Picture.h"

namespace artwork {

class Canvas {
 public:
  Canvas(int width, int height);  // fully transparent
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  cairo_t* cr() const { return cr_; }
  cairo_surface_t* Surface() const { return surface_; }

  // Blurs the alpha of the whole canvas (three box passes, about a Gaussian
  // of the given radius) and tints it with one colour: used for shadows.
  void BlurToShadow(double radius, double red, double green, double blue, double opacity);

 private:
  int width_;
  int height_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

// How the colour of fully transparent pixels is stored.
enum class ClearColour { Black, White };

// The canvas as a picture: colour un-premultiplied, alpha as the mask.
// Silhouette icons keep white where they are fully transparent, so a caller
// that draws one into a mask without its alpha still gets the right shape.
fw::PicturePtr ToPicture(const Canvas& canvas, ClearColour clear);

// PNG through the picture's own writer; the alpha comes from its mask.
bool SavePng(const fw::PicturePtr& picture, const std::filesystem::path& file);
// Baseline JPEG through gdk-pixbuf; the mask is ignored.
bool SaveJpeg(const fw::PicturePtr& picture, const std::filesystem::path& file, int quality);

// Sets a colour given as 0xRRGGBB with an opacity.
void SetColour(cairo_t* cr, unsigned rgb, double opacity = 1.0);

// A rectangle with rounded corners as a new sub-path.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);

}  // namespace artwork
