#pragma once
// A grid over the ground plane of the world's static colliders, for short ray queries: the
// broadphase's tree holds the city's huge ground, walls and out-of-bounds volumes beside small
// props, and a wheel's ray would walk dozens of its nodes to find one box. Bullet-side; included
// only by the physics sources.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <vector>

namespace physics {

struct ColliderRecord;

class StaticGrid {
public:
    // One static object as a ray sees it. Statics stand still between builds (moving one makes
    // the world build the grid again), so its pose into its own frame is worked out once here.
    struct Entry {
        const btCollisionObject* object;
        ColliderRecord* collider;
        btVector3 lo, hi;   // its broadphase box
        btTransform toLocal;  // world into the object's frame
        btVector3 size;       // a box's half extents (margin included), a sphere's radius in x
        int shapeType;
        bool trigger;
        bool aligned;  // a box turned not at all: its frame is the world's, moved by toLocal's origin
    };

    // Whether `object` belongs in the grid: a static collider's own object, or a trigger that
    // rides on no body.
    static bool Holds(const btCollisionObject& object);

    // Builds the grid afresh from these objects' broadphase boxes.
    void Build(const std::vector<const btCollisionObject*>& objects);

    // Calls `visit` once for every entry whose box overlaps the box from `lo` to `hi`, triggers
    // only `withTriggers`. False when the box spans too many cells to be worth it: the caller then
    // walks the broadphase.
    template <typename Visit>
    bool Query(const btVector3& lo, const btVector3& hi, bool withTriggers, Visit&& visit) {
        int x0, z0, x1, z1;
        if (!CellRange(lo, hi, x0, z0, x1, z1)) return false;
        auto meets = [&](const Entry& e) {
            return (withTriggers || !e.trigger) && !(e.lo.x() > hi.x() || e.hi.x() < lo.x() || e.lo.y() > hi.y() ||
                                                     e.hi.y() < lo.y() || e.lo.z() > hi.z() || e.hi.z() < lo.z());
        };
        if (x0 == x1 && z0 == z1) {
            // One cell lists each entry once.
            const std::size_t cell = static_cast<std::size_t>(z0 * _nx + x0);
            for (std::uint32_t k = _cellStart[cell]; k < _cellStart[cell + 1]; ++k) {
                const Entry& e = _entries[_items[k]];
                if (meets(e)) visit(e);
            }
        } else {
            ++_query;
            for (int z = z0; z <= z1; ++z) {
                for (int x = x0; x <= x1; ++x) {
                    const std::size_t cell = static_cast<std::size_t>(z * _nx + x);
                    for (std::uint32_t k = _cellStart[cell]; k < _cellStart[cell + 1]; ++k) {
                        const std::uint32_t i = _items[k];
                        if (_stamp[i] == _query) continue;
                        _stamp[i] = _query;
                        if (meets(_entries[i])) visit(_entries[i]);
                    }
                }
            }
        }
        // The large ones lie in no cell.
        for (std::uint32_t i : _big)
            if (meets(_entries[i])) visit(_entries[i]);
        return true;
    }

    std::size_t size() const { return _entries.size(); }

private:
    // Cells the box covers, clamped to the grid; false when that is more than a query should walk.
    bool CellRange(const btVector3& lo, const btVector3& hi, int& x0, int& z0, int& x1, int& z1) const;
    // The same from the box's corners in cell units, for corners far off (or not finite).
    [[gnu::noinline]] bool FarCellRange(btScalar ux0, btScalar ux1, btScalar uz0, btScalar uz1, int& x0, int& z0, int& x1,
                                        int& z1) const;

    std::vector<Entry> _entries;
    std::vector<std::uint32_t> _stamp;
    std::uint32_t _query = 0;
    std::vector<std::uint32_t> _cellStart;  // per cell, into _items (one past the last cell too)
    std::vector<std::uint32_t> _items;
    std::vector<std::uint32_t> _big;         // too large for cells: tested by every query
    btScalar _cell = 16;                     // metres
    btScalar _x0 = 0, _z0 = 0;
    int _nx = 0, _nz = 0;
};

} // namespace physics
