/*
 * Clicks widgets by path through UiDriver and compares the returned bool, the calls the listeners
 * received and, for refused clicks, the logged warning. Most tests build a ButtonTree, change one
 * thing about it and click "Canvas/Panel/Play". The others look at how a path is resolved when
 * objects are missing, inactive or kept across a scene load, and at what happens when listeners or
 * objects are removed while a click is being delivered.
 */
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiDriver.h"
#include "tests/platform/ui/UiTree.h"
#include "tests/support/EngineFixture.h"

#include <functional>
#include <vector>

namespace {

using ui::UiDriver;
using ui_test::Child;
using ui_test::Root;

// Canvas/Panel/Play with a button that counts its clicks.
struct ButtonTree {
    // Members are initialised in the order they are declared, and each of these objects needs the
    // one above it, so the order must stay.
    engine::GameObject& canvas = Root();
    engine::GameObject& panel = Child(canvas, "Panel");
    engine::GameObject& play = Child(panel, "Play");
    ui::Button& button = play.AddComponent<ui::Button>();
    int clicks = 0;
    // The listener captures this, so a ButtonTree must stay where it is and outlive the last click
    // on its button. It is also the first listener on the button, ahead of those that tests add.
    ButtonTree() { button.onClick.AddListener([this] { ++clicks; }); }
};

class ClickTest : public testing_support::EngineTest {
protected:
    // The old engine is destroyed before the new one is built; assigning directly would have both
    // alive for a moment. The log is cleared so that a warning from an earlier case cannot satisfy
    // a later one. References to objects of the old engine are dead after this call.
    void FreshEngine() {
        engine.reset();
        engine = std::make_unique<engine::Engine>();
        log.Clear();
    }
};

TEST_F(ClickTest, OnlyAUsableButtonThatThePointerReachesFires) {
    struct Case {
        const char* name;
        std::function<void(ButtonTree&)> setup;
        bool fires;
        const char* reason;  // in the warning when it does not fire
    };
    // Each setup changes a freshly built tree. The plain case shows that a button without any
    // graphic can be clicked, so the graphic cases below test what an added Image changes.
    const std::vector<Case> cases = {
        {"plain", [](ButtonTree&) {}, true, ""},
        {"object inactive", [](ButtonTree& t) { t.play.SetActive(false); }, false, "inactive"},
        {"parent hidden", [](ButtonTree& t) { t.panel.SetActive(false); }, false, "inactive"},
        {"button disabled", [](ButtonTree& t) { t.button.SetEnabled(false); }, false, "disabled"},
        {"not interactable", [](ButtonTree& t) { t.button.SetInteractable(false); }, false, "not interactable"},
        {"group not interactable",
         [](ButtonTree& t) { t.panel.AddComponent<ui::CanvasGroup>().SetInteractable(false); }, false, "canvas group"},
        {"group lets no pointer through",
         [](ButtonTree& t) { t.canvas.AddComponent<ui::CanvasGroup>().SetBlocksRaycasts(false); }, false,
         "blocks the pointer"},
        {"disabled group has no effect",
         [](ButtonTree& t) {
             // The group would refuse the click as in the earlier case, but a disabled group is
             // not consulted.
             auto& g = t.panel.AddComponent<ui::CanvasGroup>();
             g.SetInteractable(false);
             g.SetEnabled(false);
         },
         true, ""},
        {"group ignoring its parents",
         [](ButtonTree& t) {
             // The canvas group refuses, yet the panel's group, which is nearer to the button,
             // cuts off everything above itself.
             t.canvas.AddComponent<ui::CanvasGroup>().SetInteractable(false);
             t.panel.AddComponent<ui::CanvasGroup>().SetIgnoreParentGroups(true);
         },
         true, ""},
        {"transparent group still clicks", [](ButtonTree& t) { t.panel.AddComponent<ui::CanvasGroup>().SetAlpha(0); },
         true, ""},
        {"canvas disabled", [](ButtonTree& t) { t.canvas.GetComponent<ui::Canvas>()->SetEnabled(false); }, false,
         "canvas"},
        {"graphic not a raycast target", [](ButtonTree& t) { t.play.AddComponent<ui::Image>().SetRaycastTarget(false); },
         false, "raycast target"},
        {"one graphic a raycast target",
         [](ButtonTree& t) {
             // One graphic that takes the pointer is enough: the first Image refuses it and the
             // second, left at its defaults, accepts it.
             t.play.AddComponent<ui::Image>().SetRaycastTarget(false);
             t.play.AddComponent<ui::Image>();
         },
         true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This must come before the tree is built, because the tree's objects are created in the
        // current engine.
        FreshEngine();
        ButtonTree tree;
        c.setup(tree);
        EXPECT_EQ(UiDriver::Click("Canvas/Panel/Play"), c.fires);
        EXPECT_EQ(tree.clicks, c.fires ? 1 : 0);
        if (!c.fires) {
            // The reason is matched as a part of the warning, so a click refused on other grounds
            // than the intended one fails here.
            EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, c.reason)) << log.Dump();
        }
    }
}

TEST_F(ClickTest, AMissingPathWarnsWithThePath) {
    // The first path goes wrong at its last name, the second at its root.
    ButtonTree tree;
    EXPECT_FALSE(UiDriver::Click("Canvas/Panel/Quit"));
    EXPECT_FALSE(UiDriver::Click("Other/Panel/Play"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "'Canvas/Panel/Quit'")) << log.Dump();
    EXPECT_EQ(tree.clicks, 0);
}

TEST_F(ClickTest, AnActiveObjectWinsOverAnInactiveOneOfTheSamePath) {
    // The inactive tree is created first, so a lookup that simply took the first match would
    // choose the wrong one.
    ButtonTree hidden;
    hidden.canvas.SetActive(false);
    ButtonTree shown;
    EXPECT_TRUE(UiDriver::Click("Canvas/Panel/Play"));
    EXPECT_EQ(hidden.clicks, 0);
    EXPECT_EQ(shown.clicks, 1);
}

TEST_F(ClickTest, ObjectsKeptAcrossLoadsAreFound) {
    ButtonTree tree;
    // Keeping the root keeps Panel and Play beneath it as well. The scene's builder creates
    // nothing, so a Play found after the load can only be the kept one.
    engine::Engine::KeepAcrossLoads(tree.canvas);
    engine->RegisterScene(0, "Menu", [](engine::Scene&) {});
    engine->LoadScene(0);
    // The load gets a frame to take place before the click.
    Frames(1);
    EXPECT_TRUE(UiDriver::Click("Canvas/Panel/Play"));
    EXPECT_EQ(tree.clicks, 1);
}

// Counts every click that reaches its object.
class ClickCounter : public engine::Behaviour, public ui::PointerClickHandler {
public:
    void OnPointerClick(const ui::PointerEventData&) override { ++clicks; }
    int clicks = 0;
};

TEST_F(ClickTest, HandlersBesideANonInteractableButtonStillGetTheClick) {
    ButtonTree tree;
    auto& counter = tree.play.AddComponent<ClickCounter>();
    tree.button.SetInteractable(false);
    // The result speaks for the button, which refused, even though the counter on the same object
    // received the click.
    EXPECT_FALSE(UiDriver::Click("Canvas/Panel/Play"));
    EXPECT_EQ(counter.clicks, 1);
    EXPECT_EQ(tree.clicks, 0);

    // A pointer that cannot reach the object reaches no handler either.
    tree.panel.AddComponent<ui::CanvasGroup>().SetBlocksRaycasts(false);
    EXPECT_FALSE(UiDriver::Click("Canvas/Panel/Play"));
    // Still 1 from the first click; the second added nothing.
    EXPECT_EQ(counter.clicks, 1);
}

TEST_F(ClickTest, ListenersRemovedDuringAClickAreNotCalled) {
    ButtonTree tree;
    std::vector<int> calls;
    ui::UiEvent<>::Id second = 0;
    // The lambda reads both ids by reference when it runs, so they need to be filled in only
    // before the first click, not when the listener is added.
    ui::UiEvent<>::Id first = tree.button.onClick.AddListener([&] {
        calls.push_back(1);
        tree.button.onClick.RemoveListener(first);
        tree.button.onClick.RemoveListener(second);
    });
    second = tree.button.onClick.AddListener([&] { calls.push_back(2); });
    tree.button.onClick.AddListener([&] { calls.push_back(3); });

    EXPECT_TRUE(UiDriver::Click("Canvas/Panel/Play"));
    // Listener 1 removes itself and 2 while the event is being delivered. 2 has not had its turn
    // and is skipped, while 3 is still reached.
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));
    EXPECT_TRUE(UiDriver::Click("Canvas/Panel/Play"));
    EXPECT_EQ(calls, (std::vector<int>{1, 3, 3}));
    EXPECT_EQ(tree.clicks, 2);

    // Listeners run in the order they were added. The tree's counter and 3 come before this one
    // and are still called; 4 comes after it and is dropped before its turn.
    tree.button.onClick.AddListener([&] { tree.button.onClick.RemoveAllListeners(); });
    tree.button.onClick.AddListener([&] { calls.push_back(4); });
    EXPECT_TRUE(UiDriver::Click("Canvas/Panel/Play"));
    EXPECT_EQ(calls, (std::vector<int>{1, 3, 3, 3}));
    EXPECT_EQ(tree.button.onClick.ListenerCount(), 0);
}

TEST_F(ClickTest, AButtonDestroyedByItsOwnClickIsGoneAfterTheFrame) {
    ButtonTree tree;
    // The panel is the button's parent, so the click destroys the object it is being delivered to.
    // Destroy defers the removal, which lets the click finish and report success; the path stops
    // resolving after the next frame.
    tree.button.onClick.AddListener([&] { engine::Engine::Destroy(&tree.panel); });
    EXPECT_TRUE(UiDriver::Click("Canvas/Panel/Play"));
    EXPECT_EQ(tree.clicks, 1);
    Frames(1);
    EXPECT_EQ(UiDriver::Find("Canvas/Panel/Play"), nullptr);
}

TEST_F(ClickTest, ClickingAToggleFlipsIt) {
    auto& canvas = Root();
    auto& toggle = Child(canvas, "Sound").AddComponent<ui::Toggle>();
    std::vector<bool> seen;
    toggle.onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
    EXPECT_TRUE(UiDriver::Click("Canvas/Sound"));
    EXPECT_TRUE(UiDriver::Click("Canvas/Sound"));
    toggle.SetInteractable(false);
    EXPECT_FALSE(UiDriver::Click("Canvas/Sound"));
    // The toggle starts off, so two clicks give on, then off. The refused third click adds no
    // entry.
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

} // namespace
