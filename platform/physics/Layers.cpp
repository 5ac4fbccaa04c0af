/*
 * Keeps the process-wide table of layer names and edits the collision matrix that ShouldCollide
 * reads inline. The names live in a function-local table that starts with the built-in ones; the
 * matrix and its revision are static members of Layers. Matrix edits and Reset raise the revision,
 * so whoever remembers an older number can tell that pairs need filtering again. Renaming a layer
 * leaves it alone.
 */
#include "platform/physics/Layers.h"

#include "platform/engine/Log.h"

#include <array>
#include <set>

namespace physics {
namespace {

struct LayerTable {
    std::array<std::string, Layers::kCount> names;
    // Names GetMask has warned about, so a repeated lookup does not repeat the warning; Reset
    // forgets them.
    std::set<std::string, std::less<>> unknownLogged;

    LayerTable() { Reset(); }
    void Reset() {
        // Emptying every slot first drops user names and leaves slots 3, 6 and 7 unnamed.
        names = {};
        names[0] = "Default";
        names[1] = "TransparentFX";
        names[2] = "Ignore Raycast";
        names[4] = "Water";
        names[5] = "UI";
        unknownLogged.clear();
    }
};

// Built on the first call, so static initialisers elsewhere can use layers in any order.
LayerTable& Table() {
    static LayerTable table;
    return table;
}

bool InRange(int layer) { return layer >= 0 && layer < Layers::kCount; }

} // namespace

int Layers::NameToLayer(std::string_view name) {
    // Unnamed slots hold an empty string, so with the default names an empty name would otherwise
    // match slot 3.
    if (name.empty()) return -1;
    const auto& names = Table().names;
    for (int i = 0; i < kCount; ++i)
        if (names[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

std::string Layers::LayerToName(int layer) {
    return InRange(layer) ? Table().names[static_cast<std::size_t>(layer)] : std::string();
}

bool Layers::SetLayerName(int layer, std::string name) {
    if (!InRange(layer)) return false;
    Table().names[static_cast<std::size_t>(layer)] = std::move(name);
    return true;
}

int Layers::AddLayer(std::string_view name) {
    if (int existing = NameToLayer(name); existing >= 0) return existing;
    if (name.empty()) return -1;
    auto& names = Table().names;
    for (int i = 8; i < kCount; ++i) {
        if (names[static_cast<std::size_t>(i)].empty()) {
            names[static_cast<std::size_t>(i)] = std::string(name);
            return i;
        }
    }
    engine::Log::Error("No free layer for \"" + std::string(name) + "\"");
    return -1;
}

LayerMask Layers::GetMask(std::initializer_list<std::string_view> names) {
    LayerMask mask;
    for (std::string_view name : names) {
        int layer = NameToLayer(name);
        if (layer >= 0) {
            mask = mask.With(layer);
        } else if (Table().unknownLogged.insert(std::string(name)).second) {
            engine::Log::Warning("Unknown layer \"" + std::string(name) + "\" left out of a mask");
        }
    }
    return mask;
}

void Layers::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (!InRange(a) || !InRange(b)) {
        engine::Log::Error("IgnoreLayerCollision: layer out of range (" + std::to_string(a) + ", " + std::to_string(b) + ")");
        return;
    }
    auto& rows = s_collides;
    // Changes one bit of one row. It runs both ways round because lookups read only row a:
    // ignoring 8 and 9 clears bit 9 of row 8 and bit 8 of row 9.
    auto set = [&](int row, int col) {
        auto bit = 1u << col;
        auto& r = rows[static_cast<std::size_t>(row)];
        r = ignore ? (r & ~bit) : (r | bit);
    };
    set(a, b);
    set(b, a);
    ++s_revision;
}

bool Layers::GetIgnoreLayerCollision(int a, int b) {
    // Layers out of range count as not ignored, in step with ShouldCollide.
    if (!InRange(a) || !InRange(b)) return false;
    return ((s_collides[static_cast<std::size_t>(a)] >> b) & 1u) == 0;
}

LayerMask Layers::CollisionMask(int layer) {
    return InRange(layer) ? LayerMask(s_collides[static_cast<std::size_t>(layer)]) : LayerMask::Nothing();
}

void Layers::Reset() {
    Table().Reset();
    s_collides = kEveryLayerCollides;
    // Raised rather than set back to 1, so a holder of an earlier revision still sees a change.
    ++s_revision;
}

} // namespace physics
