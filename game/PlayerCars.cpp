/*
 * Turns a table of car models into spawnable templates. RegisterTemplates binds one builder to
 * each model, and that builder calls Build, which lays down the car kit, the body meshes, the
 * network view with its observed components and the seat, then hands over to FitCarComponents for
 * the rest. The steps build on each other: the root's layer is set before the car kit runs, and
 * the network view is there before anything is observed. The model list is the shared state; it is
 * made once and handed out by reference and pointer.
 */
#include "game/PlayerCars.h"

#include "core/CarCrashDetector.h"
#include "core/SK_NicknameText3D.h"
#include "core/SK_PlayerCars.h"
#include "core/VehicleFuelController.h"
#include "core/SK_PlayerManager.h"
#include "online/OnlineContent.h"
#include "game/CarBodyMeshes.h"
#include "game/Layers.h"
#include "game/StoredCarDamage.h"
#include "platform/carkit/CarBuilder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/carkit/CarController.h"
#include "platform/carkit/VehicleParticles.h"
#include "platform/net/NetworkView.h"
#include "platform/render/ParticleSystem.h"
#include "vehicle/VHX_FuelTank.h"
#include "vehicle/VHX_Recorder.h"
#include "vehicle/VHX_GroundMaterials.h"
#include "vehicle/VHX_Lod.h"
#include "vehicle/VHX_WheelSlipParticles.h"
#include "platform/render/Material.h"
#include "vehicle/VehicleFitting.h"

#include <algorithm>

namespace game {
namespace {

// A light rear-drive car that breaks away willingly: the free starter.
PlayerCarModel Sandviper() {
    // Fields not set here keep CarTuning's defaults, so a changed default also changes this car.
    // The other two models work the same way.
    PlayerCarModel model{"Sandviper", {}};
    carkit::CarTuning& t = model.tuning;
    t.mass = 1300.0f;
    t.maxEngineTorque = 340.0f;
    t.peakTorqueRPM = 4800.0f;
    // Short low gears: drifts at 45 to 105 km/h run in second and third.
    t.gearRatios = {4.4f, 2.7f, 1.85f, 1.35f, 1.0f, 0.72f};
    // Multiplies every gear: first is 4.4 * 3.9 = 17.16 overall and sixth 0.72 * 3.9 = 2.81.
    // Changing it moves all six gears at once, including the drift gears above.
    t.finalDriveRatio = 3.9f;
    t.rearSidewaysFriction = {0.2f, 1.0f, 0.5f, 0.7f, 1.0f};
    return model;
}

// Heavy and planted: more torque and more grip all round, and a longer body.
PlayerCarModel DuneRunner() {
    PlayerCarModel model{"Dune Runner", {}};
    carkit::CarTuning& t = model.tuning;
    t.mass = 1600.0f;
    t.bodySize = {1.9f, 0.9f, 4.6f};
    t.wheelBase = 2.8f;
    // Both axles share one track width; set them apart here if the front and rear should differ.
    t.frontTrack = t.rearTrack = 1.62f;
    t.wheelRadius = 0.36f;
    t.maxEngineTorque = 430.0f;
    t.peakTorqueRPM = 4200.0f;
    t.maxRPM = 6500.0f;
    t.gearRatios = {4.2f, 2.6f, 1.8f, 1.35f, 1.05f, 0.8f};
    // Overall first gear is 4.2 * 4.1 = 17.22, close to the Sandviper's 17.16, so the extra pull
    // comes from the torque: 430 against 340.
    t.finalDriveRatio = 4.1f;
    t.frontSidewaysFriction = {0.2f, 1.1f, 0.5f, 0.85f, 1.05f};
    t.rearSidewaysFriction = {0.2f, 1.05f, 0.5f, 0.78f, 1.05f};
    t.rearForwardFriction = {0.2f, 1.1f, 0.8f, 0.8f, 1.05f};
    t.maxBrakeTorque = 3600.0f;
    t.maxSpeed = 220.0f;
    return model;
}

// Light, powerful and loose at the rear: the drifter's car.
PlayerCarModel MirageGT() {
    PlayerCarModel model{"Mirage GT", {}};
    carkit::CarTuning& t = model.tuning;
    t.mass = 1220.0f;
    t.bodySize = {1.85f, 0.7f, 4.4f};
    t.centerOfMass = {0.0f, 0.35f, -0.1f};
    // 480 over 1220 kg is about 0.39 per kilogram, against about 0.26 for the Sandviper and 0.27
    // for the Dune Runner.
    t.maxEngineTorque = 480.0f;
    t.peakTorqueRPM = 5600.0f;
    t.maxRPM = 7800.0f;
    t.gearRatios = {4.6f, 2.9f, 2.0f, 1.45f, 1.1f, 0.86f};
    t.finalDriveRatio = 3.9f;
    t.rearSidewaysFriction = {0.2f, 1.1f, 0.5f, 0.68f, 1.0f};
    t.maxSteerAngle = 40.0f;
    t.maxSpeed = 270.0f;
    return model;
}

} // namespace

// Built on the first call and constant from then on, so references and pointers into it stay valid
// for the rest of the run. Find and the registered builders rely on that; the vector must not
// become one that is rebuilt or grown.
const std::vector<PlayerCarModel>& PlayerCars::Models() {
    static const std::vector<PlayerCarModel> models{Sandviper(), DuneRunner(), MirageGT()};
    return models;
}

// Compares the whole name, case included: "Dune Runner" is found, "dune runner" gives null.
// Callers have to check for null.
const PlayerCarModel* PlayerCars::Find(std::string_view name) {
    const auto& models = Models();
    auto it = std::find_if(models.begin(), models.end(), [&](const PlayerCarModel& m) { return m.name == name; });
    return it == models.end() ? nullptr : &*it;
}

void PlayerCars::Build(engine::GameObject& root, const PlayerCarModel& model) {
    const Layers::Indices layers = Layers::SetUp();
    root.SetTag("Player");
    // A negative index means there is no such layer, and the root then keeps the one it has.
    if (layers.vehicles >= 0) root.SetLayer(layers.vehicles); // the body and wheels take the root's layer
    carkit::CarBuilder::Build(root, model.tuning);
    CarBodyMeshes::Build(root, model.tuning);

    auto& view = root.AddComponent<net::NetworkView>();
    online::OnlineContent::FitCarSync(root); // the stream's order: sync, scorer, customizer
    auto& scorer = root.AddComponent<SK_PlayerManager>();
    scorer.useDriftAssister = true;
    // Observed after the sync and before FitCarComponents runs, which keeps the scorer second in
    // the stream. Players at both ends must agree on this order, so a new observed component must
    // not slip in ahead of it.
    view.AddObserved(scorer);

    // Beside the driver's seat, a little above the floor.
    auto& seat = engine::GameObject::Create(kDrivingPosition, &root.transform());
    seat.transform().SetLocalPosition({-0.4f, 0.55f, -0.1f});

    FitCarComponents(root, model);
}

void PlayerCars::FitCarComponents(engine::GameObject& car, const PlayerCarModel& model) {
    vehicle::VehicleFitting fitting;
    // The model's name is also its template name and the key Find uses. Renaming a model therefore
    // leaves loadouts saved under the old name unread.
    fitting.saveName = model.name;  // the loadout's key in the store
    fitting.spoilers = 2;
    fitting.sirens = 1;
    fitting.wheels = {"Stock", "Sport", "Mesh"};
    fitting.decals = {render::Material::Make("Flames"), render::Material::Make("Stripes")};
    fitting.neons = {render::Material::Make("Neon Blue", {0.1f, 0.4f, 1.0f, 1.0f}),
                     render::Material::Make("Neon Pink", {1.0f, 0.2f, 0.7f, 1.0f})};
    vehicle::FitVehicleComponents(car, fitting);
    engine::GameObject::Create("Particles", &car.transform()).AddComponent<carkit::VehicleParticles>();
    engine::GameObject::Create("LOD", &car.transform()).AddComponent<VHX_Lod>();
    // Goes on the car's root, because it looks for the CarController on its own object.
    car.AddComponent<StoredCarDamage>();
    car.AddComponent<SK_NicknameText3D>(); // the driver's name, seen by the other players
    // Looked up after the vehicle components are fitted. A car without an "Addons" child gets
    // neither the fuel tank nor the recorder, and the rest is fitted all the same.
    if (engine::Transform* addons = car.transform().Find("Addons"))
        engine::GameObject::Create("Fuel Tank", addons).AddComponent<VHX_FuelTank>();
    if (engine::Transform* addons = car.transform().Find("Addons"))
        engine::GameObject::Create("Recorder", addons).AddComponent<VHX_Recorder>();
    car.AddComponent<Orvanta::VehicleFuelController>();
    car.AddComponent<Orvanta::CarCrashDetector>();
    // Applied once, while the car is built: without a ground table at that moment, this step
    // leaves the controller as it is.
    if (const VHX_GroundMaterials* grounds = VHX_GroundMaterials::Instance())
        if (auto* controller = car.GetComponent<carkit::CarController>()) grounds->ApplyTo(*controller);
}

void PlayerCars::RegisterTemplates(engine::Engine& engine) {
    // The tyre smoke the ground table names for the city's asphalt.
    engine.RegisterTemplate(std::string(kTyreSmoke), [](engine::GameObject& root) {
        root.AddComponent<render::ParticleSystem>();
        root.AddComponent<VHX_WheelSlipParticles>();
    });
    for (const PlayerCarModel& model : Models()) {
        // The name is prefix plus model name, such as "Player Cars/Mirage GT". The builder keeps a
        // reference to the model, which holds because the loop runs over the static list and not
        // over a copy.
        engine.RegisterTemplate(std::string(kTemplatePrefix) + model.name,
                                [&model](engine::GameObject& root) { Build(root, model); });
    }
    // A catalogue entry without a model is only logged; the loop goes on, so one run reports all
    // of them.
    for (const auto& entry : SK_PlayerCars::Instance().playerCars) {
        if (!Find(entry.CarName()))
            engine::Log::Error("The car catalogue lists " + entry.car + ", which has no car model");
    }
}

} // namespace game
