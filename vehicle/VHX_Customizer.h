#pragma once
#include "platform/carkit/CustomizationHub.h"
#include "platform/carkit/CustomizationLoadout.h"
#include "platform/carkit/VehicleComponent.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/net/ObservedComponent.h"
#include "platform/net/RejectLog.h"

#include <memory>
#include <optional>
#include <string>

namespace carkit {
class CustomizationManager;
class DecalManager;
class NeonManager;
class PaintManager;
class SirenManager;
class SpoilerManager;
class UpgradePartManager;
class WheelManager;
} // namespace carkit

namespace net {
class NetworkView;
}

// The car's customization hub: restores its loadout from the preference store when the car comes
// up, hands it to the eight part managers, stores it as JSON under `saveFileName` after every
// saving change, resets it on request, and streams the car's customization to the other players.
// A remote copy (a network view this client does not own) never loads, saves or deletes; it starts
// hidden and shows what the owner streams during a two-second window after the first packet.
class VHX_Customizer final : public carkit::VehicleComponent,
                             public carkit::CustomizationHub,
                             public net::ObservedComponent {
public:
    enum class InitializeMethod {
        WhenCreated = 0,
        WhenEnabled = 1,
        WhenStarted = 2,
        DelayedAfterStart = 3,  // 0.02 s of scaled time after the start step, once
        DelayedAfterEnable = 4, // 0.02 s after every enable step
    };
    static constexpr float kInitializeDelay = 0.02f; // s, scaled
    static constexpr float kApplyWindow = 2.0f;      // s a remote copy applies what arrives
    static constexpr int kSegmentValues = 26;

    std::string saveFileName;   // the car's key in the store; left empty, the car root's name
    bool autoInitialize = true; // kept with the component; not read
    bool autoLoadLoadout = true;
    bool autoSave = true;
    InitializeMethod initializeMethod = InitializeMethod::DelayedAfterEnable;
    std::shared_ptr<carkit::CustomizationLoadout> loadout = std::make_shared<carkit::CustomizationLoadout>();
    // Apply window of a remote copy: -1 not armed, above 0 open, 0 closed.
    float timeout = -1.0f;

    // The first manager of each kind on this object or below, inactive ones included; cached once found.
    carkit::PaintManager* PaintManager();
    carkit::WheelManager* WheelManager();
    carkit::UpgradePartManager* UpgradeManager();
    carkit::SpoilerManager* SpoilerManager();
    carkit::SirenManager* SirenManager();
    carkit::CustomizationManager* CustomizationManager();
    carkit::DecalManager* DecalManager();
    carkit::NeonManager* NeonManager();

    void Initialize() override;
    carkit::CustomizationLoadout& GetLoadout() override;
    // Replaces the loadout with the stored one. A member that is missing, of the wrong type, out of
    // range or naming a part the car lacks takes its default (one warning names them all); a text
    // that is not a JSON object is ignored with an error and the loadout becomes the default one.
    void Load();
    void Save() override;
    // Drops the stored loadout and puts every manager back to its defaults.
    void Delete();
    void HideAll();
    void ShowAll();
    void Reload() override {}
    bool AutoSave() const override { return autoSave; }

    // This car is another player's copy.
    bool IsRemoteCopy();
    // How many times Initialize has run (its timing is part of the car's start-up).
    int initializations() const { return _initializations; }

    void OnSerializeView(net::StateStream& stream, const net::MessageInfo& info) override;

protected:
    void CreationStep() override;
    void StartStep() override;
    void EnableStep() override;
    void OnFrame() override;

private:
    struct Segment;
    template <class T>
    T* Find(engine::Ref<T>& cache);
    net::NetworkView* View();
    void StartDelayedInitialize();
    engine::Routine DelayedInitialize();
    void WriteSegment(net::StateStream& stream);
    void ReadSegment(net::StateStream& stream, const net::MessageInfo& info);
    // False with what is wrong (`why`) and the kind of fault (`cause`) when the copy cannot take it.
    bool Fits(const Segment& segment, std::string& cause, std::string& why);
    void ApplyWithoutSave();

    engine::Ref<carkit::PaintManager> _paint;
    engine::Ref<carkit::WheelManager> _wheel;
    engine::Ref<carkit::UpgradePartManager> _upgrade;
    engine::Ref<carkit::SpoilerManager> _spoiler;
    engine::Ref<carkit::SirenManager> _siren;
    engine::Ref<carkit::CustomizationManager> _customization;
    engine::Ref<carkit::DecalManager> _decal;
    engine::Ref<carkit::NeonManager> _neon;
    engine::Ref<net::NetworkView> _view;
    engine::RoutineHandle _delayed;
    int _initializations = 0;
    net::RejectLog _rejects;
    // The last tuning a segment brought that passed its check.
    std::optional<carkit::CustomizationData> _tuningPassed;
};
