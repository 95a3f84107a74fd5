// Pictures in colour with transparency: the hint's life ring and hands, the
// close mark of the instructions overlay and the grow handle.
#include <cmath>

#include "Artwork.h"

namespace artwork {

namespace {

double Rad(double degrees) { return degrees * M_PI / 180.0; }

// Drawn on a 36-unit square scaled to the canvas, so the illustration can
// show it larger.
void LifeRing(Canvas& c) {
  cairo_t* cr = c.cr();
  cairo_scale(cr, c.Width() / 36.0, c.Width() / 36.0);
  const double cx = 18, cy = 18, outer = 16.6, inner = 8.4;
  auto band = [&](double a0, double a1) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, outer, Rad(a0), Rad(a1));
    cairo_arc_negative(cr, cx, cy, inner, Rad(a1), Rad(a0));
    cairo_close_path(cr);
  };
  // White body, four red bands.
  band(0, 360);
  SetColour(cr, 0xF4F1EA);
  cairo_fill(cr);
  for (int k = 0; k < 4; ++k) band(k * 90 + 25, k * 90 + 65);
  SetColour(cr, 0xE0322A);
  cairo_fill(cr);
  // Light from the upper left gives the ring its roundness.
  cairo_pattern_t* shade = cairo_pattern_create_linear(4, 4, 32, 32);
  cairo_pattern_add_color_stop_rgba(shade, 0, 1, 1, 1, 0.35);
  cairo_pattern_add_color_stop_rgba(shade, 0.5, 1, 1, 1, 0);
  cairo_pattern_add_color_stop_rgba(shade, 1, 0, 0, 0, 0.3);
  band(0, 360);
  cairo_set_source(cr, shade);
  cairo_fill(cr);
  cairo_pattern_destroy(shade);
  // A dark rim keeps the white parts apart from a light background.
  SetColour(cr, 0x3A1512, 0.85);
  cairo_set_line_width(cr, 1.2);
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, outer, 0, 2 * M_PI);
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, inner, 0, 2 * M_PI);
  cairo_stroke(cr);
}

void CloseMark(Canvas& c) {
  cairo_t* cr = c.cr();
  const double cx = 20, cy = 20, r = 17;
  cairo_pattern_t* body = cairo_pattern_create_linear(0, cy - r, 0, cy + r);
  cairo_pattern_add_color_stop_rgb(body, 0, 0.36, 0.36, 0.36);
  cairo_pattern_add_color_stop_rgb(body, 1, 0.12, 0.12, 0.12);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_set_source(cr, body);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(body);
  SetColour(cr, 0xE2E2E2);
  cairo_set_line_width(cr, 2.4);
  cairo_stroke(cr);
  SetColour(cr, 0xF6F6F6);
  cairo_set_line_width(cr, 3.6);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, 13.5, 13.5);
  cairo_line_to(cr, 26.5, 26.5);
  cairo_move_to(cr, 26.5, 13.5);
  cairo_line_to(cr, 13.5, 26.5);
  cairo_stroke(cr);
}

// Diagonal ridges in the bottom right corner, lit from the upper left.
void GrowHandle(Canvas& c) {
  cairo_t* cr = c.cr();
  const double w = c.Width(), h = c.Height();
  cairo_set_line_width(cr, 1);
  for (int k = 1; k <= 3; ++k) {
    double d = 4.0 * k;
    SetColour(cr, 0xFFFFFF, 0.7);
    cairo_move_to(cr, w - d - 1, h);
    cairo_line_to(cr, w, h - d - 1);
    cairo_stroke(cr);
    SetColour(cr, 0x000000, 0.6);
    cairo_move_to(cr, w - d + 0.4, h);
    cairo_line_to(cr, w, h - d + 0.4);
    cairo_stroke(cr);
  }
}

// A hand made of a palm and capsules (fingers and thumb). Drawn as a dark
// outline under a white body with a soft shadow, so it reads on any colour.
struct Capsule {
  double x1, y1, x2, y2, width;
};
struct Hand {
  double palmX, palmY, palmW, palmH, palmRadius;
  std::vector<Capsule> parts;
  std::vector<Capsule> creases;  // thin lines between fingers
};

void HandShape(cairo_t* cr, const Hand& hand, double grow) {
  RoundedRect(cr, hand.palmX - grow, hand.palmY - grow, hand.palmW + 2 * grow, hand.palmH + 2 * grow,
              hand.palmRadius + grow);
  cairo_fill(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (const Capsule& p : hand.parts) {
    cairo_set_line_width(cr, p.width + 2 * grow);
    cairo_move_to(cr, p.x1, p.y1);
    cairo_line_to(cr, p.x2, p.y2);
    cairo_stroke(cr);
  }
}

// Drawn on a 64-unit square scaled to the canvas.
void DrawHand(Canvas& c, const Hand& hand) {
  const double outline = 2.2, unit = c.Width() / 64.0;
  {
    Canvas shadow(c.Width(), c.Height());
    cairo_scale(shadow.cr(), unit, unit);
    cairo_translate(shadow.cr(), 1.5, 2.5);
    cairo_set_source_rgba(shadow.cr(), 0, 0, 0, 1);
    HandShape(shadow.cr(), hand, outline);
    shadow.BlurToShadow(2.5 * unit, 0, 0, 0, 0.5);
    cairo_set_source_surface(c.cr(), shadow.Surface(), 0, 0);
    cairo_paint(c.cr());
  }
  cairo_t* cr = c.cr();
  cairo_scale(cr, unit, unit);
  SetColour(cr, 0x1C1C1C);
  HandShape(cr, hand, outline);
  cairo_pattern_t* body = cairo_pattern_create_linear(0, 4, 0, 60);
  cairo_pattern_add_color_stop_rgb(body, 0, 1, 1, 1);
  cairo_pattern_add_color_stop_rgb(body, 1, 0.88, 0.88, 0.88);
  cairo_set_source(cr, body);
  HandShape(cr, hand, 0);
  cairo_pattern_destroy(body);
  SetColour(cr, 0x8A8A8A);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (const Capsule& l : hand.creases) {
    cairo_set_line_width(cr, l.width);
    cairo_move_to(cr, l.x1, l.y1);
    cairo_line_to(cr, l.x2, l.y2);
    cairo_stroke(cr);
  }
}

// Palm towards the viewer, fingers spread: the palm's centre is the picture's
// centre, where the hand will take hold.
void OpenHand(Canvas& c) {
  Hand hand{19, 24, 26, 27, 9,
            {{22.5, 30, 20.5, 11, 7.4},
             {29.5, 28, 29.5, 6.5, 7.6},
             {36.5, 28, 37.5, 8.5, 7.4},
             {42, 32, 45.5, 15, 6.8},
             {22, 42, 10.5, 29, 8}},
            {{26, 27.5, 26, 23.5, 1.1}, {33, 27, 33, 23.5, 1.1}, {39.8, 28, 40.3, 24.5, 1.1}}};
  DrawHand(c, hand);
}

// The same hand closed round the point it holds: knuckles on top, the thumb
// folded in at the side; the fist's centre is the picture's centre.
void ClosedHand(Canvas& c) {
  Hand hand{18, 22, 28, 28, 10,
            {{22, 26, 22, 18.5, 7.4},
             {29, 24, 29, 16, 7.6},
             {36, 24, 36, 16.5, 7.4},
             {42.5, 26, 42.5, 20, 6.8},
             {20.5, 40, 13, 32.5, 8}},
            {{25.6, 24, 25.6, 19.5, 1.1}, {32.5, 23.5, 32.5, 19, 1.1}, {39.3, 24.5, 39.3, 20.5, 1.1}}};
  DrawHand(c, hand);
}

}  // namespace

std::vector<PictureArt> ColourPictures() {
  return {
      {"LifePreserve.png", 36, 36, false, LifeRing},
      {"InstructionsClose.png", 40, 40, false, CloseMark},
      {"HandOpenImage.png", 64, 64, false, OpenHand},
      {"HandClosedImage.png", 64, 64, false, ClosedHand},
      {"GrowHandle.png", 23, 17, false, GrowHandle},
  };
}

}  // namespace artwork
