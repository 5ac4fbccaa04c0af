/*
 * Lets json code name the engine's result type json::Result.
 */
#pragma once
#include "platform/engine/Result.h"

namespace json {

template <class T>
using Result = engine::Result<T>;

} // namespace json
