#include "shell/NotificationSchedulerBehaviour.h"

#include "platform/app/LocalClock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/prefs/Prefs.h"
#include "platform/services/NotificationScheduler.h"

#include <chrono>
#include <ctime>
#include <utility>

namespace Orvanta {
namespace {

// The same local time of day `days` calendar days after `from`, and its weekday (Sunday = 0). Counted on
// the calendar, not in 86400-second steps: across a daylight-saving change those land an hour off, on
// the day before for an early start, and a week would get three reminders or one.
std::pair<device::LocalClock::TimePoint, int> SameTimeDaysLater(const std::tm& from, long long days) {
    std::tm later = from;
    later.tm_mday += static_cast<int>(days);
    later.tm_isdst = -1;  // whatever is in force on that day
    const std::time_t seconds = std::mktime(&later);
    return {std::chrono::system_clock::from_time_t(seconds), later.tm_wday};
}

// Two different reminder days of a week, as weekday + 1: 5 Thursday, 6 Friday, 7 Saturday.
std::pair<int, int> DrawDays() {
    int p = engine::Random::Range(0, 3);
    int q = engine::Random::Range(0, 3);
    while (q == p) q = engine::Random::Range(0, 3);
    return {p + 5, q + 5};
}

} // namespace

void NotificationSchedulerBehaviour::OnCreated() {
    if (!RegisterInstance()) {
        engine::Engine::Destroy(&gameObject());
        return;
    }
    engine::Engine::KeepAcrossLoads(gameObject());
    std::vector<std::string> texts = BuiltInTexts();
    notificationsArray = ShuffleArray(texts);
}

void NotificationSchedulerBehaviour::OnStarted() {
    if (prefs::Prefs::HasKey(kScheduledKey)) return;
    LoadAndResetLocalNotifications();
    prefs::Prefs::SetInt(kScheduledKey, 1);
    (void)prefs::Prefs::Save();  // a failed save is logged by the store and retried with the next one
}

std::vector<std::string>& NotificationSchedulerBehaviour::ShuffleArray(std::vector<std::string>& list) {
    const int n = static_cast<int>(list.size());
    for (int k = 0; k + 1 < n; ++k) {
        int j = engine::Random::Range(k, n);
        std::swap(list[static_cast<std::size_t>(k)], list[static_cast<std::size_t>(j)]);
    }
    return list;
}

void NotificationSchedulerBehaviour::ScheduleNotification(long long delayInSeconds, const std::string& text,
                                                          const std::string& identifier) {
    services::LocalNotification notification;
    notification.id = identifier;
    notification.title = kTitle;
    notification.text = text;
    notification.fireTime = device::LocalClock::Now() + std::chrono::seconds(delayInSeconds);
    notification.smallIcon = kSmallIcon;
    notification.largeIcon = kLargeIcon;
    notification.data = identifier;
    services::NotificationScheduler::Default().Schedule(std::move(notification));
}

void NotificationSchedulerBehaviour::LoadAndResetLocalNotifications() {
    const auto now = device::LocalClock::Now();
    const std::time_t nowSeconds = std::chrono::system_clock::to_time_t(now);
    const auto subSecond = now - std::chrono::system_clock::from_time_t(nowSeconds);
    std::tm local{};
    localtime_r(&nowSeconds, &local);
    auto [p, q] = DrawDays();
    long long d = 3;
    std::size_t i = 0;
    while (i < notificationsArray.size()) {
        if (d % 7 == 0) std::tie(p, q) = DrawDays();
        const auto [fireTime, w] = SameTimeDaysLater(local, d);
        if (w + 1 == p || w + 1 == q) {
            const long long delay =
                std::chrono::duration_cast<std::chrono::seconds>(fireTime + subSecond - now).count();
            ScheduleNotification(delay, notificationsArray[i], "notification_" + std::to_string(i));
            ++i;
        }
        ++d;
    }
}

} // namespace Orvanta
