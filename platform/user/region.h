// A region as a set of disjoint rectangles: update regions, visible regions and clip regions.
#pragma once

#include <vector>

#include "../win/types.h"

namespace platform {

// Holds two rules: no stored rectangle is empty, and no two overlap. Empty() relies on the first,
// Area() on the second.
class Region {
  public:
    Region() = default;
    explicit Region(const RECT& r) { Add(r); }

    bool Empty() const { return rects_.empty(); }
    // Refers to the live vector, so finish iterating before changing the region.
    const std::vector<RECT>& Rects() const { return rects_; }
    RECT Bounds() const;
    void Clear() { rects_.clear(); }
    void Add(const RECT& r);  // union
    void Add(const Region& r);
    void Subtract(const RECT& r);
    void Subtract(const Region& r);
    void Intersect(const RECT& r);
    void Intersect(const Region& r);
    void Offset(int dx, int dy);
    bool Contains(int x, int y) const;
    bool Intersects(const RECT& r) const;
    long Area() const;

  private:
    std::vector<RECT> rects_;
};

// Reversed rectangles count as empty too, which IntersectRects needs.
inline bool RectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
inline RECT MakeRect(int l, int t, int r, int b) { return RECT{l, t, r, b}; }
RECT IntersectRects(const RECT& a, const RECT& b);

}  // namespace platform
