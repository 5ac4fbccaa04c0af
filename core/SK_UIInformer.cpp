#include "core/SK_UIInformer.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/text/Shaping.h"

#include <string>

void SK_UIInformer::OnCreated() {
    if (!infoText) infoText = GetComponent<ui::Text>();
}

void SK_UIInformer::OnStarted() {
    if (SK_UIInformer* live = Instance.Get(); live && live != this) {
        // A menu scene loaded again brings its own banner; the first one keeps the role.
        engine::Engine::Destroy(&gameObject());
        return;
    }
    Instance = this;
    if (transform().parent()) {
        // Keeping the root would keep the whole screen it sits in.
        engine::Log::Warning("SK_UIInformer on '" + gameObject().name() +
                             "' is not a root object; it will not survive scene loads");
        return;
    }
    engine::Engine::KeepAcrossLoads(gameObject());
}

void SK_UIInformer::Info(std::string_view info) {
    if (infoText) infoText->SetText(text::Shape(info));
    if (animator) animator->SetTrigger("Info");
    StartRoutine(ClearAfterDelay(++_messagesShown));
}

engine::Routine SK_UIInformer::ClearAfterDelay(unsigned message) {
    co_await engine::WaitForSeconds(kMessageSeconds);
    // A newer message owns the label now and has its own timer.
    if (message == _messagesShown && infoText) infoText->SetText(std::string());
}
