#pragma once
#include "platform/audio/AudioClip.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace audio {

// The game's clips: `<directory>/<name>.wav`, read on first use and kept. Main thread only.
class ClipLibrary {
public:
    static void SetDirectory(std::filesystem::path directory);  // forgets the clips read so far
    static const std::filesystem::path& Directory();

    // The clip of that name; null (with an error, once per name) when the name is empty, names a
    // path rather than a clip, or no readable WAV file has it.
    static std::shared_ptr<AudioClip> Get(std::string_view name);

private:
    static ClipLibrary& State();
    std::filesystem::path _directory;
    std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> _clips;  // null: tried and failed
};

} // namespace audio
