#include "vehicle/VHX_GroundMaterials.h"

#include "platform/carkit/CarController.h"
#include "platform/carkit/SurfaceTable.h"
#include "platform/carkit/VehicleParticles.h"
#include "platform/json/AssetChecks.h"
#include "platform/json/SettingsAssets.h"

#include <filesystem>
#include <system_error>

namespace {
constexpr const char* kAssetName = "VHX_GroundMaterials";

carkit::SurfaceFriction FrictionOf(const VHX_GroundMaterials::GroundMaterialFrictions& row) {
    return {row.forwardStiffness, row.sidewaysStiffness, row.damp};
}
} // namespace

const VHX_GroundMaterials* VHX_GroundMaterials::Instance() {
    // A table taken from the loader is looked up again once the loader forgets its assets.
    if (_fromAssets && _generation != json::SettingsAssets::Generation()) SetInstance(nullptr);
    if (_instance) return _instance.get();
    // Every wheel asks each step: the disk is looked at once, and a missing table stays missing
    // until one is installed (or SetInstance(nullptr) asks for another look).
    if (_missing) return nullptr;
    _generation = json::SettingsAssets::Generation();
    _fromAssets = true;
    std::error_code error;
    if (!std::filesystem::exists(json::SettingsAssets::Directory() / (std::string(kAssetName) + ".json"), error)) {
        _missing = true;
        return nullptr;
    }
    auto loaded = json::SettingsAssets::LoadShared<VHX_GroundMaterials>(kAssetName);
    // The loader made it mutable; this is its one write, before any wheel reads it.
    Repair(const_cast<VHX_GroundMaterials&>(*loaded));
    _instance = std::move(loaded);
    return _instance.get();
}

void VHX_GroundMaterials::Repair(VHX_GroundMaterials& table) {
    const GroundMaterialFrictions d;
    json::AssetChecks check(kAssetName);
    for (std::size_t i = 0; i < table.frictions.size(); ++i) {
        GroundMaterialFrictions& row = table.frictions[i];
        const std::string at = "frictions[" + std::to_string(i) + "].";
        check.Within(at + "forwardStiffness", row.forwardStiffness, d.forwardStiffness, 0.0f, 10.0f);
        check.Within(at + "sidewaysStiffness", row.sidewaysStiffness, d.sidewaysStiffness, 0.0f, 10.0f);
        check.Within(at + "slip", row.slip, d.slip, 0.0f, 10.0f);
        check.Within(at + "damp", row.damp, d.damp, 0.0f, 10.0f);
        check.Within(at + "volume", row.volume, d.volume, 0.0f, 1.0f);
    }
}

void VHX_GroundMaterials::SetInstance(std::shared_ptr<const VHX_GroundMaterials> table) {
    _instance = std::move(table);
    _missing = false;
    _fromAssets = false;
}

const VHX_GroundMaterials::GroundMaterialFrictions* VHX_GroundMaterials::Find(const std::string& groundMaterial) const {
    if (frictions.empty()) return nullptr;
    for (const auto& row : frictions)
        if (!row.groundMaterial.empty() && row.groundMaterial == groundMaterial) return &row;
    return &frictions.front();
}

std::shared_ptr<const carkit::SurfaceTable> VHX_GroundMaterials::ToSurfaceTable() const {
    auto table = std::make_shared<carkit::SurfaceTable>();
    if (frictions.empty()) return table;
    table->defaultFriction = FrictionOf(frictions.front());
    // Later rows of the same ground do not replace the first, as Find reads them.
    for (auto it = frictions.rbegin(); it != frictions.rend(); ++it)
        if (!it->groundMaterial.empty()) table->Set(it->groundMaterial, FrictionOf(*it));
    return table;
}

void VHX_GroundMaterials::ApplyTo(carkit::CarController& car) const {
    car.surfaceTable = ToSurfaceTable();
    carkit::VehicleParticles* particles = car.FindPart<carkit::VehicleParticles>();
    if (!particles) return;
    particles->groundParticles.clear();
    particles->defaultGroundParticles = frictions.empty() ? std::string{} : frictions.front().groundParticles;
    for (const auto& row : frictions)
        if (!row.groundMaterial.empty()) particles->groundParticles.try_emplace(row.groundMaterial, row.groundParticles);
}
