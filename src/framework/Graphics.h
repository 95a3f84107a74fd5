// 2-D drawing on a picture, a window's backing surface or any Cairo surface.
//
// Conventions: coordinates are whole points; outlines lie inside their
// rectangle; lines cover both end pixels; zero or negative sizes draw
// nothing; stretched pictures pad their edges and never sample outside the
// source rectangle; drawing a picture onto itself works.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/Core.h"
#include "framework/Picture.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace fw {

// A rectangle shape filled at an opacity, placed by its centre.
struct RectShape {
  Color FillColor = 0x000000;
  double Fill = 100;  // opacity in percent
  double X = 0;       // centre relative to the point it is drawn at
  double Y = 0;
  double Width = 0;
  double Height = 0;
};

// Interpolation quality for scaled pictures: 0 default, 1 none, 2 low,
// 3 high, 4 medium.
enum InterpolationQuality { kInterpolationDefault = 0, kInterpolationNone = 1, kInterpolationLow = 2,
                            kInterpolationHigh = 3, kInterpolationMedium = 4 };

// The pixels of a picture without a mask, for several threads to draw from
// at once (Graphics::DrawShared): taken on the picture's own thread; the
// picture stays unchanged while they are in use.
struct SharedPixels {
  explicit SharedPixels(const Picture& picture);
  const uint32_t* pixels;
  int width;
  int height;
  int stride;
};

class Graphics {
 public:
  // A context on any Cairo surface (not owned; it must outlive the
  // context). width and height are in points; origin and clip place the
  // context inside the surface (points).
  Graphics(cairo_surface_t* surface, int width, int height);
  Graphics(cairo_surface_t* surface, int originX, int originY, int width, int height);
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Device pixels per point of the surface (at least 1).
  int RetinaMultiple() const;
  double DeviceScale() const;

  // State.
  Color ForeColor = 0x000000;
  bool AntiAlias = true;
  int PenWidth = 1;
  int PenHeight = 1;
  std::string TextFont = "System";
  double TextSize = 0;  // 0: the default size (12)
  bool Bold = false;
  bool Italic = false;
  int Interpolation = kInterpolationDefault;

  // Shapes.
  void FillRect(int x, int y, int w, int h);
  void DrawRect(int x, int y, int w, int h);
  void FillRoundRect(int x, int y, int w, int h, int ovalWidth, int ovalHeight);
  void DrawRoundRect(int x, int y, int w, int h, int ovalWidth, int ovalHeight);
  void FillOval(int x, int y, int w, int h);
  void DrawOval(int x, int y, int w, int h);
  void DrawLine(int x1, int y1, int x2, int y2);
  // Points as x1, y1, x2, y2, ...
  void FillPolygon(const std::vector<int>& points);
  // Sets the area back to a new picture's colour (opaque white).
  void ClearRect(int x, int y, int w, int h);
  void DrawObject(const RectShape& shape, int x, int y);

  // Text at 72 dpi: a size in points is in pixels at multiple 1. y is the
  // baseline.
  void DrawString(const std::string& text, double x, double y);
  double StringWidth(const std::string& text);
  double TextHeight();
  double TextAscent();

  // Pictures. The source's mask applies unless useMask is false.
  void DrawPicture(const Picture* pic, int x, int y);
  void DrawPicture(const Picture* pic, int x, int y, int destW, int destH, int srcX, int srcY, int srcW,
                   int srcH, bool useMask = true);
  void DrawPicture(const PicturePtr& pic, int x, int y) { DrawPicture(pic.get(), x, y); }
  void DrawPicture(const PicturePtr& pic, int x, int y, int destW, int destH, int srcX, int srcY, int srcW,
                   int srcH, bool useMask = true) {
    DrawPicture(pic.get(), x, y, destW, destH, srcX, srcY, srcW, srcH, useMask);
  }
  // Draws with an extra overall opacity (0 to 1).
  void DrawPictureAlpha(const Picture* pic, int x, int y, int destW, int destH, int srcX, int srcY, int srcW,
                        int srcH, double opacity);

  // DrawPicture(picture, ...) of the picture the pixels were taken from, with
  // the same pixels; each call reads them through a surface of its own, so
  // contexts on several threads may draw from the same pixels at once.
  void DrawShared(const SharedPixels& source, int x, int y, int destW, int destH, int srcX, int srcY, int srcW,
                  int srcH);

  // Whether the last drawing call could not be carried out (the platform ran
  // out of memory for it): what it should have drawn is missing, in whole
  // or in part.
  bool LastDrawingFailed() const { return lastDrawingFailed_; }

  // A context for a part of this one: origin at (x, y), clipped to w x h.
  std::unique_ptr<Graphics> Clip(int x, int y, int w, int h);

  // A context on the same pixels counted in device pixels: one unit per
  // device pixel, its width and height this one's times the multiple, the
  // same clip. For drawing at a picture's device pixels without a picture
  // in between. Null where the surface holds no pixels of its own.
  std::unique_ptr<Graphics> InDevicePixels();

  // For the framework's own use.
  cairo_t* Cairo() const { return cr_; }
  cairo_surface_t* TargetSurface() const { return surface_; }
  void SetOwner(Picture* owner) { owner_ = owner; }

 private:
  friend class PictureBands;
  // A context over rows [first, end) of a picture's pixels, in the picture's
  // own coordinates, on a Cairo surface of its own (see PictureBands).
  static std::unique_ptr<Graphics> ForRows(uint32_t* pixels, int width, int height, int stride, int first,
                                           int end);
  void Prepare();
  void SetSourceColor();
  void Done();
  void EllipsePath(double x, double y, double w, double h);
  void RoundRectPath(double x, double y, double w, double h, double ow, double oh);
  void PaintPicture(const Picture* pic, int x, int y, int destW, int destH, int srcX, int srcY, int srcW,
                    int srcH, bool useMask, double opacity);
  // The drawing of PaintPicture from a source surface of srcWidth x
  // srcHeight, through maskOf's mask when it is given.
  void PaintSurface(cairo_surface_t* src, int srcWidth, int srcHeight, const Picture* maskOf, int x, int y,
                    int destW, int destH, int srcX, int srcY, int srcW, int srcH, double opacity);

  cairo_surface_t* surface_;
  cairo_t* cr_;
  int originX_ = 0;
  int originY_ = 0;
  int width_;
  int height_;
  Picture* owner_ = nullptr;
  cairo_surface_t* ownedSurface_ = nullptr;  // destroyed with the context
  cairo_surface_t* pixelsOf_ = nullptr;      // the surface whose pixels ownedSurface_ shares
  bool lastDrawingFailed_ = false;
};

// Drawing on one picture from several threads at once, each thread on its
// own band of rows. Made on the picture's own thread before the threads
// start; while it is in use nothing else draws on the picture or touches
// its pixels. Rows(first, end) may be called from any thread: a context
// over rows [first, end) in the picture's coordinates, whose drawings give
// exactly the pixels the same drawings through the picture's own context
// give on those rows. Contexts over distinct rows may draw at once.
class PictureBands {
 public:
  explicit PictureBands(Picture& picture);
  std::unique_ptr<Graphics> Rows(int first, int end) const;

 private:
  uint32_t* pixels_;
  int width_;
  int height_;
  int stride_;
};

}  // namespace fw
