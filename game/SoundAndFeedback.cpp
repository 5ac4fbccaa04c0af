/*
 * Sets up the game's audio and the scene objects that use it. Register comes first: it adds the
 * mixers and points the clip library at its folder, and the soundtrack and radio builders then
 * fetch their music bus and clips by name. BuildSoundtrack makes one music player that outlives
 * scene changes, while BuildGameplay adds the radio, fuel station, collision log and camera
 * effects to the scene it is called for. Components are wired by assigning their public fields
 * right after they are added.
 */
#include "game/SoundAndFeedback.h"

#include "core/CameraController.h"
#include "core/CarMiscDemoManager.h"
#include "core/LocalEffectsActivator.h"
#include "core/OrvantaRadioManager.h"
#include "core/SK_QualitySettingsApplier.h"
#include "core/SK_SoundtrackManager.h"
#include "core/VehicleHealthController.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipLibrary.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/json/SettingsAssets.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Layers.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <memory>
#include <string>
#include <vector>

namespace game {
namespace {

using engine::GameObject;
using engine::Vector3;

// Each mixer exposes one volume under its own parameter name, so "MusicMixer" answers to
// "MusicVolume".
std::shared_ptr<audio::AudioMixer> Mixer(const char* name, const char* volumeParameter) {
    auto mixer = audio::AudioMixer::Create(name);
    (void)mixer->ExposeVolume(volumeParameter);
    return mixer;
}

// Names the library has no clip for are skipped and the order of the others is kept. The result
// can be shorter than the list, or empty, but holds no null clips.
std::vector<std::shared_ptr<audio::AudioClip>> Clips(std::initializer_list<const char*> names) {
    std::vector<std::shared_ptr<audio::AudioClip>> clips;
    for (const char* name : names)
        if (auto clip = audio::ClipLibrary::Get(name)) clips.push_back(std::move(clip));
    return clips;
}

// The first group matching "Master" in the music mixer, or null when the mixer is not found or has
// no such group.
std::shared_ptr<audio::AudioMixerGroup> MusicBus() {
    auto mixer = audio::AudioMixer::Load(SoundAndFeedback::kMusicMixer);
    if (!mixer) return nullptr;
    auto groups = mixer->FindMatchingGroups("Master");
    return groups.empty() ? nullptr : groups.front();
}

audio::AudioSource& MusicSource(GameObject& object) {
    auto& source = object.AddComponent<audio::AudioSource>();
    // Nothing sounds when the object appears; playback is left to the component that owns the
    // source.
    source.SetPlayOnAwake(false);
    source.SetOutputAudioMixerGroup(MusicBus());
    return source;
}

GameObject& Widget(const std::string& name, GameObject& parent) {
    auto& object = GameObject::Create(name, &parent.transform());
    object.AddComponent<ui::RectTransform>();
    return object;
}

// A song missing from the library leaves the station in place with an empty song list.
std::shared_ptr<RadioStation_SO> Station(const char* name, RadioStationType type, const char* song) {
    auto station = std::make_shared<RadioStation_SO>();
    station->channelName = name;
    station->RadioStationType = type;
    station->songs = Clips({song});
    return station;
}

void BuildRadio(GameObject& canvas) {
    auto& panel = Widget(SoundAndFeedback::kRadio, canvas);
    auto& radio = panel.AddComponent<OrvantaRadioManager>();
    // The radio gets a source of its own on the panel, separate from the soundtrack's, though both
    // play into the music bus.
    radio.audioSource = &MusicSource(panel);
    radio.radioStations = {Station("Saudi FM", RadioStationType::Saudi, "radio_saudi_1"),
                           Station("Iraqi FM", RadioStationType::Iraqi, "radio_iraqi_1"),
                           Station("Mixes FM", RadioStationType::Mixes, "radio_mixes_1")};
    radio.switchChannelSFX = audio::ClipLibrary::Get("switch_channel");
    radio.radioOnSprite = "RadioOn";
    radio.radioOffSprite = "RadioOff";
    auto& toggle = Widget("ToggleButton", panel);
    radio.radioToggleImage = &toggle.AddComponent<ui::Image>();
    radio.radioToggleButton = &toggle.AddComponent<ui::Button>();
    radio.radioNextChannel = &Widget("NextButton", panel).AddComponent<ui::Button>();
    radio.radioPreChannel = &Widget("PreviousButton", panel).AddComponent<ui::Button>();
}

// In the street south of the plaza, out of the drift lanes.
void BuildFuelStation(GameObject& canvas) {
    auto& station = GameObject::Create(SoundAndFeedback::kFuelStation);
    // The box below is 3 high and centred at 1.5, so it stands on height 0 and reaches up to 3.
    // Changing its height means moving the centre too.
    station.transform().SetPosition({0.0f, 1.5f, -140.0f});
    // Keeps ordinary ray queries from stopping at the large invisible box.
    station.SetLayer(physics::Layers::NameToLayer("Ignore Raycast"));
    // As a trigger it reports cars inside it without blocking them; a solid box would be a wall in
    // the street.
    station.AddComponent<physics::BoxCollider>(Vector3::zero(), Vector3{8.0f, 3.0f, 8.0f}).SetIsTrigger(true);
    auto& pump = station.AddComponent<Orvanta::CarMiscDemoManager>();
    auto& info = Widget("FuelInfo", canvas).AddComponent<ui::Text>("");
    // The text lies on the vehicle canvas and must not catch pointer input meant for the controls
    // there.
    info.SetRaycastTarget(false);
    pump._fuelTankInfoText = &info;
}

} // namespace

void SoundAndFeedback::Register() {
    audio::AudioMixer::AddResource(Mixer(kMusicMixer, "MusicVolume"));
    audio::AudioMixer::AddResource(Mixer(kSfxMixer, "SFXVolume"));
    audio::AudioMixer::AddResource(Mixer(kOtherSoundsMixer, "OtherSoundsVolume"));
    audio::ClipLibrary::SetDirectory(json::SettingsAssets::Directory() / "audio");
    // The music player is looked up on every call, not captured, since the option can change
    // before one exists. In that case the call does nothing. The volume goes to the audio source
    // itself, not to the mixer's parameter.
    SK_QualitySettingsApplier::seams.setMusicVolume = [](float volume) {
        if (SK_SoundtrackManager* music = SK_SoundtrackManager::Instance.Get())
            if (audio::AudioSource* source = music->audioSource.Get()) source->SetVolume(volume);
    };
}

void SoundAndFeedback::BuildSoundtrack() {
    if (SK_SoundtrackManager::Instance) return;  // the music of an earlier scene plays on
    auto& object = GameObject::Create(kSoundtrack);
    // Without this the player would go with the scene, and the check above would let the next
    // scene start the music afresh.
    engine::Engine::KeepAcrossLoads(object);
    auto& music = object.AddComponent<SK_SoundtrackManager>();
    // The fields are filled after the component is added, so code that runs during AddComponent
    // still sees them empty.
    music.audioSource = &MusicSource(object);
    music.mainMenuSoundtracks = Clips({"menu_theme"});
    music.gameplaySoundtracks = Clips({"gameplay_drive", "gameplay_night"});
}

void SoundAndFeedback::BuildGameplay(GameObject& vehicleCamera, GameObject& vehicleCanvas) {
    BuildRadio(vehicleCanvas);
    BuildFuelStation(vehicleCanvas);
    GameObject::Create("Collision Log").AddComponent<Orvanta::VehicleHealthController>();
    vehicleCamera.AddComponent<Orvanta::CameraController>();
    auto& effects = vehicleCamera.AddComponent<Orvanta::LocalEffectsActivator>();
    // A camera without this child, or a child without a volume, still gets the effects component,
    // only with no volume assigned.
    if (engine::Transform* post = vehicleCamera.transform().Find("Post Processing")) {
        if (auto* volume = post->gameObject().GetComponent<render::PostProcessVolume>()) {
            // Both effects need settings in the profile before the activator has anything to
            // drive. emplace puts in default ones and replaces any that were there.
            volume->profile.motionBlur.emplace();
            volume->profile.lensDistortion.emplace();
            effects.postProcessingVolume = volume;
        }
    }
}

} // namespace game
