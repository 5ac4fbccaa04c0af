#pragma once
#include "platform/engine/Script.h"

#include <string>
#include <vector>

namespace Orvanta {

// What both reminder schedulers do: once per installation, eleven local reminders over the following
// weeks, two a week on two different days of Thursday, Friday and Saturday, the first no earlier than three
// days after the first start. The first scheduler registered keeps its role; a later copy removes its
// object. The texts are shuffled each time a scheduler is created.
class NotificationSchedulerBehaviour : public engine::Script {
public:
    static inline const std::string kScheduledKey = "NotificationsScheduled";
    static inline const std::string kTitle = "Dunesprint";
    static inline const std::string kSmallIcon = "icon_0";
    static inline const std::string kLargeIcon = "icon_1";

    // The reminder texts in the order they will be scheduled.
    std::vector<std::string> notificationsArray;

    // Uniform shuffle in place (swap k with a j drawn from k..n-1); returns the list.
    static std::vector<std::string>& ShuffleArray(std::vector<std::string>& list);
    // Hands one reminder to the device scheduler, due `delayInSeconds` from now.
    void ScheduleNotification(long long delayInSeconds, const std::string& text, const std::string& identifier);
    // Schedules every text of notificationsArray.
    void LoadAndResetLocalNotifications();

protected:
    void OnCreated() override;
    void OnStarted() override;

    // The built-in texts, before shuffling.
    virtual std::vector<std::string> BuiltInTexts() const = 0;
    // Registers this scheduler as its class's instance; false when another one already holds the role.
    virtual bool RegisterInstance() = 0;
};

} // namespace Orvanta
