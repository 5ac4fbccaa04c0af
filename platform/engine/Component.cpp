#include "platform/engine/Component.h"

#include "platform/engine/GameObject.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const { return _gameObject->transform(); }

const std::string& Component::name() const { return _gameObject->name(); }

} // namespace engine
