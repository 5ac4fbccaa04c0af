/*
 * Checks the name label over a car: whose car gets one, when the text appears, how it follows the
 * nickname, and where it floats. A fake network client makes the local player actor 1, Car()
 * builds a networked car for a given owner, and the tests step frames before reading the label's
 * text or transform.
 */
#include "core/SK_NicknameText3D.h"

#include "core/SK_PlayerManager.h"
#include "platform/engine/GameObject.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkView.h"
#include "platform/net/OfflineClient.h"
#include "platform/render/Camera.h"
#include "tests/core/GameplayTestKit.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A room where this client is actor 1.
struct RoomClient final : net::OfflineClient {
    net::Player me;
    RoomClient() { me.actorNumber = 1; }
    bool InRoom() const override { return true; }
    const net::Player& LocalPlayer() const override { return me; }
    // Actors 2 and 3 own cars in these tests, yet looking them up here gives null.
    const net::Player* FindPlayer(int actor) const override { return actor == 1 ? &me : nullptr; }
};

class NicknameTest : public testing_support::EngineTest {
protected:
    // The client is installed globally, so the destructor has to take it out again.
    NicknameTest() { net::Network::Use(std::make_unique<RoomClient>()); }
    ~NicknameTest() override { net::Network::Use(nullptr); }

    // A car of `owner` with its scorer carrying `nick` and a name label.
    SK_PlayerManager& Car(int owner, const std::string& nick) {
        auto& car = engine::GameObject::Create("Car " + std::to_string(owner));
        // The car stays inactive while it is put together, so its components first run with the
        // owner, readings and nickname already set.
        car.SetActive(false);
        auto& view = car.AddComponent<net::NetworkView>();
        // Gives each owner its own id: owner 2 gets 2001.
        EXPECT_TRUE(view.SetViewId(owner * 1000 + 1));
        view.SetOwnerActor(owner);
        auto& scorer = car.AddComponent<SK_PlayerManager>();
        scorer.useDriftAssister = false;
        scorer.SetCarReadings(std::make_shared<gameplay_testing::ScriptedReadings>());
        scorer.nickName = nick;
        car.AddComponent<SK_NicknameText3D>();
        car.SetActive(true);
        return scorer;
    }
    static std::string Shown(SK_PlayerManager& car) {
        return car.GetComponent<SK_NicknameText3D>()->text->text();
    }
};

TEST_F(NicknameTest, OthersCarsShowTheirNameAfterHalfASecondAndOursShowsNone) {
    SK_PlayerManager& mine = Car(1, "Me");
    SK_PlayerManager& theirs = Car(2, "Rival");
    SK_PlayerManager& namesake = Car(3, "Me");
    Frames(1);
    EXPECT_EQ(Shown(theirs), "");
    Frames(32); // half a second and the frame it ends in
    EXPECT_EQ(Shown(mine), "");
    EXPECT_EQ(Shown(theirs), "Rival");
    EXPECT_EQ(Shown(namesake), "Me") << "a player named like us still gets a label";
}

TEST_F(NicknameTest, ANameThatArrivesLateOrChangesIsShownAndLongNamesAreCut) {
    SK_PlayerManager& late = Car(2, "");
    // Well past the half second, so the label is empty because of the empty name and not because
    // of the wait.
    Frames(45);
    EXPECT_EQ(Shown(late), "");
    late.nickName = "Latecomer";
    Frames(1);
    EXPECT_EQ(Shown(late), "Latecomer");
    // Must be longer than kMaxNameCharacters, or the cut would not show.
    late.nickName = std::string(40, 'x');
    Frames(1);
    EXPECT_EQ(Shown(late), std::string(SK_NicknameText3D::kMaxNameCharacters, 'x'));
}

TEST_F(NicknameTest, TheLabelFloatsAtItsHeightAboveATiltedCarFacingTheScreen) {
    auto& camera = engine::GameObject::Create("Camera");
    camera.SetTag(render::Camera::kMainCameraTag);
    camera.AddComponent<render::Camera>();
    // A yaw of 90 degrees turns the camera to look along +x, which is the direction the label's
    // forward must match below.
    camera.transform().SetRotation(engine::Quaternion::Euler(0.0f, 90.0f, 0.0f));
    SK_PlayerManager& car = Car(2, "Rival");
    // The roll tells world up from the car's own up. A label 1.25 along the car's tilted axis
    // would sit about 0.80 to the side and only 0.96 high, instead of straight above x = 5.
    car.transform().SetPositionAndRotation({5, 0, 0}, engine::Quaternion::Euler(0.0f, 0.0f, 40.0f));
    Frames(1);
    const engine::Transform& label = car.GetComponent<SK_NicknameText3D>()->text->transform();
    EXPECT_NEAR(label.position().x, 5.0f, 1e-4f);
    EXPECT_NEAR(label.position().y, 1.25f, 1e-4f);
    EXPECT_NEAR(label.forward().x, 1.0f, 1e-4f);
}

} // namespace
