// The renderer of PuzzleObject: two gradient layers (from the layer cache or
// drawn), slid in opposite directions, blended half and half, posterised,
// optionally turned into a wire frame, and glossed. The compositing runs on
// the picture buffers (RenderPasses), so a move of the slides is a few
// sweeps over memory.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "effects/ImagePlayEffectsLibrary.h"
#include "effects/RenderPool.h"
#include "framework/Clock.h"
#include "framework/Graphics.h"
#include "puzzle/AchievementCache.h"
#include "puzzle/CacheFileWriter.h"
#include "puzzle/CacheModule.h"
#include "puzzle/PuzzleObject.h"
#include "puzzle/RenderPasses.h"
#include "puzzle/RenderRules.h"

namespace {

namespace fs = std::filesystem;
using fw::Color;
using fw::PicturePtr;

bool Contains(const std::vector<int32_t>& list, int32_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

int FindKey(const std::vector<std::string>& keys, const std::string& key) {
  for (size_t i = 0; i < keys.size(); ++i)
    if (fw::TextEquals(keys[i], key)) return static_cast<int>(i);
  return -1;
}

const std::vector<Color>& HueColours(int32_t hue) {
  static const std::vector<Color> kHue0 = {0xFF0000, 0x00FF00, 0x0000FF};
  static const std::vector<Color> kHue1 = {0x00FF00, 0x0000FF, 0xFF0000};
  static const std::vector<Color> kHue2 = {0x0000FF, 0xFF0000, 0x00FF00};
  static const std::vector<Color> kNone;
  switch (hue) {
    case 0:
    case 3: return kHue0;
    case 1: return kHue1;
    case 2: return kHue2;
    default: return kNone;
  }
}

// The white-and-black stripes of layer-2 styles 20 to 50: the pair repeated
// style / 10 times.
std::vector<Color> OverrideColours(int32_t style) {
  std::vector<Color> colours;
  for (int32_t i = 0; i < style / 10; ++i) colours.insert(colours.end(), {0xFFFFFF, 0x000000});
  return colours;
}

// A picture whose mask is the uniform grey 0x7F7F7F of the half blend.
PicturePtr CreateHalfMasked(int width, int height) {
  PicturePtr p = fw::Picture::Create(width, height);
  if (!p) return nullptr;
  fw::Picture* mask = p->Mask(true);
  if (!mask) return nullptr;
  mask->Pixels();
  for (int y = 0; y < height; ++y) std::fill(mask->Row(y), mask->Row(y) + width, 0xFF7F7F7Fu);
  return p;
}

PicturePtr PlainLayer(int width, int height, Color colour) {
  return ImagePlayEffectsLibrary::Generator_Basic(width, height, fw::Opaque(colour));
}

// A layer of exactly width x height. Tiling doubles a half that was rounded
// up, so an odd size comes out one pixel larger and is cropped; the crop
// removes a mirrored edge, so the layer still wraps without a seam.
PicturePtr FitLayer(const PicturePtr& layer, int width, int height) {
  if (!layer) return nullptr;
  if (layer->Width() == width && layer->Height() == height) return layer;
  if (layer->Width() < width || layer->Height() < height) return nullptr;
  PicturePtr fitted = fw::Picture::Create(width, height);
  if (!fitted) return nullptr;
  RenderPasses::Blit(*fitted, *layer, 0, 0);
  return fitted;
}

// The whole of source drawn into the whole of target (scaled when the sizes
// differ), flattened through source's mask. False when the drawing could
// not be done: target then still holds a new picture's white, which must
// never pass for a layer.
bool DrawWhole(fw::Picture& target, const fw::Picture& source) {
  if (source.Width() == target.Width() && source.Height() == target.Height() && !source.HasMask()) {
    RenderPasses::Blit(target, source, 0, 0);
    return true;
  }
  fw::Graphics& g = target.GetGraphics();
  g.DrawPicture(&source, 0, 0, target.Width(), target.Height(), 0, 0, source.Width(), source.Height());
  return !g.LastDrawingFailed();
}

// A size x size copy of a cached picture: with its transparency (colour and
// mask scaled each) for keepAlpha, else flattened into a 32-bit picture.
// None when it cannot be made.
PicturePtr ScaledCopy(const fw::Picture& source, int size, bool keepAlpha) {
  PicturePtr p = fw::Picture::Create(size, size);
  if (!p) return nullptr;
  if (!keepAlpha) return DrawWhole(*p, source) ? p : nullptr;
  fw::Graphics& g = p->GetGraphics();
  g.DrawPicture(&source, 0, 0, size, size, 0, 0, source.Width(), source.Height(), false);
  if (g.LastDrawingFailed()) return nullptr;
  fw::Picture* mask = p->Mask(true);
  if (!mask) return nullptr;
  if (const fw::Picture* sourceMask = source.Mask()) {
    fw::Graphics& maskGraphics = mask->GetGraphics();
    maskGraphics.DrawPicture(sourceMask, 0, 0, size, size, 0, 0, sourceMask->Width(), sourceMask->Height(), false);
    if (maskGraphics.LastDrawingFailed()) return nullptr;
  }
  return p;
}

// The rows of a picture's buffer, taken once on the picture's own thread.
struct LayerRows {
  const uint8_t* base;
  size_t stride;
  explicit LayerRows(const fw::Picture& p)
      : base(reinterpret_cast<const uint8_t*>(p.ConstPixels())), stride(static_cast<size_t>(p.Stride())) {}
  const uint32_t* Row(int y) const { return reinterpret_cast<const uint32_t*>(base + static_cast<size_t>(y) * stride); }
};

// Pool threads draw only pictures of ordinary sizes; a size at the limits
// of the platform is drawn here, where a failure may talk to the user.
bool OffThreadSafe(int width, int height) { return width > 0 && height > 0 && width <= 16384 && height <= 16384; }

// Slides are any integer; 100 - slide is folded anyway, so it is formed in
// 64 bits and reduced, never overflowing for the extreme values.
int32_t OppositeSlide(int32_t slide) { return static_cast<int32_t>((100 - static_cast<int64_t>(slide)) % 100); }

}  // namespace

// ---- the public entry ----

fw::PicturePtr PuzzleObject::Image() {
  if (bRender1 || bRender2 || bRender3) Render();
  return pResult;
}

// ---- Render ----

namespace {

// A freshly drawn layer: the gradient (at half size, tiled and mirrored for
// the tiling styles), blurred. None for a style the generators do not draw
// or when the picture cannot be made.
PicturePtr DrawLayer(int32_t style, std::vector<Color> colours, const std::vector<int32_t>& gradForTiling, int width,
                     int height, int32_t blur) {
  namespace fx = ImagePlayEffectsLibrary;
  const bool tiled = Contains(gradForTiling, style);
  const int w = tiled ? static_cast<int>((static_cast<int64_t>(width) + 1) / 2) : width;
  const int h = tiled ? static_cast<int>((static_cast<int64_t>(height) + 1) / 2) : height;
  PicturePtr layer = fx::Gradient(w, h, style, colours, 50, 50);
  if (!layer) return nullptr;
  if (tiled) {
    layer = fx::Tile(layer, 2, 2);
    fx::Flip(layer, 2, 2);
  }
  layer = FitLayer(layer, width, height);
  if (!layer) return nullptr;
  if (PicturePtr blurred = fx::Blur(layer, blur, 2, 1, false, false);
      blurred && blurred->Width() == width && blurred->Height() == height)
    layer = blurred;
  return layer;
}

// The gloss overlay: a new picture's white through a mask that fades from
// half opaque at the top centre to clear at the bottom corners. None when
// the pictures cannot be made.
PicturePtr DrawGloss(int width, int height) {
  const std::vector<Color> fadeColours = {0x7F7F7F, 0xDFDFDF, 0xFFFFFF};
  PicturePtr overlay = fw::Picture::Create(width, height);
  fw::Picture* mask = overlay ? overlay->Mask(true) : nullptr;
  if (!mask) return nullptr;
  // The fade is drawn straight into the mask.
  ImagePlayEffectsLibrary::DrawGradientCircle(*mask, fadeColours, 50, 0);
  return overlay;
}

}  // namespace

void PuzzleObject::Render() {
  namespace fx = ImagePlayEffectsLibrary;
  ++iRenderCount;
  const int32_t blur = RenderRules::BlurAmount(Width());
  bRender3 = false;

  // Dynamic resolution.
  if (RenderRules::ControllerRuns(DynamicResolution, LastRenderTime, LastLastRenderTime)) {
    RenderRules::ResolutionInput in;
    in.width = Width();
    in.maximumResolution = MaximumResolution;
    in.largestSide = LargestSide;
    in.noHighRes = NoHighRes();
    in.lastLowRes = LastLowRes;
    in.lastResolutionChange = LastResolutionChange;
    in.ticksNow = fw::Ticks();
    in.lastRenderTime = LastRenderTime;
    in.lastLastRenderTime = LastLastRenderTime;
    const RenderRules::ResolutionDecision d = RenderRules::ChooseResolution(in);
    if (NoHighRes()) {
      LastLowRes = d.lastLowRes;
      LastResolutionChange = d.lastResolutionChange;
    }
    if (d.size != Width()) {
      SetWidth(d.size);
      SetHeight(d.size);
    }
  }
  if (LargestSide > 0 && (Width() > LargestSide || Height() > LargestSide)) {
    SetWidth(std::min(Width(), LargestSide));
    SetHeight(std::min(Height(), LargestSide));
  }
  const int W = Width(), H = Height();

  // A hue without colours renders with those of hue 0.
  std::vector<Color> colours = getHueShiftedColorArray();
  if (colours.empty()) colours = HueColours(0);
  const std::string key1 = "1 " + fstr(GradientStyle1()) + " " + fstr(HueShift());
  // Layer 2 in hue colours, or in white and black for styles 20 to 50; it is
  // stored inverted.
  const int32_t style2 = GradientStyle2();
  const bool blackAndWhite = Contains(colorOverRideList, style2);
  std::vector<Color> colours2;
  std::string key2;
  int32_t drawStyle2 = style2;
  if (!blackAndWhite) {
    colours2 = colours;
    colours2.push_back(colours[0]);
    key2 = "2 " + fstr(style2) + " " + fw::Str(static_cast<int64_t>(HueShift()));
  } else {
    key2 = "2 " + fstr(style2);
    drawStyle2 = fx::kRadial;
    colours2 = OverrideColours(style2);
  }

  pGradientCache1 = Cache_Lookup(key1, W, false);
  pGradientCache2 = Cache_Lookup(key2, W, false);
  pOverlayCache = Cache_Lookup("gloss", W, true);
  const bool drawLayer1 = !pGradientCache1, drawLayer2 = !pGradientCache2, drawGloss = !pOverlayCache;

  // What is missing is drawn at once, the three drawings side by side on the
  // worker pool (and the rows of each on it as well, where the generator
  // allows). Each drawing works on pictures of its own; the caches are
  // touched here only. A picture at the limits of the platform is drawn on
  // this thread, where a failure may talk to the user.
  PicturePtr drawn1, drawn2, gloss;
  auto drawing = [&](int job) {
    switch (job) {
      case 0:
        if (drawLayer1) drawn1 = DrawLayer(GradientStyle1(), colours, gradForTiling, W, H, blur);
        break;
      case 1:
        if (drawLayer2) {
          drawn2 = DrawLayer(drawStyle2, colours2, gradForTiling, W, H, blur);
          if (drawn2) ImagePlayEffectsLibrary::Invert(drawn2);
        }
        break;
      default:
        if (drawGloss) gloss = DrawGloss(W, H);
        break;
    }
  };
  const int jobs = int(drawLayer1) + int(drawLayer2) + int(drawGloss);
  if (jobs > 1 && OffThreadSafe(W, H)) {
    RenderPool::ForEach(3, drawing);
  } else {
    for (int job = 0; job < 3; ++job) drawing(job);
  }

  // No picture of this size can be made: no picture, and the next Image
  // tries again.
  auto fail = [this] {
    pResult_RGBSurface.reset();
    pResult.reset();
    bRender3 = true;
  };
  if (drawLayer1) {
    ++iPicturesDrawn;
    // A style without a gradient gets a plain layer, never cached: its key
    // would otherwise shadow the real style should the generators learn it.
    // A drawn layer is never changed afterwards, so the cache shares it and
    // its file is written from it in the background.
    if (drawn1) Cache_Add(key1, drawn1);
    else drawn1 = PlainLayer(W, H, colours[0]);
    pGradientCache1 = drawn1;
  }
  if (!pGradientCache1) return fail();
  bRender1 = false;
  if (drawLayer2) {
    ++iPicturesDrawn;
    if (drawn2) {
      Cache_Add(key2, drawn2);
    } else if ((drawn2 = PlainLayer(W, H, colours2.empty() ? colours[0] : colours2[0]))) {
      fx::Invert(drawn2);
    }
    pGradientCache2 = drawn2;
  }
  if (!pGradientCache2) return fail();
  bRender2 = false;
  if (drawGloss && gloss) {
    ++iPicturesDrawn;
    pOverlayCache = gloss;
    Cache_Add("gloss", pOverlayCache);
  }
  const bool drewLayer = drawLayer1 || drawLayer2;

  const int64_t t0 = fw::Microseconds();

  // The composite, re-made only when the size changes (the old one goes
  // first, so the two sizes are never held at once).
  if (!pResult || pResult->Width() != W || pResult->Height() != H) {
    pResult_RGBSurface.reset();
    pResult.reset();
    pResult = fw::Picture::Create(W, H);
    if (!pResult) return fail();
    pResult_RGBSurface = std::make_unique<fw::RGBSurface>(*pResult);
  }

  RenderPasses::ChannelTable posterTable;
  bool posterise = false;
  if (auto modeMap = RenderRules::ContrastModeMap(ContrastMode)) {
    map = std::move(*modeMap);
    posterise = RenderPasses::MakeTable(map, posterTable);
  }
  RenderPasses::ChannelTable edgeTable;
  int wireDistance = 0;
  if (WireFrame()) {
    wireDistance = RenderRules::WireFrameDistance(W);
    RenderPasses::MakeTable(RenderRules::WireFrameEdgeMap(), edgeTable);
  }

  // Layer 1 slid by the slides, layer 2 the opposite way and blended over it
  // half and half, posterised: row by row, straight from the layers when
  // they fill the picture exactly (as they do from the cache), else through
  // FX_Slide and the working picture of layer 2.
  const fw::Picture& layer1 = *pGradientCache1;
  const fw::Picture& layer2 = *pGradientCache2;
  const bool direct = layer1.Width() == W && layer1.Height() == H && layer2.Width() == W && layer2.Height() == H &&
                      !layer1.HasMask() && !layer2.HasMask();
  RenderPasses::RowComposer compose;
  if (direct) {
    auto offset = [](int size, int32_t slide) { return fw::Int(size * (ConvertSlideValueForDisplay(slide) / 100.0)); };
    const int dx1 = offset(W, SlideHorizontal()), dy1 = offset(H, SlideVertical());
    const int dx2 = offset(W, OppositeSlide(SlideHorizontal())), dy2 = offset(H, OppositeSlide(SlideVertical()));
    // The layers' buffers are taken here: the rows are composed on several
    // threads at once and touch plain memory only.
    const LayerRows rows1(layer1), rows2(layer2);
    compose = [&, rows1, rows2, dx1, dy1, dx2, dy2](int y, uint32_t* row) {
      const uint32_t* s1 = rows1.Row((y - dy1 + H) % H);
      std::memcpy(row, s1 + (W - dx1), static_cast<size_t>(dx1) * 4);
      std::memcpy(row + dx1, s1, static_cast<size_t>(W - dx1) * 4);
      const uint32_t* s2 = rows2.Row((y - dy2 + H) % H);
      RenderPasses::HalfOverRow(row, s2 + (W - dx2), dx2);
      RenderPasses::HalfOverRow(row + dx2, s2, W - dx2);
      if (posterise) RenderPasses::MapRow(row, W, posterTable);
    };
  } else {
    FX_Slide(pResult, pGradientCache1, SlideHorizontal(), SlideVertical());
    if (!pResult2 || pResult2->Width() != W || pResult2->Height() != H) {
      pResult2_RGBSurface.reset();
      pResult2.reset();
      pResult2 = CreateHalfMasked(W, H);
      if (!pResult2) return fail();
      pResult2_RGBSurface = std::make_unique<fw::RGBSurface>(*pResult2);
    }
    FX_Slide(pResult2, pGradientCache2, OppositeSlide(SlideHorizontal()), OppositeSlide(SlideVertical()));
    const LayerRows slid2(*pResult2);
    compose = [&, slid2](int y, uint32_t* row) {
      RenderPasses::HalfOverRow(row, slid2.Row(y), W);
      if (posterise) RenderPasses::MapRow(row, W, posterTable);
    };
  }
  // With the wire frame, the same sweep blends the picture's inverted,
  // four-times-shifted copy over it and hardens the edges.
  RenderPasses::ComposeRows(*pResult, compose, wireDistance, &edgeTable);

  if (NoHighRes() && !drewLayer) {
    LastLastRenderTime = LastRenderTime;
    LastRenderTime = static_cast<double>(fw::Microseconds() - t0);
  }

  // The gloss over the finished picture.
  if (pOverlayCache) {
    if (!pOverlayPlan || !pOverlayPlan->Serves(pOverlayCache, W, H))
      pOverlayPlan = GlossOverlayPlan::Build(pOverlayCache, W, H);
    if (pOverlayPlan) pOverlayPlan->Apply(*pResult);
  }

  // The index of the cache folder follows the layer files in the
  // background (ClearCache hands it over): the picture is handed over
  // without waiting for the disk.
  if (!UseCaching) ClearCache();
}

// ---- steps ----

void PuzzleObject::FX_Slide(const fw::PicturePtr& target, const fw::PicturePtr& layer, int32_t slideH,
                            int32_t slideV) {
  if (!target || !layer || layer->Width() <= 0 || layer->Height() <= 0) return;
  const int dx = fw::Int(target->Width() * (ConvertSlideValueForDisplay(slideH) / 100.0));
  const int dy = fw::Int(target->Height() * (ConvertSlideValueForDisplay(slideV) / 100.0));
  const int sw = layer->Width(), sh = layer->Height();
  // Nine copies around the offset; an opaque layer is copied straight into
  // the buffer, which gives the pixels of drawing it.
  const bool opaque = !layer->HasMask();
  for (int64_t y = int64_t(dy) - sh; y <= int64_t(dy) + sh; y += sh)
    for (int64_t x = int64_t(dx) - sw; x <= int64_t(dx) + sw; x += sw) {
      if (opaque)
        RenderPasses::Blit(*target, *layer, static_cast<int>(x), static_cast<int>(y));
      else
        target->GetGraphics().DrawPicture(layer, static_cast<int>(x), static_cast<int>(y));
    }
}

void PuzzleObject::FX_ResetMap(std::vector<int32_t>& channelMap) {
  if (channelMap.size() < 256) channelMap.resize(256);
  for (int32_t i = 0; i < 256; ++i) channelMap[static_cast<size_t>(i)] = i;
}

void PuzzleObject::FX_Invert(std::vector<int32_t>& channelMap) {
  if (channelMap.size() < 256) channelMap.resize(256);
  for (int32_t i = 0; i < 256; ++i) channelMap[static_cast<size_t>(i)] = 255 - i;
}

std::vector<fw::Color> PuzzleObject::getHueShiftedColorArray() const { return HueColours(HueShift()); }

void PuzzleObject::FX_AddSubtract(const fw::PicturePtr& first, const fw::PicturePtr& second) {
  if (!first || !second) return;
  const int w = std::min(first->Width(), second->Width());
  const int h = std::min(first->Height(), second->Height());
  second->Pixels();
  for (int y = 0; y < h; ++y) {
    const uint32_t* a = first->ConstRow(y);
    uint32_t* b = second->Row(y);
    for (int x = 0; x < w; ++x) {
      // A negative difference stays 0.
      auto channel = [&](int shift) {
        const int v = static_cast<int>((b[x] >> shift) & 0xFF) - static_cast<int>((a[x] >> shift) & 0xFF);
        return static_cast<uint32_t>(std::max(v, 0)) << shift;
      };
      b[x] = 0xFF000000u | channel(16) | channel(8) | channel(0);
    }
  }
}

fw::PicturePtr PuzzleObject::FX_Unfocus(const fw::PicturePtr& picture, int32_t distance) {
  if (!picture || distance == 0) return picture;
  const int w = picture->Width(), h = picture->Height();
  if (!pUnfocusCache || pUnfocusCache->Width() != w || pUnfocusCache->Height() != h) {
    pUnfocusCache.reset();
    pUnfocusCache = CreateHalfMasked(w, h);
    if (!pUnfocusCache) return picture;
  }
  if (picture->HasMask())
    pUnfocusCache->GetGraphics().DrawPicture(picture, 0, 0);
  else
    RenderPasses::Blit(*pUnfocusCache, *picture, 0, 0);
  const int d = distance;
  RenderPasses::ShiftHalfOver(*pUnfocusCache, d, d);
  RenderPasses::ShiftHalfOver(*pUnfocusCache, d, -d);
  RenderPasses::ShiftHalfOver(*pUnfocusCache, -d, -d);
  RenderPasses::ShiftHalfOver(*pUnfocusCache, -d, d);
  return pUnfocusCache;
}

// ---- the layer cache ----

void PuzzleObject::Cache_Add(const std::string& key, const fw::PicturePtr& picture) {
  if (!picture) return;
  const std::string sized = key + " " + fw::Str(static_cast<int64_t>(picture->Width()));
  if (UseGlobalCache) {
    AchievementManager::Cache_Add(sized, picture);
    return;
  }
  const int i = FindKey(sCacheKey, sized);
  if (i >= 0) {
    sCacheKey.erase(sCacheKey.begin() + i);
    pCache.erase(pCache.begin() + i);
  }
  Cache_Keep(sized, picture);
  CacheModule::multiKey_addResolution(key, picture->Width());
  // The file is written whole and atomically; when the folder cannot be made
  // or written, the picture lives on in memory only.
  const fs::path folder = CacheModule::getCacheFolder(true);
  if (!folder.empty()) CacheFileWriter::SaveUnchangingLater(picture, folder / (sized + ".dat"));
}

fw::PicturePtr PuzzleObject::Cache_Lookup(const std::string& key, int32_t width, bool keepAlpha) {
  if (width < 1) return nullptr;
  const std::string sized = key + " " + fw::Str(static_cast<int64_t>(width));
  if (UseGlobalCache) return AchievementManager::Cache_Lookup(sized);

  std::string fileKey = sized;
  int32_t fileWidth = width;
  bool largerInUse = false;
  int i = FindKey(sCacheKey, sized);
  if (i < 0) {
    int32_t res = width;
    bool exact = false;
    // A width stored for a larger screen or multiple than the game has now
    // is never read: decoding it would cost more than drawing the layer.
    CacheModule::multiKey_getResolution(key, width, res, exact, LargestSide);
    if (width < res && !exact) {
      largerInUse = true;
      fileKey = key + " " + fw::Str(static_cast<int64_t>(res));
      fileWidth = res;
      i = FindKey(sCacheKey, fileKey);
    }
  }

  if (i >= 0) {
    // Used now: it moves to the most recent end.
    const fw::PicturePtr kept = pCache[static_cast<size_t>(i)];
    std::rotate(sCacheKey.begin() + i, sCacheKey.begin() + i + 1, sCacheKey.end());
    std::rotate(pCache.begin() + i, pCache.begin() + i + 1, pCache.end());
    if (!largerInUse || kept->Width() == width) return kept;
    fw::PicturePtr scaled = ScaledCopy(*kept, width, keepAlpha);
    if (!scaled) return nullptr;
    Cache_Keep(sized, scaled);
    return scaled;
  }

  if (LargestSide > 0 && fileWidth > LargestSide) return nullptr;
  const fs::path folder = CacheModule::getCacheFolder(false);
  if (folder.empty()) return nullptr;
  std::error_code ec;
  const fs::path file = folder / (fileKey + ".dat");
  CacheFileWriter::WaitFor(file);
  if (!fs::is_regular_file(file, ec)) return nullptr;
  // A file of another size than its name gives is treated as missing.
  fw::PicturePtr opened = fw::Picture::OpenSized(file, fileWidth, fileWidth);
  if (!opened) return nullptr;
  if (keepAlpha) {
    Cache_Keep(sized, opened);
    return opened;
  }
  fw::PicturePtr copy = fw::Picture::Create(width, width);
  if (!copy) return nullptr;
  if (opened->Width() == width && opened->HasMask()) {
    copy->GetGraphics().DrawPicture(opened, 0, 0);
    if (copy->GetGraphics().LastDrawingFailed()) return nullptr;
  } else if (!DrawWhole(*copy, *opened)) {
    return nullptr;
  }
  Cache_Keep(sized, copy);
  return copy;
}

void PuzzleObject::Cache_Keep(const std::string& sizedKey, const fw::PicturePtr& picture) {
  sCacheKey.push_back(sizedKey);
  pCache.push_back(picture);
  auto bytes = [](const fw::PicturePtr& p) {
    const fw::Picture* mask = const_cast<fw::Picture&>(*p).Mask(false);
    return int64_t(p->Stride()) * p->Height() + (mask ? int64_t(mask->Stride()) * mask->Height() : 0);
  };
  int64_t total = 0;
  for (const fw::PicturePtr& p : pCache) total += bytes(p);
  for (size_t i = 0; total > kMemoryCacheBytes && i + 1 < pCache.size();) {
    const fw::PicturePtr& p = pCache[i];
    if (p == pGradientCache1 || p == pGradientCache2 || p == pOverlayCache) {
      ++i;
      continue;
    }
    total -= bytes(p);
    sCacheKey.erase(sCacheKey.begin() + static_cast<std::ptrdiff_t>(i));
    pCache.erase(pCache.begin() + static_cast<std::ptrdiff_t>(i));
  }
}
