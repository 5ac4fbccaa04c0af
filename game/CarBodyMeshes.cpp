/*
 * Generates a car's bodywork and tyres as meshes in code, sized from its tuning. Each shape is
 * gathered in a MeshBuilder whose contents are moved into a new object's mesh, so a builder serves
 * one mesh and is spent afterwards. Build makes the panels first and then hangs a tyre on each
 * wheel the car's controller reports, so the controller and its wheels have to exist before the
 * call. A second call on the same car adds a second set, as nothing looks for an earlier one.
 */
#include "game/CarBodyMeshes.h"

#include "platform/carkit/CarController.h"
#include "platform/carkit/DetachablePart.h"
#include "platform/carkit/WheelCollider.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Mathf.h"
#include "platform/render/MeshFilter.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace game {
namespace {

using engine::Vector3;

// Vertices and triangles being gathered for one mesh.
struct MeshBuilder {
    std::vector<Vector3> vertices;
    std::vector<std::uint32_t> triangles;

    // A flat grid from `corner` along `u` and `v` (their lengths are the sides).
    void Grid(Vector3 corner, Vector3 u, Vector3 v, float spacing) {
        // Rounding up keeps the gap at or below `spacing`, and the extra 1 turns cells into
        // vertices: a 0.34 m side at 0.04 gives 8.5, so 9 cells and 10 vertices about 0.038 m
        // apart. The minimum of 2 keeps nu - 1 and nv - 1 from being zero divisors when a side has
        // no length.
        const int nu = std::max(2, static_cast<int>(std::ceil(u.magnitude() / spacing)) + 1);
        const int nv = std::max(2, static_cast<int>(std::ceil(v.magnitude() / spacing)) + 1);
        // Triangle indices count from the start of the whole mesh, so a grid added after others is
        // shifted by the vertices already there.
        const auto first = static_cast<std::uint32_t>(vertices.size());
        for (int i = 0; i < nu; ++i)
            for (int j = 0; j < nv; ++j)
                vertices.push_back(corner + u * (static_cast<float>(i) / static_cast<float>(nu - 1)) +
                                   v * (static_cast<float>(j) / static_cast<float>(nv - 1)));
        for (int i = 0; i + 1 < nu; ++i) {
            for (int j = 0; j + 1 < nv; ++j) {
                // Vertices run along v first, so a + 1 is the next one along v and a + nv the next
                // along u.
                const std::uint32_t a = first + static_cast<std::uint32_t>(i * nv + j), b = a + static_cast<std::uint32_t>(nv);
                triangles.insert(triangles.end(), {a, a + 1, b, b, a + 1, b + 1});
            }
        }
    }
    // The six faces of a box around the origin.
    void Box(Vector3 size, float spacing) {
        const Vector3 e = size * 0.5f;
        const Vector3 x{size.x, 0, 0}, y{0, size.y, 0}, z{0, 0, size.z};
        // The order of the two sides sets the winding, and swapping them turns a face over. In
        // these six calls v cross u points away from the box: for the rear, y cross x gives -z.
        Grid({-e.x, -e.y, -e.z}, x, y, spacing);  // rear
        Grid({-e.x, -e.y, e.z}, y, x, spacing);   // front
        Grid({-e.x, -e.y, -e.z}, z, x, spacing);  // floor
        Grid({-e.x, e.y, -e.z}, x, z, spacing);   // roof
        Grid({-e.x, -e.y, -e.z}, y, z, spacing);  // left
        Grid({e.x, -e.y, -e.z}, z, y, spacing);   // right
    }
    // A ring tyre about the local x axis.
    void Tyre(float radius, float width) {
        constexpr int kSegments = 36, kRings = 8;
        const auto first = static_cast<std::uint32_t>(vertices.size());
        for (int r = 0; r < kRings; ++r) {
            // The rings reach from edge to edge: a width of 0.24 runs from -0.12 to 0.12 in 7
            // steps of about 0.034.
            const float x = -width * 0.5f + width * static_cast<float>(r) / (kRings - 1);
            for (int s = 0; s < kSegments; ++s) {
                const float a = 2.0f * engine::Mathf::PI * static_cast<float>(s) / kSegments;
                vertices.push_back({x, radius * std::sin(a), radius * std::cos(a)});
            }
        }
        for (int r = 0; r + 1 < kRings; ++r)
            for (int s = 0; s < kSegments; ++s) {
                const std::uint32_t a = first + static_cast<std::uint32_t>(r * kSegments + s);
                // The modulo joins segment 35 back to segment 0, so the ring closes without a
                // doubled row of vertices.
                const std::uint32_t b = first + static_cast<std::uint32_t>(r * kSegments + (s + 1) % kSegments);
                triangles.insert(triangles.end(), {a, b, a + kSegments, b, b + kSegments, a + kSegments});
            }
    }
};

// Vertices stay relative to the object's own origin and only the object is moved to `localCentre`.
// The child takes its parent's layer.
engine::GameObject& MeshObject(const std::string& name, engine::Transform& parent, Vector3 localCentre, MeshBuilder built) {
    engine::GameObject& object = engine::GameObject::Create(name, &parent);
    object.SetLayer(parent.gameObject().layer());
    object.transform().SetLocalPosition(localCentre);
    auto mesh = std::make_shared<render::Mesh>();
    mesh->name = name;
    mesh->SetVertices(std::move(built.vertices));
    mesh->SetTriangles(std::move(built.triangles));
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    object.AddComponent<render::MeshFilter>(std::move(mesh));
    return object;
}

// A flat panel centred on its object: `u` and `v` span it.
engine::GameObject& Panel(const std::string& name, engine::Transform& parent, Vector3 centre, Vector3 u, Vector3 v) {
    MeshBuilder b;
    // Starting half of each side back puts the middle of the grid on the object's origin.
    b.Grid((u + v) * -0.5f, u, v, CarBodyMeshes::kVertexSpacing);
    return MeshObject(name, parent, centre, std::move(b));
}

} // namespace

void CarBodyMeshes::Build(engine::GameObject& car, const carkit::CarTuning& t) {
    engine::GameObject& body = engine::GameObject::Create("Bodywork", &car.transform());
    body.SetLayer(car.layer());
    engine::Transform& at = body.transform();
    const Vector3 c = t.bodyCenter, e = t.bodySize * 0.5f;
    const float top = c.y + e.y, bottom = c.y - e.y;
    constexpr float kProud = 0.015f;  // m the panels stand off the shell

    MeshBuilder shell;
    shell.Box(t.bodySize, kVertexSpacing);
    MeshObject("Shell", at, c, std::move(shell));

    // With a 4 m body the hood is 1.2 m long and centred at 2 - 0.6 - 0.05 = 1.35, so it spans z
    // from 0.75 to 1.95.
    const float hoodLength = t.bodySize.z * 0.3f;
    engine::GameObject* parts[] = {
        &Panel("Hood", at, {c.x, top + kProud, e.z - hoodLength * 0.5f - 0.05f}, {t.bodySize.x * 0.9f, 0, 0}, {0, 0, hoodLength}),
        &Panel("Bumper Front", at, {c.x, bottom + 0.18f, e.z + kProud}, {t.bodySize.x, 0, 0}, {0, 0.3f, 0}),
        &Panel("Bumper Rear", at, {c.x, bottom + 0.18f, -e.z - kProud}, {t.bodySize.x, 0, 0}, {0, 0.3f, 0}),
        &Panel("Door Left", at, {-e.x - kProud, c.y, 0.1f}, {0, 0, t.bodySize.z * 0.32f}, {0, t.bodySize.y * 0.75f, 0}),
        &Panel("Door Right", at, {e.x + kProud, c.y, 0.1f}, {0, 0, t.bodySize.z * 0.32f}, {0, t.bodySize.y * 0.75f, 0}),
    };
    // The shell and the lamps are not in the list and get no DetachablePart.
    for (engine::GameObject* part : parts) part->AddComponent<carkit::DetachablePart>();
    for (float side : {-1.0f, 1.0f}) {
        const std::string s = side < 0 ? " L" : " R";
        // Twice the panels' stand-off keeps the lamps out of the bumpers' plane.
        Panel("Headlight" + s, at, {side * (e.x - 0.3f), c.y + 0.1f, e.z + 2 * kProud}, {0.34f, 0, 0}, {0, 0.14f, 0});
        Panel("Taillight" + s, at, {side * (e.x - 0.3f), c.y + 0.15f, -e.z - 2 * kProud}, {0.3f, 0, 0}, {0, 0.12f, 0});
    }

    // Tyres hang with the wheel: at rest the wheel centre is the suspension's rest drop below its mount.
    if (auto* controller = car.GetComponent<carkit::CarController>()) {
        const std::vector<carkit::WheelCollider*> wheels = controller->AllWheels();
        for (std::size_t i = 0; i < wheels.size(); ++i) {
            // The index alone decides the axle, so AllWheels has to list the two front wheels
            // first.
            const carkit::Suspension& s = i < 2 ? t.frontSuspension : t.rearSuspension;
            MeshBuilder tyre;
            tyre.Tyre(t.wheelRadius, 0.24f);
            // A suspension distance of 0.2 with a target position of 0.5 puts the tyre 0.1 below
            // the mount.
            engine::GameObject& model = MeshObject(wheels[i]->gameObject().name() + " Model", wheels[i]->transform(),
                                                   {0, -s.distance * (1.0f - s.targetPosition), 0}, std::move(tyre));
            wheels[i]->wheelModel = &model;
        }
    }
}

std::size_t CarBodyMeshes::VertexCount(const engine::GameObject& car) {
    std::size_t n = 0;
    // Inactive parts count too, and a mesh shared by two filters counts twice.
    for (render::MeshFilter* f : car.GetComponentsInChildren<render::MeshFilter>(true))
        if (f->sharedMesh()) n += f->sharedMesh()->vertexCount();
    return n;
}

} // namespace game
