// Rectangle-set regions. Rectangles are kept disjoint so that areas add up and a painter may
// fill each one once.
#include "region.h"

#include <algorithm>

namespace platform {

RECT IntersectRects(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    // Rectangles that don't meet come out reversed and are set to all zeros: {0,0,10,10} and
    // {20,0,30,10} give left 20 and right 10, so the result is {0,0,0,0}, which callers detect
    // with RectEmpty.
    if (RectEmpty(r)) r = RECT{0, 0, 0, 0};
    return r;
}

RECT Region::Bounds() const {
    if (rects_.empty()) return RECT{0, 0, 0, 0};
    RECT b = rects_[0];
    for (const RECT& r : rects_) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

// Cuts r down against one stored rectangle after another; what is left at the end overlaps nothing
// and can be appended, which keeps the set disjoint.
void Region::Add(const RECT& r) {
    if (RectEmpty(r)) return;
    // Keep the pieces of r that no existing rectangle covers.
    std::vector<RECT> pieces{r};
    for (const RECT& e : rects_) {
        std::vector<RECT> next;
        for (const RECT& p : pieces) {
            RECT i = IntersectRects(p, e);
            if (RectEmpty(i)) {
                next.push_back(p);
                continue;
            }
            // The top and bottom strips take the full width of p, the side strips only the height
            // of the overlap, so the four never overlap. Cutting {4,4,6,6} out of {0,0,10,10}
            // leaves areas 40, 40, 8 and 8, which is 100 minus 4.
            if (p.top < i.top) next.push_back({p.left, p.top, p.right, i.top});
            if (i.bottom < p.bottom) next.push_back({p.left, i.bottom, p.right, p.bottom});
            if (p.left < i.left) next.push_back({p.left, i.top, i.left, i.bottom});
            if (i.right < p.right) next.push_back({i.right, i.top, p.right, i.bottom});
        }
        pieces.swap(next);
        // r was already covered, so the region stays as it is.
        if (pieces.empty()) return;
    }
    rects_.insert(rects_.end(), pieces.begin(), pieces.end());
    // Many small pieces make painting slow; beyond a limit the region grows to its bounds
    // (painting more than asked is always allowed for update regions, never for clipping,
    // so the limit is generous).
    if (rects_.size() > 256) {
        RECT b = Bounds();
        rects_.assign(1, b);
    }
}

void Region::Add(const Region& r) {
    for (const RECT& x : r.rects_) Add(x);
}

// Replaces each rectangle by up to four strips around the overlap, split as in Add. The strips lie
// inside rectangles that were disjoint, so the result is disjoint too.
void Region::Subtract(const RECT& s) {
    if (RectEmpty(s) || rects_.empty()) return;
    std::vector<RECT> out;
    for (const RECT& p : rects_) {
        RECT i = IntersectRects(p, s);
        if (RectEmpty(i)) {
            out.push_back(p);
            continue;
        }
        if (p.top < i.top) out.push_back({p.left, p.top, p.right, i.top});
        if (i.bottom < p.bottom) out.push_back({p.left, i.bottom, p.right, p.bottom});
        if (p.left < i.left) out.push_back({p.left, i.top, i.left, i.bottom});
        if (i.right < p.right) out.push_back({i.right, i.top, p.right, i.bottom});
    }
    rects_.swap(out);
}

void Region::Subtract(const Region& r) {
    for (const RECT& x : r.rects_) Subtract(x);
}

void Region::Intersect(const RECT& c) {
    std::vector<RECT> out;
    for (const RECT& p : rects_) {
        RECT i = IntersectRects(p, c);
        if (!RectEmpty(i)) out.push_back(i);
    }
    rects_.swap(out);
}

// Intersects all pairs. Since neither operand overlaps itself, no two results can overlap, and no
// merging step is needed.
void Region::Intersect(const Region& r) {
    std::vector<RECT> out;
    for (const RECT& p : rects_)
        for (const RECT& q : r.rects_) {
            RECT i = IntersectRects(p, q);
            if (!RectEmpty(i)) out.push_back(i);
        }
    rects_.swap(out);
}

void Region::Offset(int dx, int dy) {
    for (RECT& r : rects_) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
}

// Right and bottom edges are outside: {0,0,10,10} contains (9,9) but not (10,9).
bool Region::Contains(int x, int y) const {
    for (const RECT& r : rects_)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

bool Region::Intersects(const RECT& c) const {
    for (const RECT& r : rects_)
        if (!RectEmpty(IntersectRects(r, c))) return true;
    return false;
}

// A plain sum is correct only because no two rectangles overlap.
long Region::Area() const {
    long a = 0;
    for (const RECT& r : rects_) a += static_cast<long>(r.right - r.left) * (r.bottom - r.top);
    return a;
}

}  // namespace platform
