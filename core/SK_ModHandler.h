#pragma once
#include "platform/engine/Color.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Script.h"
#include "platform/ui/Button.h"

#include <array>

class SK_PlayerManager;

// The garage of the main menu: switches between its eight panels (paint, rims, customization,
// upgrades, decals, neons, spoilers, sirens), lets a tab be used only while the shown car has the
// part manager behind it, tints the chosen tab, resets the car's customization and passes orbit
// settings to the showroom camera. It follows the shown car every frame. Main thread only.
class SK_ModHandler final : public engine::Script {
public:
    static constexpr engine::Color kActiveTabColor{0.0f, 1.0f, 1.0f, 1.0f};
    static constexpr int kPanels = 8;

    // The cached handler; else the first active one in the loaded scenes; null when none.
    static SK_ModHandler* Instance();

    engine::Ref<SK_PlayerManager> currentApplier; // the shown car's scorer, followed every frame

    // ---- scene data: the panels and their tab buttons, in the same order
    engine::Ref<engine::GameObject> colorClass, wheelClass, modificationClass, upgradesClass, decalsClass, neonsClass,
        spoilerClass, sirenClass;
    engine::Ref<ui::Button> bodyPaintButton, rimButton, customizationButton, upgradeButton, decalsButton, neonsButton,
        spoilersButton, sirensButton;
    engine::Color orgButtonColor = engine::Color::white(); // the untinted tab colour

    // Closes every panel, then opens `panel` when one is given.
    void ChooseClass(engine::GameObject* panel);
    // Untints every tab, then tints `button` when one is given.
    void CheckButtonColors(ui::Button* button);
    void ToggleAutoRotation(bool state);
    void SetHorizontal(float horizontal);
    void SetVertical(float vertical);
    // The shown car's customization back to its defaults, its stored loadout dropped.
    void ResetVehicle();

protected:
    void OnCreated() override;
    void OnFrame() override;

private:
    enum class CarState { Unknown, NoCar, NoCustomizer, Ready };
    std::array<engine::GameObject*, kPanels> Panels() const;
    std::array<ui::Button*, kPanels> Tabs() const;
    template <typename Change>
    void ChangeCamera(Change change);
    engine::Routine ToggleUpgradeButtons();

    static inline engine::Ref<SK_ModHandler> instance;
    CarState _state = CarState::Unknown;
};
