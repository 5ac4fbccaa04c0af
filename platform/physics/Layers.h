#pragma once
#include "platform/physics/LayerMask.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace physics {

// The default collision matrix: every layer with every layer.
inline constexpr std::array<std::uint32_t, 32> kEveryLayerCollides = [] {
    std::array<std::uint32_t, 32> rows{};
    for (auto& row : rows) row = 0xFFFFFFFFu;
    return rows;
}();

// The 32 named layers and which pairs of layers collide. Process-wide, as the game expects of
// layers; tests start from the defaults because each runs in its own process (or calls Reset).
class Layers {
public:
    static constexpr int kCount = 32;

    // Index of a named layer, -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    // Name of a layer, "" for an unnamed or out-of-range index.
    static std::string LayerToName(int layer);
    // Names a layer (replacing its name); false for an index outside 0..31.
    [[nodiscard]] static bool SetLayerName(int layer, std::string name);
    // The layer with this name, naming the first free user layer (8 and up) when there is none.
    // -1 when all 32 are taken.
    static int AddLayer(std::string_view name);
    // Mask of the named layers; unknown names add nothing (and are logged once each).
    static LayerMask GetMask(std::initializer_list<std::string_view> names);

    // The collision matrix: by default every layer collides with every layer.
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b);
    static bool ShouldCollide(int a, int b) {
        return a < 0 || a >= kCount || b < 0 || b >= kCount || ((s_collides[static_cast<std::size_t>(a)] >> b) & 1u) != 0;
    }
    // Layers that `layer` collides with.
    static LayerMask CollisionMask(int layer);
    // Bumped on every change of the matrix, so the world knows to filter its pairs again.
    static unsigned matrixRevision() { return s_revision; }

    // Back to the default names and a full matrix.
    static void Reset();

private:
    // Read inline: the physics world asks for every pair of colliders it looks at.
    static inline std::array<std::uint32_t, kCount> s_collides = kEveryLayerCollides;  // bit b of row a: a collides with b
    static inline unsigned s_revision = 1;
};

} // namespace physics
