// Picture copies and scaled copies.
//
// CopyPicture and Scale flatten: the source is drawn through its mask into a
// new picture without one (transparent parts show the new picture's white).
// ScaleDeep and CopyPictureDeep keep the mask: the result's mask is the
// source's mask at the new size and its colour is the source's colour drawn
// with the mask off. The source is never changed (a source without a mask
// keeps having none; its copy gets an opaque mask).
#pragma once

#include "framework/Picture.h"

namespace ImagePlayUtilityLibrary {

// A new picture of the source's size without a mask, the source drawn into it
// at (0, 0); nullptr for a nil source or when the picture cannot be made.
fw::PicturePtr CopyPicture(const fw::PicturePtr& source);

// The source itself when it is nil or the factor is exactly 1; otherwise a
// new Int(factor * width) x Int(factor * height) picture without a mask, the
// whole source stretched over it; nullptr when it cannot be made.
fw::PicturePtr Scale(const fw::PicturePtr& source, double factor);

// A new Int(factor * width) x Int(factor * height) picture (also for factor
// 1) with a mask, colour and mask both the source's, scaled; nullptr for a
// nil source or when the picture cannot be made.
fw::PicturePtr ScaleDeep(const fw::PicturePtr& source, double factor);

// ScaleDeep(source, 1): a copy of the same size that keeps the mask.
fw::PicturePtr CopyPictureDeep(const fw::PicturePtr& source);

}  // namespace ImagePlayUtilityLibrary
