#pragma once
#include <string>
#include <unordered_map>

namespace carkit {

// How a ground changes the tyres on it.
struct SurfaceFriction {
    float forwardStiffness = 1.0f;  // scales the forward friction curve
    float sidewaysStiffness = 1.0f; // scales the sideways friction curve
    float damp = 1.0f;              // scales rolling resistance
};

// Tyre friction by ground material name (the colliders' `material`). Unknown names and the empty
// name get the default row.
class SurfaceTable {
public:
    SurfaceFriction defaultFriction;

    void Set(const std::string& material, SurfaceFriction friction) {
        _rows[material] = friction;
        ++_revision;
    }
    void Remove(const std::string& material) {
        _rows.erase(material);
        ++_revision;
    }
    // Counts the changes made through Set and Remove, so lookups can be kept.
    unsigned revision() const { return _revision; }
    const SurfaceFriction& Lookup(const std::string& material) const;
    std::size_t size() const { return _rows.size(); }

private:
    std::unordered_map<std::string, SurfaceFriction> _rows;
    unsigned _revision = 0;
};

} // namespace carkit
