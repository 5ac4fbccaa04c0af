#pragma once
#include "tests/platform/carkit/CarFixture.h"

#include "platform/carkit/DetachablePart.h"
#include "platform/carkit/VehicleLight.h"
#include "platform/carkit/VehicleLights.h"
#include "platform/carkit/VehicleSceneManager.h"
#include "platform/engine/Collision.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/WorkerPool.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/MeshFilter.h"
#include "vehicle/VHX_Damage.h"
#include "vehicle/VHX_DamageCollisionListener.h"

#include <memory>
#include <string>
#include <vector>

namespace damage_test {

using engine::Vector3;

// Counts what the damage component hands on.
struct CrashDetector final : VHX_DamageCollisionListener {
    int calls = 0;
    void OnCollision(const engine::Collision&) override { ++calls; }
};

inline std::shared_ptr<render::Mesh> MakeMesh(std::string name, std::vector<Vector3> vertices) {
    auto mesh = std::make_shared<render::Mesh>();
    mesh->name = std::move(name);
    mesh->SetVertices(std::move(vertices));
    std::vector<std::uint32_t> triangles;
    for (std::uint32_t i = 0; i + 2 < mesh->vertexCount(); i += 3) triangles.insert(triangles.end(), {i, i + 1, i + 2});
    mesh->SetTriangles(std::move(triangles));
    mesh->RecalculateBounds();
    return mesh;
}

// A regular grid of n x n vertices on the car's front face (z = 2), 2 m wide and 1 m high.
inline std::vector<Vector3> FrontGrid(int n) {
    std::vector<Vector3> out;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            out.push_back({-1.0f + 2.0f * static_cast<float>(i) / static_cast<float>(n - 1),
                           0.3f + static_cast<float>(j) / static_cast<float>(n - 1), 2.0f});
    return out;
}

// A car frozen in place (kinematic) with body meshes, wheel models, two lamps, a part and the
// damage component, all on the car root's children; collisions are handed in by the test.
class DamageTest : public carkit_test::CarTest {
protected:
    DamageTest() {
        prefs::Prefs::Use(nullptr);
        manager = &engine->CreateObject("VehicleSceneManager").AddComponent<carkit::VehicleSceneManager>();
    }

    struct CarParts {
        carkit::CarController* car = nullptr;
        VHX_Damage* damage = nullptr;
        std::vector<render::MeshFilter*> meshes;
        std::vector<carkit::VehicleLight*> lamps;
        carkit::DetachablePart* part = nullptr;
    };

    // `meshes` become children of the root in order, each on its own object at the root's origin.
    CarParts MakeDamageCar(const std::vector<std::shared_ptr<render::Mesh>>& meshes, const std::string& name = "Car",
                           bool withWheelModels = true) {
        CarParts out;
        engine->SuspendActivation();
        out.car = &MakeCar({}, {}, name);
        out.car->GetComponent<physics::Rigidbody>()->SetIsKinematic(true);
        engine::GameObject& root = out.car->gameObject();
        for (const auto& mesh : meshes) {
            auto& object = engine::GameObject::Create(mesh->name, &root.transform());
            out.meshes.push_back(&object.AddComponent<render::MeshFilter>(mesh));
        }
        if (withWheelModels) {
            for (carkit::WheelCollider* wheel : out.car->AllWheels()) {
                auto& model = engine::GameObject::Create(wheel->gameObject().name() + " Model", &wheel->transform());
                model.AddComponent<render::MeshFilter>(MakeMesh("Tyre", {{-0.1f, -0.3f, -0.3f}, {0.1f, 0.3f, 0.3f}, {0.0f, 0.0f, 0.3f}}));
                wheel->wheelModel = &model;
            }
        }
        auto& lightsObject = engine::GameObject::Create("Lights", &root.transform());
        lightsObject.AddComponent<carkit::VehicleLights>();
        for (Vector3 at : {Vector3{-0.6f, 0.7f, 2.0f}, Vector3{0.6f, 0.7f, -2.0f}}) {
            auto& lamp = engine::GameObject::Create("Lamp", &lightsObject.transform());
            lamp.transform().SetLocalPosition(at);
            out.lamps.push_back(&lamp.AddComponent<carkit::VehicleLight>());
        }
        auto& partObject = engine::GameObject::Create("Hood", &root.transform());
        partObject.transform().SetLocalPosition({0.0f, 1.0f, 1.2f});
        out.part = &partObject.AddComponent<carkit::DetachablePart>();
        auto& damageObject = engine::GameObject::Create("Damage", &root.transform());
        out.damage = &damageObject.AddComponent<VHX_Damage>();
        out.damage->workerPool = pool;
        engine->ResumeActivation();
        return out;
    }

    // A collision of `car` at a point given in the car root's space, with an impulse of `impulse`
    // newton-seconds against an object on `layer`.
    engine::Collision Hit(const carkit::CarController& car, Vector3 localPoint, float impulse, int layer = 0) {
        if (!obstacle) obstacle = &engine->CreateObject("Wall");
        obstacle->SetLayer(layer);
        engine::Collision c;
        c.gameObject = obstacle;
        c.impulse = {0.0f, 0.0f, impulse};
        engine::ContactPoint contact;
        contact.point = car.transform().TransformPoint(localPoint);
        c.contacts.push_back(contact);
        return c;
    }

    static float Displacement(const VHX_Damage& damage, std::size_t mesh, std::size_t vertex) {
        return (damage.damagedMeshData()[mesh].meshVerts[vertex] - damage.originalMeshData()[mesh].meshVerts[vertex]).magnitude();
    }

    void Threaded(bool on) { manager->mutlithreadingSupported = on; }

    carkit::VehicleSceneManager* manager = nullptr;
    engine::GameObject* obstacle = nullptr;
    // Manual: the test says when worker jobs run.
    std::shared_ptr<engine::WorkerPool> pool = std::make_shared<engine::WorkerPool>(0);
};

} // namespace damage_test
