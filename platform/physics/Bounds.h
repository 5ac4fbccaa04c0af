/*
 * Stores a box as its centre and half size and derives the corners on demand, so moving the centre
 * moves the whole box. Queries work on those corners, and Encapsulate rebuilds the box from
 * widened ones through FromMinMax.
 */
#pragma once
#include "platform/engine/Vector3.h"

#include <algorithm>

namespace physics {

// An axis-aligned box in world space (metres).
struct Bounds {
    engine::Vector3 center;
    engine::Vector3 extents;  // half the size

    engine::Vector3 size() const { return extents * 2.0f; }
    engine::Vector3 min() const { return center - extents; }
    engine::Vector3 max() const { return center + extents; }

    // Expects lo <= hi on each axis, since std::clamp in ClosestPoint requires it. Corners 0 and 4
    // on one axis give centre 2 and extent 2.
    static Bounds FromMinMax(engine::Vector3 lo, engine::Vector3 hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }

    bool Contains(engine::Vector3 p) const {
        engine::Vector3 lo = min(), hi = max();
        // Points on a face count as inside.
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    // The point of the box nearest to p (p itself when inside).
    engine::Vector3 ClosestPoint(engine::Vector3 p) const {
        engine::Vector3 lo = min(), hi = max();
        return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y), std::clamp(p.z, lo.z, hi.z)};
    }
    // Zero for a point inside, up to rounding.
    float SqrDistance(engine::Vector3 p) const { return (ClosestPoint(p) - p).sqrMagnitude(); }
    void Encapsulate(engine::Vector3 p) {
        engine::Vector3 lo = min(), hi = max();
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        *this = FromMinMax(lo, hi);
    }
};

} // namespace physics
