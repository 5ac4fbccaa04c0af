/*
 * Looks up friction by reference; a row's reference is valid only until that row is removed.
 */
#include "platform/carkit/SurfaceTable.h"

namespace carkit {

const SurfaceFriction& SurfaceTable::Lookup(const std::string& material) const {
    if (material.empty()) return defaultFriction;
    auto it = _rows.find(material);
    return it == _rows.end() ? defaultFriction : it->second;
}

} // namespace carkit
