/*
 * Holds scene and object names as strings filled from a settings asset. The Fields specialisation
 * ties each key of the asset to its member, and Instance passes the type to the loader.
 */
#pragma once
#include "core/SK_UnusedAssets.h"
#include "platform/json/Fields.h"

#include <string>

// Scene set-up references of the drift game (scene and object names), a settings asset "SK_Resources".
class SK_Resources {
public:
    std::string mainMenuSceneSetup;
    std::string gameplaySceneSetup;
    std::string mainMenuScene;
    std::string gameplay1Scene;
    std::string gameplay2Scene;
    std::string gameplay3Scene;
    std::string gameplay4Scene;

    // Gives a pointer because the asset is optional; check it for null before use.
    static const SK_Resources* Instance() { return SK_LoadOptionalAsset<SK_Resources>("SK_Resources"); }
};

template <>
struct json::Fields<SK_Resources> {
    // A new member needs its own entry here to be read from the asset.
    static constexpr auto value = fields(
        field("mainMenuSceneSetup", &SK_Resources::mainMenuSceneSetup),
        field("gameplaySceneSetup", &SK_Resources::gameplaySceneSetup), field("mainMenuScene", &SK_Resources::mainMenuScene),
        field("gameplay1Scene", &SK_Resources::gameplay1Scene), field("gameplay2Scene", &SK_Resources::gameplay2Scene),
        field("gameplay3Scene", &SK_Resources::gameplay3Scene), field("gameplay4Scene", &SK_Resources::gameplay4Scene));
};
