/*
 * Checks the plumbing that car parts share: the order of their lifecycle steps, how parts and
 * add-ons are looked up, and how the shared settings are loaded. The lookups go one level deep, to
 * direct children, and a failed add-on search is tried again on the next call. A failed settings
 * search is instead remembered until SetInstance(nullptr) clears it. The settings are shared
 * across the process, so the test that loads them also has to clear them.
 */
#include "tests/platform/carkit/CarFixture.h"

#include "platform/carkit/TryGetComponentInChildren.h"
#include "platform/carkit/VehicleAddons.h"
#include "platform/carkit/VehicleComponent.h"
#include "platform/carkit/VehicleSettings.h"
#include "platform/json/SettingsAssets.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace carkit_test {
namespace {

// Records the order of the steps it is given.
struct StepRecorder final : carkit::VehicleComponent {
    // Null until a test sets it, and Note then records nothing, so steps that run outside the part
    // under study do no harm.
    std::vector<std::string>* calls = nullptr;
    void Note(const char* what) {
        if (calls) calls->push_back(what);
    }
    void Reload() override { Note("Reload"); }

protected:
    void CreationStep() override { Note("Created"); }
    void StartStep() override { Note("Started"); }
    void EnableStep() override { Note("Enabled"); }
    void DisableStep() override { Note("Disabled"); }
};

// Has no content, so a search can find it only by its type.
struct Marker : engine::Component {};

using VehicleComponentTest = CarTest;

TEST_F(VehicleComponentTest, ReloadRunsBeforeTheComponentsOwnEnableAndDisableSteps) {
    carkit::CarController& car = MakeCar();
    std::vector<std::string> calls;
    auto& child = engine::GameObject::Create("Part", &car.transform());
    // Inactive while the component is added, so that the creation step waits until calls has been
    // set. Otherwise "Created" would go unrecorded.
    child.SetActive(false);
    auto& part = child.AddComponent<StepRecorder>();
    part.calls = &calls;
    child.SetActive(true);
    Frames(1);
    part.SetEnabled(false);
    part.SetEnabled(true);
    // Activation gives Created, Reload, Enabled, and the first frame gives Started. Switching off
    // gives Reload, Disabled, and switching on again Reload, Enabled, without a second Created or
    // Started.
    const std::vector<std::string> expected{"Created", "Reload", "Enabled", "Started", "Reload",
                                            "Disabled", "Reload", "Enabled"};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(part.carController(), &car); // found above the part
    // The vector is a local and is gone by the time the fixture is torn down, so the pointer would
    // dangle.
    part.calls = nullptr;                  // the teardown disables it again
}

TEST_F(VehicleComponentTest, PartsAreFoundOnlyOnDirectChildrenInChildOrder) {
    struct Case {
        const char* name;
        std::vector<std::vector<int>> markedPaths; // child index path of each object with a Marker
        int expectedChild;                          // -1: none found
    };
    // A path {0, 0} means the first child's own child, and an empty path means the root. In the
    // second row the marker goes on child 2 before child 1, so the answer 1 has to come from child
    // order and not from the order of adding.
    const Case cases[] = {
        {"only a grandchild carries it", {{0, 0}}, -1},
        {"two children carry it: the lower index", {{2}, {1}}, 1},
        {"on the parent itself only", {{}}, -1},
        {"a child and a deeper one", {{0, 0}, {2}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& root = engine->CreateObject("Root");
        for (int i = 0; i < 3; ++i) {
            auto& child = engine::GameObject::Create("Child " + std::to_string(i), &root.transform());
            engine::GameObject::Create("Grandchild", &child.transform());
        }
        std::vector<Marker*> marked;
        for (const auto& path : c.markedPaths) {
            // An empty path skips the loop below and leaves t at the root.
            engine::Transform* t = &root.transform();
            for (int index : path) t = t->GetChild(index);
            marked.push_back(&t->gameObject().AddComponent<Marker>());
        }
        Marker* found = carkit::TryGetComponentInChildren::Get<Marker>(root.transform());
        if (c.expectedChild < 0) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(&found->gameObject(), &root.transform().GetChild(c.expectedChild)->gameObject());
        }
    }
}

TEST_F(VehicleComponentTest, AddOnsAreFoundOnDirectChildrenOfTheHolderAndSearchedAgainWhileMissing) {
    carkit::CarController& car = MakeCar();
    // Asked before the holder exists, so the later success shows that the miss was not remembered.
    // The two Get<Marker> calls check the same for the holder.
    EXPECT_EQ(car.addons(), nullptr);
    auto& holderObject = engine::GameObject::Create("Addons", &car.transform());
    auto& holder = holderObject.AddComponent<carkit::VehicleAddons>();
    EXPECT_EQ(car.addons(), &holder);
    EXPECT_EQ(holder.Get<Marker>(), nullptr);
    auto& addOn = engine::GameObject::Create("Fuel", &holderObject.transform()).AddComponent<Marker>();
    EXPECT_EQ(holder.Get<Marker>(), &addOn);
    // An add-on put straight on the car root is not one of the holder's.
    EXPECT_EQ(car.FindPart<Marker>(), nullptr);
}

TEST_F(VehicleComponentTest, MissingSettingsAreLookedForOnceUntilAskedAgain) {
    // The process id keeps test runs that go on at the same time out of each other's directory.
    const auto directory = std::filesystem::temp_directory_path() / ("carkit-settings-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory);
    json::SettingsAssets::SetDirectory(directory);
    EXPECT_EQ(carkit::VehicleComponent::settings(), nullptr);
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before anything reads it.
    std::ofstream(directory / "VehicleSettings.json") << R"({"indicatorBlinkSeconds": 0.25})";
    Frames(1);
    // Every lamp asks each frame: the disk is not looked at again.
    EXPECT_EQ(carkit::VehicleComponent::settings(), nullptr);
    carkit::VehicleSettings::SetInstance(nullptr); // look again
    const carkit::VehicleSettings* settings = carkit::VehicleComponent::settings();
    ASSERT_NE(settings, nullptr);
    EXPECT_FLOAT_EQ(settings->indicatorBlinkSeconds, 0.25f);
    // The file names a single key, and the other fields must keep their defaults.
    EXPECT_FLOAT_EQ(settings->lowBeamIntensity, carkit::VehicleSettings{}.lowBeamIntensity);
    // Drops the loaded settings and the directory, which later tests in the same process would
    // otherwise still see.
    carkit::VehicleSettings::SetInstance(nullptr);
    json::SettingsAssets::Clear();
    std::filesystem::remove_all(directory);
}

} // namespace
} // namespace carkit_test
