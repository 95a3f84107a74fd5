#include "framework/ui/Canvas.h"

#include <cairo.h>

#include <typeinfo>

#include "framework/ui/Window.h"

namespace fw {

Canvas::Canvas(std::string name) : Control(std::move(name)) {}

Canvas::~Canvas() {
  if (scratch_) cairo_surface_destroy(scratch_);
}

void Canvas::SetBackdrop(PicturePtr picture) {
  const bool painted = Paints();
  backdrop_ = std::move(picture);
  Refresh(true);
  // A container that gains or loses its backdrop starts or stops hiding
  // the native widgets beneath it.
  if (Paints() != painted && TrueWindow()) TrueWindow()->UpdateNativeCover();
}

bool Canvas::Paints() const {
  return backdrop_ || Paint || Opaque || typeid(*this) != typeid(Canvas);
}

bool Canvas::TakesPresses() const { return static_cast<bool>(MouseDown); }

int Canvas::RetinaMultiple() const { return TrueWindow() ? TrueWindow()->RetinaMultiple() : 1; }

namespace {
void ClipTo(::fw::Graphics& g, const Rect& local) {
  cairo_t* cr = g.Cairo();
  cairo_new_path(cr);
  if (!local.IsEmpty()) cairo_rectangle(cr, local.Left, local.Top, local.Width, local.Height);
  cairo_clip(cr);
}
}  // namespace

std::unique_ptr<::fw::Graphics> Canvas::Graphics() { return Graphics(Rect{0, 0, Width(), Height()}); }

std::unique_ptr<::fw::Graphics> Canvas::Graphics(const Rect& part) {
  Window* w = TrueWindow();
  if (!w || !w->BackingSurface()) {
    auto g = MeasuringGraphics();
    ClipTo(*g, Rect{});
    return g;
  }
  const Rect stored = w->BackingArea();
  auto g = std::make_unique<::fw::Graphics>(w->BackingSurface(), Left() - stored.Left, Top() - stored.Top, Width(),
                                            Height());
  Rect shown = Visible() ? VisibleBounds().Intersection(stored).Intersection(part.Offset(Left(), Top())) : Rect{};
  ClipTo(*g, shown.IsEmpty() ? Rect{} : shown.Offset(-Left(), -Top()));
  // The drawing happens after this returns, and the surface is shown only
  // at the next pass of the loop or UpdateNow, so asking now is enough.
  if (!shown.IsEmpty()) w->BackingChanged(shown);
  return g;
}

std::unique_ptr<::fw::Graphics> Canvas::MeasuringGraphics() {
  int rm = RetinaMultiple();
  double sx = 0, sy = 0;
  if (scratch_) cairo_surface_get_device_scale(scratch_, &sx, &sy);
  if (!scratch_ || sx != rm) {
    if (scratch_) cairo_surface_destroy(scratch_);
    scratch_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, rm, rm);
    cairo_surface_set_device_scale(scratch_, rm, rm);
  }
  return std::make_unique<::fw::Graphics>(scratch_, Width(), Height());
}

}  // namespace fw
