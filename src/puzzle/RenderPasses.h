// Buffer passes of the puzzle compositor. Each gives the pixels that the
// equivalent Cairo drawing gives (an opaque picture drawn through a grey
// mask, a picture drawn onto itself, a channel map), but works straight on
// the 0x00RRGGBB rows of fw::Picture in one pass, so a move of the slides
// costs a few sweeps over memory instead of Cairo compositing with
// temporary surfaces.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "effects/RowKernels.h"
#include "framework/Picture.h"

namespace RenderPasses {

// The row kernels, shared with the picture effects.
using RowKernels::ActiveKernel;
using RowKernels::ChannelTable;
using RowKernels::ColourOverRow;
using RowKernels::HalfOverRow;
using RowKernels::HalfOverRowTo;
using RowKernels::InvertRow;
using RowKernels::Kernel;
using RowKernels::kHalfAlpha;
using RowKernels::MakeTable;
using RowKernels::MapRow;
using RowKernels::MaskedOverRow;
using RowKernels::MulUn8;
using RowKernels::Over;

// Copies src's pixels 1:1 into dst with src's top-left corner at (x, y),
// clipped to dst: drawing an opaque picture at natural size.
void Blit(fw::Picture& dst, const fw::Picture& src, int x, int y);

// The picture drawn onto itself at (dx, dy) through a uniform 0x7F7F7F mask:
// every pixel that the shifted copy covers becomes the half blend of the
// shifted pixel (as it was before the draw) over itself.
void ShiftHalfOver(fw::Picture& picture, int dx, int dy);

// Produces row y of a picture into row (the picture's own row y).
using RowComposer = std::function<void(int y, uint32_t* row)>;

// Composes every row of result with compose. With a wire-frame distance d
// above 0 it then gives the pixels of the wire-frame steps: a copy of the
// composed picture drawn onto itself through a 0x7F7F7F mask at (d, d),
// (-d, -d), (d, -d) and (-d, d), inverted, drawn over the composed picture
// through the same mask, and put through edgeTable. All of it runs in one
// sweep over the rows, holding only a few rows of each step.
//
// The rows are cut into bands that run on the worker pool (RenderPool); each
// band gives exactly the pixels of the sweep over the whole picture. compose
// is called from several threads at once, for distinct rows, and must touch
// plain memory only (no Cairo call): take the buffers of its pictures
// before. Some rows near band edges are composed twice.
void ComposeRows(fw::Picture& result, const RowComposer& compose, int wireDistance, const ChannelTable* edgeTable);
// The same in exactly the given number of bands (clamped to 1 ... height).
void ComposeRows(fw::Picture& result, const RowComposer& compose, int wireDistance, const ChannelTable* edgeTable,
                 int bands);

}  // namespace RenderPasses

// An overlay picture (colour and mask) ready to be laid over a picture of one
// size: at natural size when its width equals the target's, otherwise
// stretched over the whole target (colour and mask each stretched, as Cairo
// samples them), as the renderer draws the gloss.
struct GlossOverlayPlan {
  const fw::Picture* source = nullptr;  // identity only
  fw::PicturePtr keepAlive;             // holds source so its address stays unique
  int width = 0;
  int height = 0;
  fw::PicturePtr colour;  // the overlay itself, or its stretched colour
  fw::PicturePtr mask;    // the stretched mask when stretched
  const fw::Picture* maskPicture = nullptr;
  // An overlay of one colour (the gloss is white) is laid from that colour
  // and the mask's greys, one byte per pixel: a quarter of the memory to
  // read per render. No greys: an overlay of several colours.
  uint32_t onlyColour = 0;
  std::vector<uint8_t> greys;  // greysWidth x greysHeight
  int greysWidth = 0;
  int greysHeight = 0;

  static std::shared_ptr<GlossOverlayPlan> Build(const fw::PicturePtr& overlay, int width, int height);
  bool Serves(const fw::PicturePtr& overlay, int w, int h) const {
    return overlay.get() == source && w == width && h == height;
  }
  // Lays the overlay over a picture of the plan's size.
  void Apply(fw::Picture& target) const;

 private:
  void TakeGreys();
};
