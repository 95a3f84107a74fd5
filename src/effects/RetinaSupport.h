// Retina multiple and scaling quality of a drawing context.
#pragma once

#include "framework/Graphics.h"

namespace RetinaSupport {

// Device pixels per point of g (1 or 2 in practice, at least 1).
int GetRetinaMultiple(const fw::Graphics& g);
int GetRetinaMultiple(const fw::Graphics* g);  // 1 for no context

// 0 default, 1 none, 2 low, 3 high, 4 medium.
void SetInterpolation(fw::Graphics& g, int quality);
void SetInterpolation(fw::Graphics* g, int quality);  // nothing for no context

}  // namespace RetinaSupport
