// Picture effects: gradient generators, channel maps,
// mirroring, tiling, blur and resizing. Stateless; every routine either
// changes the picture it is given in place or returns a picture of its own
// (or the source itself, or no picture, as each routine says).
//
// Pictures are fw::PicturePtr, nullptr meaning "no picture". The in-place
// operations also take a plain fw::Picture* so that a mask (Picture::Mask)
// can be changed directly.
//
// Per-pixel work runs on the picture buffers (Picture::Pixels/Stride);
// only the drawing that the library decides (oval and rectangle rings,
// radial lines, stretched pictures) goes through fw::Graphics.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/Core.h"
#include "framework/Picture.h"

namespace ImagePlayEffectsLibrary {

// ---- gradient generators ----

// Gradient styles as the developer panel names them.
enum GradientStyle : int32_t {
  kWipeHorizontal = 0,
  kWipeVertical = 1,
  kOval = 2,
  kBox = 3,
  kRadial = 4,
  kCircle = 5,
};

// The colour blend of colour a into colour b at step k of n steps:
// t = k / n (0 when n is 0), each channel Int(a + t * (b - a)); opaque.
// Step 0 gives a, step n gives b, and a blend of a colour with itself is
// that colour at every step.
fw::Color BlendColor(fw::Color a, fw::Color b, int32_t k, int32_t n);

// The dispatcher: a one-colour list gives Generator_Basic whatever the style;
// otherwise styles 0 to 5 as in the style table; any other style
// gives no picture. Styles 3 and 4 append one colour to the caller's list,
// and only when they make a picture.
fw::PicturePtr Gradient(int32_t width, int32_t height, int32_t style, std::vector<fw::Color>& colours,
                        double centreX, double centreY);

// A picture filled with one colour; nullptr when it cannot be made.
fw::PicturePtr Generator_Basic(int32_t width, int32_t height, fw::Color colour);

// A linear gradient along x (vertical false) or y. nullptr for fewer than
// two colours, a side <= 0, or a side shorter than the number of segments.
fw::PicturePtr GradientWipe(int32_t width, int32_t height, bool vertical, const std::vector<fw::Color>& colours);

// Concentric oval (4-pixel pen) or rectangle (2-pixel pen) rings grown from
// the centre. Rectangles append the last colour once more to the list.
fw::PicturePtr GradientExplosion(int32_t width, int32_t height, bool ovals, std::vector<fw::Color>& colours);

// One-pixel lines from every border position to the centre (in percent of
// the sides), each in the next entry of a ramp that runs once around the
// border. Appends colour 0 to the list.
fw::PicturePtr GradientRadial(int32_t width, int32_t height, std::vector<fw::Color>& colours, double centreX,
                              double centreY);

// Every pixel coloured by its distance from the centre; the centred cases
// compute a quarter or a half and mirror it. An empty ramp (fewer than two
// colours, or a picture too small for them) leaves the new picture white.
// nullptr only when the picture itself cannot be made (a side <= 0).
fw::PicturePtr GradientCircle(int32_t width, int32_t height, const std::vector<fw::Color>& colours, double centreX,
                              double centreY);
// The same gradient drawn over the whole of an existing picture (the pixels
// of GradientCircle of its size, also the white of an empty ramp).
void DrawGradientCircle(fw::Picture& picture, const std::vector<fw::Color>& colours, double centreX,
                        double centreY);

// ---- channel maps, mirroring and tiling ----

// Contrast on a channel map (256 entries; only entries that exist are
// touched): entry i = Int(Clamp(m + amount/100 * (m - pivot))) of its
// current value m. Nothing when the amount is 0.
void Contrast(std::vector<int32_t>& map, int32_t amount, int32_t pivot);
// Applies a contrast map built from the identity to the picture in place.
void Contrast(fw::Picture* picture, double amount, int32_t pivot);
inline void Contrast(const fw::PicturePtr& picture, double amount, int32_t pivot) {
  Contrast(picture.get(), amount, pivot);
}

// Every channel c of the picture becomes 255 - c (the mask is left alone).
void Invert(fw::Picture* picture);
inline void Invert(const fw::PicturePtr& picture) { Invert(picture.get()); }
// Inverts map entries in place: mode 0 all, 1 the even indices, 2 the odd
// indices, any other mode none.
void Invert(std::vector<int32_t>& map, int32_t mode);

// Mirrors in place. Modes: 0 none, 1 mirror, 2 copy the first half mirrored
// onto the second, 3 blend the mirror over the picture about half-transparently.
// Horizontal pass first, then vertical. Works on the colour buffer (a mask is
// neither used nor changed).
void Flip(fw::Picture* picture, int32_t horizontalMode, int32_t verticalMode);
inline void Flip(const fw::PicturePtr& picture, int32_t horizontalMode, int32_t verticalMode) {
  Flip(picture.get(), horizontalMode, verticalMode);
}

// A new picture of across x down copies of the source (its mask applying
// while drawn). The source itself when it is nil, across or down is below 1,
// or both are 1; also, after a beep and the message "Couldn't tile image, not
// enough memory.", when the new picture cannot be made.
fw::PicturePtr Tile(const fw::PicturePtr& picture, int32_t across, int32_t down);

// ---- blur and resizing ----

// Blur by shifted half-transparent copies. Quality 1 and 2 blur at reduced
// resolution when the radius is above 1; shape 0 shifts diagonally, any
// other value straight. expand grows the result by P = Int(|radius| * 3.3)
// on every side. The source itself when the radius is 0; nullptr when the
// source is nil or the working picture cannot be made.
fw::PicturePtr Blur(const fw::PicturePtr& picture, double radius, int32_t quality, int32_t shape,
                    bool overlayOriginal, bool expand);
fw::PicturePtr Blur(const fw::PicturePtr& picture, double radius, int32_t quality, int32_t shape,
                    bool overlayOriginal);
fw::PicturePtr Blur(const fw::PicturePtr& picture, double radius, int32_t quality);

// Resize modes.
enum ResizeMode : int32_t {
  kResizeModeStretch = 0,
  kResizeModeAuto = 1,  // by percent: chooses 4, 3 or 0; by size: percent of each side
  kResizeModeAverage = 2,  // by percent: ScalePicture; by size: fit within, aspect kept
  kResizeModeRows = 3,
  kResizeModeNearest = 4,
  kResizeModeRestrictToPercent = 4,  // the size overload's name for mode 4
};

// Scales by percent / 100. The source itself when it is nil, percent is
// exactly 100, a scaled side is 0 (a negative percent counts as 0), or the
// new picture cannot be made.
fw::PicturePtr Resize(const fw::PicturePtr& picture, double percent, int32_t mode, bool keepCanvas);
inline fw::PicturePtr Resize(const fw::PicturePtr& picture, int32_t percent, int32_t mode, bool keepCanvas) {
  return Resize(picture, static_cast<double>(percent), mode, keepCanvas);
}
fw::PicturePtr Resize(const fw::PicturePtr& picture, double percent);
// To a size: mode 0 exactly a x b; mode 1 a percent of the width by b
// percent of the height; mode 2 fit within a x b keeping the aspect (never
// enlarged; a bound below 1 gives the source); mode 4 nullptr after a beep
// and the message "kResizeModeRestrictToPercent not implemented."; any other
// mode the source itself. nullptr for a nil source.
fw::PicturePtr Resize(const fw::PicturePtr& picture, int32_t a, int32_t b, int32_t mode);

// A picture of the new size, each pixel the mean of four source samples
// (sample coordinates clamped into the source). nullptr for a nil source or
// when the new picture cannot be made.
fw::PicturePtr ScalePicture(const fw::PicturePtr& picture, int32_t newWidth, int32_t newHeight);

// ---- internals, exposed for the tests ----
namespace detail {

// The rings of GradientExplosion drawn onto an existing picture, with the
// list as it is after the rectangles' append (no base fill).
void DrawExplosionRings(fw::Picture& picture, bool ovals, const std::vector<fw::Color>& colours);

// The lines of GradientRadial drawn onto an existing picture, with the list
// as it is after the append of colour 0.
void DrawRadialLines(fw::Picture& picture, const std::vector<fw::Color>& colours, double centreX, double centreY);

// Which fill Resize by percent uses after mode 1's choice: 0 stretch,
// 2 average, 3 rows, 4 nearest.
int32_t EffectiveResizeMode(double percent, int32_t mode);

}  // namespace detail

}  // namespace ImagePlayEffectsLibrary
