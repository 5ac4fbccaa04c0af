#include "platform/carkit/CustomizationLoadout.h"

#include "platform/carkit/PartManager.h"
#include "platform/json/Json.h"
#include "platform/json/Value.h"

#include <fmt/format.h>

#include <string_view>

namespace carkit {
namespace {

// The stored form holds the customization data by value; the loadout shares it.
struct StoredLoadout {
    engine::Color paint = CustomizationLoadout::kUnsetPaint;
    int spoiler = -1;
    int siren = -1;
    int wheel = -1;
    int engineLevel = 0;
    int handlingLevel = 0;
    int brakeLevel = 0;
    int speedLevel = 0;
    int decalIndexFront = -1;
    int decalIndexBack = -1;
    int decalIndexLeft = -1;
    int decalIndexRight = -1;
    int neonIndex = -1;
    CustomizationData customizationData;
};

} // namespace
} // namespace carkit

template <>
struct json::Fields<carkit::StoredLoadout> {
    using L = carkit::StoredLoadout;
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

std::string CustomizationLoadout::ToJson() const {
    StoredLoadout stored{paint,          spoiler,         siren,          wheel,           engineLevel,
                         handlingLevel,  brakeLevel,      speedLevel,     decalIndexFront, decalIndexBack,
                         decalIndexLeft, decalIndexRight, neonIndex,      {}};
    if (customizationData) stored.customizationData = *customizationData;
    return json::Write(stored);
}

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
    }, json::Fields<StoredLoadout>::value);
    if (!missing.empty()) return Out::Fail("not a loadout: no member \"" + missing + "\"");
    auto read = json::FromValue<StoredLoadout>(*document);
    if (!read) return Out::Fail(read.error());
    StoredLoadout& s = read.value();
    CustomizationLoadout loadout;
    loadout.paint = s.paint;
    loadout.spoiler = s.spoiler;
    loadout.siren = s.siren;
    loadout.wheel = s.wheel;
    loadout.engineLevel = s.engineLevel;
    loadout.handlingLevel = s.handlingLevel;
    loadout.brakeLevel = s.brakeLevel;
    loadout.speedLevel = s.speedLevel;
    loadout.decalIndexFront = s.decalIndexFront;
    loadout.decalIndexBack = s.decalIndexBack;
    loadout.decalIndexLeft = s.decalIndexLeft;
    loadout.decalIndexRight = s.decalIndexRight;
    loadout.neonIndex = s.neonIndex;
    *loadout.customizationData = s.customizationData;
    return Out::Ok(std::move(loadout));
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
