#include "platform/carkit/VehicleParticles.h"

#include "platform/carkit/CarController.h"
#include "platform/carkit/VehicleSettings.h"
#include "platform/carkit/WheelCollider.h"
#include "platform/carkit/WheelSlipEmitter.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

#include <algorithm>
#include <cmath>

namespace carkit {

float VehicleParticles::SlipThreshold() const {
    if (slipThreshold > 0.0f) return slipThreshold;
    const VehicleSettings* s = VehicleSettings::Instance();
    return s ? s->wheelSlipThreshold : VehicleSettings{}.wheelSlipThreshold;
}

float VehicleParticles::SlipOf(const WheelCollider& wheel) {
    const float slip = std::max(std::fabs(wheel.forwardSlip()), std::fabs(wheel.sidewaysSlip()));
    return std::isfinite(slip) ? slip : 0.0f;
}

const std::string& VehicleParticles::PathFor(const std::string& material) const {
    auto it = groundParticles.find(material);
    return it != groundParticles.end() ? it->second : defaultGroundParticles;
}

VehicleParticles::Wheel& VehicleParticles::SlotOf(WheelCollider& wheel) {
    for (Wheel& slot : _wheels)
        if (slot.collider.Get() == &wheel) return slot;
    _wheels.push_back(Wheel{&wheel, {}, {}});
    return _wheels.back();
}

engine::GameObject* VehicleParticles::ParticlesFor(Wheel& slot, const std::string& path) {
    if (path.empty()) return nullptr;
    auto it = slot.made.find(path);
    if (it != slot.made.end()) return it->second.Get();
    // Tried once per wheel and ground: a missing template logs its error once, not every frame.
    engine::GameObject* made = engine::Engine::Get().Instantiate(path, &slot.collider->transform());
    if (made && !EmitterOn(made))
        engine::Log::Warning("Ground particles " + path + " have no wheel slip emitter; they stay still");
    slot.made.emplace(path, made);
    return made;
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
    for (WheelCollider* wheel : car->AllWheels()) {
        Wheel& slot = SlotOf(*wheel);
        WheelHit hit;
        const bool grounded = wheel->GetGroundHit(hit);
        const std::string& path = grounded ? PathFor(hit.collider ? hit.collider->material() : std::string{}) : slot.current;
        if (path != slot.current) {
            if (WheelSlipEmitter* old = EmitterOn(CurrentParticles(*wheel))) old->Emit(false, 0.0f);
            slot.current = path;
        }
        engine::GameObject* particles = ParticlesFor(slot, slot.current);
        WheelSlipEmitter* emitter = EmitterOn(particles);
        if (!emitter) continue;
        if (grounded) particles->transform().SetPosition(hit.point);
        const float slip = grounded ? SlipOf(*wheel) : 0.0f;
        emitter->Emit(grounded && slip > threshold, slip);
    }
    std::erase_if(_wheels, [](const Wheel& slot) { return !slot.collider; });
}

void VehicleParticles::DisableStep() {
    for (Wheel& slot : _wheels) {
        for (auto& [path, made] : slot.made)
            if (WheelSlipEmitter* emitter = EmitterOn(made.Get())) emitter->Emit(false, 0.0f);
    }
}

} // namespace carkit
