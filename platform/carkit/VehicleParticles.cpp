/*
 * Keeps one slot per wheel with the particle objects made for each ground, and switches their
 * emitters by the wheel's slip. OnFrame passes the axles' wheels to EmitFrom, which finds the
 * slot, changes its ground when the hit gives another template path, and has ParticlesFor look up
 * or make the object. A slot's current path and its currentMade shortcut must change together.
 * Slots whose wheel is gone are dropped at the end of the frame.
 */
#include "platform/carkit/VehicleParticles.h"

#include "platform/carkit/CarController.h"
#include "platform/carkit/VehicleSettings.h"
#include "platform/carkit/WheelCollider.h"
#include "platform/carkit/WheelSlipEmitter.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace carkit {

float VehicleParticles::SlipThreshold() const {
    if (slipThreshold > 0.0f) return slipThreshold;
    const VehicleSettings* s = VehicleSettings::Instance();
    return s ? s->wheelSlipThreshold : VehicleSettings{}.wheelSlipThreshold;
}

float VehicleParticles::SlipOf(const WheelCollider& wheel) {
    const float slip = std::max(std::fabs(wheel.forwardSlip()), std::fabs(wheel.sidewaysSlip()));
    // A non-finite slip counts as none, so it can neither start the emitter nor reach it as a
    // strength.
    return std::isfinite(slip) ? slip : 0.0f;
}

const std::string& VehicleParticles::PathFor(const std::string& material) const {
    auto it = groundParticles.find(material);
    return it != groundParticles.end() ? it->second : defaultGroundParticles;
}

// The returned reference holds only until another wheel is added or a slot is erased, so fetch it
// anew for each wheel.
VehicleParticles::Wheel& VehicleParticles::SlotOf(WheelCollider& wheel) {
    for (Wheel& slot : _wheels)
        if (slot.collider.Get() == &wheel) return slot;
    _wheels.push_back(Wheel{&wheel, {}, {}});
    return _wheels.back();
}

engine::GameObject* VehicleParticles::ParticlesFor(Wheel& slot) {
    // A slot keeps a pointer into its map: growing the slot list must move the maps, not copy them.
    static_assert(std::is_nothrow_move_constructible_v<Wheel>);
    // The entry of the ground emitting now is kept: its node stays put while the map grows.
    if (slot.currentMade) return slot.currentMade->Get();
    const std::string& path = slot.current;
    if (path.empty()) return nullptr;
    auto it = slot.made.find(path);
    if (it == slot.made.end()) {
        // Tried once per wheel and ground: a missing template logs its error once, not every frame.
        engine::GameObject* made = engine::Engine::Get().Instantiate(path, &slot.collider->transform());
        if (made && !EmitterOn(made))
            engine::Log::Warning("Ground particles " + path + " have no wheel slip emitter; they stay still");
        it = slot.made.emplace(path, made).first;
    }
    slot.currentMade = &it->second;
    return it->second.Get();
}

WheelSlipEmitter* VehicleParticles::EmitterOn(engine::GameObject* particles) {
    return particles ? particles->GetComponentInChildren<WheelSlipEmitter>(true) : nullptr;
}

engine::GameObject* VehicleParticles::CurrentParticles(const WheelCollider& wheel) const {
    for (const Wheel& slot : _wheels) {
        if (slot.collider.Get() != &wheel || slot.current.empty()) continue;
        auto it = slot.made.find(slot.current);
        return it != slot.made.end() ? it->second.Get() : nullptr;
    }
    return nullptr;
}

void VehicleParticles::OnFrame() {
    CarController* car = carController();
    if (!car) return;
    const float threshold = SlipThreshold();
    // AllWheels' wheels in its order, without making its list every frame.
    for (const Axle* axle : {&car->frontAxle, &car->rearAxle}) {
        if (WheelCollider* wheel = axle->left.Get()) EmitFrom(*wheel, threshold);
        if (WheelCollider* wheel = axle->right.Get()) EmitFrom(*wheel, threshold);
    }
    std::erase_if(_wheels, [](const Wheel& slot) { return !slot.collider; });
}

void VehicleParticles::EmitFrom(WheelCollider& wheel, float threshold) {
    Wheel& slot = SlotOf(wheel);
    const WheelHit* hit = wheel.groundHit();
    if (hit) {
        const physics::Collider* ground = hit->collider.Get();
        // A hit without a collider is looked up under an empty name. PathFor returns a reference
        // to one of this part's own strings, not to its argument, so the path outlives the
        // temporary name.
        const std::string& path = PathFor(ground ? ground->material() : std::string{});
        if (path != slot.current) {
            // Has to come before current is overwritten: CurrentParticles finds the old object by
            // that path.
            if (WheelSlipEmitter* old = EmitterOn(CurrentParticles(wheel))) old->Emit(false, 0.0f);
            slot.current = path;
            // Left set, it would make ParticlesFor go on returning the old ground's particles.
            slot.currentMade = nullptr;
        }
    }
    engine::GameObject* particles = ParticlesFor(slot);
    WheelSlipEmitter* emitter = EmitterOn(particles);
    if (!emitter) return;
    if (hit) particles->transform().SetPosition(hit->point);
    // In the air the slot keeps its last ground, and that emitter is told to stop with slip 0.
    const float slip = hit ? SlipOf(wheel) : 0.0f;
    // The threshold itself does not emit: at 0.35, a slip of 0.35 stays off and 0.5 emits with
    // strength 0.5.
    emitter->Emit(hit && slip > threshold, slip);
}

void VehicleParticles::DisableStep() {
    // Goes through every ground's particles, not just the current ones, so nothing made earlier is
    // left emitting.
    for (Wheel& slot : _wheels) {
        for (auto& [path, made] : slot.made)
            if (WheelSlipEmitter* emitter = EmitterOn(made.Get())) emitter->Emit(false, 0.0f);
    }
}

} // namespace carkit
