/*
 * Helpers for distance, play-time text and the hint's arrow, whose head strokes ArrowHeadPoints
 * computes and DrawArrowLine draws.
 */
#include "effects/GlobalMethods.h"

#include <cmath>

#include "framework/Core.h"

namespace GlobalMethods {

double Distance(double x1, double y1, double x2, double y2) {
  return std::sqrt((y1 - y2) * (y1 - y2) + (x1 - x2) * (x1 - x2));
}

// Ticks at 60 per second: 3600 a minute, 216000 an hour, 5184000 a day. Example: 220000 ticks give
// 1 hour, 1 minute and 6 seconds, "1:1:06"; a negative time gives "0:00".
std::string TicksToTime(double t) {
  // Times that are not numbers, or beyond what an Int32 of ticks holds, are
  // clamped so that every conversion below is defined.
  double r = std::isnan(t) ? 0.0 : t;
  if (r > 2147483647.0) r = 2147483647.0;
  std::string out;
  if (r >= 5184000) {
    int32_t d = fw::Int(r) / 5184000;
    out += fw::Str(static_cast<int64_t>(d)) + ", ";
    r -= static_cast<double>(d) * 5184000;
  }
  if (r >= 216000) {
    int32_t h = fw::Int(r) / 216000;
    out += fw::Str(static_cast<int64_t>(h)) + ":";
    r -= static_cast<double>(h) * 216000;
  }
  if (r >= 3600) {
    int32_t m = fw::Int(r) / 3600;
    out += fw::Str(static_cast<int64_t>(m)) + ":";
    r -= static_cast<double>(m) * 3600;
  } else {
    out += "0:";
  }
  if (r >= 60) {
    int32_t s = fw::Int(r) / 60;
    std::string st = fw::Str(static_cast<int64_t>(s));
    if (st.size() == 1) st = "0" + st;
    out += st;
  } else {
    out += "00";
  }
  return out;
}

ArrowHead ArrowHeadPoints(int x1, int y1, int x2, int y2) {
  double dxv = static_cast<double>(x2) - x1, dyv = static_cast<double>(y2) - y1;
  double a;
  // atan cannot take a vertical line, and its angle points towards the head only when x2 > x1, so
  // s turns the strokes back along the line; c is about 30 degrees, and the strokes are 10 pixels
  // long.
  if (dxv == 0)
    a = dyv > 0 ? M_PI / 2 : -M_PI / 2;
  else
    a = std::atan(dyv / dxv);
  double s = x2 < x1 ? 1.0 : -1.0;
  const double c = 0.5235983333333333;
  ArrowHead h;
  h.px = fw::Int(x2 + s * std::cos(a + c) * 10);
  h.py = fw::Int(y2 + s * std::sin(a + c) * 10);
  h.qx = fw::Int(x2 + s * std::cos(a - c) * 10);
  h.qy = fw::Int(y2 + s * std::sin(a - c) * 10);
  return h;
}

void DrawArrowLine(fw::Graphics& g, int x1, int y1, int x2, int y2) {
  bool before = g.AntiAlias;
  g.AntiAlias = true;
  // Equal points draw nothing, not even the line.
  if (x1 != x2 || y1 != y2) {
    g.DrawLine(x1, y1, x2, y2);
    ArrowHead h = ArrowHeadPoints(x1, y1, x2, y2);
    g.DrawLine(x2, y2, h.px, h.py);
    g.DrawLine(x2, y2, h.qx, h.qy);
  }
  g.AntiAlias = before;
}

}  // namespace GlobalMethods
