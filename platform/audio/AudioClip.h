#pragma once
#include <memory>
#include <string>

namespace audio {

// A sound asset as the game sees it: a name and a length. No samples are held headless.
class AudioClip {
public:
    // A negative or non-number length becomes 0 (with a warning).
    static std::shared_ptr<AudioClip> Create(std::string name, float lengthSeconds);

    const std::string& name() const { return _name; }
    float length() const { return _lengthSeconds; }  // seconds at pitch 1

private:
    AudioClip(std::string name, float lengthSeconds) : _name(std::move(name)), _lengthSeconds(lengthSeconds) {}
    std::string _name;
    float _lengthSeconds;
};

} // namespace audio
