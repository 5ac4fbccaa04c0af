#include "platform/carkit/VehicleCamera.h"

#include "platform/carkit/VehicleSceneManager.h"
#include "platform/engine/GameObject.h"
#include "tests/platform/carkit/CarFixture.h"

#include <gtest/gtest.h>

namespace {

class VehicleCameraTest : public carkit_test::CarTest {};

TEST_F(VehicleCameraTest, SitsBehindThePlayersCarAndStaysWithoutOne) {
    auto& camera = engine->CreateObject("Camera");
    auto& chase = camera.AddComponent<carkit::VehicleCamera>();
    camera.transform().SetPosition({0, 50, 0});
    Frames(1);
    EXPECT_EQ(camera.transform().position(), (engine::Vector3{0, 50, 0}));  // no manager, no car

    carkit::CarController& car = MakeCar({}, {30, 0, 40});
    carkit::VehicleSceneManager::GetOrCreate().RegisterPlayerVehicle(car);
    Frames(2);
    const engine::Vector3 offset = camera.transform().position() - car.transform().position();
    EXPECT_NEAR(offset.y, chase.height, 1e-3f);
    EXPECT_NEAR(engine::Vector3::Dot(offset, car.transform().forward()), -chase.distance, 0.05f);
    // It looks at the car.
    const engine::Vector3 toCar = (car.transform().position() - camera.transform().position()).normalized();
    EXPECT_GT(engine::Vector3::Dot(camera.transform().forward(), toCar), 0.95f);
}

} // namespace
