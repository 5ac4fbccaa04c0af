#pragma once
#include "platform/engine/Component.h"

#include <string>

namespace render {

// Text drawn in the world (a number plate, a label above a car). Its mesh is the text's, not a
// body panel's.
class TextMesh final : public engine::Component {
public:
    std::string text;
};

} // namespace render
