/*
 * Plays the current station's songs one after another through a single audio source and answers
 * the three buttons. OnFrame starts a song whenever the radio is on and the source has gone quiet,
 * except during a station switch, when the routine held in _switching plays the effect, waits for
 * its length and starts the song itself. ToggleRadio sets the current song and its position aside
 * for PlayRandomSong to take up once.
 */
#include "core/OrvantaRadioManager.h"

#include "platform/engine/GameObject.h"

#include "platform/engine/Random.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "shell/FirebaseManager.h"

void OrvantaRadioManager::Report(const std::string& value) {
    if (Orvanta::FirebaseManager* analytics = Orvanta::FirebaseManager::Instance.Get())
        analytics->LogEvent("RadioSwitched", "StationName", value);
}

void OrvantaRadioManager::ShowSprite(const std::string& sprite) {
    if (ui::Image* image = radioToggleImage.Get()) image->SetSprite(sprite);
}

void OrvantaRadioManager::OnStarted() {
    if (!radioStations.empty()) PlayRandomSong();
    ShowSprite(radioOnSprite);
    engine::Ref<OrvantaRadioManager> self(this);
    auto bind = [&self](const engine::Ref<ui::Button>& button, void (OrvantaRadioManager::*action)()) {
        // An unassigned button is skipped, and the Ref in the listener makes a click do nothing
        // once the radio is gone.
        if (ui::Button* b = button.Get())
            b->onClick.AddListener([self, action] {
                if (OrvantaRadioManager* radio = self.Get()) (radio->*action)();
            });
    };
    bind(radioToggleButton, &OrvantaRadioManager::ToggleRadio);
    bind(radioNextChannel, &OrvantaRadioManager::SwitchToNextChannel);
    bind(radioPreChannel, &OrvantaRadioManager::SwitchToPreviousChannel);
}

void OrvantaRadioManager::OnFrame() {
    audio::AudioSource* source = audioSource.Get();
    // While the switch sound plays out, its routine starts the next song.
    if (_isRadioOn && source && !source->isPlaying() && !_switching) PlayRandomSong();
}

void OrvantaRadioManager::PlayRandomSong() {
    audio::AudioSource* source = audioSource.Get();
    // The index test also covers an empty station list, where 0 >= 0 returns.
    if (!_isRadioOn || !source || _currentStationIndex >= static_cast<int>(radioStations.size())) return;
    const RadioStation_SO* station = radioStations[static_cast<std::size_t>(_currentStationIndex)].get();
    if (!station || station->songs.empty()) return;
    // The song the radio was turned off in picks up where it stopped; any other starts at its beginning.
    std::shared_ptr<audio::AudioClip> song;
    float from = 0.0f;
    if (_resumeSong) {
        // Moved out, so the saved song is used once: turned off at 42 s it starts at 42 s, and the
        // song after it starts at 0.
        song = std::move(_resumeSong);
        from = _songPlaybackTime;
    } else {
        song = station->songs[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(station->songs.size())))];
    }
    _resumeSong.reset();
    if (!song) return;
    source->SetClip(song);
    source->SetTime(from);
    source->Play();
}

void OrvantaRadioManager::ToggleRadio() {
    _isRadioOn = !_isRadioOn;
    audio::AudioSource* source = audioSource.Get();
    if (!_isRadioOn) {
        if (source) {
            // Only a song still under way is picked up again.
            if (source->isPlaying() && source->clip() && !_switching) {
                _songPlaybackTime = source->time();
                _resumeSong = source->clip();
            }
            source->Stop();
        }
        ShowSprite(radioOnSprite);
    } else {
        ShowSprite(radioOffSprite);
        PlayRandomSong();
    }
    Report(_isRadioOn ? "On" : "Off");
}

void OrvantaRadioManager::SwitchToNextChannel() {
    const int count = static_cast<int>(radioStations.size());
    if (count == 0) return;
    _currentStationIndex = (_currentStationIndex + 1) % count;
    SwitchChannel();
}

void OrvantaRadioManager::SwitchToPreviousChannel() {
    const int count = static_cast<int>(radioStations.size());
    if (count == 0) return;
    // Adding count first keeps the remainder from going negative: from station 0 of 4, (0 + 4 - 1)
    // % 4 gives 3.
    _currentStationIndex = (_currentStationIndex + count - 1) % count;
    SwitchChannel();
}

void OrvantaRadioManager::SwitchChannel() {
    _resumeSong.reset();  // a saved position belongs to the station it was saved on
    // On quick presses the earlier routine must go, or it would start a song in the middle of the
    // newer switch sound.
    if (_switching) StopRoutine(_switching);
    _switching = StartRoutine(SwitchChannelRoutine());
    const RadioStation_SO* station = radioStations[static_cast<std::size_t>(_currentStationIndex)].get();
    Report(station ? station->channelName : std::string());
}

engine::Routine OrvantaRadioManager::SwitchChannelRoutine() {
    audio::AudioSource* source = audioSource.Get();
    if (source) {
        source->Stop();
        if (switchChannelSFX) source->PlayOneShot(switchChannelSFX);
    }
    co_await engine::WaitForSeconds(switchChannelSFX ? switchChannelSFX->length() : 0.0f);
    // Cleared so that OnFrame takes over again; left set, the radio would stay silent after this
    // one song. If the radio was turned off during the wait, PlayRandomSong returns without
    // playing.
    _switching = {};
    PlayRandomSong();
}
