/*
 * Plain value types with half-open bounds: a rectangle holds its left and top edges but not its
 * right and bottom ones, so Width is simply right - left and adjoining rectangles share no pixel.
 * CRect methods change the object in place and share IsRectEmpty as the test for having no area.
 * IntersectRect and UnionRect write their result into the object they are called on and return
 * whether that result has area.
 */
#pragma once
// Points, sizes and rectangles in device pixels (right and bottom exclusive).
#include <algorithm>

#include "platform/base/types.h"

struct CPoint {
  LONG x = 0, y = 0;
  constexpr CPoint() = default;
  constexpr CPoint(LONG ix, LONG iy) : x(ix), y(iy) {}
  void Offset(LONG dx, LONG dy) { x += dx; y += dy; }
  bool operator==(const CPoint&) const = default;
  CPoint operator+(const CPoint& o) const { return {x + o.x, y + o.y}; }
  CPoint operator-(const CPoint& o) const { return {x - o.x, y - o.y}; }
};
using POINT = CPoint;

struct CSize {
  LONG cx = 0, cy = 0;
  constexpr CSize() = default;
  constexpr CSize(LONG w, LONG h) : cx(w), cy(h) {}
  bool operator==(const CSize&) const = default;
};
using SIZE = CSize;

struct CRect {
  LONG left = 0, top = 0, right = 0, bottom = 0;
  constexpr CRect() = default;
  constexpr CRect(LONG l, LONG t, LONG r, LONG b) : left(l), top(t), right(r), bottom(b) {}
  CRect(CPoint p, CSize s) : left(p.x), top(p.y), right(p.x + s.cx), bottom(p.y + s.cy) {}
  LONG Width() const { return right - left; }
  LONG Height() const { return bottom - top; }
  CSize Size() const { return {Width(), Height()}; }
  CPoint TopLeft() const { return {left, top}; }
  CPoint BottomRight() const { return {right, bottom}; }
  // Division truncates toward zero, so edges 0 and 5 give 2, while -5 and 0 give -2.
  CPoint CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }
  // Reversed edges count as empty too, so a rectangle dragged up or left needs NormalizeRect
  // before PtInRect or the set operations see its area.
  bool IsRectEmpty() const { return right <= left || bottom <= top; }
  bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  bool PtInRect(CPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  void SetRect(LONG l, LONG t, LONG r, LONG b) { left = l; top = t; right = r; bottom = b; }
  void SetRectEmpty() { left = top = right = bottom = 0; }
  void OffsetRect(LONG dx, LONG dy) { left += dx; right += dx; top += dy; bottom += dy; }
  void OffsetRect(CPoint p) { OffsetRect(p.x, p.y); }
  void InflateRect(LONG dx, LONG dy) { left -= dx; right += dx; top -= dy; bottom += dy; }
  void DeflateRect(LONG dx, LONG dy) { InflateRect(-dx, -dy); }
  void MoveToXY(LONG x, LONG y) { OffsetRect(x - left, y - top); }
  void NormalizeRect() {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
  }
  // Disjoint inputs leave crossed edges, which are reset to zeros: spans 0..10 and 20..30 give
  // left 20, right 10, hence empty.
  bool IntersectRect(const CRect& a, const CRect& b) {
    left = std::max(a.left, b.left); top = std::max(a.top, b.top);
    right = std::min(a.right, b.right); bottom = std::min(a.bottom, b.bottom);
    if (IsRectEmpty()) { SetRectEmpty(); return false; }
    return true;
  }
  // An empty input is ignored so that its position can't stretch the result. With both empty, the
  // object becomes a copy of b, not zeros.
  bool UnionRect(const CRect& a, const CRect& b) {
    if (a.IsRectEmpty()) { *this = b; return !IsRectEmpty(); }
    if (b.IsRectEmpty()) { *this = a; return true; }
    left = std::min(a.left, b.left); top = std::min(a.top, b.top);
    right = std::max(a.right, b.right); bottom = std::max(a.bottom, b.bottom);
    return true;
  }
  bool operator==(const CRect&) const = default;
};
using RECT = CRect;
