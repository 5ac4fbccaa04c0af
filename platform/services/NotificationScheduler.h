#pragma once
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace services {

// One local notification as handed to the scheduler.
struct LocalNotification {
    std::string id;
    std::string title;
    std::string text;
    std::chrono::system_clock::time_point fireTime;
    std::string smallIcon;
    std::string largeIcon;
    std::string data;  // travels with the notification to whoever opens it
};

// Stand-in for the device's local notification scheduler: keeps the scheduled notifications in a list
// (nothing is shown on this platform). Every call is journalled.
class NotificationScheduler {
public:
    NotificationScheduler() = default;
    NotificationScheduler(const NotificationScheduler&) = delete;
    NotificationScheduler& operator=(const NotificationScheduler&) = delete;

    static NotificationScheduler& Default();

    // A notification with an id already scheduled replaces it.
    void Schedule(LocalNotification notification);
    // False when nothing had this id.
    bool Cancel(std::string_view id);
    void CancelAll();
    // In the order scheduled.
    const std::vector<LocalNotification>& List() const { return _scheduled; }
    void Reset() { _scheduled.clear(); }

private:
    std::vector<LocalNotification> _scheduled;
};

} // namespace services
