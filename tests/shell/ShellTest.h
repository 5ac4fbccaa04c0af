#pragma once
#include "platform/app/Application.h"
#include "platform/app/Locale.h"
#include "platform/app/LocalClock.h"
#include "platform/app/MemoryInfo.h"
#include "platform/app/NetworkInterfaces.h"
#include "platform/app/Permissions.h"
#include "platform/app/SystemInfo.h"
#include "platform/app/Vibration.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/prefs/Prefs.h"
#include "platform/services/AddressLoader.h"
#include "platform/services/AdsClient.h"
#include "platform/services/CloudClient.h"
#include "platform/services/Journal.h"
#include "platform/services/NotificationScheduler.h"
#include "shell/FirebaseManager.h"
#include "tests/support/EngineFixture.h"

#include <cstdlib>
#include <ctime>
#include <memory>

namespace shell_tests {

// Puts every stand-in service back to its defaults, so tests run alike in one process or one each.
inline void ResetStandIns() {
    services::CloudClient::Default().Reset();
    services::AddressLoader::Default().Reset();
    services::AdsClient::Default().Reset();
    services::NotificationScheduler::Default().Reset();
    services::Journal::Close();
    engine::MainThreadQueue::Drain();  // leftovers of an earlier test
    device::Application::Reset();
    device::Locale::Reset();
    device::MemoryInfo::Reset();
    device::NetworkInterfaces::Reset();
    device::Permissions::Reset();
    device::SystemInfo::Reset();
    device::Vibration::Reset();
    device::LocalClock::SetNow(std::nullopt);
    Orvanta::FirebaseManager::SetPushMessageHandler(nullptr);
    ::setenv("TZ", "UTC", 1);
    ::tzset();
}

// A fresh engine on the stepped clock, fresh stand-ins and an empty in-memory preference store.
class ShellTest : public testing_support::EngineTest {
protected:
    ShellTest() {
        ResetStandIns();
        auto store = std::make_unique<prefs::MemoryPreferenceStore>();
        memoryStore = store.get();
        prefs::Prefs::Use(std::move(store));
    }
    ~ShellTest() override { services::CloudClient::Default().WaitForDeliveries(); }

    // Lets the client's worker threads finish, then runs `frames` frames so their results reach the main thread.
    void Deliver(int frames = 1) {
        services::CloudClient::Default().WaitForDeliveries();
        Frames(frames);
    }

    prefs::MemoryPreferenceStore* memoryStore = nullptr;
};

} // namespace shell_tests
