#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <string>

// Writes a slider's value with one decimal into a label every frame (a volume or draw-distance readout).
class SK_UISliderTextReader final : public engine::Script {
public:
    engine::Ref<ui::Slider> slider; // the slider among the parents when not set
    engine::Ref<ui::Text> text;     // the first label among the children when not set

    // One decimal, halves away from zero ("F1"): 0.25 reads "0.3", 349.96 reads "350.0".
    static std::string F1(double value);

protected:
    void OnCreated() override;
    void OnFrame() override;
};
