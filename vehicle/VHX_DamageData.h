#pragma once
#include <string>

namespace carkit {
class CarController;
}

// Stores a car's damage record in the preference store under saveName + "_DamageData" and puts it
// back: on the main thread, or with the record's assembly or installation on a worker task. A
// record that does not fit the car is refused whole with an error; a remote copy never stores,
// reads or deletes one.
class VHX_DamageData {
public:
    static void SaveDamageRaw(carkit::CarController& carController, const std::string& saveName);
    static void LoadDamageRaw(carkit::CarController& carController, const std::string& saveName);
    static void SaveDamage(carkit::CarController& carController, const std::string& saveName);
    static void LoadDamage(carkit::CarController& carController, const std::string& saveName);
};
