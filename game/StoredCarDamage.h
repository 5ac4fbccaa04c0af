#pragma once
#include "platform/engine/Script.h"

namespace game {

// Keeps a player car's dents across runs: once the car's damage part is set up it loads the stored
// record (when there is one), and it stores the record again once the car has taken no damage or
// repair for a second, and when the game pauses or quits, if anything changed since. Remote copies
// are left alone by the damage part itself.
class StoredCarDamage final : public engine::Script {
public:
    static constexpr double kQuietSeconds = 1.0;  // unscaled, after the last change

protected:
    void OnFrame() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    void Store();
    bool _loaded = false;
    unsigned long _seen = 0;    // the damage part's revision last looked at
    unsigned long _stored = 0;  // and the one last stored (or loaded)
    double _changedAt = 0.0;
};

} // namespace game
