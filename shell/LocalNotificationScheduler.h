#pragma once
#include "platform/engine/Ref.h"
#include "shell/NotificationSchedulerBehaviour.h"

namespace Orvanta {

// The reminder scheduler of the first scene, with the game's own reminder texts.
class LocalNotificationScheduler final : public NotificationSchedulerBehaviour {
public:
    // The first scheduler; tests false once it is gone.
    static LocalNotificationScheduler* Instance() { return _instance.Get(); }

protected:
    std::vector<std::string> BuiltInTexts() const override;
    bool RegisterInstance() override;

private:
    static inline engine::Ref<LocalNotificationScheduler> _instance;
};

} // namespace Orvanta
