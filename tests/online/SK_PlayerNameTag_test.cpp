// The screen-space name tag of a car: the owner's nickname, where the car is on the screen, fading
// with distance and off the screen behind the camera.
#include "online/SK_PlayerNameTag.h"

#include "core/SK_PlayerManager.h"
#include "online/VHX_PhotonSync.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Screen.h"
#include "tests/online/OnlineTest.h"

#include <gtest/gtest.h>

namespace online_test {
namespace {

using engine::Vector3;

constexpr int kPeer = 2;

class PlayerNameTagTest : public OnlineTest {
protected:
    PlayerNameTagTest() {
        client->Join(kPeer, "Rasha");
        auto& cameraObject = engine::GameObject::Create("Main Camera");
        cameraObject.SetTag(render::Camera::kMainCameraTag);
        cameraObject.AddComponent<render::Camera>().fieldOfView = 90.0f;  // half height = depth
        auto& tagObject = engine::GameObject::Create("Tag");
        tag = &tagObject.AddComponent<SK_PlayerNameTag>();
        tag->cGroup = &tagObject.AddComponent<ui::CanvasGroup>();
        tag->playerName = &engine::GameObject::Create("Name", &tagObject.transform()).AddComponent<ui::Text>();
    }

    // A copy of the peer's car that stays where the test puts it: no physics and no received pose
    // move it.
    engine::GameObject& PeerCar() {
        engine::GameObject& car = Car(kPeer, 2001);
        if (auto* body = car.GetComponent<physics::Rigidbody>()) body->SetIsKinematic(true);
        if (auto* sync = car.GetComponent<VHX_PhotonSync>()) sync->SetEnabled(false);
        return car;
    }
    static void Place(engine::GameObject& car, Vector3 at) {
        if (auto* body = car.GetComponent<physics::Rigidbody>()) body->SetPosition(at);
        car.transform().SetPosition(at);
    }

    SK_PlayerNameTag* tag = nullptr;
};

TEST_F(PlayerNameTagTest, TheTagFollowsTheCarOnTheScreenAndFadesFromFortyToFiftyMetres) {
    engine::GameObject& car = PeerCar();
    tag->Initialize(*car.GetComponent<SK_PlayerManager>());
    const float middleX = ui::Screen::width() / 2, middleY = ui::Screen::height() / 2;
    const struct {
        float depthMetres;
        Vector3 position;
        float alpha;
    } cases[] = {
        {5, {middleX, middleY, 5}, 1.0f},   {39, {middleX, middleY, 39}, 1.0f},
        {40, {middleX, middleY, 40}, 1.0f}, {45, {middleX, middleY, 45}, 0.5f},
        {49, {middleX, middleY, 49}, 0.1f}, {50, {middleX, middleY, 50}, 0.0f},
        {80, {middleX, middleY, 80}, 0.0f}, {0, SK_PlayerNameTag::kOffScreen, 1.0f},
        {-10, SK_PlayerNameTag::kOffScreen, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depthMetres);
        Place(car, {0, 0, c.depthMetres});
        Frames(1);
        const Vector3 p = tag->transform().position();
        EXPECT_NEAR(p.x, c.position.x, 0.01f);
        EXPECT_NEAR(p.y, c.position.y, 0.01f);
        EXPECT_NEAR(p.z, c.position.z, 0.01f);
        EXPECT_NEAR(tag->cGroup->alpha(), c.alpha, 1e-4f);
        EXPECT_EQ(tag->playerName->text(), "Rasha");
    }
}

TEST_F(PlayerNameTagTest, TheOffsetLiftsTheTagAboveTheCar) {
    engine::GameObject& car = PeerCar();
    tag->offset = {0, 2, 0};
    tag->Initialize(*car.GetComponent<SK_PlayerManager>());
    Place(car, {0, 0, 10});
    Frames(1);
    // Two metres up at ten metres' depth is a fifth of the half height above the middle.
    EXPECT_NEAR(tag->transform().position().y, ui::Screen::height() / 2 * 1.2f, 0.01f);
}

TEST_F(PlayerNameTagTest, WithoutACarOrACameraTheTagShowsNothingOnTheScreen) {
    Frames(1);
    EXPECT_EQ(tag->playerName->text(), "");  // not initialised: left alone
    engine::GameObject& car = PeerCar();
    Place(car, {0, 0, 10});
    tag->Initialize(*car.GetComponent<SK_PlayerManager>());
    engine::Engine::Destroy(engine::Engine::FindObject("Main Camera"));
    Frames(2);
    EXPECT_EQ(tag->transform().position(), SK_PlayerNameTag::kOffScreen);
}

} // namespace
} // namespace online_test
