/*
 * Sorts static collision objects into a flat grid over x and z, so that a query need test just the
 * objects near it. Build copies what a test needs into entries, then lists each entry either in
 * the cells its box covers or in the big list. CellRange turns a query box into a range of those
 * cells, or refuses it. Height plays no part in choosing cells. Boxes, poses and layers are
 * copies: RefreshLayers renews the layers, while a moved object needs another Build.
 */
#include "platform/physics/StaticGrid.h"

#include "platform/physics/WorldRecords.h"

#include <algorithm>
#include <cmath>

namespace physics {

namespace {
constexpr btScalar kMinCell = 16;        // metres
// At the smallest cell size this spans 256 * 16 = 4096 m; a longer extent gets larger cells.
constexpr int kMaxCellsPerSide = 256;
constexpr int kMaxCellsPerEntry = 64;    // larger boxes go to the always-tested list
constexpr int kMaxCellsPerQuery = 16;
} // namespace

bool StaticGrid::Holds(const btCollisionObject& object) {
    const auto* r = static_cast<const ObjectRecord*>(object.getUserPointer());
    // An object without a record, one of kind Body, or one whose record has an owner does not
    // belong in the grid.
    return r && r->kind != ObjectRecord::Kind::Body && !r->owner;
}

namespace {
// floor(v) for |v| below 2^22.
int FloorToInt(btScalar v) {
    // The cast cuts towards zero, so negative fractions need one less: -2.5 gives -2, which is
    // above -2.5, hence -3.
    const int i = static_cast<int>(v);
    return i - (static_cast<btScalar>(i) > v ? 1 : 0);
}
} // namespace

// False means the box covers too many cells or is not finite, so the grid gives no range. True
// with x1 below x0 means no cell applies, though the big list still does.
bool StaticGrid::CellRange(const btVector3& lo, const btVector3& hi, int& x0, int& z0, int& x1, int& z1) const {
    if (_nx == 0 || _nz == 0) {
        x0 = z0 = 0;
        x1 = z1 = -1;  // nothing in cells; the big list still gets tested
        return true;
    }
    btScalar ux0, ux1, uz0, uz1;
    if (_perCell != 0) {
        // The same numbers as the division: the product by an exact reciprocal rounds alike.
        ux0 = (lo.x() - _x0) * _perCell, ux1 = (hi.x() - _x0) * _perCell;
        uz0 = (lo.z() - _z0) * _perCell, uz1 = (hi.z() - _z0) * _perCell;
    } else {
        ux0 = (lo.x() - _x0) / _cell, ux1 = (hi.x() - _x0) / _cell;
        uz0 = (lo.z() - _z0) / _cell, uz1 = (hi.z() - _z0) / _cell;
    }
    constexpr btScalar kExact = 4194304.0f;  // 2^22: a float holds the whole part exactly below it
    // Written as a negated "all below" so that NaN, which fails every comparison, also takes the
    // far path.
    if (!(std::fabs(ux0) < kExact && std::fabs(ux1) < kExact && std::fabs(uz0) < kExact && std::fabs(uz1) < kExact))
        return FarCellRange(ux0, ux1, uz0, uz1, x0, z0, x1, z1);
    // The usual case, in whole numbers: the same cells as the floating-point way.
    const int cx0 = FloorToInt(ux0), cx1 = FloorToInt(ux1), cz0 = FloorToInt(uz0), cz1 = FloorToInt(uz1);
    // Counted before clamping, so a 5 by 4 query is refused even where it lies mostly off the
    // grid. Each side can reach about 2^23 cells, and that product needs 64 bits.
    if (static_cast<long long>(cx1 - cx0 + 1) * (cz1 - cz0 + 1) > kMaxCellsPerQuery) return false;
    x0 = std::clamp(cx0, 0, _nx - 1);
    x1 = std::clamp(cx1, 0, _nx - 1);
    z0 = std::clamp(cz0, 0, _nz - 1);
    z1 = std::clamp(cz1, 0, _nz - 1);
    // Wholly outside the grid on one side: no cell holds anything there.
    if (cx1 < 0 || cz1 < 0 || cx0 > _nx - 1 || cz0 > _nz - 1) x1 = x0 - 1;
    return true;
}

bool StaticGrid::FarCellRange(btScalar ux0, btScalar ux1, btScalar uz0, btScalar uz1, int& x0, int& z0, int& x1,
                              int& z1) const {
    // Stays in floating point until clamped, as converting a value too large for int is undefined.
    const btScalar fx0 = std::floor(ux0), fx1 = std::floor(ux1);
    const btScalar fz0 = std::floor(uz0), fz1 = std::floor(uz1);
    if (!std::isfinite(fx0) || !std::isfinite(fx1) || !std::isfinite(fz0) || !std::isfinite(fz1)) return false;
    if ((fx1 - fx0 + 1) * (fz1 - fz0 + 1) > kMaxCellsPerQuery) return false;
    x0 = static_cast<int>(std::clamp<btScalar>(fx0, 0, static_cast<btScalar>(_nx - 1)));
    x1 = static_cast<int>(std::clamp<btScalar>(fx1, 0, static_cast<btScalar>(_nx - 1)));
    z0 = static_cast<int>(std::clamp<btScalar>(fz0, 0, static_cast<btScalar>(_nz - 1)));
    z1 = static_cast<int>(std::clamp<btScalar>(fz1, 0, static_cast<btScalar>(_nz - 1)));
    if (fx1 < 0 || fz1 < 0 || fx0 > static_cast<btScalar>(_nx - 1) || fz0 > static_cast<btScalar>(_nz - 1)) x1 = x0 - 1;
    return true;
}

void StaticGrid::RefreshLayers() {
    for (Entry& e : _entries)
        if (e.collider) e.layer = e.collider->collider->layer();
    // Notes the change count these layers belong to, so that a later difference shows they are
    // stale.
    _layerChanges = engine::GameObject::layerChanges();
}

void StaticGrid::Build(const std::vector<const btCollisionObject*>& objects) {
    _entries.clear();
    _big.clear();
    _items.clear();
    // Starts inside out, so the first box sets both corners.
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
    for (const btCollisionObject* o : objects) {
        const btBroadphaseProxy* proxy = o->getBroadphaseHandle();
        if (!proxy) continue;
        const auto* record = static_cast<const ObjectRecord*>(o->getUserPointer());
        ColliderRecord* collider = record ? record->collider : nullptr;
        const btCollisionShape* shape = o->getCollisionShape();
        btVector3 size(0, 0, 0);
        // Boxes store half extents and spheres their radius in x; other shapes leave the size
        // zero.
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE)
            size = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
        else if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE)
            size.setX(static_cast<const btSphereShape*>(shape)->getRadius());
        const btMatrix3x3& basis = o->getWorldTransform().getBasis();
        // Holds just for a box whose basis is exactly the identity; even a quarter turn clears it.
        bool aligned = shape->getShapeType() == BOX_SHAPE_PROXYTYPE;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                aligned = aligned && basis[row][column] == (row == column ? btScalar(1) : btScalar(0));
        _entries.push_back({proxy->m_aabbMin, proxy->m_aabbMax, o, collider, collider ? collider->collider->layer() : 0,
                            shape->getShapeType(), collider && collider->isTrigger, aligned, o->getWorldTransform().inverse(),
                            size});
        lo.setMin(proxy->m_aabbMin);
        hi.setMax(proxy->m_aabbMax);
    }
    _layerChanges = engine::GameObject::layerChanges();
    _stamp.assign(_entries.size(), 0);
    _query = 0;
    _nx = _nz = 0;
    _cellStart.assign(1, 0);
    if (_entries.empty()) return;

    // Cells of at least kMinCell, no more than kMaxCellsPerSide a side; the box of the small
    // entries only, so one huge volume does not stretch the cells.
    btVector3 smallLo(BT_LARGE_FLOAT, 0, BT_LARGE_FLOAT), smallHi(-BT_LARGE_FLOAT, 0, -BT_LARGE_FLOAT);
    for (const Entry& e : _entries) {
        const btVector3 size = e.hi - e.lo;
        // Skips entries over 16 * 64 = 1024 m along x or z when sizing the grid.
        if (size.x() > kMinCell * kMaxCellsPerEntry || size.z() > kMinCell * kMaxCellsPerEntry) continue;
        smallLo.setMin(e.lo);
        smallHi.setMax(e.hi);
    }
    // Still inside out when every entry was skipped, so the box of all entries is used.
    if (smallLo.x() > smallHi.x()) smallLo = lo, smallHi = hi;
    const btScalar extent = std::max(smallHi.x() - smallLo.x(), smallHi.z() - smallLo.z());
    // An 8192 m extent gives 32 m cells; 1000 m would give about 3.9 and is raised to 16.
    _cell = std::max(kMinCell, extent / kMaxCellsPerSide);
    int exponent = 0;
    // A mantissa of 0.5 marks a power of two, whose reciprocal is exact: 16 is 0.5 * 2^5 and gives
    // 0.0625. A cell of 20 has mantissa 0.625, so 0 is stored and CellRange divides.
    _perCell = std::frexp(_cell, &exponent) == btScalar(0.5) ? btScalar(1) / _cell : btScalar(0);
    _x0 = smallLo.x();
    _z0 = smallLo.z();
    // At least one cell, even when the extent is zero; 100 m in 16 m cells rounds up to 7.
    _nx = std::clamp(static_cast<int>(std::ceil((smallHi.x() - _x0) / _cell)), 1, kMaxCellsPerSide);
    _nz = std::clamp(static_cast<int>(std::ceil((smallHi.z() - _z0) / _cell)), 1, kMaxCellsPerSide);

    // Counting pass, then filling: each cell's items lie together.
    std::vector<std::uint32_t> counts(static_cast<std::size_t>(_nx * _nz), 0);
    // Four numbers per entry, in the order x0, z0, x1, z1, kept so that both passes visit the same
    // cells.
    std::vector<int> ranges(_entries.size() * 4);
    for (std::size_t i = 0; i < _entries.size(); ++i) {
        const Entry& e = _entries[i];
        int x0, z0, x1, z1;
        const btScalar fx0 = std::floor((e.lo.x() - _x0) / _cell), fx1 = std::floor((e.hi.x() - _x0) / _cell);
        const btScalar fz0 = std::floor((e.lo.z() - _z0) / _cell), fz1 = std::floor((e.hi.z() - _z0) / _cell);
        const bool finite = std::isfinite(fx0) && std::isfinite(fx1) && std::isfinite(fz0) && std::isfinite(fz1);
        // A box of 9 by 8 cells makes 72 and goes to the big list, as does one wholly off the
        // grid.
        if (!finite || (fx1 - fx0 + 1) * (fz1 - fz0 + 1) > kMaxCellsPerEntry || fx1 < 0 || fz1 < 0 ||
            fx0 > static_cast<btScalar>(_nx - 1) || fz0 > static_cast<btScalar>(_nz - 1)) {
            _big.push_back(static_cast<std::uint32_t>(i));
            ranges[i * 4] = 1;
            ranges[i * 4 + 2] = 0;  // empty range
            continue;
        }
        x0 = static_cast<int>(std::max<btScalar>(fx0, 0));
        x1 = static_cast<int>(std::min<btScalar>(fx1, static_cast<btScalar>(_nx - 1)));
        z0 = static_cast<int>(std::max<btScalar>(fz0, 0));
        z1 = static_cast<int>(std::min<btScalar>(fz1, static_cast<btScalar>(_nz - 1)));
        // Reaching past the grid's edge: the part outside has no cell, so test it always.
        if (fx0 < 0 || fz0 < 0 || fx1 > static_cast<btScalar>(_nx - 1) || fz1 > static_cast<btScalar>(_nz - 1)) {
            // A box ending exactly on the far edge lands here too: with two 16 m cells, 32 m falls
            // in column 2.
            _big.push_back(static_cast<std::uint32_t>(i));
            ranges[i * 4] = 1;
            ranges[i * 4 + 2] = 0;
            continue;
        }
        ranges[i * 4] = x0, ranges[i * 4 + 1] = z0, ranges[i * 4 + 2] = x1, ranges[i * 4 + 3] = z1;
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) ++counts[static_cast<std::size_t>(z * _nx + x)];
    }
    _cellStart.assign(counts.size() + 1, 0);
    // Running sums: counts 2, 0, 3 give starts 0, 2, 2, 5, so cell c owns the items from
    // _cellStart[c] up to _cellStart[c + 1].
    for (std::size_t c = 0; c < counts.size(); ++c) _cellStart[c + 1] = _cellStart[c] + counts[c];
    _items.assign(_cellStart.back(), 0);
    // A moving write position per cell, copied so that _cellStart keeps the starts.
    std::vector<std::uint32_t> fill(_cellStart.begin(), _cellStart.end() - 1);
    for (std::size_t i = 0; i < _entries.size(); ++i) {
        const int x0 = ranges[i * 4], z0 = ranges[i * 4 + 1], x1 = ranges[i * 4 + 2], z1 = ranges[i * 4 + 3];
        // An entry is listed in each cell it covers, so a query over several cells can meet it
        // more than once. Big entries have an empty x range and write nothing.
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) _items[fill[static_cast<std::size_t>(z * _nx + x)]++] = static_cast<std::uint32_t>(i);
    }
}

} // namespace physics
