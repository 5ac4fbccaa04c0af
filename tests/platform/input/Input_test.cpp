/*
 * Feeds key, button, axis and pointer states through a scripted source and checks what the static
 * `Input` interface reports. A change made on the source becomes visible with the next stepped
 * frame, so the tests alternate between acting on the source and calling `Frames`. Axes and source
 * are state shared by the whole process, which the fixture sets up before and clears after each
 * test. The captured log shows which names were reported as not set up.
 */
#include "platform/engine/Script.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInputSource.h"
#include "tests/support/EngineFixture.h"

#include <functional>
#include <vector>

namespace {

using input::Input;
using input::KeyCode;

class InputTest : public testing_support::EngineTest {
protected:
    // `Input` is static, so axes replaced by an earlier test would still be in force. `source` is
    // already built here although it is declared further down, because member initializers run
    // before the constructor body.
    InputTest() {
        Input::ResetAxes();
        Input::SetSource(source);
    }
    // Takes the source out again so that nothing of this test is read by the next one.
    ~InputTest() override { Input::SetSource(nullptr); }
    std::shared_ptr<input::ScriptedInputSource> source = std::make_shared<input::ScriptedInputSource>();
};

// One way of pressing something and reading it back.
struct Control {
    const char* name;
    std::function<void(input::ScriptedInputSource&, bool)> set;  // press (true) or release
    std::function<bool()> held, down, up;
};

TEST_F(InputTest, DownAndUpLastExactlyOneFrame) {
    // The table sets lookup by code, by name, through a button's key and by direct button on the
    // same footing. "Space" and "space" must find the same key.
    const std::vector<Control> controls = {
        {"key by code", [](auto& s, bool p) { p ? s.PressKey(KeyCode::P) : s.ReleaseKey(KeyCode::P); },
         [] { return Input::GetKey(KeyCode::P); }, [] { return Input::GetKeyDown(KeyCode::P); },
         [] { return Input::GetKeyUp(KeyCode::P); }},
        {"key by name", [](auto& s, bool p) { p ? s.PressKey(KeyCode::Space) : s.ReleaseKey(KeyCode::Space); },
         [] { return Input::GetKey("space"); }, [] { return Input::GetKeyDown("Space"); },
         [] { return Input::GetKeyUp("space"); }},
        {"button from its key", [](auto& s, bool p) { p ? s.PressKey(KeyCode::Return) : s.ReleaseKey(KeyCode::Return); },
         [] { return Input::GetButton("Submit"); }, [] { return Input::GetButtonDown("Submit"); },
         [] { return Input::GetButtonUp("Submit"); }},
        {"button held directly", [](auto& s, bool p) { p ? s.PressButton("Boost") : s.ReleaseButton("Boost"); },
         [] { return Input::GetButton("Boost"); }, [] { return Input::GetButtonDown("Boost"); },
         [] { return Input::GetButtonUp("Boost"); }},
    };
    // Each control goes through four frames: pressed, still held, released, and one frame later.
    // The last leaves no down or up behind for the next control.
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        c.set(*source, true);
        Frames(1);
        EXPECT_TRUE(c.held());
        EXPECT_TRUE(c.down());
        EXPECT_FALSE(c.up());
        EXPECT_TRUE(Input::anyKeyDown());
        Frames(1);
        EXPECT_TRUE(c.held());
        EXPECT_FALSE(c.down());
        EXPECT_FALSE(Input::anyKeyDown());
        c.set(*source, false);
        Frames(1);
        EXPECT_FALSE(c.held());
        EXPECT_TRUE(c.up());
        Frames(1);
        EXPECT_FALSE(c.up());
    }
    // Also shows that a button held directly on the source, such as "Boost", is not reported as
    // missing.
    EXPECT_TRUE(log.lines().empty()) << log.Dump();
}

// Counts the frames in which its hooks saw "Submit" go down.
class SubmitProbe : public engine::Script {
public:
    int frameDowns = 0;
    int stepDowns = 0;

protected:
    void OnFrame() override { frameDowns += Input::GetButtonDown("Submit") ? 1 : 0; }
    void OnPhysicsStep() override { stepDowns += Input::GetButtonDown("Submit") ? 1 : 0; }
};

TEST_F(InputTest, EveryHookOfTheFrameSeesTheSameDown) {
    auto& probe = engine->CreateObject("Probe").AddComponent<SubmitProbe>();
    // Lets the probe start before the key goes down.
    Frames(1);
    source->PressKey(KeyCode::KeypadEnter);
    Frames(1, 0.04f);  // two physics steps in this frame
    Frames(9);
    EXPECT_EQ(probe.frameDowns, 1);
    // Both steps of the long frame see the same press. Code that acts on a down in `OnPhysicsStep`
    // must therefore expect it twice in one frame.
    EXPECT_EQ(probe.stepDowns, 2);
}

TEST_F(InputTest, ATapIsHeldForOneFrame) {
    // A tap needs no release call: it reads as down in the next frame and as up in the one after.
    source->TapKey(KeyCode::Escape);
    source->TapButton("Fire2");
    Frames(1);
    EXPECT_TRUE(Input::GetButtonDown("Cancel"));
    EXPECT_TRUE(Input::GetButtonDown("Fire2"));
    Frames(1);
    EXPECT_TRUE(Input::GetButtonUp("Cancel"));
    EXPECT_TRUE(Input::GetButtonUp("Fire2"));
    EXPECT_FALSE(Input::anyKey());
}

TEST_F(InputTest, AxesMoveWithSensitivityAndGravity) {
    struct Step {
        std::function<void(input::ScriptedInputSource&)> act;
        // With 0 frames the next step acts before the engine moves on, so both changes arrive in
        // the same frame.
        int frames;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        // `raw` is the value asked for by the keys. `smoothed` moves towards it by 0.05 a frame.
        float raw, smoothed;
    };
    auto press = [](KeyCode k) { return [k](input::ScriptedInputSource& s) { s.PressKey(k); }; };
    auto release = [](KeyCode k) { return [k](input::ScriptedInputSource& s) { s.ReleaseKey(k); }; };
    auto nothing = [](input::ScriptedInputSource&) {};
    // In numbers: 20 frames of right reach 1.0, and 10 frames after release bring it back to 1.0 -
    // 10 * 0.05 = 0.5. Reversing from 1.0 drops to zero first, so one frame of left gives -0.05
    // and not 0.95. An analog value skips the smoothing but is limited to -1..1.
    const std::vector<Case> cases = {
        {"one frame of right", {{press(KeyCode::RightArrow), 1}}, 1.0f, 0.05f},
        {"right until full", {{press(KeyCode::D), 30}}, 1.0f, 1.0f},
        {"released half way back", {{press(KeyCode::D), 20}, {release(KeyCode::D), 10}}, 0.0f, 0.5f},
        {"both ways cancel", {{press(KeyCode::A), 0}, {press(KeyCode::D), 5}}, 0.0f, 0.0f},
        {"reversing snaps through zero",
         {{press(KeyCode::RightArrow), 20}, {release(KeyCode::RightArrow), 0}, {press(KeyCode::LeftArrow), 1}}, -1.0f,
         -0.05f},
        {"analog passes unsmoothed",
         {{[](input::ScriptedInputSource& s) { s.SetAxis("Horizontal", 0.4f); }, 1}}, 0.4f, 0.4f},
        {"analog is clamped", {{[](input::ScriptedInputSource& s) { s.SetAxis("Horizontal", -7.0f); }, 1}}, -1.0f, -1.0f},
        {"idle", {{nothing, 3}}, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Releasing and setting the source anew clears the smoothed value too. Otherwise the 0.5
        // left by "released half way back" would fall only to 0.25 in the five frames of "both
        // ways cancel", which expects 0.
        source->ReleaseAll();
        Input::SetSource(source);
        for (const auto& step : c.steps) {
            step.act(*source);
            Frames(step.frames);
        }
        EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), c.raw);
        EXPECT_NEAR(Input::GetAxis("Horizontal"), c.smoothed, 1e-4);
    }
    source->ReleaseAll();
    source->PressKey(KeyCode::W);
    Frames(1);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 1.0f);
}

TEST_F(InputTest, GameAxesReplaceTheDefaults) {
    input::InputAxis nitro;
    nitro.name = "Nitro";
    nitro.positive = KeyCode::LeftShift;
    // Replaces the whole set, so "Submit" is gone afterwards: it reads as not pressed and is
    // logged as an error.
    Input::SetAxes({nitro});
    source->PressKey(KeyCode::LeftShift);
    Frames(1);
    EXPECT_TRUE(Input::GetButtonDown("Nitro"));
    EXPECT_EQ(Input::GetAxis("Nitro"), 1.0f);  // no smoothing by default
    EXPECT_FALSE(Input::GetButton("Submit"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "button 'Submit' is not set up")) << log.Dump();
}

TEST_F(InputTest, UnknownNamesReadAsNotPressedAndAreReportedOnce) {
    Frames(1);
    EXPECT_FALSE(Input::GetButton("Teleport"));
    EXPECT_FALSE(Input::GetButtonDown("Teleport"));
    EXPECT_EQ(Input::GetAxis("Throttle"), 0.0f);
    EXPECT_FALSE(Input::GetKeyDown("hyper"));
    // "Teleport" was asked for through two functions, yet appears once: the report is per name,
    // not per call, so polling in each frame does not flood the log.
    EXPECT_EQ(log.Count("'Teleport' is not set up"), 1) << log.Dump();
    EXPECT_EQ(log.Count("'Throttle' is not set up"), 1) << log.Dump();
    EXPECT_EQ(log.Count("'hyper' is not set up"), 1) << log.Dump();
}

TEST_F(InputTest, PointerPositionAndNoSource) {
    source->SetMousePosition({320.0f, 240.0f});
    source->PressKey(KeyCode::Mouse0);
    Frames(1);
    EXPECT_EQ(Input::mousePosition(), (engine::Vector2{320.0f, 240.0f}));
    EXPECT_TRUE(Input::GetButtonDown("Fire1"));
    Input::SetSource(nullptr);
    Frames(1);
    // Mouse0 was never released. Without a source, nothing counts as held.
    EXPECT_FALSE(Input::anyKey());
}

TEST(KeyCodeTest, NamesRoundTrip) {
    // Starts at 1, leaving out the value 0. Each other key must have a name that leads back to it,
    // so two keys may not share one.
    for (int i = 1; i < input::KeyCount; ++i) {
        auto key = static_cast<KeyCode>(i);
        SCOPED_TRACE(std::string(input::KeyName(key)));
        EXPECT_EQ(input::KeyFromName(input::KeyName(key)), key);
    }
    EXPECT_EQ(input::KeyFromName("Left Shift"), KeyCode::LeftShift);
    EXPECT_FALSE(input::KeyFromName("none").has_value());
    // An unknown or empty name gives an empty optional, not some default key.
    EXPECT_FALSE(input::KeyFromName("").has_value());
}

} // namespace
