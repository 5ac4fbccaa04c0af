#pragma once
#include "core/RadioStation_SO.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class Image;
}

// The car radio: on/off, next and previous station. It plays random songs of the current station, a
// switch sound between stations, and picks a song up where it was when the radio was turned off.
// Every switch is reported to analytics. It is off when its scene starts.
class OrvantaRadioManager final : public engine::Script {
public:
    std::vector<std::shared_ptr<RadioStation_SO>> radioStations;  // at least one
    engine::Ref<audio::AudioSource> audioSource;
    std::shared_ptr<audio::AudioClip> switchChannelSFX;

    engine::Ref<ui::Image> radioToggleImage;
    std::string radioOnSprite;   // shown while the radio is off (press to turn it on)
    std::string radioOffSprite;  // shown while it is on
    engine::Ref<ui::Button> radioToggleButton;
    engine::Ref<ui::Button> radioNextChannel;
    engine::Ref<ui::Button> radioPreChannel;

    void ToggleRadio();
    void SwitchToNextChannel();
    void SwitchToPreviousChannel();

    int currentStationIndex() const { return _currentStationIndex; }
    bool isRadioOn() const { return _isRadioOn; }
    float songPlaybackTime() const { return _songPlaybackTime; }

protected:
    void OnStarted() override;
    void OnFrame() override;

private:
    void PlayRandomSong();
    void SwitchChannel();
    engine::Routine SwitchChannelRoutine();
    void ShowSprite(const std::string& sprite);
    static void Report(const std::string& value);

    int _currentStationIndex = 0;
    bool _isRadioOn = false;
    float _songPlaybackTime = 0.0f;  // s into _resumeSong when the radio was turned off
    std::shared_ptr<audio::AudioClip> _resumeSong;
    engine::RoutineHandle _switching;
};
