#pragma once
#include "vehicle/VHX_Recorder.h"

#include <memory>
#include <vector>

// The vehicle package's list of recorded drives, shared by every recorder. In memory only.
class VHX_Records {
public:
    static std::vector<std::shared_ptr<const VHX_Recorder::RecordedClip>>& records() {
        static std::vector<std::shared_ptr<const VHX_Recorder::RecordedClip>> list;
        return list;
    }
};
