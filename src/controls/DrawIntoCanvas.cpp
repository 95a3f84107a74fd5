/*
 * Hands the framework's paint to the one-argument handler, dropping the areas.
 */
#include "controls/DrawIntoCanvas.h"

void DrawIntoCanvas::Event_Paint(fw::Graphics& g, const std::vector<fw::Rect>& /*areas*/) { Event_Paint(g); }
