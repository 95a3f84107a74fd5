// Rectangles in points, the unit of window and control coordinates.
#pragma once

#include <algorithm>

namespace fw {

// Edges are half-open: Right and Bottom lie just outside. A rectangle with a zero or negative side
// counts as empty.
struct Rect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;

  int Right() const { return Left + Width; }
  int Bottom() const { return Top + Height; }
  bool IsEmpty() const { return Width <= 0 || Height <= 0; }
  // Right and bottom edges are outside, so adjacent rectangles never share a point.
  bool Contains(int x, int y) const { return x >= Left && y >= Top && x < Right() && y < Bottom(); }
  bool Contains(const Rect& r) const {
    // An empty rectangle is contained in every rectangle, even an empty one. A non-empty one is
    // never inside an empty one.
    return r.IsEmpty() || (!IsEmpty() && r.Left >= Left && r.Top >= Top && r.Right() <= Right() && r.Bottom() <= Bottom());
  }
  Rect Intersection(const Rect& r) const {
    int l = std::max(Left, r.Left), t = std::max(Top, r.Top);
    int rr = std::min(Right(), r.Right()), b = std::min(Bottom(), r.Bottom());
    // Without overlap the result keeps the clamped corner but has no size. For example,
    // {0,0,10,10} and {20,0,5,5} give {20,0,0,0}.
    if (rr <= l || b <= t) return Rect{l, t, 0, 0};
    return Rect{l, t, rr - l, b - t};
  }
  bool Intersects(const Rect& r) const { return !Intersection(r).IsEmpty(); }
  Rect Union(const Rect& r) const {
    // Empty operands are skipped, so a union that starts from a default Rect{} simply becomes the
    // first real rectangle.
    if (IsEmpty()) return r;
    if (r.IsEmpty()) return *this;
    int l = std::min(Left, r.Left), t = std::min(Top, r.Top);
    return Rect{l, t, std::max(Right(), r.Right()) - l, std::max(Bottom(), r.Bottom()) - t};
  }
  Rect Offset(int dx, int dy) const { return Rect{Left + dx, Top + dy, Width, Height}; }
  bool operator==(const Rect&) const = default;
};

}  // namespace fw
