// One puzzle: the seven generating values of its picture (two gradient
// styles, contrast mode, wire frame, hue rotation, two slides), the size of
// the square picture, the render flags and working pictures of its lazy
// rendering, and the play statistics of one game. Setters only mark what is
// out of date; the picture is drawn at the next Image().
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/Core.h"
#include "framework/Picture.h"

// The gloss overlay prepared for fast compositing at one picture size.
struct GlossOverlayPlan;

class PuzzleObject {
 public:
  // A random puzzle at 800 x 800 with every render flag set.
  PuzzleObject();
  PuzzleObject(const PuzzleObject&) = delete;
  PuzzleObject& operator=(const PuzzleObject&) = delete;

  // --- Generating values -------------------------------------------------
  // Style of layer 1 (2 to 5 from NewGame; any value is stored as given).
  int32_t GradientStyle1() const { return mGradientStyle1; }
  void SetGradientStyle1(int32_t value);
  // Style of layer 2: a gradient style, or 20, 30, 40, 50 for the
  // black-and-white radial variants.
  int32_t GradientStyle2() const { return mGradientStyle2; }
  void SetGradientStyle2(int32_t value);
  // Slides in percent of the picture; any integer, never folded here.
  int32_t SlideHorizontal() const { return mSlideHorizontal; }
  void SetSlideHorizontal(int32_t value);
  int32_t SlideVertical() const { return mSlideVertical; }
  void SetSlideVertical(int32_t value);
  // Hue rotation 0, 1 or 2.
  int32_t HueShift() const { return mHueShift; }
  void SetHueShift(int32_t value);
  bool WireFrame() const { return mWireFrame; }
  void SetWireFrame(bool value);
  // Contrast curve 0, 1 or 2 of the finished picture. A plain field: a new
  // value shows only at the next render another change causes.
  int32_t ContrastMode = 0;

  // --- Picture size and resolution -----------------------------------------
  int32_t Width() const { return mWidth; }
  void SetWidth(int32_t value);
  int32_t Height() const { return mHeight; }
  void SetHeight(int32_t value);
  // Low-resolution mode while the player moves; turning it off asks for
  // full-size layers again when the last picture is clearly too small.
  bool NoHighRes() const { return mNoHighRes; }
  void SetNoHighRes(bool value);
  // Device pixels at which the picture is shown.
  int32_t MaximumResolution = 800;
  // The largest side the picture may have (the screens show no more); 0: no
  // bound. A larger size is rendered at this side, and no stored layer
  // larger than it is read from the cache folder.
  int32_t LargestSide = 0;
  bool DynamicResolution = false;
  // Size chosen in low-resolution mode; 0 = not chosen yet.
  int32_t LastLowRes = 0;
  // Microseconds the timed part of the last render took; 0 = none measured.
  double LastRenderTime = 0;

  // --- Caching switches and the per-puzzle memory cache ---------------------
  // Keep the memory cache after a render (otherwise a render ends with
  // ClearCache).
  bool UseCaching = false;
  // Cache through the process-wide picture list instead of the memory cache
  // and the cache folder.
  bool UseGlobalCache = false;
  // Keys ("<cache key> <width>") and pictures of the memory cache, parallel,
  // the least recently used first.
  std::vector<std::string> sCacheKey;
  std::vector<fw::PicturePtr> pCache;
  // The bytes the memory cache keeps at most besides the pictures the last
  // render used: every width the dynamic resolution passes through and every
  // hue would otherwise stay for the whole puzzle (the cache folder still
  // has each drawn layer).
  static constexpr int64_t kMemoryCacheBytes = int64_t(40) << 20;

  // --- Play statistics -------------------------------------------------------
  // Closed game time in ticks; a running block starts at GameTimeBlockStart
  // (Ticks at its start; below 1 = none).
  int32_t GameTime = 0;
  int32_t GameTimeBlockStart = 0;
  int32_t HintCount = 0;
  double DistanceTraveled = 0;
  double InitialDistanceRequired = 0;
  // Seconds of fw::Date::TotalSeconds when the puzzle was made.
  double CreationDate = 0;

  // --- Operations ------------------------------------------------------------
  // New random generating values; clears the memory cache and sets all flags.
  void NewGame();
  // Random slides (0 to 100) and hue (0 to 2); a non-zero seed gives the same
  // values every time.
  void RandomizeInputs(double seed);
  // 0, 1, 2, 0 ...; 2 or more goes to 0, a negative value goes up by one.
  void RotateHue();
  // The slides folded into 0 to 99, as the player sees and the solve compares.
  int32_t SlideHorizontalDisplayed() const;
  int32_t SlideVerticalDisplayed() const;
  // GameTime plus the ticks of a running block.
  int32_t GameTimeTotal() const;
  // Adds a running block to GameTime and ends it.
  void GameTimeAddBlock();
  // The play-time text of GameTimeTotal ("0:00" for none).
  std::string GameTimeLength() const;
  // Hands the resolution index to the background writer if it changed
  // (CacheModule::MultiKeys_StoreLater), empties the memory cache and
  // forgets the render timings; pictures and render flags stay.
  void ClearCache();

  // The puzzle text: a binary key list of the generating values and the
  // statistics. FromString applies one (missing items read as 0 or False).
  std::string ToString() const;
  void FromString(std::string_view text);

  // --- Rendering (defined with the renderer) ---------------------------------
  // Renders when a flag is set and returns the finished picture itself.
  fw::PicturePtr Image();

 private:
  friend struct PuzzleObjectTestAccess;
  friend struct PuzzleRenderTestAccess;
  friend struct PuzzleObjectBenchAccess;

  static int32_t ConvertSlideValueForDisplay(int32_t value);
  // Memoised decimal text of a number, for the cache keys of every render.
  std::string fstr(int32_t n);
  // The numbers as decimal texts joined by single blanks.
  static std::string MakeCacheKey(const std::vector<int32_t>& numbers);

  // Rendering steps and the layer cache, defined with the renderer.
  void Render();
  void FX_Slide(const fw::PicturePtr& target, const fw::PicturePtr& layer, int32_t slideH, int32_t slideV);
  static void FX_ResetMap(std::vector<int32_t>& channelMap);
  static void FX_Invert(std::vector<int32_t>& channelMap);
  // Empty for a hue without colours.
  std::vector<fw::Color> getHueShiftedColorArray() const;
  void FX_AddSubtract(const fw::PicturePtr& first, const fw::PicturePtr& second);
  fw::PicturePtr FX_Unfocus(const fw::PicturePtr& picture, int32_t distance);
  fw::PicturePtr Cache_Lookup(const std::string& key, int32_t width, bool keepAlpha);
  // Appends to the memory cache and forgets the least recently used pictures
  // beyond kMemoryCacheBytes (never one the current render holds).
  void Cache_Keep(const std::string& sizedKey, const fw::PicturePtr& picture);
  void Cache_Add(const std::string& key, const fw::PicturePtr& picture);

  int32_t mGradientStyle1 = 0;
  int32_t mGradientStyle2 = 0;
  int32_t mSlideHorizontal = 0;
  int32_t mSlideVertical = 0;
  fw::PicturePtr pGradientCache1;
  fw::PicturePtr pGradientCache2;
  fw::PicturePtr pResult;
  int32_t mWidth = 0;
  int32_t mHeight = 0;
  // Out of date: layer 1, layer 2, and the composite of the two.
  bool bRender1 = false;
  bool bRender2 = false;
  bool bRender3 = false;
  fw::PicturePtr pResult2;
  int32_t mHueShift = 0;
  fw::PicturePtr pOverlayCache;
  bool mWireFrame = false;
  fw::PicturePtr pUnfocusCache;
  fw::PicturePtr pWireFrame;
  // Ticks of the dynamic resolution controller's last size step.
  int32_t LastResolutionChange = 0;
  bool mNoHighRes = false;
  double LastLastRenderTime = 0;
  std::unique_ptr<fw::RGBSurface> pWireFrame_RGBSurface;
  std::unique_ptr<fw::RGBSurface> pResult_RGBSurface;
  std::unique_ptr<fw::RGBSurface> pResult2_RGBSurface;
  // Layer-2 styles drawn as black-and-white radial stripes.
  std::vector<int32_t> colorOverRideList;
  // Styles drawn at half size, then tiled two by two and mirrored.
  std::vector<int32_t> gradForTiling;
  std::vector<int32_t> fstrNum;
  std::vector<std::string> fstrStr;
  // The channel map every posterising step rewrites.
  std::vector<int32_t> map = std::vector<int32_t>(256, 0);

  // pOverlayCache ready to be laid over a picture of the current size (made
  // again only when the overlay or the size changes).
  std::shared_ptr<GlossOverlayPlan> pOverlayPlan;
  // How much work the renders of this puzzle did (for tests and benchmarks).
  int64_t iRenderCount = 0;
  int64_t iPicturesDrawn = 0;  // layers and gloss overlays drawn, not fetched
};
