#pragma once
#include "core/SK_UIMessageReceiver.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"

#include <optional>
#include <string>
#include <string_view>

namespace ui {
class Text;
}

// A number label that counts up from 0 to the number it was showing, in real time (whatever the time
// scale), and then ends the slide it sits in. It counts once.
class SK_CountAnimation final : public engine::Script, public SK_UIMessageReceiver {
public:
    static constexpr float kUnitsPerSecond = 15000.0f;

    std::string originalText;  // the label's text when the component was made
    float originalValue = 0.0f;
    float targetValue = 0.0f;
    bool actNow = false;
    bool endedAnimation = false;

    // Takes the label's number as the one to count to and shows "0"; a text that is no number is
    // reported and changes nothing.
    void GetNumber() override;
    void Count() { actNow = true; }

    // A number as a label shows it: white space around it, a sign, group separators (",") and a
    // decimal point ("."), an exponent; none for anything else.
    static std::optional<double> ParseNumber(std::string_view text);

protected:
    void OnCreated() override;
    void OnFrame() override;

private:
    engine::Ref<ui::Text> _text;
};
