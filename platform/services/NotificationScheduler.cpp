/*
 * Keeps pending local notifications in a list with at most one entry per id. Schedule adds or
 * replaces, the cancel methods remove, and each of them writes to the journal before touching the
 * list. The list has no lock, so calls should come from one thread.
 */
#include "platform/services/NotificationScheduler.h"

#include "platform/services/Journal.h"

#include <algorithm>
#include <ctime>

namespace services {
namespace {

// Formats a time in UTC to whole seconds: the epoch gives "1970-01-01T00:00:00Z", 20 characters,
// which fits the buffer with its terminator.
std::string UtcText(std::chrono::system_clock::time_point t) {
    std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

} // namespace

NotificationScheduler& NotificationScheduler::Default() {
    static NotificationScheduler scheduler;
    return scheduler;
}

void NotificationScheduler::Schedule(LocalNotification notification) {
    // Must come before the moves below, which leave the notification's strings unspecified.
    Journal::Record("notification_scheduled", {{"id", notification.id},
                                               {"title", notification.title},
                                               {"text", notification.text},
                                               {"fire_time", UtcText(notification.fireTime)},
                                               {"small_icon", notification.smallIcon},
                                               {"large_icon", notification.largeIcon},
                                               {"data", notification.data}});
    auto it = std::find_if(_scheduled.begin(), _scheduled.end(),
                           [&](const LocalNotification& n) { return n.id == notification.id; });
    // Replacing in place keeps the entry's original position in the list.
    if (it != _scheduled.end())
        *it = std::move(notification);
    else
        _scheduled.push_back(std::move(notification));
}

bool NotificationScheduler::Cancel(std::string_view id) {
    // Written even when nothing matches; the return value tells the difference.
    Journal::Record("notification_cancelled", {{"id", std::string(id)}});
    return std::erase_if(_scheduled, [&](const LocalNotification& n) { return n.id == id; }) > 0;
}

void NotificationScheduler::CancelAll() {
    // Uses the same kind as a single cancel, with "*" in place of an id.
    Journal::Record("notification_cancelled", {{"id", "*"}});
    _scheduled.clear();
}

} // namespace services
