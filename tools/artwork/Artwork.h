// The game's pictures, each drawn into a canvas of its authored size.
//
// Silhouette icons are black on transparent (one, drawn straight into a mask,
// on opaque white) and authored at twice the size the game shows them, so
// they stay sharp on a display of retina multiple 2.
// Colour pictures keep their own colours and transparency.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Canvas.h"

namespace artwork {

struct PictureArt {
  std::string file;   // "ControlPause.png", ...
  int width;
  int height;
  bool silhouette;    // black glyph used through a mask
  std::function<void(Canvas&)> draw;
};

// Every PNG picture of the game.
std::vector<PictureArt> Icons();
std::vector<PictureArt> ColourPictures();
// One of them by file name (the illustration reuses several).
PictureArt FindPicture(const std::string& file);

// The how-to-play illustration ("VisualInstructions.jpg"). titleHeight is the
// height in pixels of the title lettering the game puts above it, so that the
// backdrop of the illustration continues the window's backdrop.
std::unique_ptr<Canvas> Illustration(int width, int height, int titleHeight);

// Width and height of the title lettering the game builds above the
// illustration ("Tessora" at 320 and the version at 72, bold).
struct TitleSize {
  int width;
  int height;
};
TitleSize MeasureTitle(const std::string& font, const std::string& version);

}  // namespace artwork
