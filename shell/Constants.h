#pragma once
#include <string>
#include <string_view>

namespace Orvanta {

// Constants shared by the whole game.
class Constants {
public:
    Constants() = delete;

    struct SceneIndex {
        static inline const int SPLASH_SCREEN_SCENE = 0;
        static inline const int MAIN_MENU_SCENE = 1;
        static inline const int GAMEPLAY_SCENE = 2;
    };

    struct SceneName {
        static inline const std::string SPLASH_SCREEN_SCENE = "SplashScreenScene";
        static inline const std::string MAIN_MENU_SCENE = "Main Menu";
        static inline const std::string GAMEPLAY_SCENE = "GameScene";
        static inline const std::string CONFIG_SCENE = "ConfigScene";
    };

    struct DeepLink {
        // The three ##...## placeholders are filled when inviting and read back when the link is opened.
        static constexpr std::string_view INVITE_DEEP_LINK =
            "dunesprintorvan://join?room=##ROOM_NAME##&pass=##ROOM_PASS##&player=##PLAYER_NAME##";
    };

    struct DynamicTranslations {};

    enum class FirebaseEvents { SceneOpened = 0 };
};

} // namespace Orvanta
