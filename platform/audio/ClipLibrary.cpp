/*
 * Hands out WAV clips by name from one shared cache: Get looks the name up, checks it, loads the
 * file and stores the outcome, failures included.
 */
#include "platform/audio/ClipLibrary.h"

#include "platform/engine/Log.h"

namespace audio {
namespace {

// A clip name is one plain file name: no folders, no way up, nothing hidden.
bool PlainName(std::string_view name) {
    // The leading dot check turns away "..", which has no slash for the loop to catch.
    if (name.empty() || name.front() == '.') return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

} // namespace

ClipLibrary& ClipLibrary::State() {
    static ClipLibrary library;
    return library;
}

void ClipLibrary::SetDirectory(std::filesystem::path directory) {
    State()._directory = std::move(directory);
    // Clips handed out earlier live on through their shared pointers.
    State()._clips.clear();
}

const std::filesystem::path& ClipLibrary::Directory() { return State()._directory; }

std::shared_ptr<AudioClip> ClipLibrary::Get(std::string_view name) {
    ClipLibrary& library = State();
    if (auto it = library._clips.find(name); it != library._clips.end()) return it->second;
    std::shared_ptr<AudioClip> clip;
    if (!PlainName(name)) {
        engine::Log::Error("Audio clip \"" + std::string(name) + "\" is not a clip name");
    } else if (auto read = AudioClip::LoadWav(std::string(name), library._directory / (std::string(name) + ".wav"))) {
        clip = std::move(read).value();
    } else {
        engine::Log::Error("Audio clip " + std::string(name) + " cannot be read: " + read.error());
    }
    // A null is stored too, so a bad name is neither read nor logged again until SetDirectory.
    library._clips.emplace(std::string(name), clip);
    return clip;
}

} // namespace audio
