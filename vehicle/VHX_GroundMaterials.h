#pragma once
#include "platform/json/Fields.h"

#include <memory>
#include <string>
#include <vector>

namespace carkit {
class CarController;
class SurfaceTable;
} // namespace carkit

// The ground friction table shared by every car: one row per physics material of the ground (the
// colliders' material names). The wheels read it as the package's surface table; the particle and
// sound parts read the rest of a row. One shared asset "VHX_GroundMaterials".
class VHX_GroundMaterials {
public:
    struct GroundMaterialFrictions {
        std::string groundMaterial;       // physics material name of the ground colliders
        float forwardStiffness = 1.0f;    // scales the wheels' forward friction on this ground
        float sidewaysStiffness = 1.0f;   // scales the sideways friction
        float slip = 0.25f;               // slip value of this ground
        float damp = 1.0f;                // scales the wheels' rolling resistance
        float volume = 1.0f;              // of this ground's sound, 0..1
        std::string groundParticles;      // template path of the wheel particles; carries a VHX_WheelSlipParticles
        std::string groundSound;          // audio clip name
        std::string skidmark;             // skidmark name
    };
    struct TerrainFrictions {
        struct SplatmapIndexes {
            int index = 0;                // texture layer of a terrain
        };
        std::string groundMaterial;       // the row of `frictions` these layers count as
        std::vector<SplatmapIndexes> splatmapIndexes;
    };

    std::vector<GroundMaterialFrictions> frictions;
    std::vector<TerrainFrictions> terrainFrictions;

    // The shared table: the one installed with SetInstance, else the asset when its file exists,
    // else null. The disk is looked at once; a missing file is not looked for again.
    static const VHX_GroundMaterials* Instance();
    // Installs the shared table (the game at start-up, tests); null forgets it and any earlier
    // miss, so the next read looks at the disk again.
    static void SetInstance(std::shared_ptr<const VHX_GroundMaterials> table);

    // The row of this ground; the first row for a ground the table does not name (and for none);
    // null only for an empty table.
    const GroundMaterialFrictions* Find(const std::string& groundMaterial) const;

    // The frictions as the package's wheels read them: one row per named ground, the first row
    // for every other ground.
    std::shared_ptr<const carkit::SurfaceTable> ToSurfaceTable() const;
    // The car and its wheels drive on this table from the next physics step, and the car's
    // particles part takes each ground's wheel particles from it.
    void ApplyTo(carkit::CarController& car) const;

    // A loaded value outside its meaning gives way to its default, with an error.
    static void Repair(VHX_GroundMaterials& table);

private:
    static inline std::shared_ptr<const VHX_GroundMaterials> _instance;
    static inline bool _missing = false;
    static inline bool _fromAssets = false;       // _instance or _missing came from the asset loader
    static inline unsigned long _generation = 0;  // the loader's generation then
};

template <>
struct json::Fields<VHX_GroundMaterials::GroundMaterialFrictions> {
    using R = VHX_GroundMaterials::GroundMaterialFrictions;
    static constexpr auto value = json::fields(
        json::field("groundMaterial", &R::groundMaterial), json::field("forwardStiffness", &R::forwardStiffness),
        json::field("sidewaysStiffness", &R::sidewaysStiffness), json::field("slip", &R::slip),
        json::field("damp", &R::damp), json::field("volume", &R::volume),
        json::field("groundParticles", &R::groundParticles), json::field("groundSound", &R::groundSound),
        json::field("skidmark", &R::skidmark));
};

template <>
struct json::Fields<VHX_GroundMaterials::TerrainFrictions::SplatmapIndexes> {
    using R = VHX_GroundMaterials::TerrainFrictions::SplatmapIndexes;
    static constexpr auto value = json::fields(json::field("index", &R::index));
};

template <>
struct json::Fields<VHX_GroundMaterials::TerrainFrictions> {
    using R = VHX_GroundMaterials::TerrainFrictions;
    static constexpr auto value = json::fields(json::field("groundMaterial", &R::groundMaterial),
                                               json::field("splatmapIndexes", &R::splatmapIndexes));
};

template <>
struct json::Fields<VHX_GroundMaterials> {
    using R = VHX_GroundMaterials;
    static constexpr auto value =
        json::fields(json::field("frictions", &R::frictions), json::field("terrainFrictions", &R::terrainFrictions));
};
