#pragma once
#include <string>

namespace anim {

// A named clip with its length; what it moves is scene data.
struct AnimationClip {
    std::string name;
    float lengthSeconds = 1.0f;
    bool loop = false;
};

} // namespace anim
