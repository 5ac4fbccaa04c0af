#pragma once
#include "platform/engine/Color.h"

#include <string>
#include <string_view>

namespace engine {
class Object;
}

namespace Orvanta {

// The maker's logger, kept quiet: every entry point does nothing.
class OrvanLogger {
public:
    OrvanLogger() = delete;

    static void LogInfo(std::string_view message, const engine::Object* context = nullptr);
    static void LogWarning(std::string_view message, const engine::Object* context = nullptr);
    static void LogError(std::string_view message, const engine::Object* context = nullptr);

private:
    // Four rich-text lines: the type in bold and `colour`, the context's class, its object's name, the message.
    static std::string FormatMessage(std::string_view message, std::string_view type, engine::Color colour,
                                     const engine::Object* context);
};

} // namespace Orvanta
