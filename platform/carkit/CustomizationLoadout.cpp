#include "platform/carkit/CustomizationLoadout.h"

#include "platform/carkit/PartManager.h"
#include "platform/json/Json.h"
#include "platform/json/Value.h"

#include <fmt/format.h>

#include <string_view>

template <>
struct json::Fields<carkit::CustomizationLoadout> {
    using L = carkit::CustomizationLoadout;
    static constexpr auto value = json::fields(
        json::field("paint", &L::paint), json::field("spoiler", &L::spoiler), json::field("siren", &L::siren),
        json::field("wheel", &L::wheel), json::field("engineLevel", &L::engineLevel),
        json::field("handlingLevel", &L::handlingLevel), json::field("brakeLevel", &L::brakeLevel),
        json::field("speedLevel", &L::speedLevel), json::field("decalIndexFront", &L::decalIndexFront),
        json::field("decalIndexBack", &L::decalIndexBack), json::field("decalIndexLeft", &L::decalIndexLeft),
        json::field("decalIndexRight", &L::decalIndexRight), json::field("neonIndex", &L::neonIndex),
        json::field("customizationData", &L::customizationData));
};

namespace carkit {

CustomizationLoadout::CustomizationLoadout(const CustomizationLoadout& other)
    : paint(other.paint), spoiler(other.spoiler), siren(other.siren), wheel(other.wheel),
      engineLevel(other.engineLevel), handlingLevel(other.handlingLevel), brakeLevel(other.brakeLevel),
      speedLevel(other.speedLevel), decalIndexFront(other.decalIndexFront), decalIndexBack(other.decalIndexBack),
      decalIndexLeft(other.decalIndexLeft), decalIndexRight(other.decalIndexRight), neonIndex(other.neonIndex),
      customizationData(std::make_shared<CustomizationData>(other.customizationData ? *other.customizationData
                                                                                      : CustomizationData{})) {}

CustomizationLoadout& CustomizationLoadout::operator=(const CustomizationLoadout& other) {
    if (this != &other) *this = CustomizationLoadout(other);
    return *this;
}

void CustomizationLoadout::UpdateLoadout(const PartManager& manager) { manager.CopyTo(*this); }

std::string CustomizationLoadout::ToJson() const { return json::Write(*this); }

json::Result<CustomizationLoadout> CustomizationLoadout::FromJson(std::string_view text) {
    using Out = json::Result<CustomizationLoadout>;
    auto document = json::Parse(text);
    if (!document) return Out::Fail(document.error());
    if (!document->is_object()) return Out::Fail("not a loadout: the text is not a JSON object");
    // Every stored loadout has all its members; a text without them is something else.
    std::string missing;
    std::apply([&](const auto&... f) {
        // Stops at the first member the text lacks.
        (void)((document->contains(std::string(f.name)) || (missing = f.name, false)) && ...);
    }, json::Fields<CustomizationLoadout>::value);
    if (!missing.empty()) return Out::Fail("not a loadout: no member \"" + missing + "\"");
    auto read = json::FromValue<CustomizationLoadout>(*document);
    if (!read) return Out::Fail(read.error());
    return Out::Ok(std::move(read).value());
}

std::string CustomizationLoadout::Check() const {
    const std::pair<std::string_view, int> levels[] = {
        {"engineLevel", engineLevel}, {"handlingLevel", handlingLevel}, {"brakeLevel", brakeLevel},
        {"speedLevel", speedLevel}};
    for (const auto& [name, level] : levels) {
        if (!IsLevel(level)) return fmt::format("{} is {} (allowed 0 to {})", name, level, kMaxLevel);
    }
    const std::pair<std::string_view, int> indices[] = {
        {"spoiler", spoiler},           {"siren", siren},           {"wheel", wheel},
        {"decalIndexFront", decalIndexFront}, {"decalIndexBack", decalIndexBack},
        {"decalIndexLeft", decalIndexLeft},   {"decalIndexRight", decalIndexRight}, {"neonIndex", neonIndex}};
    for (const auto& [name, index] : indices) {
        if (index < -1) return fmt::format("{} is {} (-1 is none)", name, index);
    }
    if (!paint.IsFinite()) return "paint is not finite";
    if (customizationData) {
        if (std::string error = customizationData->Check(); !error.empty()) return "customizationData." + error;
    }
    return {};
}

bool CustomizationLoadout::SameColor(engine::Color a, engine::Color b) {
    const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
    return dr * dr + dg * dg + db * db + da * da < 9.9999994e-11f;
}

bool CustomizationLoadout::operator==(const CustomizationLoadout& o) const {
    const CustomizationData none;
    const CustomizationData& mine = customizationData ? *customizationData : none;
    const CustomizationData& theirs = o.customizationData ? *o.customizationData : none;
    return paint == o.paint && spoiler == o.spoiler && siren == o.siren && wheel == o.wheel &&
           engineLevel == o.engineLevel && handlingLevel == o.handlingLevel && brakeLevel == o.brakeLevel &&
           speedLevel == o.speedLevel && decalIndexFront == o.decalIndexFront && decalIndexBack == o.decalIndexBack &&
           decalIndexLeft == o.decalIndexLeft && decalIndexRight == o.decalIndexRight && neonIndex == o.neonIndex &&
           mine == theirs;
}

} // namespace carkit
