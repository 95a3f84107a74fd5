// Distance, play-time text and the arrow line of the hint.
#pragma once

#include <string>

#include "framework/Graphics.h"

namespace GlobalMethods {

double Distance(double x1, double y1, double x2, double y2);

// "m:ss", with hours ("h:m:ss") and days ("d, h:m:ss") in front when the
// time reaches them. Ticks below one second are dropped.
std::string TicksToTime(double ticks);

// The end points of the two head strokes of an arrow from (x1, y1) to
// (x2, y2); the head sits at (x2, y2) and opens back along the line.
struct ArrowHead {
  int px, py, qx, qy;
};
ArrowHead ArrowHeadPoints(int x1, int y1, int x2, int y2);

// Draws the line and, when the points differ, its head, anti-aliased; the
// graphics' AntiAlias is the same afterwards.
void DrawArrowLine(fw::Graphics& g, int x1, int y1, int x2, int y2);

}  // namespace GlobalMethods
