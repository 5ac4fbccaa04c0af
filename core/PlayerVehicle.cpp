/*
 * Scores the car's drifts by running SK_PlayerManager's static rules on this object's own fields.
 * On the owner's side OnFrame gathers slip, speed, time and distance into one DriftFrame and hands
 * it over, while a crash that counts wipes the running points. OnSerializeView writes the points
 * to the stream or reads them into the n_ fields, from which OnPhysicsStep copies them to the
 * visible ones on a remote copy.
 */
#include "core/PlayerVehicle.h"

#include "core/SK_Settings.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/net/Network.h"

using engine::Vector3;

PlayerVehicle::MatchPlayerLink* PlayerVehicle::LinkOf(const engine::Ref<engine::Component>& matchPlayer) {
    // MatchPlayerLink is no base of Component, so only the run-time type can tell; a null pointer
    // passes through the cast as null.
    return dynamic_cast<MatchPlayerLink*>(matchPlayer.Get());
}

void PlayerVehicle::AssignMatchPlayer(engine::Component* matchPlayer) {
    if (matchPlayer && !dynamic_cast<MatchPlayerLink*>(matchPlayer)) {
        engine::Log::Warning("PlayerVehicle: " + matchPlayer->gameObject().name() + " is not a match player");
        return;
    }
    _matchPlayer = matchPlayer;
}

void PlayerVehicle::UpdateCoins(int coins) {
    if (MatchPlayerLink* link = LinkOf(_matchPlayer)) link->SetCoins(link->Coins() + coins);
}

SK_PlayerManager::DriftFields PlayerVehicle::Fields() {
    // Matched by position, and most neighbours are floats, so two swapped entries would still
    // compile.
    return SK_PlayerManager::DriftFields{_isDriftingNow,      _currentDriftMultiplier, _totalDriftTime,
                                         _totalDriftDistance, _currentDriftPoints,     _currentDriftCoins,
                                         _totalDriftPoints,   _totalDriftCoins};
}

const SK_PlayerManager::CarReadings& PlayerVehicle::Readings() {
    // Built on first use and kept. Readings given through SetCarReadings beforehand are used
    // instead, and setting null there makes the next call build them anew.
    if (!_readings) _readings = SK_PlayerManager::ControllerReadingsOf(gameObject());
    return *_readings;
}

void PlayerVehicle::OnCreated() { SK_PlayerManager::PrepareCar(gameObject(), true); }

void PlayerVehicle::OnEnabled() {
    // Otherwise the first frame scored after a move while disabled would count that whole move as
    // distance driven.
    _lastPosition = transform().position();
    SK_PlayerManager::SettleOnGround(gameObject());
}

void PlayerVehicle::OnFrame() {
    if (!net::Network::Client().IsConnectedAndReady() || SK_PlayerManager::IsRemoteCopy(gameObject())) return;
    const SK_PlayerManager::CarReadings& car = Readings();
    if (!car.CanControl()) {
        SK_PlayerManager::ResetDrift(Fields(), true);
        return;
    }
    SK_PlayerManager::RearAxleSlips slips;
    const bool hasRearAxle = car.RearAxle(slips);
    const Vector3 position = transform().position();
    SK_PlayerManager::DriftFrame frame;
    frame.canScore = _canScore;
    // A car without a rear axle reads as having no sideways slip.
    frame.rearLeftSidewaysSlip = hasRearAxle ? slips.leftSideways : 0.0f;
    frame.speedKmh = car.SpeedKmh();
    frame.deltaSeconds = engine::Time::deltaTime();
    frame.travelledMetres = Vector3::Distance(_lastPosition, position);
    SK_PlayerManager::RunDriftFrame(Fields(), frame, SK_Settings::Instance(),
                                    SK_PlayerManager::CoinRule::TimesMultiplier,
                                    [this] { OnDriftScoreAchievedEvent.Raise(_matchPlayer.Get()); });
    // Moved on only after the distance is taken, which would otherwise come out as zero.
    _lastPosition = position;
}

void PlayerVehicle::OnPhysicsStep() {
    if (SK_PlayerManager::IsRemoteCopy(gameObject())) {
        // Between two messages this repeats the last values received, and before the first one it
        // gives zeros.
        _currentDriftPoints = n_currentDriftPoints;
        _totalDriftPoints = n_totalDriftPoints;
    }
    SK_PlayerManager::ApplyAssist(gameObject(), SK_PlayerManager::ComputeAssist(Readings()));
}

void PlayerVehicle::OnCollisionEnter(const engine::Collision& collision) {
    if (SK_PlayerManager::IsRemoteCopy(gameObject())) return;
    const SK_Settings& settings = SK_Settings::Instance();
    if (!SK_PlayerManager::CrashCounts(collision, settings)) return;
    // Tested before the points are cleared: losing 10.5 points is heard, losing exactly 10 is not.
    if (_currentDriftPoints > 10.0f) SK_PlayerManager::PlayCrashSound(gameObject(), settings);
    _currentDriftPoints = 0.0f;
    _totalDriftTime = 0.0f;
}

void PlayerVehicle::OnSerializeView(net::StateStream& stream, const net::MessageInfo& info) {
    if (stream.IsWriting()) {
        SK_PlayerManager::WriteSegment(stream, SK_PlayerManager::Segment{_playerNickname, _currentDriftPoints,
                                                                         _totalDriftPoints});
        return;
    }
    // Without a segment nothing is assigned, so the nickname and both point values stay as last
    // received.
    if (auto segment = SK_PlayerManager::ReadSegment(stream, gameObject().name(), info.senderActor, _rejects)) {
        _playerNickname = segment->nickName;
        n_currentDriftPoints = segment->currentDriftPoints;
        n_totalDriftPoints = segment->totalDriftPoints;
    }
}
