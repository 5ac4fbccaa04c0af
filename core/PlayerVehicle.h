#pragma once
#include "core/SK_PlayerManager.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/net/ObservedComponent.h"

#include <memory>
#include <optional>
#include <string>

// The older drift scorer, linked to a match player of the room: the same drift, assist, crash and
// stream rules as SK_PlayerManager, except that it scores only while connected to the multiplayer
// service, clears the drift distance on a reset, multiplies the coin rate by the multiplier, always
// has a drift assister and reports banked drifts with its match player. Nothing in the game's flow
// creates one. Main thread only.
class PlayerVehicle : public engine::Script, public net::ObservedComponent {
public:
    // What the second scorer and the on-foot character use of a match player (whole numbers).
    class MatchPlayerLink {
    public:
        virtual int Coins() const = 0;
        virtual void SetCoins(int coins) = 0;
        virtual int DriftingCoins() const = 0;
        virtual void SetDriftingCoins(int coins) = 0;

    protected:
        ~MatchPlayerLink() = default;
    };
    // The link behind a component, or null when it is gone or is not a match player.
    static MatchPlayerLink* LinkOf(const engine::Ref<engine::Component>& matchPlayer);

    // Raised by nothing.
    static inline engine::Event<> OnDriftingEvent;
    // A banked drift, with the linked match player (null while none is linked).
    static inline engine::Event<engine::Component*> OnDriftScoreAchievedEvent;

    // A component that is not a match player is refused with a warning.
    void AssignMatchPlayer(engine::Component* matchPlayer);
    // Adds to the linked match player's Coins; nothing while none is linked.
    void UpdateCoins(int coins);

    void SetCarReadings(std::shared_ptr<const SK_PlayerManager::CarReadings> readings) {
        _readings = std::move(readings);
    }

    // Read-only views of the drift state.
    bool isDriftingNow() const { return _isDriftingNow; }
    int currentDriftMultiplier() const { return _currentDriftMultiplier; }
    float totalDriftTime() const { return _totalDriftTime; }
    float totalDriftDistance() const { return _totalDriftDistance; }
    float totalDriftPoints() const { return _totalDriftPoints; }
    float currentDriftPoints() const { return _currentDriftPoints; }
    float currentDriftCoins() const { return _currentDriftCoins; }
    float totalDriftCoins() const { return _totalDriftCoins; }
    const std::optional<std::string>& playerNickname() const { return _playerNickname; }

    void OnSerializeView(net::StateStream& stream, const net::MessageInfo& info) override;

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnFrame() override;
    void OnPhysicsStep() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    SK_PlayerManager::DriftFields Fields();
    const SK_PlayerManager::CarReadings& Readings();

    bool _isDriftingNow = false;
    bool _canScore = true;
    int _currentDriftMultiplier = 1;
    float _totalDriftTime = 0.0f;
    float _totalDriftDistance = 0.0f;
    float _totalDriftPoints = 0.0f;
    float _currentDriftPoints = 0.0f;
    float _currentDriftCoins = 0.0f;
    float _totalDriftCoins = 0.0f;
    float n_currentDriftPoints = 0.0f;
    float n_totalDriftPoints = 0.0f;
    net::RejectLog _rejects;
    std::optional<std::string> _playerNickname;  // set by the stream only
    engine::Vector3 _lastPosition;
    engine::Ref<engine::Component> _matchPlayer;
    engine::Ref<engine::GameObject> _playerNicknameText;  // scene data that nothing reads
    std::shared_ptr<const SK_PlayerManager::CarReadings> _readings;
};
