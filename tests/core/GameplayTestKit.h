#pragma once
#include "core/SK_PlayerManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/net/OfflineClient.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Stand-ins shared by the gameplay tests: a multiplayer client whose state a test sets, car readings
// a test scripts, and a points upload a test completes by hand.
namespace gameplay_testing {

// Connected, ready and in a room as the test says; counts the requests the gameplay code makes.
class ScriptedClient final : public net::OfflineClient {
public:
    ScriptedClient() { _local.actorNumber = 1; _local.isLocal = true; }

    bool connected = false;
    bool ready = false;
    bool inRoom = false;
    int leaveRoomCalls = 0;
    bool leftAsInactive = false;
    int disconnectCalls = 0;
    std::vector<int> levelsLoaded;

    bool IsConnected() const override { return connected; }
    bool IsConnectedAndReady() const override { return connected && ready; }
    bool InRoom() const override { return inRoom; }
    const net::Player& LocalPlayer() const override { return _local; }
    const net::Player* FindPlayer(int actorNumber) const override {
        return actorNumber == _local.actorNumber ? &_local : nullptr;
    }
    bool LeaveRoom(bool becomeInactive) override {
        ++leaveRoomCalls;
        leftAsInactive = becomeInactive;
        return true;
    }
    void Disconnect() override { ++disconnectCalls; }
    void LoadLevel(int buildIndex) override { levelsLoaded.push_back(buildIndex); }

    // Callbacks as the service would send them.
    void RaiseRoomLeft() {
        Dispatch([](net::ClientCallbacks& c) { c.OnRoomLeft(); });
    }
    void RaiseDisconnected(net::DisconnectCause cause) {
        Dispatch([cause](net::ClientCallbacks& c) { c.OnDisconnected(cause); });
    }

private:
    net::Player _local;
};

// Car readings set by hand.
struct ScriptedReadings final : SK_PlayerManager::CarReadings {
    bool canControl = true;
    float speedKmh = 0.0f;
    float steer = 0.0f;
    int direction = 1;
    bool hasRearAxle = true;
    SK_PlayerManager::RearAxleSlips slips;

    bool CanControl() const override { return canControl; }
    float SpeedKmh() const override { return speedKmh; }
    float SteerInput() const override { return steer; }
    int Direction() const override { return direction; }
    bool RearAxle(SK_PlayerManager::RearAxleSlips& out) const override {
        if (hasRearAxle) out = slips;
        return hasRearAxle;
    }
    // A slide of the rear-left wheel at a speed.
    void Slide(float sidewaysSlip, float kmh) {
        slips.leftSideways = sidewaysSlip;
        speedKmh = kmh;
    }
};

// Points uploads that finish when the test says so.
struct ManualUploads {
    struct Call {
        int points = 0;
        bool finished = false;
        bool succeeded = false;
    };
    std::vector<std::shared_ptr<Call>> calls;

    engine::Routine Upload(int points, std::function<void(bool)> onDone) {
        auto call = std::make_shared<Call>();
        call->points = points;
        calls.push_back(call);
        auto finished = [call] { return call->finished; };
        co_await engine::WaitUntil(finished);
        onDone(call->succeeded);
    }
    void Finish(std::size_t index, bool succeeded) {
        calls.at(index)->succeeded = succeeded;
        calls.at(index)->finished = true;
    }
    std::vector<int> Sent() const {
        std::vector<int> out;
        for (const auto& c : calls) out.push_back(c->points);
        return out;
    }
};

// A scorer on an object of its own (built inactive so the fields are set before its hooks run).
inline SK_PlayerManager& MakeScorer(const std::string& name, std::shared_ptr<ScriptedReadings> readings,
                                    bool driftAssister = false) {
    engine::GameObject& car = engine::GameObject::Create(name);
    car.SetActive(false);
    auto& scorer = car.AddComponent<SK_PlayerManager>();
    scorer.useDriftAssister = driftAssister;
    scorer.SetCarReadings(std::move(readings));
    car.SetActive(true);
    return scorer;
}

} // namespace gameplay_testing
