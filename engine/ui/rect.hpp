#pragma once
// An axis-aligned rectangle in canvas units (origin bottom-left).
#include "engine/math/math.hpp"

namespace mf {

struct Rect {
    Vec2 min{0.f};
    Vec2 max{0.f};

    // Edges count as inside, so adjacent buttons never leave a dead seam.
    bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    Vec2 center() const { return (min + max) * 0.5f; }
    Vec2 size() const { return max - min; }
    bool operator==(const Rect&) const = default;
};

}  // namespace mf
