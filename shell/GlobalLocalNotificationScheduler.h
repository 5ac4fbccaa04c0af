#pragma once
#include "platform/engine/Ref.h"
#include "shell/NotificationSchedulerBehaviour.h"

// The second reminder scheduler, outside the namespace: the same behaviour with one text eleven times.
// Which of the two a scene carries is scene data; both test and set the same preference, so only the first
// to start ever schedules anything.
class LocalNotificationScheduler final : public Orvanta::NotificationSchedulerBehaviour {
public:
    static LocalNotificationScheduler* Instance() { return _instance.Get(); }

protected:
    std::vector<std::string> BuiltInTexts() const override;
    bool RegisterInstance() override;

private:
    static inline engine::Ref<LocalNotificationScheduler> _instance;
};
