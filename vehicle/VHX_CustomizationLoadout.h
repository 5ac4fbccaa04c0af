#pragma once
#include "platform/carkit/CustomizationLoadout.h"

// The car kit's loadout records, under the names the game uses.
using VHX_CustomizationLoadout = carkit::CustomizationLoadout;
using VHX_CustomizationData = carkit::CustomizationData;
