/*
 * The three log calls discard their arguments. FormatMessage builds a rich-text entry, using the
 * helpers above it to read the context's class and name and to turn colour channels into bytes.
 */
#include "shell/OrvanLogger.h"

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace Orvanta {
namespace {

std::string ClassName(const engine::Object& object) {
    const char* mangled = typeid(object).name();
    int status = 0;
    // __cxa_demangle allocates with malloc, so the pointer must be released with free; if it
    // fails, the mangled name is used.
    std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && plain ? plain.get() : mangled;
    const auto colon = name.rfind("::");
    // "Orvanta::MessageDialog" has its last "::" at 7, so the name starts at 9: "MessageDialog".
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

std::string ObjectName(const engine::Object& object) {
    if (const auto* component = dynamic_cast<const engine::Component*>(&object)) return component->name();
    if (const auto* gameObject = dynamic_cast<const engine::GameObject*>(&object)) return gameObject->name();
    return {};
}

// Clamped, then rounded: 0.5 gives 128, printed as 80, and 1.7 gives 255.
int Channel(float value) { return static_cast<int>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); }

} // namespace

void OrvanLogger::LogInfo(std::string_view, const engine::Object*) {}
void OrvanLogger::LogWarning(std::string_view, const engine::Object*) {}
void OrvanLogger::LogError(std::string_view, const engine::Object*) {}

std::string OrvanLogger::FormatMessage(std::string_view message, std::string_view type, engine::Color colour,
                                       const engine::Object* context) {
    // Six digits and the terminator take seven characters; the clamping in Channel keeps each
    // value to two digits.
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X", Channel(colour.r), Channel(colour.g), Channel(colour.b));
    std::string text = "<b><color=#" + std::string(hex) + ">" + std::string(type) + "</color></b>\n";
    // Without a context this line and the next stay empty, so the message is still the fourth.
    text += (context ? ClassName(*context) : std::string{}) + "\n";
    text += (context ? ObjectName(*context) : std::string{}) + "\n";
    text += message;
    return text;
}

} // namespace Orvanta
