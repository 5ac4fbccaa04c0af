#pragma once
#include "platform/render/Material.h"

namespace carkit {

// The materials the car's part managers hand to their projectors are the render pipeline's.
using Material = render::Material;
using MaterialRef = render::MaterialRef;

} // namespace carkit
