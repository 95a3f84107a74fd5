/*
 * Draws shapes, text and pictures through a Cairo context made over a surface, moved to an origin
 * and clipped to a width and height. Each drawing call follows the same order: Prepare clears the
 * failure flag, syncs the owner and resets the context; the source colour and path are set; the
 * shape is filled or stroked; Done records whether Cairo failed and clears the path. Text goes
 * through a Pango layout built fresh for each call from the text fields. Pictures and shared
 * pixels all go through PaintSurface, which reads only the part of the source that can show.
 * ForRows, InDevicePixels and Clip make further Graphics objects over the same pixels; the first
 * two own a surface, which the destructor frees.
 */
#include "framework/Graphics.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace fw {

// With origin (0, 0), the drawing area starts at the surface's top-left corner.
Graphics::Graphics(cairo_surface_t* surface, int width, int height) : Graphics(surface, 0, 0, width, height) {}

// Negative sizes become 0, giving an empty clip in which nothing draws. The surface is not owned
// here: only ForRows and InDevicePixels set ownedSurface_.
Graphics::Graphics(cairo_surface_t* surface, int originX, int originY, int width, int height)
    : surface_(surface), originX_(originX), originY_(originY), width_(std::max(0, width)), height_(std::max(0, height)) {
  cr_ = cairo_create(surface_);
  // Translating before clipping puts the clip rectangle in local coordinates, so local (0, 0) is
  // the origin.
  cairo_translate(cr_, originX_, originY_);
  cairo_rectangle(cr_, 0, 0, width_, height_);
  cairo_clip(cr_);
}

Graphics::~Graphics() {
  // The context refers to the surface, so it is destroyed first; an owned surface is flushed so
  // that pending drawing reaches the pixels.
  cairo_destroy(cr_);
  if (ownedSurface_) {
    cairo_surface_flush(ownedSurface_);
    cairo_surface_destroy(ownedSurface_);
  }
  // The surface whose pixels an InDevicePixels object wrote to directly is told its data changed.
  if (pixelsOf_) cairo_surface_mark_dirty(pixelsOf_);
}

// Makes a Graphics over rows [first, end) of a caller's RGB24 buffer, addressed in whole-picture
// coordinates. Example: height 100, first 30, end 50 gives a 20-row surface starting at pixels +
// 30 * stride, with origin (0, -30), so picture row 30 is band row 0. The clip spans the whole
// picture, but the surface itself holds only the band's rows.
std::unique_ptr<Graphics> Graphics::ForRows(uint32_t* pixels, int width, int height, int stride, int first,
                                            int end) {
  // After clamping, 0 <= first <= end <= height, so the band never has a negative height; first
  // equal to end gives zero rows.
  first = std::clamp(first, 0, height);
  end = std::clamp(end, first, height);
  cairo_surface_t* band = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(pixels) + static_cast<size_t>(first) * stride, CAIRO_FORMAT_RGB24, width,
      end - first, stride);
  auto g = std::make_unique<Graphics>(band, 0, -first, width, height);
  // The band surface is freed with the Graphics; the pixel buffer stays the caller's.
  g->ownedSurface_ = band;
  return g;
}

// Keeps the picture's buffer pointer and geometry; each Rows call draws into that buffer.
PictureBands::PictureBands(Picture& picture)
    : pixels_(picture.Pixels()), width_(picture.Width()), height_(picture.Height()), stride_(picture.Stride()) {}

// Each call makes a separate Graphics over its own rows, so bands of rows that do not overlap
// never write the same pixels.
std::unique_ptr<Graphics> PictureBands::Rows(int first, int end) const {
  return Graphics::ForRows(pixels_, width_, height_, stride_, first, end);
}

// A read-only view of a picture's pixels, for DrawShared.
SharedPixels::SharedPixels(const Picture& picture)
    : pixels(picture.ConstPixels()), width(picture.Width()), height(picture.Height()), stride(picture.Stride()) {}

// Only the x scale is returned; y is read but not used.
double Graphics::DeviceScale() const {
  double sx = 1, sy = 1;
  cairo_surface_get_device_scale(surface_, &sx, &sy);
  return sx;
}

// At least 1, even when the device scale is below 1.
int Graphics::RetinaMultiple() const { return std::max(1, Int(DeviceScale())); }

void Graphics::Prepare() {
  lastDrawingFailed_ = false;
  // Runs before every drawing call so that the owner's state reaches Cairo first.
  if (owner_) owner_->SyncForCairo();
  // A context left in an error state by the platform is replaced, so one bad
  // call never disables all later drawing.
  if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr_);
    // The new context gets back the constructor's translation and base clip rectangle.
    cr_ = cairo_create(surface_);
    cairo_translate(cr_, originX_, originY_);
    cairo_rectangle(cr_, 0, 0, width_, height_);
    cairo_clip(cr_);
  }
  // Antialiasing and the operator are reset on each call, because other calls change them on the
  // shared context.
  cairo_set_antialias(cr_, AntiAlias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
  cairo_new_path(cr_);
}

void Graphics::SetSourceColor() {
  // Transparency 0 is opaque and 255 is invisible: T = 64 gives alpha 191/255, about 0.75.
  double a = (255 - Transparency(ForeColor)) / 255.0;
  cairo_set_source_rgba(cr_, Red(ForeColor) / 255.0, Green(ForeColor) / 255.0, Blue(ForeColor) / 255.0, a);
}

void Graphics::Done() {
  // Stays readable until the next Prepare or PaintSurface clears it.
  lastDrawingFailed_ = cairo_status(cr_) != CAIRO_STATUS_SUCCESS;
  cairo_new_path(cr_);
}

void Graphics::FillRect(int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  Prepare();
  SetSourceColor();
  cairo_rectangle(cr_, x, y, w, h);
  cairo_fill(cr_);
  Done();
}

void Graphics::DrawRect(int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  // The pen is at least one pixel wide and one pixel tall.
  int pw = std::max(1, PenWidth), ph = std::max(1, PenHeight);
  // When the two borders meet or overlap, the frame is solid: w = 6 with pw = 3 gives 6 >= 6, so
  // the whole rectangle is filled.
  if (2 * pw >= w || 2 * ph >= h) {
    FillRect(x, y, w, h);
    return;
  }
  Prepare();
  SetSourceColor();
  // Under even-odd, the inner rectangle cancels the outer one and leaves a frame. Example: w 10, h
  // 8, pw 2, ph 1 gives an inner 6 by 6 rectangle at (x + 2, y + 1).
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_rectangle(cr_, x, y, w, h);
  cairo_rectangle(cr_, x + pw, y + ph, w - 2 * pw, h - 2 * ph);
  cairo_fill(cr_);
  // The fill rule persists on the context and Prepare does not reset it, so winding is restored
  // here.
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
  Done();
}

void Graphics::EllipsePath(double x, double y, double w, double h) {
  // Scales a unit circle to the bounding box. Restoring the matrix afterwards keeps the path
  // already built but stops the scale from affecting later calls.
  cairo_save(cr_);
  cairo_translate(cr_, x + w / 2.0, y + h / 2.0);
  cairo_scale(cr_, w / 2.0, h / 2.0);
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
  cairo_close_path(cr_);
  cairo_restore(cr_);
}

void Graphics::RoundRectPath(double x, double y, double w, double h, double ow, double oh) {
  // ow and oh are full corner sizes; the radii are half of them, capped at half the rectangle's
  // size.
  double rx = std::clamp(ow / 2.0, 0.0, w / 2.0), ry = std::clamp(oh / 2.0, 0.0, h / 2.0);
  // Any zero radius gives a plain rectangle.
  if (rx <= 0 || ry <= 0) {
    cairo_rectangle(cr_, x, y, w, h);
    return;
  }
  cairo_new_sub_path(cr_);
  auto corner = [&](double cx, double cy, double a1, double a2) {
    cairo_save(cr_);
    cairo_translate(cr_, cx, cy);
    cairo_scale(cr_, rx, ry);
    cairo_arc(cr_, 0, 0, 1, a1, a2);
    cairo_restore(cr_);
  };
  // Corners run clockwise from the top-right; cairo_arc joins each arc to the end of the previous
  // one with a straight line, which forms the sides.
  corner(x + w - rx, y + ry, -M_PI / 2, 0);
  corner(x + w - rx, y + h - ry, 0, M_PI / 2);
  corner(x + rx, y + h - ry, M_PI / 2, M_PI);
  corner(x + rx, y + ry, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr_);
}

void Graphics::FillRoundRect(int x, int y, int w, int h, int ow, int oh) {
  if (w <= 0 || h <= 0) return;
  Prepare();
  SetSourceColor();
  RoundRectPath(x, y, w, h, ow, oh);
  cairo_fill(cr_);
  Done();
}

void Graphics::DrawRoundRect(int x, int y, int w, int h, int ow, int oh) {
  if (w <= 0 || h <= 0) return;
  int pw = std::max(1, PenWidth), ph = std::max(1, PenHeight);
  Prepare();
  SetSourceColor();
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
  RoundRectPath(x, y, w, h, ow, oh);
  // Inner corners shrink by twice the pen so the frame keeps an even width; if no inner shape
  // fits, the whole rounded rectangle is filled.
  if (w - 2 * pw > 0 && h - 2 * ph > 0)
    RoundRectPath(x + pw, y + ph, w - 2 * pw, h - 2 * ph, std::max(0, ow - 2 * pw), std::max(0, oh - 2 * ph));
  cairo_fill(cr_);
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
  Done();
}

void Graphics::FillOval(int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  Prepare();
  SetSourceColor();
  EllipsePath(x, y, w, h);
  cairo_fill(cr_);
  Done();
}

void Graphics::DrawOval(int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  int pw = std::max(1, PenWidth), ph = std::max(1, PenHeight);
  Prepare();
  SetSourceColor();
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
  EllipsePath(x, y, w, h);
  // When the pen is too wide for an inner ellipse, the oval is filled solid.
  if (w - 2 * pw > 0 && h - 2 * ph > 0) EllipsePath(x + pw, y + ph, w - 2 * pw, h - 2 * ph);
  cairo_fill(cr_);
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
  Done();
}

void Graphics::DrawLine(int x1, int y1, int x2, int y2) {
  int pw = std::max(1, PenWidth), ph = std::max(1, PenHeight);
  // Horizontal and vertical lines become rectangles.
  if (x1 == x2 || y1 == y2) {
    // Axis-parallel lines are exact rectangles covering both end pixels.
    int x = std::min(x1, x2), y = std::min(y1, y2);
    // Example: (2, 5) to (9, 5) with pen 1 by 1 gives a rectangle 8 wide and 1 tall, covering
    // pixels 2 through 9.
    int w = std::abs(x2 - x1) + pw, h = std::abs(y2 - y1) + ph;
    Prepare();
    SetSourceColor();
    cairo_rectangle(cr_, x, y, w, h);
    cairo_fill(cr_);
    Done();
    return;
  }
  Prepare();
  SetSourceColor();
  // The path is shifted half a pen so that it runs through the middle of the pen's pixels. The
  // line width is the mean of pen width and height, and square caps extend each end by half that
  // width.
  double ox = pw / 2.0, oy = ph / 2.0;
  cairo_set_line_width(cr_, (pw + ph) / 2.0);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_SQUARE);
  cairo_move_to(cr_, x1 + ox, y1 + oy);
  cairo_line_to(cr_, x2 + ox, y2 + oy);
  cairo_stroke(cr_);
  Done();
}

void Graphics::FillPolygon(const std::vector<int>& points) {
  // Points are x, y pairs, so fewer than three vertices draw nothing; an odd value left at the end
  // is skipped by the loop test.
  if (points.size() < 6) return;
  Prepare();
  SetSourceColor();
  cairo_move_to(cr_, points[0], points[1]);
  for (size_t i = 2; i + 1 < points.size(); i += 2) cairo_line_to(cr_, points[i], points[i + 1]);
  cairo_close_path(cr_);
  cairo_fill(cr_);
  Done();
}

void Graphics::ClearRect(int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  Prepare();
  // SOURCE replaces the pixels outright with opaque white, whatever ForeColor is; the operator is
  // then put back to OVER.
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr_, 1, 1, 1, 1);
  cairo_rectangle(cr_, x, y, w, h);
  cairo_fill(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
  Done();
}

void Graphics::DrawObject(const RectShape& s, int x, int y) {
  // X and Y give the centre, and Fill is a percentage clamped to 0..100; the colour's transparency
  // is not used. Example: X 50, Width 20 puts the left edge at x + 40.
  if (s.Width <= 0 || s.Height <= 0) return;
  double opacity = std::clamp(s.Fill / 100.0, 0.0, 1.0);
  if (opacity <= 0) return;
  Prepare();
  cairo_set_source_rgba(cr_, Red(s.FillColor) / 255.0, Green(s.FillColor) / 255.0, Blue(s.FillColor) / 255.0,
                        opacity);
  cairo_rectangle(cr_, x + s.X - s.Width / 2.0, y + s.Y - s.Height / 2.0, s.Width, s.Height);
  cairo_fill(cr_);
  Done();
}

// ---- text ----

namespace {

// Builds a layout from the text fields. At 72 dpi an absolute size in points equals pixels, and
// turning hint metrics off keeps widths from snapping to whole pixels. An empty font or System or
// SmallSystem becomes Sans, and a size of 0 or less becomes 12.
PangoLayout* MakeLayout(cairo_t* cr, const Graphics& g) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoContext* ctx = pango_layout_get_context(layout);
  pango_cairo_context_set_resolution(ctx, 72.0);
  cairo_font_options_t* fo = cairo_font_options_create();
  cairo_font_options_set_antialias(fo, g.AntiAlias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(ctx, fo);
  cairo_font_options_destroy(fo);
  PangoFontDescription* desc = pango_font_description_new();
  std::string family = g.TextFont;
  if (family.empty() || TextEquals(family, "System") || TextEquals(family, "SmallSystem")) family = "Sans";
  pango_font_description_set_family(desc, family.c_str());
  double size = g.TextSize > 0 ? g.TextSize : 12.0;
  pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
  pango_font_description_set_weight(desc, g.Bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(desc, g.Italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  // Makes the layout pick up the resolution and font options set on its context after it was
  // created.
  pango_layout_context_changed(layout);
  return layout;
}

}  // namespace

void Graphics::DrawString(const std::string& text, double x, double y) {
  if (text.empty()) return;
  Prepare();
  SetSourceColor();
  PangoLayout* layout = MakeLayout(cr_, *this);
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
  // y is the baseline, and the layout is drawn from its top, so it is moved up by the baseline
  // distance.
  double baseline = pango_layout_get_baseline(layout) / static_cast<double>(PANGO_SCALE);
  cairo_move_to(cr_, x, y - baseline);
  pango_cairo_show_layout(cr_, layout);
  g_object_unref(layout);
  Done();
}

// Measures the logical extent, which includes spacing, rather than the ink. Nothing is drawn, so
// Prepare is not called.
double Graphics::StringWidth(const std::string& text) {
  if (text.empty()) return 0;
  PangoLayout* layout = MakeLayout(cr_, *this);
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  g_object_unref(layout);
  return logical.width / static_cast<double>(PANGO_SCALE);
}

// Measures the sample "Xg", which has a cap and a descender, so the result is the same whatever
// text is shown.
double Graphics::TextHeight() {
  PangoLayout* layout = MakeLayout(cr_, *this);
  pango_layout_set_text(layout, "Xg", 2);
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  g_object_unref(layout);
  return logical.height / static_cast<double>(PANGO_SCALE);
}

// The distance from the layout's top to its baseline.
double Graphics::TextAscent() {
  PangoLayout* layout = MakeLayout(cr_, *this);
  pango_layout_set_text(layout, "Xg", 2);
  double baseline = pango_layout_get_baseline(layout) / static_cast<double>(PANGO_SCALE);
  g_object_unref(layout);
  return baseline;
}

// ---- pictures ----

void Graphics::DrawPicture(const Picture* pic, int x, int y) {
  if (!pic) return;
  // Draws the whole picture at its own size, with its mask if it has one.
  PaintPicture(pic, x, y, pic->Width(), pic->Height(), 0, 0, pic->Width(), pic->Height(), true, 1.0);
}

void Graphics::DrawPicture(const Picture* pic, int x, int y, int destW, int destH, int srcX, int srcY, int srcW,
                           int srcH, bool useMask) {
  PaintPicture(pic, x, y, destW, destH, srcX, srcY, srcW, srcH, useMask, 1.0);
}

void Graphics::DrawPictureAlpha(const Picture* pic, int x, int y, int destW, int destH, int srcX, int srcY,
                                int srcW, int srcH, double opacity) {
  // The test !(opacity > 0) also rejects NaN; values above 1 are capped.
  if (!(opacity > 0)) return;
  PaintPicture(pic, x, y, destW, destH, srcX, srcY, srcW, srcH, true, std::min(1.0, opacity));
}

// Unknown quality values fall back to bilinear.
static cairo_filter_t FilterFor(int quality) {
  switch (quality) {
    case kInterpolationNone: return CAIRO_FILTER_NEAREST;
    case kInterpolationLow: return CAIRO_FILTER_BILINEAR;
    case kInterpolationHigh: return CAIRO_FILTER_BEST;
    case kInterpolationMedium: return CAIRO_FILTER_GOOD;
    default: return CAIRO_FILTER_BILINEAR;
  }
}

void Graphics::PaintPicture(const Picture* pic, int x, int y, int destW, int destH, int srcX, int srcY, int srcW,
                            int srcH, bool useMask, double opacity) {
  if (!pic) return;
  // A mask is passed only when it is asked for and the picture has one.
  PaintSurface(pic->CairoSurface(), pic->Width(), pic->Height(), useMask && pic->HasMask() ? pic : nullptr, x, y,
               destW, destH, srcX, srcY, srcW, srcH, opacity);
}

void Graphics::DrawShared(const SharedPixels& source, int x, int y, int destW, int destH, int srcX, int srcY,
                          int srcW, int srcH) {
  if (!source.pixels || source.width <= 0 || source.height <= 0) return;
  // Wraps the caller's pixels without copying them; the wrapper is destroyed after the paint and
  // the pixels stay the caller's.
  cairo_surface_t* src = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(source.pixels)), CAIRO_FORMAT_RGB24, source.width,
      source.height, source.stride);
  PaintSurface(src, source.width, source.height, nullptr, x, y, destW, destH, srcX, srcY, srcW, srcH, 1.0);
  cairo_surface_destroy(src);
}

void Graphics::PaintSurface(cairo_surface_t* src, int srcWidth, int srcHeight, const Picture* maskOf, int x, int y,
                            int destW, int destH, int srcX, int srcY, int srcW, int srcH, double opacity) {
  lastDrawingFailed_ = false;
  // The failure flag is cleared before the early returns, so a skipped paint does not report an
  // earlier failure.
  if (!src || destW <= 0 || destH <= 0 || srcW <= 0 || srcH <= 0) return;
  // Keep the source rectangle inside the picture; the destination shrinks
  // in proportion, so nothing outside the picture is ever sampled.
  int sx0 = std::max(srcX, 0), sy0 = std::max(srcY, 0);
  int sx1 = std::min(srcX + srcW, srcWidth), sy1 = std::min(srcY + srcH, srcHeight);
  if (sx1 <= sx0 || sy1 <= sy0) return;
  double scaleX = static_cast<double>(destW) / srcW, scaleY = static_cast<double>(destH) / srcH;
  double dx = x + (sx0 - srcX) * scaleX, dy = y + (sy0 - srcY) * scaleY;
  double dw = (sx1 - sx0) * scaleX, dh = (sy1 - sy0) * scaleY;
  int sw = sx1 - sx0, sh = sy1 - sy0;

  Prepare();
  cairo_surface_t* copy = nullptr;
  int offX = sx0, offY = sy0;
  // When source and target are the same surface, drawing would read pixels it is writing, so the
  // source area is copied and offsets become 0.
  if (src == surface_) {
    // Drawing a picture onto itself: read from a copy of the source area.
    copy = cairo_image_surface_create(CAIRO_FORMAT_RGB24, sw, sh);
    cairo_t* c = cairo_create(copy);
    cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(c, src, -sx0, -sy0);
    cairo_paint(c);
    cairo_destroy(c);
    src = copy;
    offX = offY = 0;
  }
  // Only at device scale 1 does a whole-point placement at the picture's own
  // size map each source pixel onto one device pixel; at a larger scale the
  // filter reads between pixels and needs the padded source below.
  bool oneToOne = DeviceScale() == 1.0 && sw == Int(dw) && sh == Int(dh) && dw == std::floor(dw) &&
                  dh == std::floor(dh) && dx == std::floor(dx) && dy == std::floor(dy);

  cairo_save(cr_);
  cairo_rectangle(cr_, dx, dy, dw, dh);
  cairo_clip(cr_);
  // Only the part of the source that the clip lets show, with a margin wider
  // than any filter reaches, is read: a paint of a small area over a large
  // picture (a control repainted over the window's backdrop) costs that
  // area, not the picture's. The mask is turned into alpha over that part
  // only, and a scaled drawing reads the source through a rectangle of that
  // part: Cairo copies a rectangle of a surface whole whenever its filter
  // reads beyond it (at a picture's edges, at any device scale above 1), so
  // a rectangle of the whole picture would cost the whole picture each time.
  // Where the part meets the picture's edges it ends there, so the edges pad
  // as those of the whole picture; elsewhere the margin keeps every read
  // inside it, so the pixels are those of a drawing of the whole picture.
  double cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0;
  cairo_clip_extents(cr_, &cx1, &cy1, &cx2, &cy2);
  // Source pixels per destination unit: a 200-pixel source drawn 100 wide gives 2.
  const double perX = sw / dw, perY = sh / dh;
  // The margin is at least 8 pixels and grows when the picture is shrunk: perX 3 gives 4 + 12 =
  // 16.
  const int marginX = 4 + static_cast<int>(std::ceil(4 * std::max(1.0, perX)));
  const int marginY = 4 + static_cast<int>(std::ceil(4 * std::max(1.0, perY)));
  auto part = [](double from, double to, int margin, int lo, int hi) {
    const int a = static_cast<int>(std::clamp(std::floor(from) - margin, static_cast<double>(lo), static_cast<double>(hi)));
    const int b = static_cast<int>(std::clamp(std::ceil(to) + margin, static_cast<double>(lo), static_cast<double>(hi)));
    return std::pair<int, int>{a, b};
  };
  // Maps the clip extents back to picture coordinates, widens them by the margin and clamps them
  // to [sx0, sx1].
  const auto [ax1, ax2] = part(sx0 + (cx1 - dx) * perX, sx0 + (cx2 - dx) * perX, marginX, sx0, sx1);
  const auto [ay1, ay2] = part(sy0 + (cy1 - dy) * perY, sy0 + (cy2 - dy) * perY, marginY, sy0, sy1);
  if (ax2 <= ax1 || ay2 <= ay1) {
    // Nothing of the picture can show.
    cairo_restore(cr_);
    if (copy) cairo_surface_destroy(copy);
    Done();
    return;
  }
  // The alpha holds the part only: its pixel (0, 0) is the picture's (ax1, ay1).
  cairo_surface_t* alpha = maskOf ? maskOf->CreateAlphaSurface(ax1, ay1, ax2 - ax1, ay2 - ay1) : nullptr;
  cairo_pattern_t* pattern;
  cairo_pattern_t* maskPattern = nullptr;
  cairo_surface_t* sub = nullptr;
  if (oneToOne) {
    pattern = cairo_pattern_create_for_surface(src);
    cairo_matrix_t m;
    // Device point dx reads source pixel offX, whether that is the original surface or the copy.
    cairo_matrix_init_translate(&m, offX - dx, offY - dy);
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    if (alpha) {
      maskPattern = cairo_pattern_create_for_surface(alpha);
      // Alpha pixel 0 is picture pixel ax1, so device point dx maps to alpha pixel sx0 - ax1.
      cairo_matrix_init_translate(&m, sx0 - ax1 - dx, sy0 - ay1 - dy);
      cairo_pattern_set_matrix(maskPattern, &m);
      cairo_pattern_set_filter(maskPattern, CAIRO_FILTER_NEAREST);
    }
  } else {
    // A view of just the part, offset into the copy when one was made.
    sub = cairo_surface_create_for_rectangle(src, offX + (ax1 - sx0), offY + (ay1 - sy0), ax2 - ax1, ay2 - ay1);
    pattern = cairo_pattern_create_for_surface(sub);
    cairo_matrix_t m;
    // The matrix takes device points into part coordinates: perX * (p - dx) + (sx0 - ax1). So dx
    // lands on picture pixel sx0, which is pixel sx0 - ax1 of the part.
    cairo_matrix_init_scale(&m, perX, perY);
    cairo_matrix_translate(&m, -dx, -dy);
    cairo_matrix_t toPart;
    cairo_matrix_init_translate(&toPart, sx0 - ax1, sy0 - ay1);
    cairo_matrix_multiply(&m, &m, &toPart);
    cairo_pattern_set_matrix(pattern, &m);
    // Pad repeats the edge pixels instead of fading to transparent, so filtering does not darken
    // the picture's borders.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, FilterFor(Interpolation));
    if (alpha) {
      maskPattern = cairo_pattern_create_for_surface(alpha);
      // The alpha surface covers the same part, so it uses the same matrix.
      cairo_pattern_set_matrix(maskPattern, &m);
      cairo_pattern_set_extend(maskPattern, CAIRO_EXTEND_PAD);
      cairo_pattern_set_filter(maskPattern, FilterFor(Interpolation));
    }
  }
  if (maskPattern) {
    // The masked drawing is grouped first, so the mask and the opacity multiply together.
    if (opacity < 1.0) {
      cairo_push_group(cr_);
      cairo_set_source(cr_, pattern);
      cairo_mask(cr_, maskPattern);
      cairo_pop_group_to_source(cr_);
      cairo_paint_with_alpha(cr_, opacity);
    } else {
      cairo_set_source(cr_, pattern);
      cairo_mask(cr_, maskPattern);
    }
  } else {
    cairo_set_source(cr_, pattern);
    if (opacity < 1.0)
      cairo_paint_with_alpha(cr_, opacity);
    else
      cairo_paint(cr_);
  }
  // Removes the destination clip set before the part was measured.
  cairo_restore(cr_);
  cairo_pattern_destroy(pattern);
  if (maskPattern) cairo_pattern_destroy(maskPattern);
  if (sub) cairo_surface_destroy(sub);
  if (alpha) cairo_surface_destroy(alpha);
  if (copy) cairo_surface_destroy(copy);
  Done();
}

// Gives a Graphics at device scale 1 over the same pixel data, with origin and size multiplied by
// the scale. Example: scale 2, origin (10, 5), size 100 by 50 gives (20, 10) and 200 by 100.
// Returns null unless the surface is an image surface with data. The surface is flushed before its
// pixels are used directly.
std::unique_ptr<Graphics> Graphics::InDevicePixels() {
  if (cairo_surface_get_type(surface_) != CAIRO_SURFACE_TYPE_IMAGE) return nullptr;
  cairo_surface_flush(surface_);
  unsigned char* data = cairo_image_surface_get_data(surface_);
  if (!data) return nullptr;
  double sx = 1, sy = 1;
  cairo_surface_get_device_scale(surface_, &sx, &sy);
  cairo_surface_t* pixels =
      cairo_image_surface_create_for_data(data, cairo_image_surface_get_format(surface_),
                                          cairo_image_surface_get_width(surface_),
                                          cairo_image_surface_get_height(surface_),
                                          cairo_image_surface_get_stride(surface_));
  auto g = std::make_unique<Graphics>(pixels, Int(originX_ * sx), Int(originY_ * sy), Int(width_ * sx),
                                      Int(height_ * sy));
  g->ownedSurface_ = pixels;
  g->pixelsOf_ = surface_;
  cairo_new_path(g->cr_);
  // The clip rectangles are relative to this object's origin, which is also scaled, so multiplying
  // them by the scale fits the new context. When the clip is not a list of rectangles, its
  // bounding box is used.
  cairo_rectangle_list_t* areas = cairo_copy_clip_rectangle_list(cr_);
  if (areas->status == CAIRO_STATUS_SUCCESS) {
    for (int i = 0; i < areas->num_rectangles; ++i) {
      const cairo_rectangle_t& r = areas->rectangles[i];
      cairo_rectangle(g->cr_, r.x * sx, r.y * sy, r.width * sx, r.height * sy);
    }
  } else {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
    cairo_rectangle(g->cr_, x1 * sx, y1 * sy, (x2 - x1) * sx, (y2 - y1) * sy);
  }
  cairo_rectangle_list_destroy(areas);
  // The new clip intersects the base rectangle set by the constructor.
  cairo_clip(g->cr_);
  return g;
}

std::unique_ptr<Graphics> Graphics::Clip(int x, int y, int w, int h) {
  // Gives a Graphics for a part at (x, y) of this one. Its own rectangle comes from the
  // constructor; this object's clip, moved by -x and -y, narrows it further.
  auto g = std::make_unique<Graphics>(surface_, originX_ + x, originY_ + y, std::max(0, w), std::max(0, h));
  // The part never reaches outside what this context may draw on: its
  // rectangle as narrowed by a paint's areas, a hidden control or an
  // enclosing part, not merely its width and height.
  cairo_new_path(g->cr_);
  cairo_rectangle_list_t* areas = cairo_copy_clip_rectangle_list(cr_);
  if (areas->status == CAIRO_STATUS_SUCCESS) {
    for (int i = 0; i < areas->num_rectangles; ++i) {
      const cairo_rectangle_t& r = areas->rectangles[i];
      cairo_rectangle(g->cr_, r.x - x, r.y - y, r.width, r.height);
    }
  } else if (areas->status == CAIRO_STATUS_CLIP_NOT_REPRESENTABLE) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
    cairo_rectangle(g->cr_, x1 - x, y1 - y, x2 - x1, y2 - y1);
  } else {
    // On any other status, this object's full rectangle is used.
    cairo_rectangle(g->cr_, -x, -y, width_, height_);
  }
  cairo_rectangle_list_destroy(areas);
  cairo_clip(g->cr_);
  // The drawing settings are copied, so the part draws as this object would; later changes to
  // either do not reach the other.
  g->owner_ = owner_;
  g->ForeColor = ForeColor;
  g->AntiAlias = AntiAlias;
  g->PenWidth = PenWidth;
  g->PenHeight = PenHeight;
  g->TextFont = TextFont;
  g->TextSize = TextSize;
  g->Bold = Bold;
  g->Italic = Italic;
  g->Interpolation = Interpolation;
  return g;
}

}  // namespace fw
