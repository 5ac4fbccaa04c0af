/*
 * Runs the garage screen over whichever car SK_ShownCar reports. Each frame OnFrame looks up that
 * car's scorer and customizer again and sets which tabs can be pressed, so no car pointer has to
 * survive a car change. Panel switching and tab tinting are separate calls, and neither triggers
 * the other. The orbit setters all go through ChangeCamera, which finds the main camera anew on
 * each call. A reset wipes the customizer first and then restarts the upgrade buttons through a
 * routine that spans the end of the frame.
 */
#include "core/SK_ModHandler.h"

#include "core/SK_PlayerManager.h"
#include "core/SK_ShowroomCamera.h"
#include "core/SK_ShownCar.h"
#include "core/SK_UIPurchasable_ForUpgrades.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "vehicle/VHX_Customizer.h"

#include <vector>

// The scene is searched only while the cached reference is empty and the engine exists; a search
// that finds nothing is repeated on the next call.
SK_ModHandler* SK_ModHandler::Instance() {
    if (!instance && engine::Engine::Exists()) instance = engine::Engine::FindFirst<SK_ModHandler>();
    return instance.Get();
}

// The body paint tab's colour stands for all eight tabs, so it must be read before
// CheckButtonColors first tints anything. Without that button or its image the default white
// stays.
void SK_ModHandler::OnCreated() {
    if (bodyPaintButton)
        if (const auto* image = bodyPaintButton->GetComponent<ui::Image>()) orgButtonColor = image->color();
}

std::array<engine::GameObject*, SK_ModHandler::kPanels> SK_ModHandler::Panels() const {
    return {colorClass.Get(),  wheelClass.Get(), modificationClass.Get(), upgradesClass.Get(),
            decalsClass.Get(), neonsClass.Get(), spoilerClass.Get(),       sirenClass.Get()};
}

// OnFrame pairs these with its part manager list by index, so a tab moved here must move there
// too.
std::array<ui::Button*, SK_ModHandler::kPanels> SK_ModHandler::Tabs() const {
    return {bodyPaintButton.Get(), rimButton.Get(),   customizationButton.Get(), upgradeButton.Get(),
            decalsButton.Get(),    neonsButton.Get(), spoilersButton.Get(),       sirensButton.Get()};
}

// Closing comes first because the panel to open is normally one of the eight. A panel outside them
// would open, but the next call would not close it.
void SK_ModHandler::ChooseClass(engine::GameObject* panel) {
    for (engine::GameObject* each : Panels())
        if (each) each->SetActive(false);
    if (panel) panel->SetActive(true);
}

void SK_ModHandler::CheckButtonColors(ui::Button* button) {
    for (ui::Button* tab : Tabs())
        if (auto* image = tab ? tab->GetComponent<ui::Image>() : nullptr) image->SetColor(orgButtonColor);
    if (auto* image = button ? button->GetComponent<ui::Image>() : nullptr) image->SetColor(kActiveTabColor);
}

// Runs the change on the showroom camera at once, or logs an error and drops it; nothing is kept
// for a later try.
template <typename Change>
void SK_ModHandler::ChangeCamera(Change change) {
    render::Camera* camera = render::Camera::main();
    if (!camera) {
        engine::Log::Error(
            "Main camera couldn't be found in the scene. Be sure your scene has a camera with main camera tag.");
        return;
    }
    auto* showroom = camera->GetComponent<SK_ShowroomCamera>();
    if (!showroom) {
        engine::Log::Error(
            "Main camera doesn't have SK_ShowroomCamera component. Therefore, auto rotation can't be used.");
        return;
    }
    change(*showroom);
}

void SK_ModHandler::ToggleAutoRotation(bool state) {
    ChangeCamera([state](SK_ShowroomCamera& c) { c.orbitingNow = state; });
}
void SK_ModHandler::SetHorizontal(float horizontal) {
    ChangeCamera([horizontal](SK_ShowroomCamera& c) { c.orbitX = horizontal; });
}
void SK_ModHandler::SetVertical(float vertical) {
    ChangeCamera([vertical](SK_ShowroomCamera& c) { c.orbitY = vertical; });
}

void SK_ModHandler::ResetVehicle() {
    VHX_Customizer* customizer = SK_ShownCar::Customizer();
    if (!customizer) return;
    customizer->Delete();
    StartRoutine(ToggleUpgradeButtons());
}

// Every upgrade button shows the reset levels once it is enabled again.
engine::Routine SK_ModHandler::ToggleUpgradeButtons() {
    // References rather than raw pointers, since a button may be destroyed during the wait; such a
    // button is skipped below.
    std::vector<engine::Ref<SK_UIPurchasable_ForUpgrades>> buttons;
    for (SK_UIPurchasable_ForUpgrades* b : engine::Engine::FindAll<SK_UIPurchasable_ForUpgrades>()) {
        b->SetEnabled(false);
        buttons.emplace_back(b);
    }
    co_await engine::WaitForEndOfFrame();
    // Buttons that were already disabled before the reset come back enabled too.
    for (auto& b : buttons)
        if (b) b->SetEnabled(true);
}

void SK_ModHandler::OnFrame() {
    SK_PlayerManager* scorer = SK_ShownCar::Scorer();
    currentApplier = scorer;
    VHX_Customizer* customizer = SK_ShownCar::Customizer();
    // A missing scorer outranks a missing customizer, so the second warning can safely use the
    // scorer's name.
    const CarState state = !scorer ? CarState::NoCar : !customizer ? CarState::NoCustomizer : CarState::Ready;
    // Told once per change, not every frame while it lasts.
    if (state != _state && state == CarState::NoCar) engine::Log::Warning("Player vehicle not found.");
    if (state != _state && state == CarState::NoCustomizer)
        engine::Log::Warning(scorer->gameObject().name() +
                             " has missing customizer component or player vehicle not found. Add customizer "
                             "component to the vehicle to use customization features.");
    // Stored only after both comparisons. Going from one car without a customizer straight to
    // another keeps the state, so no second warning appears.
    _state = state;
    const std::array<ui::Button*, kPanels> tabs = Tabs();
    if (!customizer) {
        for (ui::Button* tab : tabs)
            if (tab) tab->SetInteractable(false);
        return;
    }
    // Same order as Tabs(): index 3, for example, is the upgrade manager here and upgradeButton
    // there.
    const bool present[kPanels] = {customizer->PaintManager() != nullptr,  customizer->WheelManager() != nullptr,
                                   customizer->CustomizationManager() != nullptr,
                                   customizer->UpgradeManager() != nullptr, customizer->DecalManager() != nullptr,
                                   customizer->NeonManager() != nullptr,    customizer->SpoilerManager() != nullptr,
                                   customizer->SirenManager() != nullptr};
    for (std::size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i]) tabs[i]->SetInteractable(present[i]);
}
