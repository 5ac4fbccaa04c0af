#pragma once
#include "tests/platform/carkit/CarFixture.h"

#include "platform/net/Network.h"
#include "platform/net/NetworkView.h"
#include "platform/net/OfflineClient.h"
#include "platform/prefs/Prefs.h"
#include "vehicle/VHX_Customizer.h"
#include "vehicle/VehicleFitting.h"

#include <functional>
#include <memory>
#include <string>

namespace vehicle_test {

// A client standing in a room as actor 3, so a car owned by anyone else is a remote copy.
struct InRoomClient : net::OfflineClient {
    net::Player me;
    InRoomClient() { me.actorNumber = 3; }
    bool InRoom() const override { return true; }
    const net::Player& LocalPlayer() const override { return me; }
};

inline constexpr int kLocalActor = 3;
inline constexpr int kOtherActor = 4;

// Cars fitted with the customizer and its part managers: two spoilers, one siren, three rims, two
// decals and two neons, and the four upgrades.
class CustomizerTest : public carkit_test::CarTest {
protected:
    CustomizerTest() { prefs::Prefs::Use(nullptr); }
    ~CustomizerTest() override { net::Network::Use(nullptr); }

    static vehicle::VehicleFitting Fitting() {
        vehicle::VehicleFitting f;
        f.spoilers = 2;
        f.sirens = 1;
        f.wheels = {"Rim A", "Rim B", "Rim C"};
        f.decals = {carkit::Material::Make("Flames"), carkit::Material::Make("Stripes")};
        f.neons = {carkit::Material::Make("Blue"), carkit::Material::Make("Red")};
        return f;
    }

    // A car named `name` (its loadout's key). `owner` > 0 gives it a network view of that actor.
    // `beforeHooks` runs once everything is built and before any hook of the customizer.
    VHX_Customizer& MakeFittedCar(const std::string& name = "Drifter", int owner = 0,
                                  const std::function<void(VHX_Customizer&)>& beforeHooks = {}) {
        engine->SuspendActivation();
        carkit::CarController& car = MakeCar({}, {}, name);
        if (owner > 0) car.gameObject().AddComponent<net::NetworkView>().SetOwnerActor(owner);
        VHX_Customizer& customizer = vehicle::FitVehicleComponents(car.gameObject(), Fitting());
        if (beforeHooks) beforeHooks(customizer);
        engine->ResumeActivation();
        return customizer;
    }

    // Past the customizer's delayed initialisation.
    void Settle() { Frames(3); }

    // A car of this name come up with `stored` under its key; the log is cleared just before.
    VHX_Customizer& ComeUpWith(const std::string& name, const std::string& stored) {
        prefs::Prefs::SetString(name, stored);
        log.Clear();
        VHX_Customizer& customizer = MakeFittedCar(name);
        Settle();
        return customizer;
    }

    void JoinRoom() { net::Network::Use(std::make_unique<InRoomClient>()); }
};

} // namespace vehicle_test
