/*
 * Searches the loaded scenes on each call and keeps no pointer between calls.
 */
#include "platform/carkit/VehicleUIManager.h"

#include "platform/engine/Engine.h"

namespace carkit {

VehicleUIManager* VehicleUIManager::Find() { return engine::Engine::FindFirst<VehicleUIManager>(); }

} // namespace carkit
