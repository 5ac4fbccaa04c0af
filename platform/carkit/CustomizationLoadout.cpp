/*
 * Copies, compares, stores and repairs a car's loadout. Text comes in by two routes: FromJson
 * refuses it at the first problem, while FromJsonKeeping takes what it can and fills the rest from
 * a base loadout. Neither looks at ranges, so a caller follows with Check to refuse bad values or
 * DropOutOfRange to replace them. The shared customization data is the delicate part: copies get
 * an object of their own, moves hand over the pointer, and a null pointer is treated as default
 * data.
 */
#include "platform/carkit/CustomizationLoadout.h"

#include "platform/carkit/PartManager.h"
#include "platform/json/Json.h"
#include "platform/json/Value.h"

#include <fmt/format.h>

#include <string_view>
#include <tuple>
#include <type_traits>

// Has to stand before the functions below that use it, because a specialization must be declared
// before its first use would instantiate the general template.
template <>
struct json::Fields<carkit::CustomizationLoadout> {
    using L = carkit::CustomizationLoadout;
    // Writing and both readers work from this list. A member added here becomes required by
    // FromJson, so texts stored earlier without it are refused there, while FromJsonKeeping takes
    // the base's value and reports it as missing.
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

// Written out by hand because the default copy would share the data object, and a change to one
// loadout would show in the other. A new member has to be added here too, or copies silently reset
// it to its default. A null source pointer becomes default data, so a copy always has an object.
CustomizationLoadout::CustomizationLoadout(const CustomizationLoadout& other)
    : paint(other.paint), spoiler(other.spoiler), siren(other.siren), wheel(other.wheel),
      engineLevel(other.engineLevel), handlingLevel(other.handlingLevel), brakeLevel(other.brakeLevel),
      speedLevel(other.speedLevel), decalIndexFront(other.decalIndexFront), decalIndexBack(other.decalIndexBack),
      decalIndexLeft(other.decalIndexLeft), decalIndexRight(other.decalIndexRight), neonIndex(other.neonIndex),
      customizationData(std::make_shared<CustomizationData>(other.customizationData ? *other.customizationData
                                                                                      : CustomizationData{})) {}

CustomizationLoadout& CustomizationLoadout::operator=(const CustomizationLoadout& other) {
    // Builds a full copy first and then moves it in, so if an allocation throws this loadout is
    // left unchanged. The move also replaces the data pointer: whoever shared the old object keeps
    // the old one and no longer follows this loadout.
    if (this != &other) *this = CustomizationLoadout(other);
    return *this;
}

// The manager itself picks which fields to write, so this needs no knowledge of the manager kinds.
void CustomizationLoadout::UpdateLoadout(const PartManager& manager) { manager.CopyTo(*this); }

std::string CustomizationLoadout::ToJson() const { return json::Write(*this); }

json::Result<CustomizationLoadout> CustomizationLoadout::FromJson(std::string_view text) {
    using Out = json::Result<CustomizationLoadout>;
    auto document = json::Parse(text);
    if (!document) return Out::Fail(document.error());
    if (!document->is_object()) return Out::Fail("not a loadout: the text is not a JSON object");
    // Every stored loadout has all its members; a text without them is something else.
    std::string missing;
    // The fold over && ends at the first false. For an absent field the comma expression stores
    // its name and yields false, so `missing` holds the first absent name in list order, or stays
    // empty when all are there. Only the top level is tested, not the members inside
    // customizationData.
    std::apply([&](const auto&... f) {
        // Stops at the first member the text lacks.
        (void)((document->contains(std::string(f.name)) || (missing = f.name, false)) && ...);
    }, json::Fields<CustomizationLoadout>::value);
    if (!missing.empty()) return Out::Fail("not a loadout: no member \"" + missing + "\"");
    auto read = json::FromValue<CustomizationLoadout>(*document);
    if (!read) return Out::Fail(read.error());
    return Out::Ok(std::move(read).value());
}

namespace {

template <class T>
inline constexpr bool isSharedRecord = false;
// True only for a shared_ptr to a type with a field list; ReadMembers uses it to choose between
// descending into a member and reading it whole.
template <class T>
inline constexpr bool isSharedRecord<std::shared_ptr<T>> = json::Record<T>;

// Each member of `out` from the object's member of that name when it reads as its type; else it
// keeps what it holds and is named in `dropped` (nested records by path).
template <json::Record T>
void ReadMembers(const json::Value& object, T& out, const std::string& prefix, std::vector<std::string>& dropped) {
    std::apply(
        [&](const auto&... f) {
            auto one = [&](const auto& field) {
                using M = std::remove_cvref_t<decltype(out.*(field.member))>;
                const std::string name = prefix + std::string(field.name);
                auto it = object.find(std::string(field.name));
                if (it == object.end()) {
                    dropped.push_back(name + " (missing)");
                    return;
                }
                if constexpr (isSharedRecord<M>) {
                    if (it->is_object()) {
                        // Reads into a copy and swaps the pointer afterwards, so other holders of
                        // the old object don't see the change. Starting from the current values is
                        // what lets nested members that fail to read keep theirs. The pointer is
                        // dereferenced unchecked, so it must not be null; FromJsonKeeping ensures
                        // that by passing a freshly copied loadout.
                        auto copy = std::make_shared<typename M::element_type>(*(out.*(field.member)));
                        // The longer prefix gives nested entries their path: a missing ABS is
                        // listed as "customizationData.ABS (missing)".
                        ReadMembers(*it, *copy, name + ".", dropped);
                        out.*(field.member) = std::move(copy);
                        return;
                    }
                    // The whole nested record is kept as it was, with one entry for it instead of
                    // one per member.
                    dropped.push_back(name + " (not an object)");
                } else {
                    auto read = json::FromValue<M>(*it);
                    if (read) out.*(field.member) = std::move(read).value();
                    else dropped.push_back(name + " (" + read.error() + ")");
                }
            };
            (one(f), ...);
        },
        json::Fields<T>::value);
}

} // namespace

json::Result<CustomizationLoadout> CustomizationLoadout::FromJsonKeeping(std::string_view text,
                                                                         const CustomizationLoadout& base,
                                                                         std::vector<std::string>& dropped) {
    using Out = json::Result<CustomizationLoadout>;
    auto document = json::Parse(text);
    if (!document) return Out::Fail(document.error());
    if (!document->is_object()) return Out::Fail("not a loadout: the text is not a JSON object");
    // Everything starts as the base's value, and ReadMembers overwrites only what reads well. The
    // copy also gives the result its own data object, so the base is never altered.
    CustomizationLoadout loadout(base);
    // Entries are appended, so `dropped` may already hold some from the caller; on the failures
    // above it is left untouched.
    ReadMembers(*document, loadout, "", dropped);
    return Out::Ok(std::move(loadout));
}

void CustomizationLoadout::DropOutOfRange(const CustomizationLoadout& base, std::vector<std::string>& dropped) {
    // The message is built before the value is replaced, so it shows the refused one: an
    // engineLevel of 7 is reported as 7 and then takes the base's level. The base is not checked
    // itself.
    auto level = [&](const char* name, int& value, int fallback) {
        if (IsLevel(value)) return;
        dropped.push_back(fmt::format("{} ({} is outside 0 to {})", name, value, kMaxLevel));
        value = fallback;
    };
    level("engineLevel", engineLevel, base.engineLevel);
    level("handlingLevel", handlingLevel, base.handlingLevel);
    level("brakeLevel", brakeLevel, base.brakeLevel);
    level("speedLevel", speedLevel, base.speedLevel);
    auto index = [&](const char* name, int& value, int fallback) {
        // Only the lower bound is tested: -1 stays as "none", -2 is replaced, and a large index
        // passes.
        if (value >= -1) return;
        dropped.push_back(fmt::format("{} ({} is below -1, none)", name, value));
        value = fallback;
    };
    index("spoiler", spoiler, base.spoiler);
    index("siren", siren, base.siren);
    index("wheel", wheel, base.wheel);
    index("decalIndexFront", decalIndexFront, base.decalIndexFront);
    index("decalIndexBack", decalIndexBack, base.decalIndexBack);
    index("decalIndexLeft", decalIndexLeft, base.decalIndexLeft);
    index("decalIndexRight", decalIndexRight, base.decalIndexRight);
    index("neonIndex", neonIndex, base.neonIndex);
    if (!paint.IsFinite()) {
        dropped.push_back("paint (not finite)");
        paint = base.paint;
    }
    // A moved-from loadout has no data object; it gets a default one here so the call below has
    // something to work on.
    if (!customizationData) customizationData = std::make_shared<CustomizationData>();
    // Taken by value, so the fallback stays fixed even if `base` shares its data object with this
    // loadout. The repair below then changes that object in place, and every holder of it sees the
    // new values.
    const CustomizationData fallback = base.customizationData ? *base.customizationData : CustomizationData{};
    for (const std::string& name : customizationData->DropOutOfRange(fallback))
        dropped.push_back("customizationData." + name);
}

// Tests levels, indices, paint and then the nested data, and returns at the first fault, so the
// text names one member even when several are wrong.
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
    // Missing data counts as valid, in line with the comparison and the copy, which read it as
    // defaults.
    if (customizationData) {
        if (std::string error = customizationData->Check(); !error.empty()) return "customizationData." + error;
    }
    return {};
}

bool CustomizationLoadout::SameColor(engine::Color a, engine::Color b) {
    const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
    // All four channels share one limit. A difference of 0.000009 in one channel gives 8.1e-11 and
    // still counts as equal; 0.00002 gives 4e-10 and does not. A NaN channel makes the comparison
    // false, so such a colour doesn't equal even itself.
    return dr * dr + dg * dg + db * db + da * da < 9.9999994e-11f;
}

bool CustomizationLoadout::operator==(const CustomizationLoadout& o) const {
    // Stands in for a null pointer on either side, so a loadout without data equals one holding
    // untouched defaults. Comparing the objects rather than the pointers lets a copy equal its
    // source. Members added to the struct must be added to the chain below as well.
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
