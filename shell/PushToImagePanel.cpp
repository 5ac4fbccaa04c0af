#include "shell/PushToImagePanel.h"

// Scene data only; this unit keeps the header compiled on its own.
