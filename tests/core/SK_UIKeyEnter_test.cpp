/*
 * Checks that a UI button is clicked when the input button named by inputName goes down, and that
 * the component disables itself when its object has no button. The fixture replaces the static
 * input source with scripted keys, so a press is a PressKey call followed by frames in which the
 * component can see it.
 */
#include "core/SK_UIKeyEnter.h"

#include "platform/engine/GameObject.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInputSource.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class KeyEnterTest : public testing_support::EngineTest {
protected:
    KeyEnterTest() {
        input::Input::ResetAxes();
        input::Input::SetSource(keys);
    }
    ~KeyEnterTest() override { input::Input::SetSource(nullptr); }

    std::shared_ptr<input::ScriptedInputSource> keys = std::make_shared<input::ScriptedInputSource>();
};

TEST_F(KeyEnterTest, TheNamedButtonGoingDownClicksOnceAndAnEmptyNameNever) {
    struct Case {
        const char* inputName;
        int clicks;
    } cases[] = {{"Submit", 1}, {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inputName);
        auto& object = engine::GameObject::Create("Confirm");
        int clicks = 0;
        object.AddComponent<ui::Button>().onClick.AddListener([&] { ++clicks; });
        object.AddComponent<SK_UIKeyEnter>().inputName = c.inputName;
        Frames(1);
        // Return stands for "Submit" through the default axes that the fixture restored with
        // ResetAxes.
        keys->PressKey(input::KeyCode::Return);
        Frames(3); // held: down only in the first frame
        keys->ReleaseKey(input::KeyCode::Return);
        Frames(1);
        EXPECT_EQ(clicks, c.clicks);
        // The listener refers to this pass's clicks, so the object must be gone before that
        // variable is.
        engine::Engine::DestroyImmediate(&object);
    }
}

TEST_F(KeyEnterTest, WithoutAButtonItSaysSoAndStops) {
    auto& object = engine::GameObject::Create("Label");
    auto& enter = object.AddComponent<SK_UIKeyEnter>();
    Frames(2);
    EXPECT_FALSE(enter.enabled());
    EXPECT_EQ(log.Count("Button not found on this Label. Disabling it."), 1);
}

} // namespace
