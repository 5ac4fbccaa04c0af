/*
 * Reads the name through the owning object, so the component must be attached.
 */
#include "platform/engine/Component.h"

#include "platform/engine/GameObject.h"

namespace engine {

Component::~Component() = default;

const std::string& Component::name() const { return _gameObject->name(); }

} // namespace engine
