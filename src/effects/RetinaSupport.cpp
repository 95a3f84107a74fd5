/*
 * Forwards the retina multiple and interpolation of an fw::Graphics; the pointer overloads also
 * accept a null context.
 */
#include "effects/RetinaSupport.h"

namespace RetinaSupport {

int GetRetinaMultiple(const fw::Graphics& g) { return g.RetinaMultiple(); }
int GetRetinaMultiple(const fw::Graphics* g) { return g ? g->RetinaMultiple() : 1; }

void SetInterpolation(fw::Graphics& g, int quality) { g.Interpolation = quality; }
void SetInterpolation(fw::Graphics* g, int quality) {
  if (g) g->Interpolation = quality;
}

}  // namespace RetinaSupport
