#pragma once
#include "platform/carkit/CustomizationData.h"
#include "platform/carkit/PartManager.h"
#include "platform/engine/Color.h"

#include <memory>

namespace carkit {

class CarController;

// The car's tuning: suspension, cambers, thresholds, driver aids and the headlight and wheel-smoke
// colours. It always holds a data object; after Initialize that object is the loadout's
// `customizationData` itself. Every setter is a saving one: it checks the value, puts that value
// alone on the car, stores it in the data, refreshes the loadout and asks the customizer to save. A
// value the car cannot take (not finite, out of range) is refused with a warning and changes nothing.
class CustomizationManager final : public PartManager {
public:
    CustomizationManager();

    const CustomizationData& data() const { return *_data; }
    const std::shared_ptr<CustomizationData>& sharedData() const { return _data; }
    // The car's values before any customization (taken on first use).
    const CustomizationData& stock();

    bool SetHeadlightsColor(engine::Color color);
    bool SetSmokeColor(engine::Color color);
    bool SetFrontCambers(float degrees);
    bool SetRearCambers(float degrees);
    bool SetFrontSuspensionsDistances(float metres);
    bool SetRearSuspensionsDistances(float metres);
    bool SetFrontSuspensionsSpringForce(float newtonsPerMetre);
    bool SetRearSuspensionsSpringForce(float newtonsPerMetre);
    bool SetFrontSuspensionsSpringDamper(float newtonSecondsPerMetre);
    bool SetRearSuspensionsSpringDamper(float newtonSecondsPerMetre);
    bool SetFrontSuspensionsTarget(float target);
    bool SetRearSuspensionsTarget(float target);
    bool SetGearShiftingThreshold(float fraction);
    bool SetClutchThreshold(float threshold);
    bool SetCounterSteering(bool on);
    bool SetSteeringLimiter(bool on);
    bool SetABS(bool on);
    bool SetESP(bool on);
    bool SetTCS(bool on);
    bool SetSH(bool on);
    bool SetNOS(bool on);
    bool SetRevLimiter(bool on);
    bool SetTransmission(bool automatic);

    // Non-saving: puts a whole record on the car and in the data (previews, remote copies).
    bool ApplyWithoutSave(const CustomizationData& data);
    // Puts the current data on the car again.
    void Apply();

    // Adopts the loadout's data object; one not yet initialised is first filled from the car.
    void Initialize() override;
    // Back to the car's stock values, saving (so the stored loadout holds them while AutoSave).
    void Restore() override;
    // The loadout takes this manager's data object itself.
    void CopyTo(CustomizationLoadout& loadout) const override { loadout.customizationData = _data; }

protected:
    void CreationStep() override { (void)stock(); }

private:
    // Checks and stores one value, puts only that value on the car, refreshes and saves.
    template <class T>
    bool Change(T CustomizationData::*member, T value, void (*apply)(CarController&, const CustomizationData&));
    static void ApplyTransmission(CarController& car, bool automatic);
    void FillFromCar(CustomizationData& data) const;
    void ApplyToCar() const;

    std::shared_ptr<CustomizationData> _data;
    CustomizationData _stock;
    bool _stockTaken = false;
};

} // namespace carkit
