#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/physics/Collider.h"

#include <optional>
#include <vector>

namespace carkit {

// A body part that hits can loosen (a bumper, a door, the hood): it loses strength by the force
// it is handed and comes loose at its break point, until repaired.
class DetachablePart final : public engine::Script {
public:
    // The part's colliders; none set means the part is tested by its position alone.
    std::optional<std::vector<engine::Ref<physics::Collider>>> colliders;
    float maxStrength = 100.0f;
    float loosePoint = 40.0f;   // strength at or below which the part hangs loose

    float strength() const { return _strength; }
    bool loose() const { return _loose; }
    bool damaged() const { return _strength < maxStrength; }

    // Damage from a collision, in the damage model's units; non-finite or negative force is none.
    void OnCollision(float force);
    // Whole and fixed in place again.
    void OnRepair();

private:
    float _strength = 100.0f;
    bool _loose = false;
};

} // namespace carkit
