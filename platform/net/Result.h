/*
 * Lets this namespace use the engine's result template as its own.
 */
#pragma once
#include "platform/engine/Result.h"

namespace net {

template <class T>
using Result = engine::Result<T>;

} // namespace net
