#pragma once
#include "platform/carkit/CustomizationData.h"
#include "platform/engine/Color.h"
#include "platform/json/Result.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace carkit {

class PartManager;

// A car's customization: what its part managers show and the upgrade levels, stored as JSON under
// the car's save name. Indices are -1 for none; paint (1, 1, 1, 0) means unset.
// `customizationData` is shared: after the customization manager initialises, the loadout and the
// manager hold one object. Copying a loadout copies the data into a new object of its own.
struct CustomizationLoadout {
    static constexpr engine::Color kUnsetPaint{1, 1, 1, 0};
    static constexpr int kMaxLevel = 5;

    engine::Color paint = kUnsetPaint;
    int spoiler = -1;
    int siren = -1;
    int wheel = -1;
    int engineLevel = 0;    // 0..5
    int handlingLevel = 0;
    int brakeLevel = 0;
    int speedLevel = 0;
    int decalIndexFront = -1;
    int decalIndexBack = -1;
    int decalIndexLeft = -1;
    int decalIndexRight = -1;
    int neonIndex = -1;
    std::shared_ptr<CustomizationData> customizationData = std::make_shared<CustomizationData>();

    CustomizationLoadout() = default;
    CustomizationLoadout(const CustomizationLoadout& other);
    CustomizationLoadout& operator=(const CustomizationLoadout& other);
    CustomizationLoadout(CustomizationLoadout&&) noexcept = default;
    CustomizationLoadout& operator=(CustomizationLoadout&&) noexcept = default;

    // Copies one part manager's current state into the matching fields (the customization manager
    // puts its data object itself here, not a copy).
    void UpdateLoadout(const PartManager& manager);

    // The stored form: one object with the fields above in this order, colours as r, g, b, a.
    std::string ToJson() const;
    // All or nothing: a text that is not such an object, lacks one of its members or holds a value
    // of the wrong type is an error. Missing members of the customization data keep their
    // defaults. Ranges are not checked here (see Check).
    static json::Result<CustomizationLoadout> FromJson(std::string_view text);

    // Empty when the levels are 0..5, the indices -1 or above and every number finite; else what
    // is wrong. Whether an index fits a car's parts is for the part managers to say.
    std::string Check() const;

    // Member by member, for a stored loadout: every member the text holds with a value of the
    // right type is taken, nested customization data included; every other one keeps `base`'s
    // value and is named in `dropped` (with why). Only a text that is not a JSON object fails.
    static json::Result<CustomizationLoadout> FromJsonKeeping(std::string_view text, const CustomizationLoadout& base,
                                                              std::vector<std::string>& dropped);
    // Puts `base`'s value back in every member outside its range (see Check) and names it.
    void DropOutOfRange(const CustomizationLoadout& base, std::vector<std::string>& dropped);

    // The engine's colour equality: the squared differences sum to below 1e-10.
    static bool SameColor(engine::Color a, engine::Color b);
    static bool IsUnsetPaint(engine::Color c) { return SameColor(c, kUnsetPaint); }
    static bool IsLevel(int level) { return level >= 0 && level <= kMaxLevel; }

    // Field by field, customization data by value.
    bool operator==(const CustomizationLoadout& other) const;
};

} // namespace carkit
