#include "vehicle/VHX_GroundMaterials.h"

#include "platform/carkit/CarController.h"
#include "platform/carkit/SurfaceTable.h"
#include "platform/carkit/VehicleParticles.h"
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
    if (_instance) return _instance.get();
    // The settings loader keeps a default for a missing file for good; this table may appear later.
    std::error_code error;
    if (!std::filesystem::exists(json::SettingsAssets::Directory() / (std::string(kAssetName) + ".json"), error))
        return nullptr;
    const auto& loaded = json::SettingsAssets::Load<VHX_GroundMaterials>(kAssetName);
    // The loader keeps the asset for the rest of the run.
    _instance = std::shared_ptr<const VHX_GroundMaterials>(&loaded, [](const VHX_GroundMaterials*) {});
    return _instance.get();
}

void VHX_GroundMaterials::SetInstance(std::shared_ptr<const VHX_GroundMaterials> table) {
    _instance = std::move(table);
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
