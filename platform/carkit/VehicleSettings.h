#pragma once
#include "platform/json/Fields.h"

#include <memory>
#include <string>

namespace carkit {

// The package's designer settings, one shared asset "VehicleSettings" (game/assets/VehicleSettings.json).
class VehicleSettings {
public:
    float wheelSlipThreshold = 0.35f;     // slip above which wheels emit ground particles and skid
    float indicatorBlinkSeconds = 0.5f;   // half period of the indicators
    float lowBeamIntensity = 1.0f;        // headlight intensity with low beams
    float highBeamIntensity = 1.6f;       // with high beams
    float brakeLightIntensity = 1.0f;
    float tailLightIntensity = 0.35f;     // brake lights glow this much while the low beams are on
    float indicatorIntensity = 1.0f;
    float lightResponse = 20.0f;          // 1/s: how fast a light follows its target intensity
    // Layers by name: whether the package puts its objects on them, and which they are.
    bool setLayers = true;
    std::string vehicleLayer = "Vehicle";
    std::string wheelColliderLayer = "WheelCollider";
    std::string propLayer = "Prop";

    // The shared instance: the one installed with SetInstance, else the asset when its file exists,
    // else null. The disk is looked at once; a missing file is not looked for again.
    static const VehicleSettings* Instance() { return Current().get(); }
    static std::shared_ptr<const VehicleSettings> Shared() { return Current(); }
    // Installs the shared instance (the game at start-up, tests); null forgets it and any earlier
    // miss, so the next call looks at the disk again.
    static void SetInstance(std::shared_ptr<const VehicleSettings> settings);

    // A loaded value outside its meaning gives way to its default, with an error.
    static void Repair(VehicleSettings& settings);

private:
    // The shared instance as kept here: every lamp and wheel asks each frame, so no copy is made.
    static const std::shared_ptr<const VehicleSettings>& Current();

    static inline std::shared_ptr<const VehicleSettings> _instance;
    static inline bool _missing = false;
    static inline bool _fromAssets = false;        // _instance or _missing came from the asset loader
    static inline unsigned long _generation = 0;   // the loader's generation then
};

} // namespace carkit

template <>
struct json::Fields<carkit::VehicleSettings> {
    using S = carkit::VehicleSettings;
    static constexpr auto value = json::fields(
        json::field("wheelSlipThreshold", &S::wheelSlipThreshold),
        json::field("indicatorBlinkSeconds", &S::indicatorBlinkSeconds),
        json::field("lowBeamIntensity", &S::lowBeamIntensity), json::field("highBeamIntensity", &S::highBeamIntensity),
        json::field("brakeLightIntensity", &S::brakeLightIntensity),
        json::field("tailLightIntensity", &S::tailLightIntensity),
        json::field("indicatorIntensity", &S::indicatorIntensity), json::field("lightResponse", &S::lightResponse),
        json::field("setLayers", &S::setLayers), json::field("vehicleLayer", &S::vehicleLayer),
        json::field("wheelColliderLayer", &S::wheelColliderLayer), json::field("propLayer", &S::propLayer));
};
