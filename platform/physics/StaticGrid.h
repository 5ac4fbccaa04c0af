#pragma once
// A grid over the ground plane of the world's static colliders, for short ray queries: the
// broadphase's tree holds the city's huge ground, walls and out-of-bounds volumes beside small
// props, and a wheel's ray would walk dozens of its nodes to find one box. Bullet-side; included
// only by the physics sources.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <vector>

namespace physics {

class StaticGrid {
public:
    // Whether `object` belongs in the grid: a static collider's own object, or a trigger that
    // rides on no body.
    static bool Holds(const btCollisionObject& object);

    // Builds the grid afresh from these objects' broadphase boxes.
    void Build(const std::vector<const btCollisionObject*>& objects);

    // Calls `visit` once for every object whose box overlaps the box from `lo` to `hi`. False
    // when the box spans too many cells to be worth it: the caller then walks the broadphase.
    template <typename Visit>
    bool Query(const btVector3& lo, const btVector3& hi, Visit&& visit) {
        int x0, z0, x1, z1;
        if (!CellRange(lo, hi, x0, z0, x1, z1)) return false;
        ++_query;
        auto test = [&](int i) {
            if (_stamp[static_cast<std::size_t>(i)] == _query) return;
            _stamp[static_cast<std::size_t>(i)] = _query;
            const Entry& e = _entries[static_cast<std::size_t>(i)];
            if (e.lo.x() > hi.x() || e.hi.x() < lo.x() || e.lo.y() > hi.y() || e.hi.y() < lo.y() || e.lo.z() > hi.z() ||
                e.hi.z() < lo.z())
                return;
            visit(e.object);
        };
        for (int z = z0; z <= z1; ++z) {
            for (int x = x0; x <= x1; ++x) {
                const std::size_t cell = static_cast<std::size_t>(z * _nx + x);
                for (std::uint32_t k = _cellStart[cell]; k < _cellStart[cell + 1]; ++k) test(static_cast<int>(_items[k]));
            }
        }
        for (int i : _big) test(i);
        return true;
    }

    std::size_t size() const { return _entries.size(); }

private:
    struct Entry {
        const btCollisionObject* object;
        btVector3 lo, hi;
    };
    // Cells the box covers, clamped to the grid; false when that is more than a query should walk.
    bool CellRange(const btVector3& lo, const btVector3& hi, int& x0, int& z0, int& x1, int& z1) const;

    std::vector<Entry> _entries;
    std::vector<std::uint32_t> _stamp;
    std::uint32_t _query = 0;
    std::vector<std::uint32_t> _cellStart;  // per cell, into _items (one past the last cell too)
    std::vector<std::uint32_t> _items;
    std::vector<int> _big;                   // too large for cells: tested by every query
    btScalar _cell = 16;                     // metres
    btScalar _x0 = 0, _z0 = 0;
    int _nx = 0, _nz = 0;
};

} // namespace physics
