#include "platform/engine/SceneLoad.h"

namespace engine {

// Loading reports 0.9 once ready and waiting for activation, as players' loading bars expect.
float SceneLoad::progress() const { return _done ? 1.0f : (_ready ? 0.9f : 0.0f); }

} // namespace engine
