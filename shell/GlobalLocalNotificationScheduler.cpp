/*
 * Hands the base scheduler one text eleven times; since it schedules one reminder per entry,
 * eleven identical reminders result, whatever the shuffle.
 */
#include "shell/GlobalLocalNotificationScheduler.h"

std::vector<std::string> LocalNotificationScheduler::BuiltInTexts() const {
    return std::vector<std::string>(11, std::string(
        "-هواك التفحيط؟ معانا، الشوارع كلها لك! :oncoming_automobile::sparkles:"));
}

bool LocalNotificationScheduler::RegisterInstance() {
    if (_instance && _instance.Get() != this) return false;
    _instance = this;
    return true;
}
