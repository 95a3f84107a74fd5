// The how-to-play illustration: the game window in small (the picture to
// match, the board to move), the moves beside it and the buttons below. Its
// dark backdrop continues the window's, so the overlay has no visible edge.
#include <cmath>
#include <stdexcept>

#include "Artwork.h"
#include "framework/Graphics.h"

namespace artwork {

namespace {

const char* const kFont = "Gillius ADF";
constexpr unsigned kText = 0xE8E8E8;
constexpr unsigned kSubtle = 0xA8A8A8;
constexpr unsigned kAccent = 0x2C8CFF;

struct Rect {
  double x, y, w, h;
  double Right() const { return x + w; }
  double Bottom() const { return y + h; }
  double CentreX() const { return x + w / 2; }
  double CentreY() const { return y + h / 2; }
};

// The window's backdrop is black over its upper half and then blends to
// 0x333333 at the bottom edge; the illustration lies below the title band.
void Backdrop(Canvas& c, int titleHeight) {
  cairo_t* cr = c.cr();
  cairo_pattern_t* p = cairo_pattern_create_linear(0, -titleHeight, 0, c.Height());
  cairo_pattern_add_color_stop_rgb(p, 0, 0, 0, 0);
  cairo_pattern_add_color_stop_rgb(p, 0.5, 0, 0, 0);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.2, 0.2, 0.2);
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
}

void Hsv(double h, double s, double v, double& r, double& g, double& b) {
  h = std::fmod(h, 1.0) * 6;
  int i = int(std::floor(h));
  double f = h - i, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (i % 6) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
  }
}

// An abstract puzzle picture in the manner of the game's: two wrapping
// gradient layers, blended, cut into bands of colour and glossed on top.
// The slides move the design, the hue turns its colours.
void PuzzlePicture(cairo_t* cr, const Rect& r, double slideX, double slideY, double hue) {
  int size = int(r.w);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size, size);
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < size; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
    for (int x = 0; x < size; ++x) {
      double u = double(x) / size + slideX, v = double(y) / size + slideY;
      double a = 0.5 + 0.5 * std::cos(2 * M_PI * u) * std::cos(2 * M_PI * v);
      double b = 0.5 + 0.5 * std::sin(2 * M_PI * (u + 2 * v));
      double m = 0.6 * a + 0.4 * b;
      double band = std::floor(m * 6) / 5;
      double red, green, blue;
      Hsv(0.55 + 0.3 * band + hue, 0.72, 0.28 + 0.68 * band, red, green, blue);
      double gloss = y < size * 0.42 ? 0.2 * (1 - y / (size * 0.42)) : 0;
      auto ch = [&](double c) { return uint32_t(std::lround(255 * std::min(1.0, c + (1 - c) * gloss))); };
      row[x] = (ch(red) << 16) | (ch(green) << 8) | ch(blue);
    }
  }
  cairo_surface_mark_dirty(s);
  cairo_set_source_surface(cr, s, r.x, r.y);
  cairo_paint(cr);
  cairo_surface_destroy(s);
  SetColour(cr, 0x000000, 0.8);
  cairo_set_line_width(cr, 3);
  cairo_rectangle(cr, r.x - 1.5, r.y - 1.5, r.w + 3, r.h + 3);
  cairo_stroke(cr);
}

// A soft shadow under a rectangle.
void Shadow(Canvas& c, const Rect& r, double blur) {
  Canvas s(c.Width(), c.Height());
  cairo_set_source_rgba(s.cr(), 0, 0, 0, 1);
  cairo_rectangle(s.cr(), r.x + blur / 3, r.y + blur / 2, r.w, r.h);
  cairo_fill(s.cr());
  s.BlurToShadow(blur, 0, 0, 0, 0.8);
  cairo_set_source_surface(c.cr(), s.Surface(), 0, 0);
  cairo_paint(c.cr());
}

// A colour picture of the game drawn at the given size (those used here scale
// themselves to their canvas), placed with its top left corner at (x, y).
void PlacePicture(cairo_t* cr, const std::string& file, double x, double y, int width, int height) {
  Canvas art(width, height);
  FindPicture(file).draw(art);
  cairo_set_source_surface(cr, art.Surface(), x, y);
  cairo_paint(cr);
}

// A silhouette icon drawn large in one colour.
void PlaceGlyph(cairo_t* cr, const std::string& file, double x, double y, double scale, unsigned colour) {
  PictureArt a = FindPicture(file);
  Canvas art(int(std::ceil(a.width * scale)), int(std::ceil(a.height * scale)));
  cairo_scale(art.cr(), scale, scale);
  a.draw(art);
  SetColour(cr, colour);
  cairo_mask_surface(cr, art.Surface(), x, y);
}

// An arrow with heads at both ends, white inside a dark rim like the game's
// hint arrow.
void DoubleArrow(cairo_t* cr, double x1, double y1, double x2, double y2) {
  double len = std::hypot(x2 - x1, y2 - y1), ux = (x2 - x1) / len, uy = (y2 - y1) / len;
  const double head = 34, spread = 26;
  auto path = [&] {
    cairo_move_to(cr, x1 + ux * 6, y1 + uy * 6);
    cairo_line_to(cr, x2 - ux * 6, y2 - uy * 6);
    for (int end = 0; end < 2; ++end) {
      double tx = end ? x2 : x1, ty = end ? y2 : y1, dx = end ? ux : -ux, dy = end ? uy : -uy;
      cairo_move_to(cr, tx - dx * head - dy * spread, ty - dy * head + dx * spread);
      cairo_line_to(cr, tx, ty);
      cairo_line_to(cr, tx - dx * head + dy * spread, ty - dy * head - dx * spread);
    }
  };
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  SetColour(cr, 0x000000, 0.85);
  cairo_set_line_width(cr, 20);
  path();
  cairo_stroke(cr);
  SetColour(cr, 0xFFFFFF);
  cairo_set_line_width(cr, 11);
  path();
  cairo_stroke(cr);
}

class Writer {
 public:
  explicit Writer(Canvas& c) : g_(c.Surface(), c.Width(), c.Height()) { g_.TextFont = kFont; }
  // Text with its baseline at y; returns its width.
  double Text(const std::string& text, double x, double y, double size, unsigned colour, bool bold = false) {
    g_.TextSize = size;
    g_.Bold = bold;
    g_.ForeColor = fw::Color(colour);
    g_.DrawString(text, x, y);
    return g_.StringWidth(text);
  }
  double Width(const std::string& text, double size, bool bold = false) {
    g_.TextSize = size;
    g_.Bold = bold;
    return g_.StringWidth(text);
  }
  void Centred(const std::string& text, double cx, double y, double size, unsigned colour, bool bold = false) {
    Text(text, cx - Width(text, size, bold) / 2, y, size, colour, bold);
  }

 private:
  fw::Graphics g_;
};

// A numbered badge that ties a line of text to a place in the picture.
void Badge(cairo_t* cr, Writer& w, double cx, double cy, int number) {
  cairo_arc(cr, cx, cy, 27, 0, 2 * M_PI);
  SetColour(cr, kAccent);
  cairo_fill_preserve(cr);
  SetColour(cr, 0xFFFFFF, 0.9);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  w.Centred(std::to_string(number), cx, cy + 14, 40, 0xFFFFFF, true);
}

// A key cap with a label or nothing.
void Key(cairo_t* cr, Writer& w, const Rect& r, const std::string& label) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, r.y, 0, r.Bottom());
  cairo_pattern_add_color_stop_rgb(p, 0, 0.30, 0.30, 0.30);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.13, 0.13, 0.13);
  RoundedRect(cr, r.x, r.y, r.w, r.h, 12);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  SetColour(cr, 0xC8C8C8);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  if (!label.empty()) w.Centred(label, r.CentreX(), r.CentreY() + 12, 34, kText);
}

void KeyArrow(cairo_t* cr, const Rect& r, double angle) {
  cairo_save(cr);
  cairo_translate(cr, r.CentreX(), r.CentreY());
  cairo_rotate(cr, angle);
  cairo_move_to(cr, 13, 0);
  cairo_line_to(cr, -9, -13);
  cairo_line_to(cr, -9, 13);
  cairo_close_path(cr);
  SetColour(cr, kText);
  cairo_fill(cr);
  cairo_restore(cr);
}

// A mouse seen from above; the part that acts is lit in the accent colour.
void Mouse(cairo_t* cr, double x, double y, bool button, bool wheel) {
  const double w = 84, h = 124;
  RoundedRect(cr, x, y, w, h, 40);
  SetColour(cr, 0x262626);
  cairo_fill_preserve(cr);
  SetColour(cr, 0xC8C8C8);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
  if (button) {
    cairo_move_to(cr, x + w / 2, y + 48);
    cairo_line_to(cr, x + 4, y + 48);
    cairo_arc_negative(cr, x + 40, y + 40, 36, M_PI, 3 * M_PI / 2);
    cairo_line_to(cr, x + w / 2, y + 4);
    cairo_close_path(cr);
    SetColour(cr, kAccent);
    cairo_fill(cr);
  }
  SetColour(cr, 0xC8C8C8);
  cairo_set_line_width(cr, 3);
  cairo_move_to(cr, x + 2, y + 48);
  cairo_line_to(cr, x + w - 2, y + 48);
  cairo_move_to(cr, x + w / 2, y + 2);
  cairo_line_to(cr, x + w / 2, y + 48);
  cairo_stroke(cr);
  RoundedRect(cr, x + w / 2 - 7, y + 14, 14, 26, 7);
  SetColour(cr, wheel ? kAccent : 0x5A5A5A);
  cairo_fill(cr);
  if (wheel) {
    SetColour(cr, kText);
    for (int dir : {-1, 1}) {
      double cy = y + 27 + dir * 22;
      cairo_move_to(cr, x + w / 2 - 9, cy);
      cairo_line_to(cr, x + w / 2 + 9, cy);
      cairo_line_to(cr, x + w / 2, cy + dir * 11);
      cairo_close_path(cr);
    }
    cairo_fill(cr);
  }
}

// A dark pill button of the game with its icon.
void Pill(cairo_t* cr, const Rect& r) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, r.y, 0, r.Bottom());
  cairo_pattern_add_color_stop_rgb(p, 0, 0.36, 0.36, 0.36);
  cairo_pattern_add_color_stop_rgb(p, 0.5, 0.2, 0.2, 0.2);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.1, 0.1, 0.1);
  RoundedRect(cr, r.x, r.y, r.w, r.h, 26);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  SetColour(cr, 0x000000);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
  RoundedRect(cr, r.x + 3, r.y + 3, r.w - 6, r.h - 6, 23);
  SetColour(cr, 0xFFFFFF, 0.18);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
}

}  // namespace

PictureArt FindPicture(const std::string& file) {
  for (auto& a : Icons())
    if (a.file == file) return a;
  for (auto& a : ColourPictures())
    if (a.file == file) return a;
  throw std::invalid_argument("no picture " + file);
}

TitleSize MeasureTitle(const std::string& font, const std::string& version) {
  fw::PicturePtr scratch = fw::Picture::Create(1, 1);
  fw::Graphics& g = scratch->GetGraphics();
  g.TextFont = font;
  g.TextSize = 320;
  int height = int(g.TextHeight());
  int width = int(g.StringWidth("Tessora"));
  g.TextSize = 72;
  g.Bold = true;
  width += int(g.StringWidth(version));
  return {width, height};
}

std::unique_ptr<Canvas> Illustration(int width, int height, int titleHeight) {
  auto canvas = std::make_unique<Canvas>(width, height);
  Canvas& c = *canvas;
  cairo_t* cr = c.cr();
  Writer w(c);
  Backdrop(c, titleHeight);

  // The game in small: the picture to match, the beam, the board.
  const Rect piece{100, 90, 250, 250};
  const Rect board{420, 170, 680, 680};
  SetColour(cr, 0xFFFFFF, 0.15);
  cairo_move_to(cr, piece.x, piece.Bottom());
  cairo_line_to(cr, piece.Right(), piece.y);
  cairo_line_to(cr, board.Right(), board.y);
  cairo_line_to(cr, board.x, board.Bottom());
  cairo_close_path(cr);
  cairo_fill(cr);
  Shadow(c, piece, 14);
  Shadow(c, board, 20);
  PuzzlePicture(cr, piece, 0, 0, 0);
  PuzzlePicture(cr, board, 0.21, 0.13, 0.36);

  // Moves on the board: sideways, up and down, with the hand holding it.
  DoubleArrow(cr, board.x + 90, board.CentreY(), board.Right() - 90, board.CentreY());
  DoubleArrow(cr, board.CentreX(), board.y + 90, board.CentreX(), board.Bottom() - 90);
  PlacePicture(cr, "HandClosedImage.png", board.CentreX() - 96, board.CentreY() - 96, 192, 192);
  Badge(cr, w, piece.x, piece.y, 1);
  Badge(cr, w, board.x, board.y, 2);

  // The moves in words.
  const double tx = 1190, textX = tx + 56;
  const double size = 46, line = 56;
  Badge(cr, w, tx, 112, 1);
  w.Text("Match the small picture", textX, 128, size, kText);
  w.Text("at the top left", textX, 128 + line, size, kSubtle);

  Badge(cr, w, tx, 292, 2);
  w.Text("Drag the board sideways", textX, 308, size, kText);
  w.Text("and up and down", textX, 308 + line, size, kText);

  double y3 = 460;
  Mouse(cr, textX, y3 - 50, true, false);
  w.Text("or", textX + 112, y3 + 24, 40, kSubtle);
  Key(cr, w, {textX + 170, y3 - 20, 230, 76}, "space");
  w.Text("Click or press Space", textX, y3 + 140, size, kText);
  w.Text("to turn the colours", textX, y3 + 140 + line, size, kText);

  double y4 = 750;
  Mouse(cr, textX, y4 - 50, false, true);
  const double k = 62, kx = textX + 150, ky = y4 - 40;
  Rect up{kx + k + 6, ky, k, k}, left{kx, ky + k + 6, k, k}, down{kx + k + 6, ky + k + 6, k, k},
      right{kx + 2 * (k + 6), ky + k + 6, k, k};
  for (const Rect* r : {&up, &left, &down, &right}) Key(cr, w, *r, "");
  KeyArrow(cr, up, -M_PI / 2);
  KeyArrow(cr, left, M_PI);
  KeyArrow(cr, down, M_PI / 2);
  KeyArrow(cr, right, 0);
  w.Text("Wheel and arrow keys", textX, y4 + 150, size, kText);
  w.Text("move the board too", textX, y4 + 150 + line, size, kText);

  // The buttons that help along the way.
  struct Help {
    const char* title;
    const char* text;
    const char* picture;
  };
  const Help helps[] = {
      {"Hint", "shows a move", "LifePreserve.png"},
      {"Pause", "stops the clock", "ControlPause.png"},
      {"Level list", "replay or go on", "LargeLevelSelector.png"},
  };
  const double rowY = 1075;
  for (int i = 0; i < 3; ++i) {
    const Rect pill{100 + i * 560.0, rowY, 130, 130};
    Pill(cr, pill);
    if (i == 0)
      PlacePicture(cr, helps[i].picture, pill.CentreX() - 40, pill.CentreY() - 40, 80, 80);
    else if (i == 1)
      PlaceGlyph(cr, helps[i].picture, pill.CentreX() - 30, pill.CentreY() - 30, 1.5, 0xF0F0F0);
    else
      PlaceGlyph(cr, helps[i].picture, pill.CentreX() - 28, pill.CentreY() - 28, 1.75, 0xF0F0F0);
    w.Text(helps[i].title, pill.Right() + 30, rowY + 58, 50, kText, true);
    w.Text(helps[i].text, pill.Right() + 30, rowY + 112, 44, kSubtle);
  }
  return canvas;
}

}  // namespace artwork
