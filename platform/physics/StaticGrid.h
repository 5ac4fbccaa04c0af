#pragma once
// A grid over the ground plane of the world's static colliders, for short ray queries: the
// broadphase's tree holds the city's huge ground, walls and out-of-bounds volumes beside small
// props, and a wheel's ray would walk dozens of its nodes to find one box. Bullet-side; included
// only by the physics sources.
#include "platform/engine/GameObject.h"

#include <btBulletDynamicsCommon.h>
#include <xmmintrin.h>

#include <cstdint>
#include <vector>

namespace physics {

struct ColliderRecord;

class StaticGrid {
public:
    // One static object as a ray sees it. Statics stand still between builds (moving one makes
    // the world build the grid again), so its pose into its own frame is worked out once here.
    struct Entry {
        btVector3 lo, hi;  // its broadphase box
        const btCollisionObject* object;
        ColliderRecord* collider;
        int layer;  // its object's, kept up to date by SyncLayers
        int shapeType;
        bool trigger;
        bool aligned;  // a box turned not at all: its frame is the world's, moved by toLocal's origin
        btTransform toLocal;  // world into the object's frame
        btVector3 size;       // a box's half extents (margin included), a sphere's radius in x
    };

    // Whether `object` belongs in the grid: a static collider's own object, or a trigger that
    // rides on no body.
    static bool Holds(const btCollisionObject& object);

    // Builds the grid afresh from these objects' broadphase boxes.
    void Build(const std::vector<const btCollisionObject*>& objects);
    // The entries' layers read again when some object's layer has changed since they were read.
    void SyncLayers() {
        if (_layerChanges != engine::GameObject::layerChanges()) RefreshLayers();
    }

    // Calls `visit` once for every entry whose box overlaps the box from `lo` to `hi`, triggers
    // only `withTriggers`. False when the box spans too many cells to be worth it: the caller then
    // walks the broadphase.
    template <typename Visit>
    bool Query(const btVector3& lo, const btVector3& hi, bool withTriggers, Visit&& visit) {
        int x0, z0, x1, z1;
        if (!CellRange(lo, hi, x0, z0, x1, z1)) return false;
        const __m128 queryLo = _mm_loadu_ps(&lo.x()), queryHi = _mm_loadu_ps(&hi.x());
        auto meets = [&](const Entry& e) {
            if (e.trigger && !withTriggers) return false;
            // Apart along x, y or z (the fourth lane is not a coordinate).
            const __m128 apart = _mm_or_ps(_mm_cmpgt_ps(_mm_loadu_ps(&e.lo.x()), queryHi),
                                           _mm_cmplt_ps(_mm_loadu_ps(&e.hi.x()), queryLo));
            return (_mm_movemask_ps(apart) & 7) == 0;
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
    [[gnu::noinline]] void RefreshLayers();
    // Cells the box covers, clamped to the grid; false when that is more than a query should walk.
    bool CellRange(const btVector3& lo, const btVector3& hi, int& x0, int& z0, int& x1, int& z1) const;
    // The same from the box's corners in cell units, for corners far off (or not finite).
    [[gnu::noinline]] bool FarCellRange(btScalar ux0, btScalar ux1, btScalar uz0, btScalar uz1, int& x0, int& z0, int& x1,
                                        int& z1) const;

    std::vector<Entry> _entries;
    std::uint32_t _layerChanges = 0;  // engine::GameObject::layerChanges() when the layers were read
    std::vector<std::uint32_t> _stamp;
    std::uint32_t _query = 0;
    std::vector<std::uint32_t> _cellStart;  // per cell, into _items (one past the last cell too)
    std::vector<std::uint32_t> _items;
    std::vector<std::uint32_t> _big;         // too large for cells: tested by every query
    btScalar _cell = 16;                     // metres
    btScalar _perCell = 0;  // 1/_cell when that is exact (a power of two), so a product divides; else 0
    btScalar _x0 = 0, _z0 = 0;
    int _nx = 0, _nz = 0;
};

} // namespace physics
