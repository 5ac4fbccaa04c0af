#pragma once
#include "platform/engine/Script.h"

// Marks the main menu's canvas.
class SK_MainMenuCanvas final : public engine::Script {};
