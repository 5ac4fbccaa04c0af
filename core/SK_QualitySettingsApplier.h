#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"

#include <functional>

// On a scene's camera rig: puts the stored options into effect when it starts and again after every
// option change while it is enabled: the draw distance (the main camera's far clip), the master
// volume, the music and voice volumes, the chase camera's look-back and swing switches, and
// post-processing and shadows of the rig. Main thread only.
class SK_QualitySettingsApplier final : public engine::Script {
public:
    // The far clip never comes nearer than this past the near clip (a draw distance of 0 would
    // leave the camera nothing to draw).
    static constexpr float kMinimumDrawMetres = 1.0f;

    // The cached applier; else the first active one in the loaded scenes; null when none.
    static SK_QualitySettingsApplier* Instance();

    // What later parts of the game plug in; each does nothing until set.
    struct Seams {
        // The soundtrack's source volume (0..1).
        std::function<void(float volume)> setMusicVolume;
        // The volume of every active voice speaker's source (0..1); applied during a race only.
        std::function<void(float volume)> setVoiceVolume;
    };
    static inline Seams seams;

    // Applies every stored option.
    void Check();
    void OptionsManager_OnOptionsChanged() { Check(); }

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnStarted() override;

private:
    static inline engine::Ref<SK_QualitySettingsApplier> _instance;
    int _subscription = 0;
};
