/*
 * Reads the number a label shows and counts the label up to it from 0. GetNumber has to run while
 * the label still holds the final number, since it stores that as the goal and then shows "0".
 * Once actNow is set, OnFrame advances by elapsed time, writes the exact goal at the end, ends the
 * parent slide and disables the component. If no goal was taken it stays 0 and the first active
 * frame finishes the count.
 */
#include "core/SK_CountAnimation.h"

#include "core/SK_ButtonSlideAnimation.h"
#include "core/SK_Numbers.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/ui/Text.h"

#include <cctype>
#include <charconv>
#include <cmath>

// Builds a cleaned copy for from_chars, which accepts neither a leading plus sign nor separators:
// " +1,250.5 " becomes "1250.5".
std::optional<double> SK_CountAnimation::ParseNumber(std::string_view s) {
    auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    std::string clean;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-') clean += '-';
        ++i;
    }
    int digits = 0;
    // Commas are dropped wherever they follow a digit, without checking groups of three: "1,2,3"
    // reads as 123, while ",5" is refused.
    for (; i < s.size() && (digit(s[i]) || (s[i] == ',' && digits > 0)); ++i)
        if (s[i] != ',') clean += s[i], ++digits;
    if (i < s.size() && s[i] == '.') {
        clean += '.';
        for (++i; i < s.size() && digit(s[i]); ++i) clean += s[i], ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        clean += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) clean += s[i++];
        int exponent = 0;
        for (; i < s.size() && digit(s[i]); ++i) clean += s[i], ++exponent;
        if (exponent == 0) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    double value = 0.0;
    auto [end, error] = std::from_chars(clean.data(), clean.data() + clean.size(), value);
    // Catches what the scan lets through, such as "1e999", which has a valid form but is out of
    // range for a double.
    if (error != std::errc() || end != clean.data() + clean.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

void SK_CountAnimation::OnCreated() {
    _text = GetComponent<ui::Text>();
    if (const ui::Text* label = _text.Get()) originalText = label->text();
}

void SK_CountAnimation::GetNumber() {
    ui::Text* label = _text.Get();
    if (!label) return;
    const std::optional<double> number = ParseNumber(label->text());
    if (!number) {
        engine::Log::Error("SK_CountAnimation on " + gameObject().name() + ": \"" + label->text() +
                           "\" is not a number");
        return;
    }
    originalValue = static_cast<float>(*number);
    label->SetText("0");
}

void SK_CountAnimation::OnFrame() {
    if (!actNow || endedAnimation) return;
    ui::Text* label = _text.Get();
    const float step = kUnitsPerSecond * engine::Time::unscaledDeltaTime();
    // The minimum stops the count on its goal: with frames of 0.02 s the step is 300, so 1000 is
    // reached as 300, 600, 900, 1000. A negative goal skips the counting and is shown at once.
    if (targetValue < originalValue) targetValue = std::min(originalValue, targetValue + step);
    if (label) label->SetText(SK_Numbers::F0(targetValue));
    if (originalValue - targetValue > 0.05f) return;
    if (label) label->SetText(SK_Numbers::F0(originalValue));
    if (auto* slide = gameObject().GetComponentInParent<SK_ButtonSlideAnimation>()) slide->endedAnimation = true;
    endedAnimation = true;
    SetEnabled(false);
}
