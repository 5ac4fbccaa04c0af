/*
 * Keeps a mixer's groups in one flat list, linked upwards by weak parent pointers, with the
 * volumes held in the exposed parameters and not in the groups. Gain asks the mixer for a group's
 * decibels, turns them into a linear factor and multiplies its way up to Master. A process-wide
 * registry shares ownership of the mixers added to it until they are replaced or cleared.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace audio {
namespace {

// Built on first use, so it is ready even for a caller that runs during static initialisation.
// std::less<> lets Load search by string_view without making a string.
std::map<std::string, std::shared_ptr<AudioMixer>, std::less<>>& Resources() {
    static std::map<std::string, std::shared_ptr<AudioMixer>, std::less<>> resources;
    return resources;
}

} // namespace

float AudioMixerGroup::Gain() const {
    auto mixer = _mixer.lock();
    if (!mixer) return 1.0f;
    // Gains multiply up the tree: -20 dB under a Master at -20 dB gives 0.1 × 0.1 = 0.01, and one
    // silent ancestor silences everything below it.
    float gain = AudioMixer::DecibelsToGain(mixer->GroupDecibels(*this));
    if (auto parent = _parent.lock()) gain *= parent->Gain();
    return gain;
}

std::shared_ptr<AudioMixer> AudioMixer::Create(std::string name) {
    std::shared_ptr<AudioMixer> mixer(new AudioMixer(std::move(name)));
    auto master = std::make_shared<AudioMixerGroup>();
    master->_name = master->_path = "Master";
    // A weak link back, because the mixer owns its groups and a shared one would keep both alive
    // for good.
    master->_mixer = mixer;
    mixer->_groups.push_back(std::move(master));
    return mixer;
}

const AudioMixerGroup* AudioMixer::FindGroup(std::string_view nameOrPath) const {
    // The whole list is tried by path before any name counts; among equal names the group made
    // first wins.
    for (const auto& g : _groups)
        if (g->_path == nameOrPath) return g.get();
    for (const auto& g : _groups)
        if (g->_name == nameOrPath) return g.get();
    return nullptr;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::AddGroup(std::string name, std::string_view parent) {
    const AudioMixerGroup* above = FindGroup(parent);
    if (!above) return nullptr;
    auto group = std::make_shared<AudioMixerGroup>();
    // The path must be built before `name` is moved from on the next line.
    group->_path = above->_path + "/" + name;
    group->_name = std::move(name);
    group->_mixer = weak_from_this();
    // FindGroup gives a raw pointer, so the list is walked again for the shared pointer that the
    // weak parent link needs.
    for (const auto& g : _groups)
        if (g.get() == above) group->_parent = g;
    _groups.push_back(group);
    return group;
}

bool AudioMixer::ExposeVolume(std::string parameter, std::string_view group) {
    const AudioMixerGroup* target = FindGroup(group);
    if (!target) return false;
    for (const auto& g : _groups)
        if (g.get() == target) _parameters.push_back({std::move(parameter), 0.0f, g});
    return true;
}

bool AudioMixer::SetFloat(std::string_view parameter, float decibels) {
    if (std::isnan(decibels)) return false;
    for (Parameter& p : _parameters) {
        if (p.name != parameter) continue;
        p.decibels = std::clamp(decibels, kSilentDecibels, kMaxDecibels);
        return true;
    }
    return false;
}

std::optional<float> AudioMixer::GetFloat(std::string_view parameter) const {
    for (const Parameter& p : _parameters)
        if (p.name == parameter) return p.decibels;
    return std::nullopt;
}

std::vector<std::shared_ptr<AudioMixerGroup>> AudioMixer::FindMatchingGroups(std::string_view subPath) const {
    std::vector<std::shared_ptr<AudioMixerGroup>> found;
    for (const auto& g : _groups)
        if (g->_path.find(subPath) != std::string::npos) found.push_back(g);
    return found;
}

// Several parameters may drive one group and their decibels add up: -10 and -5 give -15. A group
// with none stays at 0 dB, a gain of 1.
float AudioMixer::GroupDecibels(const AudioMixerGroup& group) const {
    float decibels = 0.0f;
    for (const Parameter& p : _parameters)
        if (p.group.lock().get() == &group) decibels += p.decibels;
    return decibels;
}

void AudioMixer::AddResource(std::shared_ptr<AudioMixer> mixer) {
    if (!mixer) return;
    const std::string name = mixer->name();
    Resources()[name] = std::move(mixer);
}

std::shared_ptr<AudioMixer> AudioMixer::Load(std::string_view resourceName) {
    auto& resources = Resources();
    auto it = resources.find(resourceName);
    return it == resources.end() ? nullptr : it->second;
}

void AudioMixer::ClearResources() { Resources().clear(); }

float AudioMixer::VolumeToDecibels(float volume) {
    // Written as a negation so that NaN ends here too. Above 0, a volume of 0.1 gives -20 dB, and
    // 0.00001 would give -100 but is held at -80.
    if (!(volume > 0.0f)) return kSilentDecibels;
    return std::max(kSilentDecibels, 20.0f * std::log10(std::min(volume, 1.0f)));
}

float AudioMixer::DecibelsToGain(float decibels) {
    // The floor has to be true silence; the formula would still give 0.0001 at -80 dB.
    if (decibels <= kSilentDecibels) return 0.0f;
    return std::pow(10.0f, decibels / 20.0f);
}

} // namespace audio
