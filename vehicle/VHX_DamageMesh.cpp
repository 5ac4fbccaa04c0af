// The damage component's mesh dent: the per-vertex loop of a collision, the hottest code of the
// damage model. Vertices are looked at in blocks whose bounds rule out a whole block at once.
#include "vehicle/VHX_Damage.h"

#include "platform/carkit/CarController.h"
#include "platform/engine/GameObject.h"
#include "platform/render/MeshFilter.h"

#include <memory>
#include <optional>

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

using engine::Vector3;

namespace {

// 1/√x to about 23 bits (the estimate and one Newton step), the same in the scalar and the
// four-wide form. A capped vertex lands within a few millionths of a millimetre of the cap.
#if defined(__SSE2__)
inline __m128 InverseSqrt4(__m128 x) {
    // The estimate is good to about 12 bits and the step roughly doubles that. A lane holding zero
    // comes out as NaN (zero times infinity), so its result must not be used.
    const __m128 y = _mm_rsqrt_ps(x);
    // y × (1.5 − 0.5 × x × y²)
    return _mm_mul_ps(y, _mm_sub_ps(_mm_set1_ps(1.5f), _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(0.5f), x), _mm_mul_ps(y, y))));
}
// Goes through the same instructions as the wide form, so the leftover vertices of a block are
// capped to the same bits. Only the lowest lane is meaningful.
inline float InverseSqrt(float x) { return _mm_cvtss_f32(InverseSqrt4(_mm_set_ss(x))); }
#else
// Without SSE2 no wide form is built, so there is nothing this has to match bit for bit.
inline float InverseSqrt(float x) { return 1.0f / std::sqrt(x); }
#endif

using Dent = VHX_Damage::DentShape;

// The dent of one vertex, also the reference for the four-wide form below (same operations in
// the same order, so both give the same bits).
inline void DentOne(float& x, float& y, float& z, float ox, float oy, float oz, const Dent& d, float cap2) {
    // The push fades linearly from the contact to the radius. With radius 0.5, impulse 0.8 and
    // push (0, 0, -0.1), a vertex 0.25 away has reach 0.5 and f = 0.5 × 0.8 = 0.4, so it moves
    // 0.04 along -z; at the contact it would move 0.08.
    const float dx = x - d.local.x, dy = y - d.local.y, dz = z - d.local.z;
    const float d2 = dx * dx + dy * dy + dz * dz;
    // Negated so that a NaN distance also leaves the vertex alone, as the ordered comparison in
    // the wide forms does.
    if (!(d2 <= d.radius2)) return;
    float reach = std::sqrt(d2) * d.inverseRadius;
    // Rounding can lift reach just above 1 at the rim, which would move the vertex against the
    // push. The test also turns NaN into 1: with a radius of zero, a vertex exactly at the contact
    // gives 0 × infinity and so stays put.
    reach = reach < 1.0f ? reach : 1.0f;
    const float f = (1.0f - reach) * d.impulse;
    float mx = x + d.push.x * f, my = y + d.push.y * f, mz = z + d.push.z * f;
    // The offset is measured from the original vertex, not from where it was before this dent, so
    // repeated hits add up only as far as the cap.
    const float cx = mx - ox, cy = my - oy, cz = mz - oz;
    const float off2 = cx * cx + cy * cy + cz * cz;
    if (off2 > cap2) {
        // Shortens the offset to the cap and keeps its direction. With cap 0.5 and an offset of
        // 0.6, off2 is 0.36 against 0.25, the scale is 0.5 / 0.6 = 0.833 and the offset becomes
        // 0.5.
        const float scale = d.cap * InverseSqrt(off2);
        mx = ox + cx * scale, my = oy + cy * scale, mz = oz + cz * scale;
    }
    x = mx, y = my, z = mz;
}

#if defined(__SSE2__)
// Four vertices (12 floats) as one register per axis, and back.
inline void LoadFour(const Vector3* v, __m128& X, __m128& Y, __m128& Z) {
    // Relies on Vector3 being three packed floats, so that four of them are 12 floats in a row.
    // The loads are unaligned because a Vector3 array need not start on 16 bytes.
    const float* p = &v->x;
    const __m128 a = _mm_loadu_ps(p), b = _mm_loadu_ps(p + 4), c = _mm_loadu_ps(p + 8);
    // The registers hold a = x0 y0 z0 x1, b = y1 z1 x2 y2 and c = z2 x3 y3 z3. The inner shuffle
    // gathers x2 x2 x3 x3, and the outer one takes x0 and x1 from a and one of each pair.
    X = _mm_shuffle_ps(a, _mm_shuffle_ps(b, c, _MM_SHUFFLE(1, 1, 2, 2)), _MM_SHUFFLE(2, 0, 3, 0));
    // Each inner shuffle makes doubled pairs, here y0 y0 y1 y1 and y2 y2 y3 y3, and the outer one
    // keeps every second value. Z works the same way.
    Y = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 1, 1)), _mm_shuffle_ps(b, c, _MM_SHUFFLE(2, 2, 3, 3)),
                       _MM_SHUFFLE(2, 0, 2, 0));
    Z = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 1, 2, 2)), _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 3, 0, 0)),
                       _MM_SHUFFLE(2, 0, 2, 0));
}
inline void StoreFour(Vector3* v, __m128 X, __m128 Y, __m128 Z) {
    float* p = &v->x;
    // The exact inverse of LoadFour: a becomes x0 y0 z0 x1, b becomes y1 z1 x2 y2 and c becomes z2
    // x3 y3 z3. The two must change together.
    const __m128 a = _mm_shuffle_ps(_mm_unpacklo_ps(X, Y), _mm_shuffle_ps(Z, X, _MM_SHUFFLE(1, 1, 0, 0)), _MM_SHUFFLE(2, 0, 1, 0));
    const __m128 b = _mm_shuffle_ps(_mm_shuffle_ps(Y, Z, _MM_SHUFFLE(1, 1, 1, 1)), _mm_shuffle_ps(X, Y, _MM_SHUFFLE(2, 2, 2, 2)),
                                    _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 c = _mm_shuffle_ps(_mm_shuffle_ps(Z, X, _MM_SHUFFLE(3, 3, 2, 2)), _mm_shuffle_ps(Y, Z, _MM_SHUFFLE(3, 3, 3, 3)),
                                    _MM_SHUFFLE(2, 0, 2, 0));
    _mm_storeu_ps(p, a);
    _mm_storeu_ps(p + 4, b);
    _mm_storeu_ps(p + 8, c);
}
inline float Lowest(__m128 v) {
    // Compares neighbours, then halves: (4, 1, 3, 2) becomes (1, 1, 2, 2), and the lowest lane
    // then holds 1. Highest folds the same way.
    v = _mm_min_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtss_f32(_mm_min_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2))));
}
inline float Highest(__m128 v) {
    v = _mm_max_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtss_f32(_mm_max_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2))));
}
#endif

#if defined(__x86_64__)
// Enables AVX2 for single functions, so the rest of the program still runs on processors without
// it. Whatever carries this mark may be reached only after HasAvx2 has said yes.
#define DS_AVX2 __attribute__((target("avx2")))
// Gives a where the mask is set and b elsewhere; the blend instruction takes its operands the
// other way round.
DS_AVX2 inline __m256 Select8(__m256 mask, __m256 a, __m256 b) { return _mm256_blendv_ps(b, a, mask); }
DS_AVX2 inline void LoadEight(const Vector3* v, __m256& X, __m256& Y, __m256& Z) {
    __m128 x0, y0, z0, x1, y1, z1;
    LoadFour(v, x0, y0, z0);
    LoadFour(v + 4, x1, y1, z1);
    // The upper half comes first in the call, so vertices 0 to 3 end up in the low lanes, matching
    // the order in which DentEight stores them.
    X = _mm256_set_m128(x1, x0), Y = _mm256_set_m128(y1, y0), Z = _mm256_set_m128(z1, z0);
}
DS_AVX2 inline float Lowest8(__m256 v) { return Lowest(_mm_min_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1))); }
DS_AVX2 inline float Highest8(__m256 v) { return Highest(_mm_max_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1))); }

// Eight vertices at a time on processors with AVX2 (the same operations as the four-wide form);
// returns how many it took, their bounds merged into `box`.
DS_AVX2 std::size_t DentEight(Vector3* damaged, const Vector3* original, std::size_t n,
                                                      const Dent& d, float cap2, VHX_Damage::Block& box) {
    const __m256 lx = _mm256_set1_ps(d.local.x), ly = _mm256_set1_ps(d.local.y), lz = _mm256_set1_ps(d.local.z);
    const __m256 px = _mm256_set1_ps(d.push.x), py = _mm256_set1_ps(d.push.y), pz = _mm256_set1_ps(d.push.z);
    const __m256 invR = _mm256_set1_ps(d.inverseRadius), r2 = _mm256_set1_ps(d.radius2), one = _mm256_set1_ps(1.0f);
    const __m256 impulse = _mm256_set1_ps(d.impulse), cap = _mm256_set1_ps(d.cap), capSq = _mm256_set1_ps(cap2);
    const __m256 half = _mm256_set1_ps(0.5f), threeHalves = _mm256_set1_ps(1.5f);
    // Starts from the caller's box in every lane, so if fewer than eight vertices are given the
    // loop never runs and the same box comes back.
    __m256 loX = _mm256_set1_ps(box.lo.x), loY = _mm256_set1_ps(box.lo.y), loZ = _mm256_set1_ps(box.lo.z);
    __m256 hiX = _mm256_set1_ps(box.hi.x), hiY = _mm256_set1_ps(box.hi.y), hiZ = _mm256_set1_ps(box.hi.z);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256 X, Y, Z;
        LoadEight(damaged + i, X, Y, Z);
        const __m256 dx = _mm256_sub_ps(X, lx), dy = _mm256_sub_ps(Y, ly), dz = _mm256_sub_ps(Z, lz);
        const __m256 d2 = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_mul_ps(dy, dy)), _mm256_mul_ps(dz, dz));
        const __m256 in = _mm256_cmp_ps(d2, r2, _CMP_LE_OS);
        // With no vertex in reach, neither the originals are loaded nor anything stored, but the
        // positions still count towards the bounds below.
        if (_mm256_movemask_ps(in) != 0) {
            __m256 OX, OY, OZ;
            LoadEight(original + i, OX, OY, OZ);
            // Lanes out of reach are zeroed before the root, and their result is dropped at the
            // end. The order of the operands of min matters: on NaN it returns the second, which
            // gives 1 just as DentOne does.
            const __m256 reach = _mm256_min_ps(_mm256_mul_ps(_mm256_sqrt_ps(_mm256_and_ps(in, d2)), invR), one);
            const __m256 f = _mm256_mul_ps(_mm256_sub_ps(one, reach), impulse);
            __m256 mx = _mm256_add_ps(X, _mm256_mul_ps(px, f)), my = _mm256_add_ps(Y, _mm256_mul_ps(py, f)),
                   mz = _mm256_add_ps(Z, _mm256_mul_ps(pz, f));
            const __m256 cx = _mm256_sub_ps(mx, OX), cy = _mm256_sub_ps(my, OY), cz = _mm256_sub_ps(mz, OZ);
            const __m256 off2 = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(cx, cx), _mm256_mul_ps(cy, cy)), _mm256_mul_ps(cz, cz));
            const __m256 over = _mm256_cmp_ps(off2, capSq, _CMP_GT_OS);
            if (_mm256_movemask_ps(over) != 0) {
                // Lanes within the cap get 1 instead of their own value, which may be zero, so the
                // inverse root stays finite there. Their scaled positions are then discarded by
                // the mask.
                const __m256 s2 = Select8(over, off2, one);
                const __m256 y = _mm256_rsqrt_ps(s2);
                // The same estimate and step as InverseSqrt4, written in the same order; a
                // different grouping could change the last bits.
                const __m256 inv = _mm256_mul_ps(y, _mm256_sub_ps(threeHalves, _mm256_mul_ps(_mm256_mul_ps(half, s2), _mm256_mul_ps(y, y))));
                const __m256 scale = _mm256_mul_ps(cap, inv);
                mx = Select8(over, _mm256_add_ps(OX, _mm256_mul_ps(cx, scale)), mx);
                my = Select8(over, _mm256_add_ps(OY, _mm256_mul_ps(cy, scale)), my);
                mz = Select8(over, _mm256_add_ps(OZ, _mm256_mul_ps(cz, scale)), mz);
            }
            // Vertices out of reach get their own old values back, so storing all eight leaves
            // them unchanged.
            X = Select8(in, mx, X), Y = Select8(in, my, Y), Z = Select8(in, mz, Z);
            StoreFour(damaged + i, _mm256_castps256_ps128(X), _mm256_castps256_ps128(Y), _mm256_castps256_ps128(Z));
            StoreFour(damaged + i + 4, _mm256_extractf128_ps(X, 1), _mm256_extractf128_ps(Y, 1), _mm256_extractf128_ps(Z, 1));
        }
        // Every lane counts, moved or not, because the box must cover the whole block and not just
        // the dented part.
        loX = _mm256_min_ps(loX, X), loY = _mm256_min_ps(loY, Y), loZ = _mm256_min_ps(loZ, Z);
        hiX = _mm256_max_ps(hiX, X), hiY = _mm256_max_ps(hiY, Y), hiZ = _mm256_max_ps(hiZ, Z);
    }
    box = {{Lowest8(loX), Lowest8(loY), Lowest8(loZ)}, {Highest8(hiX), Highest8(hiY), Highest8(hiZ)}};
    return i;
}

bool HasAvx2() {
    // Asked once and kept. The initialization of a local static is thread-safe, so the main thread
    // and a worker may both get here first.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#undef DS_AVX2
#endif

// One block of the damaged copy, eight or four vertices at a time where the processor allows;
// returns the block's new bounds.
VHX_Damage::Block DentBlock(Vector3* damaged, const Vector3* original, std::size_t n, const Dent& d) {
    // No cap: nothing is ever beyond it.
    const float cap2 = d.cap > 0.0f ? d.cap2 : std::numeric_limits<float>::infinity();
    std::size_t i = 0;
    // Needs at least one vertex, which MakeDent ensures. The box starts from the first vertex
    // before it is moved, so it may be slightly larger than the dented block. That can cost a
    // needless look later but cannot hide a vertex.
    VHX_Damage::Block box{damaged[0], damaged[0]};
#if defined(__x86_64__)
    // Must come before the four-wide loop, which carries on from its index and its box. A block of
    // 15 vertices is handled as 8, then 4, then 3 on such a processor.
    if (HasAvx2()) i = DentEight(damaged, original, n, d, cap2, box);
#endif
#if defined(__SSE2__)
    const __m128 lx = _mm_set1_ps(d.local.x), ly = _mm_set1_ps(d.local.y), lz = _mm_set1_ps(d.local.z);
    const __m128 px = _mm_set1_ps(d.push.x), py = _mm_set1_ps(d.push.y), pz = _mm_set1_ps(d.push.z);
    const __m128 invR = _mm_set1_ps(d.inverseRadius), r2 = _mm_set1_ps(d.radius2), one = _mm_set1_ps(1.0f);
    const __m128 impulse = _mm_set1_ps(d.impulse), cap = _mm_set1_ps(d.cap), capSq = _mm_set1_ps(cap2);
    // Chooses per lane with plain bit operations, because the blend instruction is not part of
    // SSE2.
    auto select = [](__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); };
    __m128 loX = _mm_set1_ps(box.lo.x), loY = _mm_set1_ps(box.lo.y), loZ = _mm_set1_ps(box.lo.z);
    __m128 hiX = _mm_set1_ps(box.hi.x), hiY = _mm_set1_ps(box.hi.y), hiZ = _mm_set1_ps(box.hi.z);
    // After the eight-wide form at most one round is left; without it, this loop takes the bulk of
    // the block.
    for (; i + 4 <= n; i += 4) {
        __m128 X, Y, Z;
        LoadFour(damaged + i, X, Y, Z);
        const __m128 dx = _mm_sub_ps(X, lx), dy = _mm_sub_ps(Y, ly), dz = _mm_sub_ps(Z, lz);
        const __m128 d2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
        const __m128 in = _mm_cmple_ps(d2, r2);
        if (_mm_movemask_ps(in) != 0) {
            __m128 OX, OY, OZ;
            LoadFour(original + i, OX, OY, OZ);
            const __m128 reach = _mm_min_ps(_mm_mul_ps(_mm_sqrt_ps(_mm_and_ps(in, d2)), invR), one);
            const __m128 f = _mm_mul_ps(_mm_sub_ps(one, reach), impulse);
            __m128 mx = _mm_add_ps(X, _mm_mul_ps(px, f)), my = _mm_add_ps(Y, _mm_mul_ps(py, f)), mz = _mm_add_ps(Z, _mm_mul_ps(pz, f));
            const __m128 cx = _mm_sub_ps(mx, OX), cy = _mm_sub_ps(my, OY), cz = _mm_sub_ps(mz, OZ);
            const __m128 off2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(cx, cx), _mm_mul_ps(cy, cy)), _mm_mul_ps(cz, cz));
            const __m128 over = _mm_cmpgt_ps(off2, capSq);
            if (_mm_movemask_ps(over) != 0) {
                // The lanes within the cap pass 1 through the inverse root for the same reason as
                // in DentEight.
                const __m128 scale = _mm_mul_ps(cap, InverseSqrt4(select(over, off2, one)));
                mx = select(over, _mm_add_ps(OX, _mm_mul_ps(cx, scale)), mx);
                my = select(over, _mm_add_ps(OY, _mm_mul_ps(cy, scale)), my);
                mz = select(over, _mm_add_ps(OZ, _mm_mul_ps(cz, scale)), mz);
            }
            X = select(in, mx, X), Y = select(in, my, Y), Z = select(in, mz, Z);
            StoreFour(damaged + i, X, Y, Z);
        }
        loX = _mm_min_ps(loX, X), loY = _mm_min_ps(loY, Y), loZ = _mm_min_ps(loZ, Z);
        hiX = _mm_max_ps(hiX, X), hiY = _mm_max_ps(hiY, Y), hiZ = _mm_max_ps(hiZ, Z);
    }
    box = {{Lowest(loX), Lowest(loY), Lowest(loZ)}, {Highest(hiX), Highest(hiY), Highest(hiZ)}};
#endif
    // Takes the up to three vertices the four-wide loop leaves, or the whole block where no wide
    // form is built.
    for (; i < n; ++i) {
        Vector3& v = damaged[i];
        DentOne(v.x, v.y, v.z, original[i].x, original[i].y, original[i].z, d, cap2);
        box.lo = {std::min(box.lo.x, v.x), std::min(box.lo.y, v.y), std::min(box.lo.z, v.z)};
        box.hi = {std::max(box.hi.x, v.x), std::max(box.hi.y, v.y), std::max(box.hi.z, v.z)};
    }
    return box;
}

} // namespace

// The entry point for one collision: records the dent on the calling thread and either queues it
// or applies it at once. The vertex copies have to exist first, so they are set up here when there
// are none yet.
void VHX_Damage::DamageMesh(float impulse) {
    if (!Ready()) return;
    if (_meshCopies == 0) CheckMeshData();
    // With workers on (or still busy with earlier dents, which this one must follow) the main
    // thread only records the dent; the frame hands the recorded dents to the strand at once.
    const bool onWorker = Threaded() || workerBusy();
    DentRequest dent = RecordDent(impulse, onWorker);
    if (onWorker)
        _recordedDents.push_back(std::move(dent));
    else
        MakeDent(*_shared, dent, {});
}

// Gathers everything that needs the engine's objects (transforms, filters, meshes), so that
// MakeDent can run on a worker with plain data alone.
VHX_Damage::DentRequest VHX_Damage::RecordDent(float impulse, bool onWorker) {
    DentRequest r;
    const engine::Transform& root = carController()->transform();
    const Vector3 point = contactPoint.point;
    // The push points from the contact towards the root's origin. For a contact at (0, 0, 2) in
    // root space it is (0, 0, -1); with a multiplier of 1 the push becomes (0, 0, -0.1) per unit
    // of impulse.
    const Vector3 direction = -root.InverseTransformPoint(point).normalized();
    r.shape.push = direction * (deformationMultiplier / 10.0f);
    r.shape.impulse = impulse;
    r.shape.radius = deformationRadius;
    r.shape.radius2 = deformationRadius * deformationRadius;
    // The squares and the inverse are worked out once per dent, which spares the vertex loop a
    // division and lets it reject vertices without a root.
    r.shape.inverseRadius = 1.0f / deformationRadius;
    r.shape.cap = maximumDamage;
    r.shape.cap2 = maximumDamage * maximumDamage;
    if (_octreeAsked.size() < meshFilters.size()) _octreeAsked.resize(meshFilters.size(), false);
    r.targets.reserve(meshFilters.size());
    for (std::size_t m = 0; m < meshFilters.size(); ++m) {
        render::MeshFilter* filter = meshFilters[m].Get();
        render::Mesh* mesh = filter ? filter->mesh() : nullptr;
        // Missing and inactive meshes get no target. Targets are therefore packed, and each
        // carries its own index m, which must match the position in the vertex copies and the
        // octree list.
        if (!mesh || !filter->gameObject().activeSelf()) continue;
        DentRequest::Target& t = r.targets.emplace_back();
        t.mesh = m;
        t.local = filter->transform().InverseTransformPoint(point);
        // Only the first dent that meets a mesh brings what its octree is built from; later ones
        // rely on that tree. Dents must therefore be made in the order they were recorded.
        if (_octreeAsked[m]) continue;
        // The octree holds the vertices the mesh shows now. A worker gets a copy of them; the
        // main thread builds from the mesh's own array at once.
        _octreeAsked[m] = true;
        t.boundsMin = mesh->boundsMin();
        t.boundsMax = mesh->boundsMax();
        // The main-thread form is a pointer without an owner. It stays valid only because
        // DamageMesh applies the dent before it returns; a queued dent needs the copy.
        t.octreeFrom = onWorker ? std::make_shared<const std::vector<Vector3>>(mesh->vertices())
                                : std::shared_ptr<const std::vector<Vector3>>(std::shared_ptr<void>(), &mesh->vertexView());
    }
    return r;
}

void VHX_Damage::MakeDent(Shared& shared, const DentRequest& r, const engine::CancellationToken& token) {
    Dent dent = r.shape;
    for (const DentRequest::Target& t : r.targets) {
        // Nothing of a destroyed car is changed any more.
        if (token.IsCancellationRequested()) return;
        // Built before the lock is taken, so the slow insertion of every vertex does not hold up
        // others who need the copies.
        std::optional<VHX_Octree> built;
        if (t.octreeFrom) {
            built.emplace(t.boundsMin, t.boundsMax);
            for (const Vector3& v : *t.octreeFrom) built->Insert(v);
        }
        dent.local = t.local;

        // Held for one mesh at a time and released between targets. It covers the octrees, the
        // blocks and both vertex copies.
        std::lock_guard lock(shared.copyLock);
        if (t.mesh >= shared.octrees.size()) shared.octrees.resize(t.mesh + 1);
        if (built) shared.octrees[t.mesh] = std::move(built);
        // Hit when the nearest vertex is in reach, that is when any vertex is.
        const std::optional<VHX_Octree>& tree = shared.octrees[t.mesh];
        // Without a tree, or with no vertex of it in reach, the mesh is passed over before any of
        // its blocks are touched.
        if (!tree || !tree->AnyWithin(dent.local, dent.radius2)) continue;
        const std::size_t m = t.mesh;
        if (m >= shared.damagedMeshData.size() || m >= shared.originalMeshData.size()) continue;
        std::vector<Vector3>& damaged = shared.damagedMeshData[m].meshVerts;
        const std::vector<Vector3>& original = shared.originalMeshData[m].meshVerts;
        // Damaged and original vertices are paired by index, so only the length they share is
        // dented.
        const std::size_t count = std::min(damaged.size(), original.size());
        std::vector<Block>& blocks = Blocks(shared, m, damaged);
        shared.Touch(m);
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            Block& block = blocks[b];
            // Every vertex of the block is at least this far away: none of them is in reach.
            if (VHX_Octree::SqrDistanceToBox(block.lo, block.hi, dent.local) > dent.radius2) continue;
            const std::size_t first = b * kBlockSize;
            // Blocks are counted from the damaged copy; should the original be shorter, the
            // remaining blocks have no partner. Stopping here also keeps the subtraction below
            // from wrapping round.
            if (first >= count) break;
            const std::size_t n = std::min(kBlockSize, count - first);
            // The new bounds replace the old ones at once, because moved vertices may have left
            // the old box and the next dent would then skip them wrongly.
            block = DentBlock(damaged.data() + first, original.data() + first, n, dent);
        }
    }
}

// Needs at least one vertex, since the lanes are seeded from real positions and not from
// infinities.
VHX_Damage::Block VHX_Damage::BoundsOf(const Vector3* vertices, std::size_t n) {
    // Eight running minima and maxima per axis, merged at the end.
    constexpr std::size_t kLanes = 8;
    float lo[3][kLanes], hi[3][kLanes];
    for (std::size_t k = 0; k < kLanes; ++k) {
        // With fewer than eight vertices the spare lanes repeat the first one, which cannot widen
        // the box. For three vertices, lanes 3 to 7 all hold vertex 0.
        const Vector3 v = vertices[k < n ? k : 0];
        lo[0][k] = hi[0][k] = v.x, lo[1][k] = hi[1][k] = v.y, lo[2][k] = hi[2][k] = v.z;
    }
    std::size_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        for (std::size_t k = 0; k < kLanes; ++k) {
            const Vector3 v = vertices[i + k];
            lo[0][k] = v.x < lo[0][k] ? v.x : lo[0][k], hi[0][k] = v.x > hi[0][k] ? v.x : hi[0][k];
            lo[1][k] = v.y < lo[1][k] ? v.y : lo[1][k], hi[1][k] = v.y > hi[1][k] ? v.y : hi[1][k];
            lo[2][k] = v.z < lo[2][k] ? v.z : lo[2][k], hi[2][k] = v.z > hi[2][k] ? v.z : hi[2][k];
        }
    }
    Block b{{lo[0][0], lo[1][0], lo[2][0]}, {hi[0][0], hi[1][0], hi[2][0]}};
    for (std::size_t k = 1; k < kLanes; ++k) {
        b.lo = {std::min(b.lo.x, lo[0][k]), std::min(b.lo.y, lo[1][k]), std::min(b.lo.z, lo[2][k])};
        b.hi = {std::max(b.hi.x, hi[0][k]), std::max(b.hi.y, hi[1][k]), std::max(b.hi.z, hi[2][k])};
    }
    // Up to seven vertices remain after the full groups. When n is below eight, this loop is the
    // one that reads them all.
    for (; i < n; ++i) {
        const Vector3 v = vertices[i];
        b.lo = {std::min(b.lo.x, v.x), std::min(b.lo.y, v.y), std::min(b.lo.z, v.z)};
        b.hi = {std::max(b.hi.x, v.x), std::max(b.hi.y, v.y), std::max(b.hi.z, v.z)};
    }
    return b;
}

// The caller must hold the copy lock. The returned reference is good only until the list is
// assigned anew, so it should not be kept past that lock.
std::vector<VHX_Damage::Block>& VHX_Damage::Blocks(Shared& shared, std::size_t mesh, const std::vector<Vector3>& damaged) {
    // Rebuilt whenever the copies were replaced (set-up, repair, a loaded record).
    if (shared.blocksRevision != shared.copiesRevision || shared.blocks.size() != shared.damagedMeshData.size()) {
        // Only empties the lists; each mesh gets its bounds when a dent first reaches it, so
        // meshes that are never hit cost nothing.
        shared.blocks.assign(shared.damagedMeshData.size(), {});
        shared.blocksRevision = shared.copiesRevision;
    }
    std::vector<Block>& blocks = shared.blocks[mesh];
    // Rounds up, so a last, partly filled block is counted: with blocks of 64, for instance, 130
    // vertices would need 3. An empty mesh needs none.
    const std::size_t wanted = (damaged.size() + kBlockSize - 1) / kBlockSize;
    // A matching count means the bounds are current, as MakeDent refreshes each block it dents and
    // replaced copies empty the list above.
    if (blocks.size() != wanted) {
        blocks.clear();
        for (std::size_t first = 0; first < damaged.size(); first += kBlockSize)
            blocks.push_back(BoundsOf(damaged.data() + first, std::min(kBlockSize, damaged.size() - first)));
    }
    return blocks;
}
