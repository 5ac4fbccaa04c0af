#pragma once
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

#include <string>
#include <string_view>

namespace ui {

// What a player may type into a field.
enum class ContentType {
    Standard,       // any character but line breaks
    IntegerNumber,  // digits, with an optional leading minus
    Name,           // letters, single spaces and apostrophes; each word starts with a capital
};

// A one-line text field. characterLimit (0 for none) counts UTF-16 units, so a character
// outside the basic plane counts two and is never split.
class InputField final : public Selectable {
public:
    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;

    const std::string& text() const { return _text; }
    // Set from code: cut to the character limit; raises onValueChanged when it changes.
    void SetText(std::string_view text) { Set(text, true); }
    void SetTextWithoutNotify(std::string_view text) { Set(text, false); }

    int characterLimit() const { return _characterLimit; }
    void SetCharacterLimit(int limit);  // cuts the current text (without notification)
    ContentType contentType() const { return _contentType; }
    void SetContentType(ContentType type) { _contentType = type; }

    // A player selects the field, replaces its contents by typing `typed` (characters the
    // content type refuses and those past the limit are dropped), and leaves it: one
    // onValueChanged when the text changed, then onEndEdit with the final text.
    void TypeAsPlayer(std::string_view typed);

    // The field keyboard input goes to while a player types in it (a window front end focuses the
    // field that was clicked). Keys the game reads as commands must be left alone meanwhile.
    void ActivateInputField();
    void DeactivateInputField();
    bool isFocused() const { return Focused() == this; }
    // The focused field while it can still be used; null when none.
    static InputField* Focused();

private:
    void Set(std::string_view text, bool notify);

    std::string _text;
    int _characterLimit = 0;
    ContentType _contentType = ContentType::Standard;
};

} // namespace ui
