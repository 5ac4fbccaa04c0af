#include "platform/ui/InputField.h"

#include "platform/engine/Ref.h"

namespace ui {
namespace {

engine::Ref<InputField>& FocusedSlot() {
    static engine::Ref<InputField> focused;
    return focused;
}

// One code point of UTF-8 at `pos`: its byte length and UTF-16 length. Bad bytes count as one
// byte of one unit, so a malformed text is cut but never overrun.
struct CodePoint {
    std::size_t bytes;
    int units;
    char32_t value;
    bool valid;
};

CodePoint Decode(std::string_view s, std::size_t pos) {
    auto b = static_cast<unsigned char>(s[pos]);
    std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || pos + len > s.size()) return {1, 1, 0xFFFD, false};
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t i = 1; i < len; ++i) {
        auto c = static_cast<unsigned char>(s[pos + i]);
        if ((c >> 6) != 0x2) return {1, 1, 0xFFFD, false};
        cp = (cp << 6) | (c & 0x3F);
    }
    return {len, cp >= 0x10000 ? 2 : 1, cp, true};
}

std::string CutToLimit(std::string_view text, int limit) {
    if (limit <= 0) return std::string(text);
    std::size_t pos = 0;
    int units = 0;
    while (pos < text.size()) {
        CodePoint cp = Decode(text, pos);
        if (units + cp.units > limit) break;
        units += cp.units;
        pos += cp.bytes;
    }
    return std::string(text.substr(0, pos));
}

bool IsAsciiLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Appends the typed code point `cp` (encoded as `bytes`) to `out` when the content type allows it there.
void Accept(ContentType type, std::string& out, std::string_view bytes, char32_t cp) {
    switch (type) {
    case ContentType::Standard:
        if (cp != '\n' && cp != '\r') out += bytes;
        return;
    case ContentType::IntegerNumber:
        if ((cp >= '0' && cp <= '9') || (cp == '-' && out.empty())) out += bytes;
        return;
    case ContentType::Name: {
        char last = out.empty() ? ' ' : out.back();
        if (cp == ' ') {
            if (!out.empty() && last != ' ' && last != '\'') out += ' ';
        } else if (cp == '\'') {
            if (!out.empty() && last != ' ' && last != '\'') out += '\'';
        } else if (IsAsciiLetter(cp)) {
            char c = static_cast<char>(cp);
            bool wordStart = out.empty() || last == ' ';
            out += wordStart ? static_cast<char>(c & ~0x20) : static_cast<char>(c | 0x20);
        } else if (cp >= 0x80) {
            out += bytes;  // letters of other scripts are kept as typed
        }
        return;
    }
    }
}

} // namespace

void InputField::Set(std::string_view text, bool notify) {
    std::string cut = CutToLimit(text, _characterLimit);
    if (cut == _text) return;
    _text = std::move(cut);
    // Listeners get a copy: one of them may set the text again.
    if (notify) onValueChanged.Invoke(std::string(_text));
}

void InputField::SetCharacterLimit(int limit) {
    _characterLimit = limit < 0 ? 0 : limit;
    _text = CutToLimit(_text, _characterLimit);
}

void InputField::TypeAsPlayer(std::string_view typed) {
    std::string result;
    int units = 0;
    for (std::size_t pos = 0; pos < typed.size();) {
        CodePoint cp = Decode(typed, pos);
        std::string_view bytes = typed.substr(pos, cp.bytes);
        pos += cp.bytes;
        if (!cp.valid) continue;
        std::size_t before = result.size();
        Accept(_contentType, result, bytes, cp.value);
        if (result.size() == before) continue;
        units += cp.units;
        if (_characterLimit > 0 && units > _characterLimit) {
            result.resize(before);  // the field is full: the rest of the typing is lost
            break;
        }
    }
    engine::Ref<InputField> alive(this);
    Set(result, true);
    if (alive) onEndEdit.Invoke(std::string(_text));
}

} // namespace ui

namespace ui {

void InputField::ActivateInputField() { FocusedSlot() = this; }

void InputField::DeactivateInputField() {
    if (FocusedSlot().Get() == this) FocusedSlot().Reset();
}

InputField* InputField::Focused() {
    InputField* field = FocusedSlot().Get();
    return field && field->IsUsable() ? field : nullptr;
}

} // namespace ui
