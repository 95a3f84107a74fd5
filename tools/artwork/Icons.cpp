// Silhouette icons: black, anti-aliased, on a transparent background. Edges
// that can lie on whole pixels do, so the glyphs stay crisp when the game
// halves them for a display of retina multiple 1.
#include <cmath>

#include "Artwork.h"

namespace artwork {

namespace {

void Black(cairo_t* cr) { cairo_set_source_rgba(cr, 0, 0, 0, 1); }

double Rad(double degrees) { return degrees * M_PI / 180.0; }

void Pause(Canvas& c) {
  cairo_t* cr = c.cr();
  Black(cr);
  RoundedRect(cr, 7, 5, 9, 30, 2);
  RoundedRect(cr, 24, 5, 9, 30, 2);
  cairo_fill(cr);
}

void Play(Canvas& c) {
  cairo_t* cr = c.cr();
  Black(cr);
  // Stroked with a round join over its own fill: softly rounded corners.
  cairo_move_to(cr, 10, 6.5);
  cairo_line_to(cr, 33, 20);
  cairo_line_to(cr, 10, 33.5);
  cairo_close_path(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, 3);
  cairo_fill_preserve(cr);
  cairo_stroke(cr);
}

void Help(Canvas& c) {
  cairo_t* cr = c.cr();
  Black(cr);
  cairo_set_line_width(cr, 2.6);
  cairo_arc(cr, 15, 15, 13.2, 0, 2 * M_PI);
  cairo_stroke(cr);
  // The question mark: a hook, a short stem and a dot.
  cairo_set_line_width(cr, 3);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_arc(cr, 15, 11.6, 4.1, Rad(195), Rad(390));
  cairo_curve_to(cr, 18.2, 14.2, 15, 14.6, 15, 17.6);
  cairo_stroke(cr);
  cairo_arc(cr, 15, 21.9, 1.9, 0, 2 * M_PI);
  cairo_fill(cr);
}

void Speaker(cairo_t* cr) {
  cairo_rectangle(cr, 3, 11, 6, 8);
  cairo_fill(cr);
  cairo_move_to(cr, 8.5, 11);
  cairo_line_to(cr, 16, 5);
  cairo_line_to(cr, 16, 25);
  cairo_line_to(cr, 8.5, 19);
  cairo_close_path(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, 1);
  cairo_fill_preserve(cr);
  cairo_stroke(cr);
}

void Wave(cairo_t* cr, double radius, double halfAngle) {
  cairo_set_line_width(cr, 2.4);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 16.5, 15, radius, Rad(-halfAngle), Rad(halfAngle));
  cairo_stroke(cr);
}

void VolumeHigh(Canvas& c) {
  cairo_t* cr = c.cr();
  Black(cr);
  Speaker(cr);
  Wave(cr, 5, 50);
  Wave(cr, 10, 52);
}

void VolumeLow(Canvas& c) {
  cairo_t* cr = c.cr();
  Black(cr);
  Speaker(cr);
  Wave(cr, 5, 50);
}

void VolumeOff(Canvas& c) {
  cairo_t* cr = c.cr();
  Black(cr);
  Speaker(cr);
  cairo_set_line_width(cr, 2.4);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, 20, 11);
  cairo_line_to(cr, 27, 19);
  cairo_move_to(cr, 27, 11);
  cairo_line_to(cr, 20, 19);
  cairo_stroke(cr);
}

// Three bars rising to the right: puzzles that grow harder. Drawn on a grid of
// 16 x 12 units; unit is the pixel size of one unit.
void RisingBars(Canvas& c, double unit) {
  cairo_t* cr = c.cr();
  Black(cr);
  cairo_rectangle(cr, 0, 8 * unit, 4 * unit, 4 * unit);
  cairo_rectangle(cr, 6 * unit, 4 * unit, 4 * unit, 8 * unit);
  cairo_rectangle(cr, 12 * unit, 0, 4 * unit, 12 * unit);
  cairo_fill(cr);
}

// Two arrows that cross on their way to the right: puzzles in random order.
// Drawn on a grid of 32 x 24 units; the straight parts lie on whole pixels
// at both sizes (2 and 4 pixels thick).
void CrossingArrows(Canvas& c, double unit) {
  cairo_t* cr = c.cr();
  cairo_scale(cr, unit, unit);
  auto under = [&] {
    cairo_move_to(cr, 0, 18);
    cairo_line_to(cr, 7, 18);
    cairo_curve_to(cr, 14, 18, 15, 6, 22, 6);
    cairo_line_to(cr, 25, 6);
  };
  auto over = [&] {
    cairo_move_to(cr, 0, 6);
    cairo_line_to(cr, 7, 6);
    cairo_curve_to(cr, 14, 6, 15, 18, 22, 18);
    cairo_line_to(cr, 25, 18);
  };
  Black(cr);
  cairo_set_line_width(cr, 4);
  under();
  cairo_stroke(cr);
  // A gap where the upper arrow crosses keeps the two strokes apart.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_set_line_width(cr, 8);
  over();
  cairo_stroke(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_set_line_width(cr, 4);
  over();
  cairo_stroke(cr);
  for (double y : {6.0, 18.0}) {
    cairo_move_to(cr, 24, y - 5.5);
    cairo_line_to(cr, 32, y);
    cairo_line_to(cr, 24, y + 5.5);
    cairo_close_path(cr);
  }
  cairo_fill(cr);
}

// The level icon draws this picture into a mask that starts opaque and is
// not cleared first, so its background is opaque white (transparent in the
// mask) rather than transparent.
void Staircase(Canvas& c) {
  cairo_t* cr = c.cr();
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  Black(cr);
  cairo_move_to(cr, 2, 38);
  for (int step = 0; step < 4; ++step) {
    double x = 2 + step * 9, y = 29 - step * 9;
    cairo_line_to(cr, x, y);
    cairo_line_to(cr, x + 9, y);
  }
  cairo_line_to(cr, 38, 38);
  cairo_close_path(cr);
  cairo_fill(cr);
}

// The level list is a grid of thumbnails.
void Grid(Canvas& c) {
  cairo_t* cr = c.cr();
  Black(cr);
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) RoundedRect(cr, col * 12, row * 12, 8, 8, 1.5);
  cairo_fill(cr);
}

void Reload(Canvas& c) {
  cairo_t* cr = c.cr();
  Black(cr);
  const double cx = 18, cy = 18, r = 11.5, start = Rad(-15), end = Rad(265);
  cairo_set_line_width(cr, 4.2);
  cairo_arc(cr, cx, cy, r, start, end);
  cairo_stroke(cr);
  // The head points along the turn, clockwise on screen.
  double ex = cx + r * std::cos(end), ey = cy + r * std::sin(end);
  double tx = -std::sin(end), ty = std::cos(end);  // direction of travel
  double nx = std::cos(end), ny = std::sin(end);   // outward
  cairo_move_to(cr, ex + tx * 7.5, ey + ty * 7.5);
  cairo_line_to(cr, ex + nx * 6.5 - tx * 1.5, ey + ny * 6.5 - ty * 1.5);
  cairo_line_to(cr, ex - nx * 6.5 - tx * 1.5, ey - ny * 6.5 - ty * 1.5);
  cairo_close_path(cr);
  cairo_fill(cr);
}

}  // namespace

std::vector<PictureArt> Icons() {
  return {
      {"ControlPause.png", 40, 40, true, Pause},
      {"ControlPlay.png", 40, 40, true, Play},
      {"HelpImage.png", 30, 30, true, Help},
      {"LargeVolumeHigh.png", 30, 30, true, VolumeHigh},
      {"LargeVolumeLow.png", 30, 30, true, VolumeLow},
      {"LargeVolumeOff.png", 30, 30, true, VolumeOff},
      {"GameTypeLevels.png", 16, 12, true, [](Canvas& c) { RisingBars(c, 1); }},
      {"GameTypeLevelsLarge.png", 32, 24, true, [](Canvas& c) { RisingBars(c, 2); }},
      {"GameTypeShuffle.png", 16, 12, true, [](Canvas& c) { CrossingArrows(c, 0.5); }},
      {"GameTypeShuffleLarge.png", 32, 24, true, [](Canvas& c) { CrossingArrows(c, 1); }},
      {"LevelsImage.png", 40, 40, true, Staircase},
      {"LargeLevelSelector.png", 32, 32, true, Grid},
      {"ReloadImage.png", 36, 36, true, Reload},
  };
}

}  // namespace artwork
