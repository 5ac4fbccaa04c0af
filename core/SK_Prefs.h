#pragma once
#include <string_view>

// Choices a player makes in the menus (options, bought garage items) are written to the store at
// once, so a crash or a killed process right after the click loses none of them.
class SK_Prefs {
public:
    SK_Prefs() = delete;

    // Saves the preference store; a failure is logged as an error naming `what` was being kept.
    static void SaveNow(std::string_view what);
};
