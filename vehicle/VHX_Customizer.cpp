/*
 * Keeps a car's customization in a loadout, stores it in the preferences under a name and mirrors
 * it to the copies of the car on other players' machines. On the owner, Initialize loads and
 * checks the stored loadout before it starts the part managers, and WriteSegment streams what the
 * managers currently hold. A remote copy neither loads nor saves: ReadSegment checks a whole tick
 * of values before it touches the loadout, and OnFrame applies the loadout on the frames of a
 * short window. The writer and the reader must agree on the order of the values.
 */
#include "vehicle/VHX_Customizer.h"

#include "platform/carkit/CustomizationManager.h"
#include "platform/carkit/DecalManager.h"
#include "platform/carkit/NeonManager.h"
#include "platform/carkit/PaintManager.h"
#include "platform/carkit/SirenManager.h"
#include "platform/carkit/SpoilerManager.h"
#include "platform/carkit/UpgradePartManager.h"
#include "platform/carkit/WheelManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/net/NetworkView.h"
#include "platform/prefs/Prefs.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace {
using carkit::CustomizationLoadout;
using carkit::UpgradeKind;

// The order of the four levels in the stream and in the remote apply.
constexpr UpgradeKind kStreamLevels[] = {UpgradeKind::Engine, UpgradeKind::Handling, UpgradeKind::Brake,
                                        UpgradeKind::Speed};

// -1 means nothing is chosen and fits even when count is 0. With a count of 5, the values -1 to 4
// pass.
bool IndexFits(int index, int count) { return index == -1 || (index >= 0 && index < count); }
} // namespace

// The 26 values of one tick, in stream order.
struct VHX_Customizer::Segment {
    // The defaults matter on the sending side: WriteSegment fills in only the parts whose manager
    // exists, so these values go out for the others. For the indices and levels, the apply step
    // reads -1 as nothing to do.
    std::int32_t spoiler = -1;
    std::int32_t siren = -1;
    std::array<std::int32_t, 4> decals{-1, -1, -1, -1}; // front, back, left, right
    // Sent when the car has no paint manager; ApplyWithoutSave recognises this colour and leaves
    // the paint as it is.
    engine::Color paint = CustomizationLoadout::kUnsetPaint;
    std::int32_t neon = -1;
    std::int32_t wheel = -1;
    std::array<std::int32_t, 4> levels{-1, -1, -1, -1}; // engine, handling, brake, speed
    std::array<float, 3> headlight{-1, -1, -1};
    std::array<float, 3> smoke{-1, -1, -1};
    float camberFront = -1, camberRear = -1;
    float suspensionFront = -1, suspensionRear = -1;
};

// ---- managers

template <class T>
T* VHX_Customizer::Find(engine::Ref<T>& cache) {
    // A manager is searched for once and then served from the cache for as long as it lives. A
    // miss is not remembered, so a manager added later is found, at the price of a new search on
    // each call while there is none.
    if (T* found = cache.Get()) return found;
    cache = gameObject().GetComponentInChildren<T>(true);
    return cache.Get();
}

carkit::PaintManager* VHX_Customizer::PaintManager() { return Find(_paint); }
carkit::WheelManager* VHX_Customizer::WheelManager() { return Find(_wheel); }
carkit::UpgradePartManager* VHX_Customizer::UpgradeManager() { return Find(_upgrade); }
carkit::SpoilerManager* VHX_Customizer::SpoilerManager() { return Find(_spoiler); }
carkit::SirenManager* VHX_Customizer::SirenManager() { return Find(_siren); }
carkit::CustomizationManager* VHX_Customizer::CustomizationManager() { return Find(_customization); }
carkit::DecalManager* VHX_Customizer::DecalManager() { return Find(_decal); }
carkit::NeonManager* VHX_Customizer::NeonManager() { return Find(_neon); }

// ---- steps

void VHX_Customizer::CreationStep() {
    // Load uses this name as its key, so it must be set before Initialize can run. Cars left
    // without a name whose root objects are named alike share one stored loadout.
    if (saveFileName.empty()) saveFileName = transform().root().gameObject().name();
    if (initializeMethod == InitializeMethod::WhenCreated) Initialize();
}

void VHX_Customizer::EnableStep() {
    if (initializeMethod == InitializeMethod::WhenEnabled) Initialize();
    else if (initializeMethod == InitializeMethod::DelayedAfterEnable) StartDelayedInitialize();
    // The timer has three states: negative while waiting for a first segment, positive while the
    // window is open, and 0 once it is spent. A segment opens the window only from the negative
    // state, so enabling the car again is what permits another one here.
    timeout = -1.0f;
}

void VHX_Customizer::StartStep() {
    if (initializeMethod == InitializeMethod::WhenStarted) Initialize();
    else if (initializeMethod == InitializeMethod::DelayedAfterStart) StartDelayedInitialize();
}

void VHX_Customizer::StartDelayedInitialize() {
    // A re-enable before the last delay ran starts the wait again rather than initialising twice.
    if (_delayed) StopRoutine(_delayed);
    _delayed = StartRoutine(DelayedInitialize());
}

engine::Routine VHX_Customizer::DelayedInitialize() {
    co_await engine::WaitForSeconds(kInitializeDelay);
    Initialize();
}

// ---- the loadout

net::NetworkView* VHX_Customizer::View() {
    // Searched again as long as none is found, so a view that appears later is picked up.
    if (!_view) _view = gameObject().GetComponentInParent<net::NetworkView>();
    return _view.Get();
}

bool VHX_Customizer::IsRemoteCopy() {
    net::NetworkView* view = View();
    // A car without a network view counts as the player's own, which lets loading and saving work
    // offline.
    return view && !view->IsMine();
}

void VHX_Customizer::Initialize() {
    ++_initializations;
    // Looked up afresh, past the cache in View, because the ownership test on the next line rests
    // on it.
    _view = gameObject().GetComponentInParent<net::NetworkView>();
    if (IsRemoteCopy()) {
        // A remote copy gets its loadout from the stream, so it leaves here before this player's
        // preferences are read or a manager is initialised.
        HideAll();
        return;
    }
    if (autoLoadLoadout) Load();
    // Load leaves the pointer alone when nothing is stored under the name, so a default is made
    // here. The managers start only after this, when there is a loadout to read.
    if (!loadout) loadout = std::make_shared<CustomizationLoadout>();
    if (auto* m = PaintManager()) m->Initialize();
    if (auto* m = WheelManager()) m->Initialize();
    if (auto* m = UpgradeManager()) m->Initialize();
    if (auto* m = SpoilerManager()) m->Initialize();
    if (auto* m = SirenManager()) m->Initialize();
    if (auto* m = CustomizationManager()) m->Initialize();
    if (auto* m = DecalManager()) m->Initialize();
    if (auto* m = NeonManager()) m->Initialize();
}

CustomizationLoadout& VHX_Customizer::GetLoadout() {
    if (!loadout) loadout = std::make_shared<CustomizationLoadout>();
    return *loadout;
}

void VHX_Customizer::Load() {
    // With no stored key the current loadout is kept, not reset.
    if (IsRemoteCopy() || !prefs::Prefs::HasKey(saveFileName)) return;
    // What is missing or does not fit falls back member by member: the default, and for the
    // tuning the car's own values, so one bad member never costs the player the rest.
    CustomizationLoadout base;
    if (carkit::CustomizationManager* m = CustomizationManager())
        base.customizationData = std::make_shared<carkit::CustomizationData>(m->stock());
    // Collects the names of the members given up along the way, first by the JSON reading, then by
    // the range check, then by the managers, so that one warning can name them all.
    std::vector<std::string> dropped;
    auto read = CustomizationLoadout::FromJsonKeeping(prefs::Prefs::GetString(saveFileName), base, dropped);
    if (!read) {
        // Nothing is deleted: the next saving change writes a good loadout over it.
        engine::Log::Error(fmt::format("Stored loadout \"{}\" ignored, the car comes up with the default one: {}",
                                       saveFileName, read.error()));
        loadout = std::make_shared<CustomizationLoadout>();
        return;
    }
    CustomizationLoadout stored = std::move(read).value();
    // Ranges need no knowledge of the car and are checked first; the managers then judge the rest
    // against the parts this car has.
    stored.DropOutOfRange(base, dropped);
    const carkit::PartManager* managers[] = {PaintManager(),   WheelManager(), UpgradeManager(), SpoilerManager(),
                                             SirenManager(),   CustomizationManager(), DecalManager(), NeonManager()};
    for (const carkit::PartManager* m : managers) {
        // A manager the car lacks is null and skipped, so nothing compares its member with the
        // car.
        if (m) m->DropWhatDoesNotFit(stored, dropped);
    }
    if (!dropped.empty()) {
        std::string names;
        for (const std::string& d : dropped) names += (names.empty() ? "" : ", ") + d;
        engine::Log::Warning(
            fmt::format("Stored loadout \"{}\": kept all but {}, which take their defaults", saveFileName, names));
    }
    // Set only after all checks, and as a new object: whoever still holds the earlier pointer
    // keeps the earlier loadout.
    loadout = std::make_shared<CustomizationLoadout>(std::move(stored));
}

void VHX_Customizer::Save() {
    // The key belongs to this machine's preferences, so a remote copy that saved could overwrite
    // what the local player stored under the same name.
    if (IsRemoteCopy()) return;
    // Made before the name is checked, so a loadout exists after this call even when nothing can
    // be stored.
    if (!loadout) loadout = std::make_shared<CustomizationLoadout>();
    if (saveFileName.empty()) {
        engine::Log::Warning(fmt::format("Customizer on \"{}\" has no save name; the loadout is not stored",
                                         gameObject().name()));
        return;
    }
    prefs::Prefs::SetString(saveFileName, loadout->ToJson());
    (void)prefs::Prefs::Save();  // an upgrade is durable at once; a failed save is logged and retried later
}

void VHX_Customizer::Delete() {
    if (IsRemoteCopy()) return;
    if (prefs::Prefs::HasKey(saveFileName)) prefs::Prefs::DeleteKey(saveFileName);
    // The fresh loadout is in place before the managers restore, so one that reads it finds
    // defaults and not the deleted choices.
    loadout = std::make_shared<CustomizationLoadout>();
    if (auto* m = PaintManager()) m->Restore();
    if (auto* m = WheelManager()) m->Restore();
    if (auto* m = UpgradeManager()) m->Restore();
    if (auto* m = SpoilerManager()) m->Restore();
    if (auto* m = SirenManager()) m->Restore();
    if (auto* m = CustomizationManager()) m->Restore();
    if (auto* m = DecalManager()) m->Restore();
    if (auto* m = NeonManager()) m->Restore();
}

// Covers just the spoiler, siren, decals and neon. Paint, wheels, upgrade levels and tuning are
// left as they are, here and in ShowAll.
void VHX_Customizer::HideAll() {
    if (auto* m = SpoilerManager()) m->HideAll();
    if (auto* m = SirenManager()) m->HideAll();
    if (auto* m = DecalManager()) m->HideAll();
    if (auto* m = NeonManager()) m->HideAll();
}

void VHX_Customizer::ShowAll() {
    if (auto* m = SpoilerManager()) m->ShowAll();
    if (auto* m = SirenManager()) m->ShowAll();
    if (auto* m = DecalManager()) m->ShowAll();
    if (auto* m = NeonManager()) m->ShowAll();
}

// ---- the stream segment

[[gnu::hot]] void VHX_Customizer::OnSerializeView(net::StateStream& stream, const net::MessageInfo& info) {
    if (stream.IsWriting()) {
        WriteSegment(stream);
        // The owner's timer is started too but does not count down, since OnFrame returns early
        // for the owner. It would begin to run if the car became a remote copy.
        if (timeout < 0.0f) timeout = kApplyWindow;
    } else {
        ReadSegment(stream, info);
    }
}

// Reads the managers and not the loadout, so the others receive what is on the car now.
[[gnu::hot]] void VHX_Customizer::WriteSegment(net::StateStream& stream) {
    Segment s;
    if (auto* m = SpoilerManager()) s.spoiler = m->index();
    if (auto* m = SirenManager()) s.siren = m->index();
    if (auto* m = DecalManager()) {
        // The enum's numbers must run front, back, left, right, because ReadSegment assigns the
        // four slots to the loadout in that order.
        for (int p = 0; p < carkit::DecalManager::kPositions; ++p)
            s.decals[static_cast<std::size_t>(p)] = m->index(static_cast<carkit::DecalPosition>(p));
    }
    if (auto* m = PaintManager()) s.paint = m->color();
    if (auto* m = NeonManager()) s.neon = m->index();
    if (auto* m = WheelManager()) s.wheel = m->index();
    if (auto* m = UpgradeManager()) {
        // An upgrade the car does not have is sent as -1, which the receiver accepts and then
        // skips.
        for (std::size_t i = 0; i < 4; ++i) s.levels[i] = m->LevelOrMissing(kStreamLevels[i]);
    }
    if (auto* m = CustomizationManager()) {
        const carkit::CustomizationData& d = m->data();
        // Only red, green and blue travel; the receiver keeps its own alpha for both colours.
        s.headlight = {d.headlightColor.r, d.headlightColor.g, d.headlightColor.b};
        s.smoke = {d.wheelSmokeColor.r, d.wheelSmokeColor.g, d.wheelSmokeColor.b};
        s.camberFront = d.cambersFront;
        s.camberRear = d.cambersRear;
        s.suspensionFront = d.suspensionDistanceFront;
        s.suspensionRear = d.suspensionDistanceRear;
    }
    // The order and types here must match ReceiveInto in ReadSegment one for one. A value added or
    // moved on one side alone would make the other read the wrong fields.
    stream.SendAll(s.spoiler, s.siren, s.decals[0], s.decals[1], s.decals[2], s.decals[3], s.paint.r, s.paint.g,
                   s.paint.b, s.paint.a, s.neon, s.wheel, s.levels[0], s.levels[1], s.levels[2], s.levels[3],
                   s.headlight[0], s.headlight[1], s.headlight[2], s.smoke[0], s.smoke[1], s.smoke[2], s.camberFront,
                   s.camberRear, s.suspensionFront, s.suspensionRear);
}

[[gnu::hot]] void VHX_Customizer::ReadSegment(net::StateStream& stream, const net::MessageInfo& info) {
    // Received into a local segment first, so a tick that is cut short or rejected leaves the
    // loadout untouched.
    Segment s;
    const bool read = stream.ReceiveInto(s.spoiler, s.siren, s.decals[0], s.decals[1], s.decals[2], s.decals[3],
                                         s.paint.r, s.paint.g, s.paint.b, s.paint.a, s.neon, s.wheel, s.levels[0],
                                         s.levels[1], s.levels[2], s.levels[3], s.headlight[0], s.headlight[1],
                                         s.headlight[2], s.smoke[0], s.smoke[1], s.smoke[2], s.camberFront,
                                         s.camberRear, s.suspensionFront, s.suspensionRear);
    // cause is a fixed phrase such as "wheel index out of range", while why carries the value,
    // such as "wheel index 9 is outside -1 to 4". Keeping the number out of cause gives the same
    // text for the same kind of fault, whatever value was sent.
    std::string cause, why;
    if (!read) {
        cause = "unreadable";
        why = stream.Error();
    }
    // Fits is not run on an unreadable segment, whose fields may be only partly filled, so the
    // cause set above stands.
    if (!read || !Fits(s, cause, why)) {
        // A peer that sends this once sends it on every tick.
        _rejects.Warn(info.senderActor, fmt::format("Customization of \"{}\": {}", saveFileName, cause),
                      fmt::format("Customization of \"{}\" from player {} rejected: {}", saveFileName,
                                  info.senderActor, why));
        return;
    }

    CustomizationLoadout& l = GetLoadout();
    l.spoiler = s.spoiler;
    l.siren = s.siren;
    l.decalIndexFront = s.decals[0];
    l.decalIndexBack = s.decals[1];
    l.decalIndexLeft = s.decals[2];
    l.decalIndexRight = s.decals[3];
    l.paint = s.paint;
    l.neonIndex = s.neon;
    l.wheel = s.wheel;
    l.engineLevel = s.levels[0];
    l.handlingLevel = s.levels[1];
    l.brakeLevel = s.levels[2];
    l.speedLevel = s.levels[3];
    // A loadout made by default may carry no tuning record, and the lines below write into one.
    if (!l.customizationData) l.customizationData = std::make_shared<carkit::CustomizationData>();
    carkit::CustomizationData& d = *l.customizationData;
    d.headlightColor = {s.headlight[0], s.headlight[1], s.headlight[2], d.headlightColor.a};
    d.wheelSmokeColor = {s.smoke[0], s.smoke[1], s.smoke[2], d.wheelSmokeColor.a};
    d.cambersFront = s.camberFront;
    d.cambersRear = s.camberRear;
    d.suspensionDistanceFront = s.suspensionFront;
    d.suspensionDistanceRear = s.suspensionRear;
    // Starts the window on the first good segment only. Later ones still refresh the loadout but
    // do not lengthen a running window or reopen a spent one.
    if (timeout < 0.0f) timeout = kApplyWindow;
}

// Stops at the first value that does not fit and fills cause and why only then. It changes nothing
// on the car; its one lasting effect is remembering the last tuning that passed.
[[gnu::hot]] bool VHX_Customizer::Fits(const Segment& s, std::string& cause, std::string& why) {
    auto* spoiler = SpoilerManager();
    auto* siren = SirenManager();
    auto* decal = DecalManager();
    auto* neon = NeonManager();
    auto* wheel = WheelManager();
    // A part the copy lacks is never shown, so its index is not checked against anything.
    const struct {
        const char* name;
        int index;
        const carkit::PartManager* manager;
        int count;
    } indices[] = {
        {"spoiler", s.spoiler, spoiler, spoiler ? spoiler->count() : 0},
        {"siren", s.siren, siren, siren ? siren->count() : 0},
        {"front decal", s.decals[0], decal, decal ? decal->count() : 0},
        {"back decal", s.decals[1], decal, decal ? decal->count() : 0},
        {"left decal", s.decals[2], decal, decal ? decal->count() : 0},
        {"right decal", s.decals[3], decal, decal ? decal->count() : 0},
        {"neon", s.neon, neon, neon ? neon->count() : 0},
        {"wheel", s.wheel, wheel, wheel ? wheel->count() : 0},
    };
    for (const auto& i : indices) {
        if (i.manager && !IndexFits(i.index, i.count)) {
            cause = fmt::format("{} index out of range", i.name);
            why = fmt::format("{} index {} is outside -1 to {}", i.name, i.index, i.count - 1);
            return false;
        }
    }
    for (std::int32_t level : s.levels) {
        // -1 is let through as the mark of an upgrade the sender does not have.
        if (level != -1 && !CustomizationLoadout::IsLevel(level)) {
            cause = "upgrade level out of range";
            why = fmt::format("upgrade level {} is outside 0 to {}", level, CustomizationLoadout::kMaxLevel);
            return false;
        }
    }
    const float floats[] = {s.paint.r,    s.paint.g,    s.paint.b,        s.paint.a,         s.headlight[0],
                            s.headlight[1], s.headlight[2], s.smoke[0],     s.smoke[1],        s.smoke[2],
                            s.camberFront, s.camberRear, s.suspensionFront, s.suspensionRear};
    // Comes before the tuning check so that no NaN reaches it: a NaN is unequal to itself, so the
    // comparison with the last passed tuning could not match either. For the colours, being finite
    // is the only demand made here.
    for (float v : floats) {
        if (!std::isfinite(v)) {
            cause = "value not finite";
            why = "a colour, camber or suspension value is not finite";
            return false;
        }
    }
    // What the apply window hands to the customization manager must be something the car can take.
    if (carkit::CustomizationManager* m = CustomizationManager()) {
        // Starts from this car's own data and replaces only the four camber and suspension values,
        // so the received colours take no part. A change in the car's own data makes the
        // comparison below fail and the check run again.
        carkit::CustomizationData candidate = m->data();
        candidate.cambersFront = s.camberFront;
        candidate.cambersRear = s.camberRear;
        candidate.suspensionDistanceFront = s.suspensionFront;
        candidate.suspensionDistanceRear = s.suspensionRear;
        // Check is a function of the tuning alone: the one that passed last tick passes again.
        if (_tuningPassed && *_tuningPassed == candidate) return true;
        // An empty string from Check means the tuning is acceptable.
        if (std::string error = candidate.Check(); !error.empty()) {
            cause = "tuning out of range";
            why = error;
            return false;
        }
        // Stored only after a pass, so a rejected tuning is checked anew on each tick it arrives.
        _tuningPassed = candidate;
    }
    return true;
}

// ---- the apply window of a remote copy

void VHX_Customizer::OnFrame() {
    if (!IsRemoteCopy()) return;
    if (timeout > 0.0f) {
        timeout -= engine::Time::deltaTime();
        // With 0.01 s left and a frame of 0.02 s the timer would end at -0.01. It is set to 0
        // because a negative value means waiting, and the next segment would open another window.
        if (timeout < 0.0f) {
            timeout = 0.0f;
            return;
        }
    }
    // Catches both the waiting and the spent state, and a timer that has landed exactly on 0.
    if (timeout <= 0.0f) return;
    ApplyWithoutSave();
}

// Runs on each frame of the open window, so it must be harmless to repeat. It uses the variants
// that do not save, since these are another player's choices, and it ignores their results.
void VHX_Customizer::ApplyWithoutSave() {
    CustomizationLoadout& l = GetLoadout();
    // -1 skips the call and takes nothing off, so a part already shown on this copy stays.
    if (auto* m = SpoilerManager(); m && l.spoiler != -1) (void)m->UpgradeWithoutSave(l.spoiler);
    if (auto* m = SirenManager(); m && l.siren != -1) (void)m->UpgradeWithoutSave(l.siren);
    if (auto* m = DecalManager()) {
        const int decals[] = {l.decalIndexFront, l.decalIndexBack, l.decalIndexLeft, l.decalIndexRight};
        for (int p = 0; p < carkit::DecalManager::kPositions; ++p) {
            if (decals[p] != -1) (void)m->UpgradeWithoutSave(p, decals[p]);
        }
    }
    auto* paint = PaintManager();
    if (paint && !CustomizationLoadout::IsUnsetPaint(l.paint)) (void)paint->PaintWithoutSave(l.paint);
    if (auto* m = NeonManager(); m && l.neonIndex != -1) (void)m->UpgradeWithoutSave(l.neonIndex);
    if (auto* m = WheelManager(); m && l.wheel != -1) (void)m->ChangeWheelsWithoutSave(l.wheel);
    // Repeats the earlier paint call so that the colour is set after the neon and wheel steps have
    // run.
    if (paint && !CustomizationLoadout::IsUnsetPaint(l.paint)) (void)paint->PaintWithoutSave(l.paint);
    if (auto* m = UpgradeManager()) {
        // Must list the levels in the order of kStreamLevels, as the loop pairs the two by
        // position.
        const int levels[] = {l.engineLevel, l.handlingLevel, l.brakeLevel, l.speedLevel};
        for (std::size_t i = 0; i < 4; ++i) {
            // Both sides must have the upgrade: the sender chose a level, and this copy reports
            // one of its own.
            if (levels[i] != -1 && m->LevelOrMissing(kStreamLevels[i]) != -1)
                (void)m->UpgradeWithoutSave(kStreamLevels[i], levels[i]);
        }
    }
    // The data is copied before the setters run, so a setter that changes the manager's record
    // cannot alter what the later ones are given.
    if (auto* m = CustomizationManager()) {
        // The manager's own values: from the first applied frame on they are the loadout's, which
        // the stream keeps filling.
        const carkit::CustomizationData d = m->data();
        (void)m->SetHeadlightsColor(d.headlightColor);
        (void)m->SetSmokeColor(d.wheelSmokeColor);
        (void)m->SetFrontCambers(d.cambersFront);
        (void)m->SetRearCambers(d.cambersRear);
        (void)m->SetFrontSuspensionsDistances(d.suspensionDistanceFront);
        (void)m->SetRearSuspensionsDistances(d.suspensionDistanceRear);
    }
}
