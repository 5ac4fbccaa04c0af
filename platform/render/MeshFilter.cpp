/*
 * Makes an object's own mesh lazily; the copy shares the asset's index list until either gets new
 * triangles.
 */
#include "platform/render/MeshFilter.h"

namespace render {

Mesh* MeshFilter::mesh() {
    if (!_instance && _shared) {
        _instance = std::make_unique<Mesh>(*_shared);
        _instance->name = _shared->name + " (Instance)";
    }
    return _instance.get();
}

} // namespace render
