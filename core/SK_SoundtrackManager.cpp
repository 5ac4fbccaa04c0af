/*
 * Keeps music running by choosing a playlist, starting a random track from it and stepping on
 * whenever the source falls silent. The scene-change event starts a delayed switch of the playlist
 * pointer, and every start of a track goes through PlayTrack. The playlist pointer and the track
 * index are the shared state that the stepping methods and the frame check work on.
 */
#include "core/SK_SoundtrackManager.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "shell/Constants.h"

bool SK_SoundtrackManager::IsMainMenuScene(int buildIndex) {
    return buildIndex == Orvanta::Constants::SceneIndex::MAIN_MENU_SCENE;
}

void SK_SoundtrackManager::OnCreated() {
    if (SK_SoundtrackManager* live = Instance.Get(); live && live != this) {
        // Instance still names the first manager, and OnDestroyed of this duplicate leaves it so
        // because it compares before resetting.
        engine::Engine::Destroy(&gameObject());
        return;
    }
    Instance = this;
}

void SK_SoundtrackManager::OnStarted() {
    audio::AudioSource* source = audioSource.Get();
    if (!source) {
        engine::Log::Error("AudioSource is not assigned on " + gameObject().name() + "!");
        // Without a source there is nothing to play, so the manager stops here, before it
        // subscribes or selects a playlist.
        SetEnabled(false);
        return;
    }
    source->SetIgnoreListenerPause(false);
    source->SetIgnoreListenerVolume(false);
    // Dropped when the manager goes, so a later scene change never reaches a destroyed manager.
    _sceneSubscription = engine::Engine::Get().activeSceneChanged.Subscribe([this](engine::Scene&, engine::Scene& now) {
        if (audioSource) StartRoutine(SwitchPlaylist(IsMainMenuScene(now.buildIndex())));
    });
    // A looping source would never stop playing, and OnFrame waits for that stop to start the next
    // track.
    source->SetLoop(false);
    _currentPlaylist = &mainMenuSoundtracks;
    PlayRandomTrack();
}

void SK_SoundtrackManager::OnDestroyed() {
    // An id of 0 means no subscription was made, as on a duplicate manager; the engine itself may
    // already be gone at shutdown.
    if (_sceneSubscription && engine::Engine::Exists())
        (void)engine::Engine::Get().activeSceneChanged.Unsubscribe(_sceneSubscription);
    _sceneSubscription = 0;
    if (Instance.Get() == this) Instance.Reset();
}

void SK_SoundtrackManager::OnFrame() {
    audio::AudioSource* source = audioSource.Get();
    // A source that has no clip yet is idle rather than finished, so it does not advance the list.
    if (!source || source->isPlaying() || !source->clip() || !_currentPlaylist || _currentPlaylist->empty()) return;
    PlayNextTrack();
}

engine::Routine SK_SoundtrackManager::SwitchPlaylist(bool mainMenu) {
    co_await engine::WaitForSeconds(kPlaylistSwitchSeconds);
    // The pointer refers to the member list itself, so later changes to that list take effect
    // without another switch.
    _currentPlaylist = mainMenu ? &mainMenuSoundtracks : &gameplaySoundtracks;
    PlayRandomTrack();
}

void SK_SoundtrackManager::PlayRandomTrack() {
    if (!_currentPlaylist || _currentPlaylist->empty()) return;
    _currentTrackIndex = engine::Random::Range(0, static_cast<int>(_currentPlaylist->size()));
    PlayTrack(_currentTrackIndex);
}

void SK_SoundtrackManager::PlayTrack(int index) {
    audio::AudioSource* source = audioSource.Get();
    if (!source || !_currentPlaylist || index < 0 || index >= static_cast<int>(_currentPlaylist->size())) return;
    source->SetClip((*_currentPlaylist)[static_cast<std::size_t>(index)]);
    source->Play();
}

void SK_SoundtrackManager::PlayNextTrack() {
    if (!_currentPlaylist || _currentPlaylist->empty()) return;
    const int count = static_cast<int>(_currentPlaylist->size());
    // With three tracks, index 2 is followed by (2 + 1) % 3 = 0.
    _currentTrackIndex = (_currentTrackIndex + 1) % count;
    PlayTrack(_currentTrackIndex);
}

void SK_SoundtrackManager::PlayPreviousTrack() {
    if (!_currentPlaylist || _currentPlaylist->empty()) return;
    const int count = static_cast<int>(_currentPlaylist->size());
    // Adding count first keeps the left side from going negative, since % would keep the sign:
    // with three tracks, index 0 gives (3 + 0 - 1) % 3 = 2.
    _currentTrackIndex = (count + _currentTrackIndex - 1) % count;
    PlayTrack(_currentTrackIndex);
}
