/*
 * Turns a list of boxes into a Recast/Detour navigation mesh and answers nearest-point and path
 * queries on it. Build sorts the boxes by rotation, voxelises them into one height field, and
 * narrows that through compact field, regions, contours and polygons to a single Detour tile. The
 * resulting mesh, its query object and the polygon filter live together in Impl, which
 * SamplePosition and FindPath share. Both queries first snap their points with Impl::Nearest.
 * Failures in Build come back as a Result with a message, while the queries answer with an empty
 * value.
 */
#include "platform/nav/NavMesh.h"

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

namespace nav {
namespace {

using engine::Vector3;

// Capacity of the polygon corridor in FindPath; a longer route is cut off here and then handled as
// a partial path.
constexpr int kMaxPathPolygons = 512;
// Upper limit on the corners FindPath returns, with the start point counted as one of them.
constexpr int kMaxCorners = 64;
constexpr unsigned short kWalkFlag = 1;

// The free function is part of the type, so these pointers store no deleter, and each early return
// in Build releases what was allocated so far.
template <typename T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
using Heightfield = std::unique_ptr<rcHeightfield, Freer<rcHeightfield, rcFreeHeightField>>;
using CompactHeightfield = std::unique_ptr<rcCompactHeightfield, Freer<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContourSet = std::unique_ptr<rcContourSet, Freer<rcContourSet, rcFreeContourSet>>;
using PolyMesh = std::unique_ptr<rcPolyMesh, Freer<rcPolyMesh, rcFreePolyMesh>>;
using DetourMesh = std::unique_ptr<dtNavMesh, Freer<dtNavMesh, dtFreeNavMesh>>;
using DetourQuery = std::unique_ptr<dtNavMeshQuery, Freer<dtNavMeshQuery, dtFreeNavMeshQuery>>;

// The eight corners of a box and its twelve triangles.
void AppendBox(const NavBox& box, std::vector<float>& verts, std::vector<int>& tris) {
    // Indices are relative to the vertices already present: the second box appended starts at 24 /
    // 3 = 8.
    const int base = static_cast<int>(verts.size() / 3);
    const Vector3 h = box.size * 0.5f;
    for (int i = 0; i < 8; ++i) {
        // Each bit of i picks the sign on one axis, so i = 5 (binary 101) is the corner +x, -y,
        // +z. kFaces depends on this numbering.
        const Vector3 local{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
        const Vector3 p = box.center + box.rotation * local;
        verts.insert(verts.end(), {p.x, p.y, p.z});
    }
    // Faces by corner bits (x=1, y=2, z=4); the winding does not matter to rasterisation.
    static constexpr std::array<std::array<int, 4>, 6> kFaces{{
        {0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}}};
    // Each face is split along its first diagonal. Six faces give twelve triangles, which must
    // match the twelve area entries Build adds per turned box.
    for (const auto& f : kFaces) {
        tris.insert(tris.end(), {base + f[0], base + f[1], base + f[2]});
        tris.insert(tris.end(), {base + f[0], base + f[2], base + f[3]});
    }
}

// Detour reads three consecutive floats, so this relies on x, y and z lying next to each other in
// Vector3.
float* Ptr(Vector3& v) { return &v.x; }

// |w| is the cosine of half the rotation angle, so this accepts turns of up to about half a degree
// around any axis. The absolute value is needed because q and -q are the same rotation. A box
// turned 90 degrees about the vertical does not count as upright.
bool Upright(const engine::Quaternion& q) { return std::fabs(q.w) > 0.99999f; }

// The cells whose centres lie under an upright box get one span each, from its bottom to its top:
// a building is solid all the way up, not a floor and a roof.
bool FillColumns(rcContext& ctx, rcHeightfield& hf, const rcConfig& cfg, const NavBox& box) {
    const Vector3 lo = box.center - box.size * 0.5f, hi = box.center + box.size * 0.5f;
    // Cell x has its centre at bmin + (x + 0.5) * cs. With 0.6 m cells and a box from 1.0 to 2.0
    // m, the start is ceil(1.67 - 0.5) = 2 and the end floor(3.33 - 0.5) = 2, so only the cell
    // centred at 1.5 m is filled. A box that covers no centre gives x1 < x0 and adds nothing; the
    // limits cut off whatever lies outside the grid.
    const int x0 = std::max(0, static_cast<int>(std::ceil((lo.x - cfg.bmin[0]) / cfg.cs - 0.5f)));
    const int x1 = std::min(cfg.width - 1, static_cast<int>(std::floor((hi.x - cfg.bmin[0]) / cfg.cs - 0.5f)));
    const int z0 = std::max(0, static_cast<int>(std::ceil((lo.z - cfg.bmin[2]) / cfg.cs - 0.5f)));
    const int z1 = std::min(cfg.height - 1, static_cast<int>(std::floor((hi.z - cfg.bmin[2]) / cfg.cs - 0.5f)));
    // Heights round outwards: with 0.2 m cells, 0.3 to 0.5 m becomes 1 to 3. The lower limit of
    // bottom + 1 gives a flat box a span one cell thick.
    const int bottom = std::clamp(static_cast<int>(std::floor((lo.y - cfg.bmin[1]) / cfg.ch)), 0, RC_SPAN_MAX_HEIGHT);
    const int top = std::clamp(static_cast<int>(std::ceil((hi.y - cfg.bmin[1]) / cfg.ch)), bottom + 1, RC_SPAN_MAX_HEIGHT);
    // RC_NULL_AREA still makes the span solid, but not walkable.
    const unsigned char area = box.walkable ? RC_WALKABLE_AREA : RC_NULL_AREA;
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x)
            if (!rcAddSpan(&ctx, hf, x, z, static_cast<unsigned short>(bottom), static_cast<unsigned short>(top), area,
                           cfg.walkableClimb))
                return false;
    return true;
}

} // namespace

// The query keeps a pointer to the mesh. Members are destroyed in reverse order, so mesh must stay
// declared before query.
struct NavMesh::Impl {
    DetourMesh mesh;
    DetourQuery query;
    dtQueryFilter filter;

    // Extents are half sizes of the search box. Detour reports success with a zero reference when
    // the box holds no polygon, hence both checks. On a miss the result is 0 and onMesh is left
    // untouched.
    dtPolyRef Nearest(Vector3 point, Vector3 extents, Vector3& onMesh) const {
        dtPolyRef ref = 0;
        float nearest[3];
        const float centre[3] = {point.x, point.y, point.z};
        const float half[3] = {extents.x, extents.y, extents.z};
        if (dtStatusFailed(query->findNearestPoly(centre, half, &filter, &ref, nearest)) || ref == 0) return 0;
        onMesh = {nearest[0], nearest[1], nearest[2]};
        return ref;
    }
};

NavMesh::NavMesh(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
NavMesh::~NavMesh() = default;

engine::Result<std::shared_ptr<NavMesh>> NavMesh::Build(const std::vector<NavBox>& boxes,
                                                        const NavMeshBuildSettings& s) {
    using R = engine::Result<std::shared_ptr<NavMesh>>;
    // Written as a negated comparison so that NaN is refused too; both sizes are divisors below.
    if (!(s.cellSizeMetres > 0.0f) || !(s.cellHeightMetres > 0.0f)) return R::Fail("cell sizes must be positive");

    // Walkable boxes go in first: a span merged with a higher obstacle then takes the obstacle's area.
    // Upright boxes fill their cells' columns directly; turned ones are rasterised as triangles
    // (which marks only their surfaces, enough for the streets' kerbs and ramps).
    std::vector<const NavBox*> upright;
    std::vector<float> verts;
    std::vector<int> tris;
    std::vector<unsigned char> areas;
    for (bool walkable : {true, false}) {
        for (const NavBox& box : boxes) {
            // Boxes with a non-finite centre or size are skipped without an error, as they would
            // spoil the bounds.
            if (box.walkable != walkable || !box.center.IsFinite() || !box.size.IsFinite()) continue;
            if (Upright(box.rotation)) {
                // These pointers refer into the caller's vector, which must stay unchanged until
                // Build returns.
                upright.push_back(&box);
                continue;
            }
            AppendBox(box, verts, tris);
            areas.insert(areas.end(), 12, walkable ? RC_WALKABLE_AREA : RC_NULL_AREA);
        }
    }
    if (upright.empty() && areas.empty()) return R::Fail("nothing to build a navigation mesh from");

    // Starts inside out so that the first box replaces every limit. rcCalcBounds overwrites both
    // arrays from the first vertex, so it has to run before the upright boxes are merged in.
    float bmin[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    float bmax[3] = {-bmin[0], -bmin[1], -bmin[2]};
    if (!verts.empty()) rcCalcBounds(verts.data(), static_cast<int>(verts.size() / 3), bmin, bmax);
    for (const NavBox* box : upright) {
        const Vector3 lo = box->center - box->size * 0.5f, hi = box->center + box->size * 0.5f;
        const float l[3] = {lo.x, lo.y, lo.z}, h[3] = {hi.x, hi.y, hi.z};
        rcVmin(bmin, l);
        rcVmax(bmax, h);
    }
    // Only x and z are narrowed; the height range still comes from the sources. Equal limits mean
    // no restriction.
    if (s.boundsMin != s.boundsMax) {
        bmin[0] = std::max(bmin[0], s.boundsMin.x);
        bmin[2] = std::max(bmin[2], s.boundsMin.z);
        bmax[0] = std::min(bmax[0], s.boundsMax.x);
        bmax[2] = std::min(bmax[2], s.boundsMax.z);
        if (bmin[0] >= bmax[0] || bmin[2] >= bmax[2]) return R::Fail("the build bounds hold none of the sources");
    }

    rcConfig cfg{};
    cfg.cs = s.cellSizeMetres;
    cfg.ch = s.cellHeightMetres;
    cfg.walkableSlopeAngle = s.maxSlopeDegrees;
    // Rounding is on the cautious side: height and radius go up, climb goes down. The default
    // settings give 9 cells of headroom, 2 of climb and a radius of 1 cell (0.4 / 0.6 rounded up).
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeightMetres / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimbMetres / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadiusMetres / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Region areas are counted in cells: at 0.6 m, 64 cells are about 23 square metres and 400 are
    // 144. Isolated regions below the first are dropped, and those below the second are merged
    // into neighbours where possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    // Six is the most vertices Detour accepts per polygon.
    cfg.maxVertsPerPoly = 6;
    rcVcopy(cfg.bmin, bmin);
    rcVcopy(cfg.bmax, bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // Widened before multiplying so the product cannot overflow an int. A grid of 4000 by 4000
    // cells is just allowed.
    if (static_cast<long long>(cfg.width) * cfg.height > 16'000'000LL) return R::Fail("the navigation grid is too large");

    rcContext ctx(false);
    Heightfield solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return R::Fail("could not make the height field");
    for (const NavBox* box : upright)
        if (!FillColumns(ctx, *solid, cfg, *box)) return R::Fail("could not fill the height field");
    if (!areas.empty() &&
        !rcRasterizeTriangles(&ctx, verts.data(), static_cast<int>(verts.size() / 3), tris.data(), areas.data(),
                              static_cast<int>(areas.size()), *solid, cfg.walkableClimb))
        return R::Fail("could not rasterise the sources");
    // This filter can make spans walkable, while the next two only take that away, so it has to
    // come first.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    CompactHeightfield chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return R::Fail("could not compact the height field");
    // The compact field holds its own data, so the large height field is released before the later
    // stages allocate.
    solid.reset();
    // Pulling the borders in by the agent's radius lets the queries treat the agent as a point.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return R::Fail("could not erode the walkable area");
    // Monotone regions: no distance field, quick on a large open grid.
    if (!rcBuildRegionsMonotone(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return R::Fail("could not build the regions");

    ContourSet contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
        return R::Fail("could not trace the contours");
    PolyMesh pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh))
        return R::Fail("could not build the polygons");
    if (pmesh->npolys == 0) return R::Fail("the sources leave nothing to walk on");
    // Polygons store 16-bit vertex indices, and 0xffff marks an unused slot.
    if (pmesh->nverts >= 0xffff) return R::Fail("the navigation mesh has too many vertices");
    // The query filter passes only polygons that share a flag with it, so without this step no
    // polygon would ever be found.
    for (int i = 0; i < pmesh->npolys; ++i)
        pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    // No detail mesh: the streets are flat, and Detour then triangulates the polygons themselves.
    params.walkableHeight = s.agentHeightMetres;
    params.walkableRadius = s.agentRadiusMetres;
    params.walkableClimb = s.agentClimbMetres;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) return R::Fail("could not make the navigation data");

    auto impl = std::make_unique<Impl>();
    impl->mesh.reset(dtAllocNavMesh());
    // DT_TILE_FREE_DATA makes the mesh the owner of the buffer, to be freed with its tile.
    if (!impl->mesh || dtStatusFailed(impl->mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        // With no mesh to take it over, the buffer is still ours to free.
        if (!impl->mesh) dtFree(data);
        return R::Fail("could not load the navigation data");
    }
    // 2048 is the number of search nodes; a search that uses them up yields the best partial path
    // found.
    impl->query.reset(dtAllocNavMeshQuery());
    if (!impl->query || dtStatusFailed(impl->query->init(impl->mesh.get(), 2048)))
        return R::Fail("could not make the navigation query");
    impl->filter.setIncludeFlags(kWalkFlag);
    impl->filter.setExcludeFlags(0);
    // The constructor is private, so make_shared cannot be used.
    return R::Ok(std::shared_ptr<NavMesh>(new NavMesh(std::move(impl))));
}

std::optional<Vector3> NavMesh::SamplePosition(Vector3 point, float searchMetres) const {
    if (!point.IsFinite() || !(searchMetres > 0.0f)) return std::nullopt;
    Vector3 onMesh;
    if (!_impl->Nearest(point, {searchMetres, 2.0f * searchMetres, searchMetres}, onMesh)) return std::nullopt;
    return onMesh;
}

// The search works in the query object's own node pool despite the const, so calls on one mesh
// must not overlap.
std::vector<Vector3> NavMesh::FindPath(Vector3 from, Vector3 to) const {
    std::vector<Vector3> corners;
    if (!from.IsFinite() || !to.IsFinite()) return corners;
    const Vector3 extents{2.0f, 4.0f, 2.0f};
    Vector3 start, end;
    const dtPolyRef startRef = _impl->Nearest(from, extents, start);
    // A far destination off the mesh (a waypoint on a roof) still leads somewhere: search wider for it.
    dtPolyRef endRef = _impl->Nearest(to, extents, end);
    // Only the destination gets this wider search; a start more than 2 m sideways or 4 m in height
    // from the mesh gives no path.
    if (!endRef) endRef = _impl->Nearest(to, {20.0f, 40.0f, 20.0f}, end);
    if (!startRef || !endRef) return corners;

    std::array<dtPolyRef, kMaxPathPolygons> path{};
    int count = 0;
    if (dtStatusFailed(_impl->query->findPath(startRef, endRef, Ptr(start), Ptr(end), &_impl->filter, path.data(), &count,
                                              kMaxPathPolygons)) ||
        count == 0)
        return corners;
    // A partial path ends at the reachable point nearest the destination.
    if (path[static_cast<std::size_t>(count - 1)] != endRef) {
        // The corridor also ends early when it fills all its slots, and the end point then moves
        // onto the last polygon stored.
        float closest[3];
        if (dtStatusSucceed(_impl->query->closestPointOnPoly(path[static_cast<std::size_t>(count - 1)], Ptr(end), closest,
                                                             nullptr)))
            end = {closest[0], closest[1], closest[2]};
    }
    std::array<float, kMaxCorners * 3> straight{};
    int cornerCount = 0;
    // Writes packed x, y, z triples, beginning with the start point itself; NavMeshAgent skips
    // that first corner.
    if (dtStatusFailed(_impl->query->findStraightPath(Ptr(start), Ptr(end), path.data(), count, straight.data(), nullptr,
                                                      nullptr, &cornerCount, kMaxCorners)))
        return corners;
    corners.reserve(static_cast<std::size_t>(cornerCount));
    for (int i = 0; i < cornerCount; ++i)
        corners.push_back({straight[static_cast<std::size_t>(3 * i)], straight[static_cast<std::size_t>(3 * i + 1)],
                           straight[static_cast<std::size_t>(3 * i + 2)]});
    return corners;
}

// Build makes a single tile, so tile 0 holds every polygon.
int NavMesh::polygonCount() const {
    const dtNavMesh& mesh = *_impl->mesh;
    const dtMeshTile* tile = mesh.getTile(0);
    return tile && tile->header ? tile->header->polyCount : 0;
}

} // namespace nav
