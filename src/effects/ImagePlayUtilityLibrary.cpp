#include "effects/ImagePlayUtilityLibrary.h"

#include "effects/PixelOps.h"
#include "framework/Graphics.h"

namespace ImagePlayUtilityLibrary {

fw::PicturePtr CopyPicture(const fw::PicturePtr& source) {
  if (!source) return nullptr;
  fw::PicturePtr p = fw::Picture::Create(source->Width(), source->Height());
  if (!p) return nullptr;
  if (source->HasMask())
    p->GetGraphics().DrawPicture(source.get(), 0, 0);  // flattened through the mask
  else
    effects_internal::Blit(*p, *source, 0, 0);
  return p;
}

fw::PicturePtr Scale(const fw::PicturePtr& source, double factor) {
  if (!source || factor == 1) return source;
  const int W = source->Width(), H = source->Height();
  fw::PicturePtr p = fw::Picture::Create(fw::Int(factor * W), fw::Int(factor * H));
  if (!p) return nullptr;
  p->GetGraphics().DrawPicture(source.get(), 0, 0, p->Width(), p->Height(), 0, 0, W, H);
  return p;
}

fw::PicturePtr ScaleDeep(const fw::PicturePtr& source, double factor) {
  if (!source) return nullptr;
  const int W = source->Width(), H = source->Height();
  fw::PicturePtr p = fw::Picture::Create(fw::Int(factor * W), fw::Int(factor * H));
  if (!p) return nullptr;
  const int RW = p->Width(), RH = p->Height();
  fw::Picture* mask = p->Mask(true);  // opaque black until drawn into
  if (!mask) return nullptr;
  // The source's mask at the new size. A source without a mask counts as
  // opaque and is left without one (it is never made transparent).
  if (const fw::Picture* sourceMask = source->Mask(false)) {
    if (RW == W && RH == H)
      effects_internal::Blit(*mask, *sourceMask, 0, 0);
    else
      mask->GetGraphics().DrawPicture(sourceMask, 0, 0, RW, RH, 0, 0, W, H);
  }
  // The colour with the source's mask switched off: the colour under
  // transparent parts is carried over too, and the source is not touched.
  if (RW == W && RH == H)
    effects_internal::Blit(*p, *source, 0, 0);
  else
    p->GetGraphics().DrawPicture(source.get(), 0, 0, RW, RH, 0, 0, W, H, false);
  return p;
}

fw::PicturePtr CopyPictureDeep(const fw::PicturePtr& source) { return ScaleDeep(source, 1); }

}  // namespace ImagePlayUtilityLibrary
