/*
 * Lets device code name engine::Result without its namespace; both are the same type.
 */
#pragma once
#include "platform/engine/Result.h"

namespace device {

template <class T>
using Result = engine::Result<T>;

} // namespace device
