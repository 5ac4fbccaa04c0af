#pragma once
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"

#include <memory>
#include <vector>

// The music player: random tracks of the main menu's or the gameplay's playlist, the next one when a
// track ends, and the playlist of the new scene one second after the active scene changes. The first
// live manager is the one; a later one removes its object when it is created.
class SK_SoundtrackManager final : public engine::Script {
public:
    using Playlist = std::vector<std::shared_ptr<audio::AudioClip>>;
    static constexpr float kPlaylistSwitchSeconds = 1.0f;

    static inline engine::Ref<SK_SoundtrackManager> Instance;

    engine::Ref<audio::AudioSource> audioSource;
    Playlist mainMenuSoundtracks;
    Playlist gameplaySoundtracks;

    // Step through the current playlist, wrapping at either end (for buttons).
    void PlayNextTrack();
    void PlayPreviousTrack();

    int currentTrackIndex() const { return _currentTrackIndex; }
    // The playlist playing now (one of the two above); null before the manager starts.
    const Playlist* currentPlaylist() const { return _currentPlaylist; }
    // The main menu plays the menu's music; every other scene, gameplay's.
    static bool IsMainMenuScene(int buildIndex);

protected:
    void OnCreated() override;
    void OnStarted() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    void PlayRandomTrack();
    void PlayTrack(int index);
    engine::Routine SwitchPlaylist(bool mainMenu);

    int _currentTrackIndex = 0;
    const Playlist* _currentPlaylist = nullptr;
    int _sceneSubscription = 0;
};
