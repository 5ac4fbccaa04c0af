/*
 * Scores a car's drifting, helps it slide and shares its points over the network. OnFrame gathers
 * a DriftFrame, and RunDriftFrame adds points and coins to the pending "current" fields, then
 * banks them into the "total" ones when the drift ends. OnPhysicsStep applies the assist forces
 * and, on a remote copy, takes over the points last accepted from the stream. A crash wipes
 * pending points but keeps the pending coins for TakeCoinsKeptAfterCrash.
 */
#include "core/SK_PlayerManager.h"

#include "core/SK_CreateAudioSource.h"
#include "platform/audio/ClipLibrary.h"
#include "core/SK_GameplayManager.h"
#include "core/SK_Numbers.h"
#include "core/SK_Settings.h"
#include "platform/carkit/CarController.h"
#include "platform/carkit/WheelCollider.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

using engine::Vector3;

namespace {

constexpr float kDriftSlip = 0.35f;            // |sideways slip| of the rear-left wheel that counts as drifting
constexpr float kGraceSeconds = 1.5f;          // the drift timer's headroom above driftTime
constexpr float kCrashSoundPoints = 10.0f;     // a crash with more pending points than this is heard
constexpr float kWheelForcePoint = 0.1f;       // m
constexpr float kSettleRayMetres = 10.0f;

// The car controller and rigid body on the scorer's object.
class ControllerReadings final : public SK_PlayerManager::CarReadings {
public:
    // The car is held as a Ref and tested at every reading, so once it is gone the readings fall
    // back to false, 0 or a direction of 1.
    explicit ControllerReadings(engine::GameObject& car) : _car(car) {}

    bool CanControl() const override {
        const carkit::CarController* c = Controller();
        return c && c->canControl;
    }
    float SpeedKmh() const override {
        const engine::GameObject* car = _car.Get();
        const physics::Rigidbody* body = car ? car->GetComponent<physics::Rigidbody>() : nullptr;
        // Metres per second to km/h: 10 m/s reads 36. The whole velocity counts, sideways and
        // vertical parts included.
        return body ? body->velocity().magnitude() * 3.6f : 0.0f;
    }
    float SteerInput() const override {
        const carkit::CarController* c = Controller();
        return c ? c->processedSteerInput() : 0.0f;
    }
    int Direction() const override {
        const carkit::CarController* c = Controller();
        return c ? c->direction() : 1;
    }
    bool RearAxle(SK_PlayerManager::RearAxleSlips& slips) const override {
        const carkit::CarController* c = Controller();
        // Both wheels are needed; otherwise slips is left untouched and the caller keeps its own
        // defaults.
        if (!c || !c->rearAxle.left || !c->rearAxle.right) return false;
        slips.leftSideways = c->rearAxle.left->sidewaysSlip();
        slips.rightSideways = c->rearAxle.right->sidewaysSlip();
        slips.leftForward = c->rearAxle.left->forwardSlip();
        slips.rightForward = c->rearAxle.right->forwardSlip();
        return true;
    }

private:
    // The object's first controller, kept while it is not being destroyed: one added later comes
    // after it, so it stays the first. Every physics step asks several times.
    const carkit::CarController* Controller() const {
        const engine::GameObject* car = _car.Get();
        if (!car) return nullptr;
        const carkit::CarController* kept = _controller.Get();
        if (!kept || kept->IsDestroying()) {
            kept = car->GetComponent<carkit::CarController>();
            _controller = kept;
        }
        return kept;
    }
    engine::Ref<engine::GameObject> _car;
    mutable engine::Ref<const carkit::CarController> _controller;
};

bool PointsInRange(float points) {
    // Both ends are allowed; negative numbers, NaN and the infinities are not.
    return std::isfinite(points) && points >= 0.0f && points <= SK_PlayerManager::kMaxStreamPoints;
}

} // namespace

// ---------------------------------------------------------------- the drift rules

void SK_PlayerManager::RunDriftFrame(const DriftFields& f, const DriftFrame& frame, const SK_Settings& settings,
                                     CoinRule coins, const std::function<void()>& onBanked) {
    const float dt = frame.deltaSeconds;
    // Set from the slip alone, so it can be true while the car is too slow to score or may not
    // score. The fields are references to the scorer's own, which is how a const DriftFields
    // changes them.
    f.driftingNow = std::abs(frame.rearLeftSidewaysSlip) >= kDriftSlip;
    const bool scoring = frame.canScore && frame.speedKmh >= settings.driftSpeed && f.driftingNow;

    if (scoring) {
        // The timer has to climb to driftTime before points flow, so a short twitch earns none.
        f.totalDriftTime += dt;
        if (f.totalDriftTime >= settings.driftTime) {
            // Whole-number rates, as the tuning gives them; 64 bits so large tuning cannot wrap.
            const std::int64_t pointsRate = std::int64_t{settings.driftPointsMP} * f.currentMP;
            // The division drops the fraction: 10 coins at multiplier 4 give 2 per second. A
            // multiplier of 0 gives no coins instead of dividing by zero.
            const std::int64_t coinRate = coins == CoinRule::TimesMultiplier
                                              ? std::int64_t{settings.driftCoinsMP} * f.currentMP
                                              : (f.currentMP != 0 ? settings.driftCoinsMP / f.currentMP : 0);
            // A rate of 200 per second over a frame of 0.02 s adds 4 points.
            f.currentDriftPoints += dt * static_cast<float>(pointsRate);
            f.currentDriftCoins += dt * static_cast<float>(coinRate);
        }
        // Distance counts from the first scoring frame, before the timer has reached driftTime.
        f.totalDriftDistance += frame.travelledMetres;
    } else {
        // The timer drains as fast as it fills. With a driftTime of 1 it is capped at 2.5, so a
        // full timer bridges a break of 1.5 s between two slides before the drift counts as over.
        f.totalDriftTime -= dt;
    }
    // std::max keeps the upper bound at 0 for a broken (negative or NaN) drift time.
    f.totalDriftTime = std::clamp(f.totalDriftTime, 0.0f, std::max(0.0f, settings.driftTime + kGraceSeconds));

    // A drift ends when the timer falls below driftTime. Coins pending without points, as after a
    // crash, are not banked by themselves; they wait for TakeCoinsKeptAfterCrash, the next banked
    // drift or a reset.
    if (f.currentDriftPoints > 0.0f && f.totalDriftTime < settings.driftTime) {
        f.totalDriftPoints += f.currentDriftPoints;
        f.totalDriftCoins += f.currentDriftCoins;
        // Called after the totals have grown but before the pending values are cleared, so the
        // callback can read both.
        if (onBanked) onBanked();
        f.currentDriftPoints = 0.0f;
        f.currentDriftCoins = 0.0f;
    }
    // Comes last, so a new multiplier counts from the next frame and a banked drift, with 0 points
    // pending, falls back to 1.
    f.currentMP = MultiplierFor(f.currentDriftPoints, f.currentMP);
}

int SK_PlayerManager::MultiplierFor(float pendingPoints, int currentMP) {
    // Only the listed thousands change the multiplier: 3500 points give 3, while 4200 has no case
    // and keeps what was reached before. From 21000 on the current value stays.
    switch (SK_Numbers::Cut(std::floor(pendingPoints / 1000.0f))) {
    case 0: return 1;
    case 1: return 2;
    case 3: return 3;
    case 5: return 4;
    case 10: return 5;
    case 20: return 10;
    default: return currentMP;
    }
}

void SK_PlayerManager::ResetDrift(const DriftFields& f, bool clearDistance) {
    // Pending points and coins are thrown away, not banked; the banked totals stay untouched.
    f.driftingNow = false;
    f.currentMP = 1;
    f.totalDriftTime = 0.0f;
    f.currentDriftPoints = 0.0f;
    f.currentDriftCoins = 0.0f;
    if (clearDistance) f.totalDriftDistance = 0.0f;
}

// ---------------------------------------------------------------- the car

void SK_PlayerManager::PrepareCar(engine::GameObject& car, bool addDriftAssister) {
    if (auto* controller = car.GetComponent<carkit::CarController>()) {
        for (carkit::WheelCollider* wheel : controller->AllWheels()) wheel->forceAppPointDistance = kWheelForcePoint;
    }
    if (!addDriftAssister) return;
    engine::GameObject& assister = engine::GameObject::Create("Drift Assister", &car.transform());
    // A negative layer means none could be given; the box is still made, only without a layer of
    // its own.
    const int layer = physics::Layers::AddLayer("SK_DriftAssister");
    if (layer >= 0) assister.SetLayer(layer);
    else engine::Log::Warning("No free layer for \"SK_DriftAssister\"; the drift assister of " + car.name() +
                              " stays on its default layer");
    assister.transform().SetLocalPosition(Vector3{0.0f, 0.0f, 1.75f});
    assister.transform().SetLocalRotation(engine::Quaternion::identity());
    assister.AddComponent<physics::BoxCollider>(Vector3::zero(), Vector3{1.5f, 0.5f, 1.5f});
}

void SK_PlayerManager::SettleOnGround(engine::GameObject& car) {
    auto* wheel = car.GetComponentInChildren<carkit::WheelCollider>();
    if (!wheel || !physics::PhysicsWorld::Exists()) return;
    physics::PhysicsWorld& world = physics::PhysicsWorld::Get();
    // The ray tests the physics poses, so a car moved since the last step would be measured at its
    // old place without this.
    world.SyncTransforms();
    const Vector3 wheelPosition = wheel->transform().position();
    // The car's own body (and its drift assister box) is not the ground.
    auto hit = world.Raycast(wheelPosition, Vector3::down(), kSettleRayMetres,
                             physics::LayerMask::DefaultRaycastLayers(), physics::QueryTriggerInteraction::UseGlobal,
                             wheel->attachedRigidbody());
    // With no ground within 10 m below the wheel the car stays where it is.
    if (!hit) return;
    Vector3 position = car.transform().position();
    // Only the height changes. With ground at 0, the car at 1.0, the wheel at 0.8, a radius of 0.3
    // and a suspension of 0.2, the new height is 0 + 0.2 + 0.3 + 0.1 = 0.6, which leaves the
    // suspension half its travel.
    position.y = hit->point.y + std::abs(position.y - wheelPosition.y) + wheel->radius + wheel->suspensionDistance / 2.0f;
    car.transform().SetPosition(position);
}

bool SK_PlayerManager::IsRemoteCopy(const engine::GameObject& car) {
    const auto* view = car.GetComponent<net::NetworkView>();
    // A car without a view, or outside a room, counts as local. IsRemoteCopyHere applies the same
    // rule with a kept view, so the two must change together.
    return view && net::Network::Client().InRoom() && !view->IsMine();
}

SK_PlayerManager::Assist SK_PlayerManager::ComputeAssist(const CarReadings& readings) {
    float f = 0.0f; // mean forward slip of the rear wheels
    float s = 0.0f; // mean sideways slip
    RearAxleSlips slips;
    // Without a rear axle both slips stay 0: the two pushes vanish and only the steering torque is
    // left.
    if (readings.RearAxle(slips)) {
        f = (slips.leftForward + slips.rightForward) / 2.0f;
        s = (slips.leftSideways + slips.rightSideways) / 2.0f;
    }
    const float direction = static_cast<float>(readings.Direction());
    Assist assist;
    // A direction of -1 flips the sign: full steering of 1 gives 0.5 one way and -0.5 the other.
    assist.yawAcceleration = readings.SteerInput() * direction * 0.5f;
    // The squares make the push independent of the slip's sign. The forward slip's part is capped
    // at 1, reached at about 0.32: with s 0.4 and f 0.1 the force is 2500 * 0.16 * 0.1 = 40, and
    // with f 0.5 it is 400.
    assist.forwardForce = 2500.0f * s * s * std::min(10.0f * f * f, 1.0f) * direction;
    // s * |s| grows like a square but keeps the side: a slip of -0.4 gives -120, where s * s would
    // push the same way for both sides.
    assist.sidewaysForce = 750.0f * s * std::abs(s) * direction;
    return assist;
}

void SK_PlayerManager::ApplyAssist(engine::GameObject& car, const Assist& assist) {
    // Looks the body up on each call; OnPhysicsStep goes to ApplyAssistTo directly with its kept
    // body.
    if (auto* body = car.GetComponent<physics::Rigidbody>()) ApplyAssistTo(*body, car.transform(), assist);
}

void SK_PlayerManager::ApplyAssistTo(physics::Rigidbody& body, const engine::Transform& t, const Assist& assist) {
    // Zero pushes are skipped so a car at rest can fall asleep.
    if (assist.yawAcceleration != 0.0f)
        body.AddRelativeTorque(Vector3{0.0f, assist.yawAcceleration, 0.0f}, physics::ForceMode::Acceleration);
    // The forces act at the object's origin, so where the centre of mass lies elsewhere they turn
    // the car as well as push it.
    const Vector3 at = t.position();
    if (assist.forwardForce != 0.0f) body.AddForceAtPosition(t.forward() * assist.forwardForce, at);
    if (assist.sidewaysForce != 0.0f) body.AddForceAtPosition(t.right() * assist.sidewaysForce, at);
}

bool SK_PlayerManager::CrashCounts(const engine::Collision& collision, const SK_Settings& settings) {
    if (!settings.resetDriftPointsAfterCollision) return false;
    // A collision without another object cannot be on an ignored layer and is judged by its
    // impulse alone.
    if (const engine::GameObject* other = collision.gameObject.Get()) {
        for (const std::string& name : settings.ignoreLayers)
            if (physics::Layers::NameToLayer(name) == other->layer()) return false;
    }
    // The setting is in thousands of impulse units: an impulse of 6000 counts as 6 and passes a
    // minimum of 5. An equal value counts too.
    return collision.impulse.magnitude() / 1000.0f >= settings.minimumCollision;
}

void SK_PlayerManager::PlayCrashSound(engine::GameObject& car, const SK_Settings& settings) {
    const auto& clips = settings.crashedAudioClips;
    if (clips.empty()) return;
    const std::string& name = clips[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(clips.size())))];
    if (name.empty()) return;
    // A lookup set in clipLookup replaces the clip library entirely; a null from it is not tried
    // again there.
    std::shared_ptr<audio::AudioClip> clip = clipLookup ? clipLookup(name) : audio::ClipLibrary::Get(name);
    if (!clip) return;
    SK_CreateAudioSource::NewAudioSource(car, "Crashed SFX", 0.0f, 0.0f, 0.75f, std::move(clip), false, true, true);
}

// ---------------------------------------------------------------- the stream

[[gnu::hot]] void SK_PlayerManager::WriteSegment(net::StateStream& stream, const Segment& segment) {
    // The order is the wire format: nickname, pending points, banked points. ReadSegment has to
    // receive them in the same order.
    stream.SendNext(segment.nickName);
    stream.SendAll(segment.currentDriftPoints, segment.totalDriftPoints);
}

[[gnu::hot]] std::optional<SK_PlayerManager::Segment> SK_PlayerManager::ReadSegment(net::StateStream& stream, std::string_view who,
                                                                     int senderActor, net::RejectLog& rejects) {
    Segment segment;
    // A segment is taken whole or not at all. Any failed test below returns nullopt, so the
    // receiver keeps its last accepted values.
    if (!stream.ReceiveInto(segment.nickName, segment.currentDriftPoints, segment.totalDriftPoints)) {
        rejects.Warn(senderActor, fmt::format("{}: unreadable drift score stream", who),
                     fmt::format("{}: the drift score stream cannot be read: {}", who, stream.Error()));
        return std::nullopt;
    }
    const float pending = segment.currentDriftPoints, banked = segment.totalDriftPoints;
    if (!PointsInRange(pending) || !PointsInRange(banked)) {
        rejects.Warn(senderActor, fmt::format("{}: drift points out of range", who),
                     fmt::format("{}: drift points out of range from the stream ignored ({}, {})", who, pending,
                                 banked));
        return std::nullopt;
    }
    // The limit is in bytes, not characters. A segment without a nickname passes, and
    // OnPhotonSerializeView then clears the name.
    if (segment.nickName && segment.nickName->size() > kMaxNickNameBytes) {
        rejects.Warn(senderActor, fmt::format("{}: nickname too long", who),
                     fmt::format("{}: a nickname of {} bytes from the stream ignored", who, segment.nickName->size()));
        return std::nullopt;
    }
    return segment;
}

[[gnu::hot]] void SK_PlayerManager::OnPhotonSerializeView(net::StateStream& stream, const net::MessageInfo& info) {
    if (stream.IsWriting()) {
        WriteSegment(stream, Segment{nickName, currentDriftPoints, totalDriftPoints});
        return;
    }
    // Nothing is assigned until the whole segment has passed, so a bad number cannot arrive with a
    // new name.
    if (auto segment = ReadSegment(stream, gameObject().name(), info.senderActor, _rejects)) {
        if (segment->nickName) nickName = std::move(*segment->nickName);
        else nickName.clear();
        // Points wait in the n_ fields until OnPhysicsStep copies them, and only on a remote copy;
        // the name above applies at once.
        n_currentDriftPoints = segment->currentDriftPoints;
        n_totalDriftPoints = segment->totalDriftPoints;
    }
}

// ---------------------------------------------------------------- the component

// The first network view and rigid body on the object, kept while they are not being destroyed:
// one added later comes after them. Every physics step and frame asks.
bool SK_PlayerManager::IsRemoteCopyHere() const {
    const net::NetworkView* view = _view.Get();
    // An object without a view is searched again on every call, so a view added later is noticed.
    if (!view || view->IsDestroying()) {
        view = GetComponent<net::NetworkView>();
        _view = view;
    }
    return view && net::Network::Client().InRoom() && !view->IsMine();
}

physics::Rigidbody* SK_PlayerManager::Body() const {
    physics::Rigidbody* body = _body.Get();
    if (!body || body->IsDestroying()) {
        body = GetComponent<physics::Rigidbody>();
        _body = body;
    }
    return body;
}

carkit::CarController* SK_PlayerManager::CarController() const {
    if (!_carController) _carController = GetComponent<carkit::CarController>();
    return _carController.Get();
}

std::shared_ptr<const SK_PlayerManager::CarReadings> SK_PlayerManager::ControllerReadingsOf(engine::GameObject& car) {
    return std::make_shared<ControllerReadings>(car);
}

const SK_PlayerManager::CarReadings& SK_PlayerManager::Readings() const {
    // Readings set from outside win over the car's own, which are built only when first needed and
    // then kept.
    if (_readings) return *_readings;
    if (!_controllerReadings) _controllerReadings = ControllerReadingsOf(gameObject());
    return *_controllerReadings;
}

SK_PlayerManager::DriftFields SK_PlayerManager::Fields() {
    // The initialisers are matched by position, and several neighbours are floats, so two swapped
    // names would compile and mix up time, distance and points.
    return DriftFields{driftingNow,        currentMP,         totalDriftTime,   totalDriftDistance,
                       currentDriftPoints, currentDriftCoins, totalDriftPoints, totalDriftCoins};
}

void SK_PlayerManager::OnCreated() { PrepareCar(gameObject(), useDriftAssister); }

void SK_PlayerManager::OnEnabled() {
    // Taken anew at every enable, so the way covered while disabled is not measured as one long
    // frame.
    lastPosition = transform().position();
    SettleOnGround(gameObject());
}

float SK_PlayerManager::TakeCoinsKeptAfterCrash() {
    // The pending coins may have shrunk since the crash or grown with a new drift: with 30 marked
    // and 35 pending, 30 are handed out and 5 stay.
    const float kept = std::min(_coinsKeptAfterCrash, currentDriftCoins);
    // Cleared before the test, so a second call returns 0 until another crash marks coins.
    _coinsKeptAfterCrash = 0.0f;
    // Written as a negation so that NaN also ends here and is never subtracted.
    if (!(kept > 0.0f)) return 0.0f;
    currentDriftCoins -= kept;
    return kept;
}

void SK_PlayerManager::OnFrame() {
    const SK_GameplayManager* manager = SK_GameplayManager::Instance();
    if (!manager) {
        ResetDrift(Fields(), false);
        // The mark goes together with the pending coins it refers to, which the reset has just set
        // to 0.
        _coinsKeptAfterCrash = 0.0f;
        return;
    }
    // Returns without a reset, because on a remote copy the points come from its owner and must
    // not be wiped here. Offline mode skips the network tests altogether.
    if (!manager->offlineMode && (!net::Network::Client().IsConnectedAndReady() || IsRemoteCopyHere())) return;
    const CarReadings& car = Readings();
    if (!car.CanControl()) {
        // Losing control in the middle of a drift forfeits the pending points and coins; they are
        // not banked.
        ResetDrift(Fields(), false);
        _coinsKeptAfterCrash = 0.0f;
        return;
    }
    RearAxleSlips slips;
    const bool hasRearAxle = car.RearAxle(slips);
    const Vector3 position = transform().position();
    DriftFrame frame;
    frame.canScore = canScore;
    // With no rear axle the slip is 0, below the drift threshold, so the frame cannot score.
    frame.rearLeftSidewaysSlip = hasRearAxle ? slips.leftSideways : 0.0f;
    frame.speedKmh = car.SpeedKmh();
    frame.deltaSeconds = engine::Time::deltaTime();
    frame.travelledMetres = Vector3::Distance(lastPosition, position);
    RunDriftFrame(Fields(), frame, SK_Settings::Instance(), CoinRule::DividedByMultiplier, [this] {
        // The same whole numbers the gameplay manager credits for this drift.
        creditedDriftCoins += SK_Numbers::Credit(currentDriftCoins);
        // Whole units are taken drift by drift: two drifts of 10.6 points credit 20, not 21, so
        // this sum can fall behind totalDriftPoints.
        creditedDriftPoints += SK_Numbers::Credit(currentDriftPoints);
        // These coins are being banked, so the mark must go; otherwise coins of the next drift
        // could be handed out as crash coins.
        _coinsKeptAfterCrash = 0.0f;
        // Listeners still find this drift's pending points and coins in the scorer, since
        // RunDriftFrame clears them only after the callback.
        OnDriftScoreAchieved.Raise(*this);
    });
    // Updated after scoring, since the frame's distance was measured from the old value.
    lastPosition = position;
}

void SK_PlayerManager::OnPhysicsStep() {
    if (IsRemoteCopyHere()) {
        // The owner's numbers replace the local ones, as OnFrame does not score a remote copy
        // online.
        currentDriftPoints = n_currentDriftPoints;
        totalDriftPoints = n_totalDriftPoints;
    }
    // Runs for owned and remote cars alike.
    const Assist assist = ComputeAssist(Readings());
    if (physics::Rigidbody* body = Body()) ApplyAssistTo(*body, transform(), assist);
}

void SK_PlayerManager::OnCollisionEnter(const engine::Collision& collision) {
    // Only the car's own client judges a crash; others learn of the lost points from the stream.
    if (IsRemoteCopyHere()) return;
    const SK_Settings& settings = SK_Settings::Instance();
    if (!CrashCounts(collision, settings)) return;
    // Has to come before the points are cleared, as the threshold looks at what the crash costs.
    if (currentDriftPoints > kCrashSoundPoints) PlayCrashSound(gameObject(), settings);
    // With 0 points pending the next frame finds nothing to bank, so the drift is lost, and its
    // multiplier returns to 1 there.
    currentDriftPoints = 0.0f;
    // A new slide has to fill the timer from the start before it earns again.
    totalDriftTime = 0.0f;
    // Every pending coin is now one without points.
    _coinsKeptAfterCrash = currentDriftCoins;
}
