/*
 * Clicks the garage's spoiler and neon buttons and sends objects into the customization station,
 * with a fitted car registered as the player's. The buttons carry only an index or a material and
 * the station only receives a transform, so each has to find the car or the panel by itself.
 */
#include "vehicle/VHX_CustomizationStation.h"
#include "vehicle/VHX_UI_Neon.h"
#include "vehicle/VHX_UI_Spoiler.h"

#include "platform/carkit/NeonManager.h"
#include "platform/carkit/SpoilerManager.h"
#include "platform/carkit/VehicleSceneManager.h"
#include "platform/carkit/VehicleUIManager.h"
#include "platform/engine/GameObject.h"
#include "tests/vehicle/CustomizerFixture.h"

#include <gtest/gtest.h>

namespace {

class GarageButtonsTest : public vehicle_test::CustomizerTest {
protected:
    // Registers the car with the scene manager, since the tests never hand it to a button. Without
    // this step the buttons would have no player's car to work on.
    VHX_Customizer& PlayerCar() {
        VHX_Customizer& customizer = MakeFittedCar();
        Settle();
        carkit::VehicleSceneManager::GetOrCreate().RegisterPlayerVehicle(*customizer.carController());
        return customizer;
    }
};

TEST_F(GarageButtonsTest, TheSpoilerAndNeonButtonsFitTheirPartToThePlayersCar) {
    VHX_Customizer& customizer = PlayerCar();
    auto& spoiler = engine::GameObject::Create("Spoiler 1").AddComponent<VHX_UI_Spoiler>();
    spoiler.index = 1;
    spoiler.OnClick();
    EXPECT_EQ(customizer.SpoilerManager()->index(), 1);
    auto& neon = engine::GameObject::Create("Neon Red").AddComponent<VHX_UI_Neon>();
    // The neon button names its part by material, so the index 1 expected below is the place of
    // this material in the manager's list.
    neon.material = customizer.NeonManager()->neons[1];
    neon.Upgrade();
    EXPECT_EQ(customizer.NeonManager()->index(), 1);
}

TEST_F(GarageButtonsTest, ACarDrivingIntoTheStationOpensTheCustomizationPanelOrSaysThereIsNone) {
    VHX_Customizer& customizer = PlayerCar();
    auto& station = engine::GameObject::Create("Garage Bay");
    station.AddComponent<VHX_CustomizationStation>();
    // What enters is a child of the car and not its root, so the station has to look up the
    // hierarchy to recognise a car.
    auto& body = engine::GameObject::Create("Body", &customizer.carController()->transform());
    station.SendTriggerEnter(body.transform());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "VHX_UIManager couldn't be found in the scene."));

    auto& panel = engine::GameObject::Create("Customization Panel");
    // Hidden at first, so that an active panel later proves the station opened it.
    panel.SetActive(false);
    engine::GameObject::Create("Vehicle UI").AddComponent<carkit::VehicleUIManager>().customizationPanel = &panel;
    auto& stranger = engine::GameObject::Create("Lamp Post"); // not a car: nothing opens
    station.SendTriggerEnter(stranger.transform());
    EXPECT_FALSE(panel.activeSelf());
    station.SendTriggerEnter(body.transform());
    EXPECT_TRUE(panel.activeSelf());
}

} // namespace
