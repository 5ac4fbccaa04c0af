#pragma once
#include "platform/audio/AudioClip.h"

#include <memory>
#include <string>
#include <vector>

enum class RadioStationType { Saudi = 0, Iraqi = 1, Mixes = 2 };

// One station of the radio (an asset): its name, its kind (not read by the radio) and its songs.
class RadioStation_SO {
public:
    std::string channelName;  // sent to analytics on a switch
    ::RadioStationType RadioStationType = ::RadioStationType::Saudi;
    std::vector<std::shared_ptr<audio::AudioClip>> songs;
};
