#pragma once
#include "platform/engine/Result.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace audio {

// A sound asset as the game sees it: a name and a length, with the format it was read in. No
// samples are held headless.
class AudioClip {
public:
    // A negative or non-number length becomes 0 (with a warning).
    static std::shared_ptr<AudioClip> Create(std::string name, float lengthSeconds);
    // A clip from the bytes of a PCM WAV file (RIFF, 8/16/24/32-bit integer or 32-bit float); its
    // length is what the data holds. A file that is not such a WAV is refused with the reason.
    static engine::Result<std::shared_ptr<AudioClip>> FromWav(std::string name, std::span<const std::uint8_t> bytes);
    // The same from a file on disk.
    static engine::Result<std::shared_ptr<AudioClip>> LoadWav(std::string name, const std::filesystem::path& path);

    const std::string& name() const { return _name; }
    float length() const { return _lengthSeconds; }  // seconds at pitch 1
    int frequency() const { return _frequency; }     // samples per second per channel; 0 when made by length
    int channels() const { return _channels; }       // 0 when made by length
    long long samples() const { return _samples; }   // per channel

private:
    AudioClip(std::string name, float lengthSeconds) : _name(std::move(name)), _lengthSeconds(lengthSeconds) {}
    std::string _name;
    float _lengthSeconds;
    int _frequency = 0;
    int _channels = 0;
    long long _samples = 0;
};

} // namespace audio
