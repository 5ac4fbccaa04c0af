#pragma once
#include "platform/engine/Component.h"
#include "platform/render/Mesh.h"

#include <memory>

namespace render {

// Holds the mesh an object shows. `sharedMesh` is the asset that many objects may show; mesh()
// gives this object its own instance (a copy of the asset, made on first use), so deforming one
// car never changes another.
class MeshFilter final : public engine::Component {
public:
    MeshFilter() = default;
    explicit MeshFilter(std::shared_ptr<const Mesh> asset) : _shared(std::move(asset)) {}

    const std::shared_ptr<const Mesh>& sharedMesh() const { return _shared; }
    void SetSharedMesh(std::shared_ptr<const Mesh> asset) {
        _shared = std::move(asset);
        _instance.reset();
    }
    // The object's own mesh; null without an asset.
    Mesh* mesh();
    bool hasInstance() const { return static_cast<bool>(_instance); }

private:
    std::shared_ptr<const Mesh> _shared;
    std::unique_ptr<Mesh> _instance;
};

} // namespace render
