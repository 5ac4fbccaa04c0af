#pragma once
#include "platform/engine/Script.h"

namespace game {

// Keeps a player car's dents across runs: once the car's damage part is set up it loads the stored
// record (when there is one), and it stores the record again as soon as a damage or repair shows on
// the car (at most once a second, a later change then waits for the second to pass), and when the
// game pauses or quits, if anything changed since. Remote copies are left alone by the damage part.
class StoredCarDamage final : public engine::Script {
public:
    static constexpr double kSecondsBetweenStores = 1.0;  // unscaled

protected:
    void OnFrame() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    void Store();
    bool _loaded = false;
    unsigned long _stored = 0;  // the damage part's revision last stored (or loaded)
    double _storedAt = -1.0e9;  // unscaled seconds
};

} // namespace game
