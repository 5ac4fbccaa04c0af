#pragma once

namespace engine {
class GameObject;
}

namespace game {

// The game's sound and car feedback as scene data: the mixers and clips, the music that follows the
// scenes, the car radio, the fuel station, the collision log, the chase camera's slide damping and
// the boost's screen effects.
class SoundAndFeedback {
public:
    static constexpr const char* kMusicMixer = "MusicMixer";
    static constexpr const char* kSfxMixer = "SFXMixer";
    static constexpr const char* kOtherSoundsMixer = "OtherSoundsMixer";
    static constexpr const char* kSoundtrack = "Soundtrack";
    static constexpr const char* kRadio = "Radio";
    static constexpr const char* kFuelStation = "Fuel Station";

    SoundAndFeedback() = delete;

    // Mixers, the clip folder beside the settings assets, and the options' music volume.
    static void Register();
    // The music player, kept across scene loads (a later copy removes itself).
    static void BuildSoundtrack();
    // The gameplay scene's radio (on the vehicle canvas), fuel station, collision log, camera damping
    // and boost effects (on the vehicle camera).
    static void BuildGameplay(engine::GameObject& vehicleCamera, engine::GameObject& vehicleCanvas);
};

} // namespace game
