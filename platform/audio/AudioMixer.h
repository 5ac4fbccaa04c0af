#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace audio {

class AudioMixer;

// One bus of a mixer ("Master", "Master/SFX" ...); sources routed to it sound at its gain.
class AudioMixerGroup {
public:
    const std::string& name() const { return _name; }
    const std::string& path() const { return _path; }  // names from "Master" down, joined by '/'
    std::shared_ptr<AudioMixer> audioMixer() const { return _mixer.lock(); }
    // Linear gain: this group's volume parameter times its parents'; 1 once the mixer is gone.
    float Gain() const;

private:
    friend class AudioMixer;
    std::string _name;
    std::string _path;
    std::weak_ptr<AudioMixer> _mixer;
    std::weak_ptr<AudioMixerGroup> _parent;
};

// A mixer: a tree of groups under "Master" and exposed parameters in decibels, each driving one
// group's volume. Mixers are assets: the game registers them by resource name and scenes load them.
class AudioMixer : public std::enable_shared_from_this<AudioMixer> {
public:
    static constexpr float kSilentDecibels = -80.0f;  // at or below: no sound
    static constexpr float kMaxDecibels = 20.0f;

    static std::shared_ptr<AudioMixer> Create(std::string name);

    const std::string& name() const { return _name; }
    // A group under `parent` (its name or path); null when the parent does not exist.
    std::shared_ptr<AudioMixerGroup> AddGroup(std::string name, std::string_view parent = "Master");
    // Exposes `parameter`, at 0 dB, as the volume of `group`; false when the group does not exist.
    bool ExposeVolume(std::string parameter, std::string_view group = "Master");

    // Sets an exposed parameter, held between -80 and +20 dB; false when it is not exposed or the
    // value is not a number (nothing changes then).
    [[nodiscard]] bool SetFloat(std::string_view parameter, float decibels);
    std::optional<float> GetFloat(std::string_view parameter) const;
    // Groups whose path contains `subPath`, in the order they were made (Master first).
    std::vector<std::shared_ptr<AudioMixerGroup>> FindMatchingGroups(std::string_view subPath) const;

    // Resources: the mixer kept under its name, loaded by it.
    static void AddResource(std::shared_ptr<AudioMixer> mixer);
    static std::shared_ptr<AudioMixer> Load(std::string_view resourceName);
    static void ClearResources();

    // 20 × log10 of a volume of 0..1, -80 dB for silence (0, below, or not a number).
    static float VolumeToDecibels(float volume);
    static float DecibelsToGain(float decibels);

private:
    friend class AudioMixerGroup;
    struct Parameter {
        std::string name;
        float decibels = 0.0f;
        std::weak_ptr<AudioMixerGroup> group;
    };
    explicit AudioMixer(std::string name) : _name(std::move(name)) {}
    const AudioMixerGroup* FindGroup(std::string_view nameOrPath) const;
    float GroupDecibels(const AudioMixerGroup& group) const;

    std::string _name;
    std::vector<std::shared_ptr<AudioMixerGroup>> _groups;
    std::vector<Parameter> _parameters;
};

} // namespace audio
