/*
 * Numbers objects from 1 and ties each to an anchor that its destructor clears.
 */
#include "platform/engine/Object.h"

namespace engine {
namespace {
int g_nextInstanceId = 1;
}

Object::Object() : _anchor(std::make_shared<ObjectAnchor>()), _instanceId(g_nextInstanceId++) {
    _anchor->target = this;
}

Object::~Object() { _anchor->target = nullptr; }

} // namespace engine
