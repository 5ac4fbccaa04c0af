#pragma once
#include "core/SK_UnusedAssets.h"
#include "platform/json/Fields.h"

#include <string>

// Template paths of the main menu's and the gameplay scene's set-up objects, a settings asset
// "SK_SceneResources".
class SK_SceneResources {
public:
    std::string mainMenu;
    std::string gameplay;

    static const SK_SceneResources* Instance() {
        return SK_LoadOptionalAsset<SK_SceneResources>("SK_SceneResources");
    }
};

template <>
struct json::Fields<SK_SceneResources> {
    static constexpr auto value =
        fields(field("mainMenu", &SK_SceneResources::mainMenu), field("gameplay", &SK_SceneResources::gameplay));
};
