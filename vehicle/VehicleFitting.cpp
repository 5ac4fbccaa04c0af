/*
 * Builds a car's customization objects in code from a list of what the model offers. Activation is
 * held back while the hub, its part managers, the lamps, the add-ons holder and the damage part
 * are created and wired together, then released in one go. Small helpers make the child objects,
 * the numbered parts and the lamps. The customizer's save name is settled first because the damage
 * part reuses it at the end.
 */
#include "vehicle/VehicleFitting.h"

#include "platform/carkit/CustomizationManager.h"
#include "platform/carkit/DecalManager.h"
#include "platform/carkit/NeonManager.h"
#include "platform/carkit/PaintManager.h"
#include "platform/carkit/SirenManager.h"
#include "platform/carkit/SpoilerManager.h"
#include "platform/carkit/VehicleAddons.h"
#include "platform/carkit/VehicleLight.h"
#include "platform/carkit/VehicleLights.h"
#include "platform/carkit/WheelManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkView.h"
#include "platform/render/DecalProjector.h"
#include "vehicle/VHX_Customizer.h"
#include "vehicle/VHX_Damage.h"
#include "vehicle/VHX_VehicleUpgrade_Decal.h"
#include "vehicle/VHX_VehicleUpgrade_Neon.h"
#include "vehicle/VHX_VehicleUpgrade_UpgradeManager.h"

#include <string>

namespace vehicle {
namespace {

// The child takes its parent's layer, and the position is relative to the parent.
engine::GameObject& Child(engine::GameObject& parent, const std::string& name, engine::Vector3 localPosition = {}) {
    engine::GameObject& child = engine::GameObject::Create(name, &parent.transform());
    child.SetLayer(parent.layer());
    child.transform().SetLocalPosition(localPosition);
    return child;
}

// List index and name number agree: a count of 3 adds "Spoiler 0" to "Spoiler 2" at indices 0 to 2
// of an empty list. A count of 0 or less adds none.
void AddParts(carkit::SelectablePartsManager& manager, const char* prefix, int count) {
    for (int i = 0; i < count; ++i) {
        engine::GameObject& part = Child(manager.gameObject(), prefix + std::to_string(i));
        // Parts start switched off, so a newly fitted car shows none of them by itself.
        part.SetActive(false);
        manager.parts.emplace_back(&part);
    }
}

void AddLamp(engine::GameObject& lights, const char* name, carkit::LightType type, engine::Vector3 at) {
    Child(lights, name, at).AddComponent<carkit::VehicleLight>().lightType = type;
}

} // namespace

VHX_Customizer& FitVehicleComponents(engine::GameObject& car, const VehicleFitting& fitting) {
    engine::Engine& engine = engine::Engine::Get();
    // Without this, hooks could run on a half-built hub, before names, lists and holders are set.
    // Each path from here must reach ResumeActivation.
    engine.SuspendActivation();

    engine::GameObject& hub = Child(car, "Customizer");
    auto& customizer = hub.AddComponent<VHX_Customizer>();
    customizer.saveFileName = fitting.saveName.empty() ? car.name() : fitting.saveName;

    Child(hub, "Paint").AddComponent<carkit::PaintManager>();
    Child(hub, "Wheels").AddComponent<carkit::WheelManager>().wheels = fitting.wheels;
    if (fitting.upgrades) {
        auto& upgrades = Child(hub, "Upgrades").AddComponent<VHX_VehicleUpgrade_UpgradeManager>();
        // Get makes an upgrade that is missing, so asking for each kind once creates them all up
        // front; the returned reference is not needed.
        for (carkit::UpgradeKind kind : carkit::UpgradeManager::kKinds) (void)upgrades.Get(kind);
    }
    AddParts(Child(hub, "Spoilers").AddComponent<carkit::SpoilerManager>(), "Spoiler ", fitting.spoilers);
    AddParts(Child(hub, "Sirens").AddComponent<carkit::SirenManager>(), "Siren ", fitting.sirens);
    Child(hub, "Customization").AddComponent<carkit::CustomizationManager>();

    auto& decals = Child(hub, "Decals").AddComponent<carkit::DecalManager>();
    decals.decals = fitting.decals;
    const char* positions[] = {"Decal Front", "Decal Back", "Decal Left", "Decal Right"};
    // There must be a name for each holder slot, so the array has to grow with the holders, in the
    // same order.
    for (std::size_t p = 0; p < decals.holders.size(); ++p) {
        engine::GameObject& holder = Child(decals.gameObject(), positions[p]);
        // The projector sits on the holder's own object, where the holder's CreationStep looks for
        // it to fit it to the car.
        holder.AddComponent<render::DecalProjector>();
        decals.holders[p] = &holder.AddComponent<VHX_VehicleUpgrade_Decal>();
    }

    auto& neons = Child(hub, "Neons").AddComponent<carkit::NeonManager>();
    neons.neons = fitting.neons;
    engine::GameObject& glow = Child(neons.gameObject(), "Neon");
    glow.AddComponent<render::DecalProjector>();
    neons.holder = &glow.AddComponent<VHX_VehicleUpgrade_Neon>();

    // This object stays at the car's origin, so the lamp offsets below read as offsets from the
    // car root: negative x is left, positive z is the front.
    engine::GameObject& lights = Child(car, "Lights");
    lights.AddComponent<carkit::VehicleLights>();
    using carkit::LightType;
    AddLamp(lights, "Low Beam L", LightType::LowBeam, {-0.6f, 0.7f, 2.1f});
    AddLamp(lights, "Low Beam R", LightType::LowBeam, {0.6f, 0.7f, 2.1f});
    AddLamp(lights, "High Beam L", LightType::HighBeam, {-0.5f, 0.7f, 2.1f});
    AddLamp(lights, "High Beam R", LightType::HighBeam, {0.5f, 0.7f, 2.1f});
    AddLamp(lights, "Brake L", LightType::Brake, {-0.6f, 0.8f, -2.1f});
    AddLamp(lights, "Brake R", LightType::Brake, {0.6f, 0.8f, -2.1f});
    AddLamp(lights, "Indicator L", LightType::IndicatorLeft, {-0.75f, 0.7f, 2.0f});
    AddLamp(lights, "Indicator R", LightType::IndicatorRight, {0.75f, 0.7f, 2.0f});
    AddLamp(lights, "Reverse", LightType::Reverse, {0.0f, 0.8f, -2.1f});

    Child(car, "Addons").AddComponent<carkit::VehicleAddons>();
    // Shares the customizer's resolved key, so an empty fitting name falls back to the car's name
    // here as well.
    Child(car, "Damage").AddComponent<VHX_Damage>().saveName = customizer.saveFileName;

    // The view is optional; a car without one is fitted the same way but its customizer is not
    // observed.
    if (auto* view = car.GetComponent<net::NetworkView>()) (void)view->AddObserved(customizer);

    engine.ResumeActivation();
    return customizer;
}

} // namespace vehicle
