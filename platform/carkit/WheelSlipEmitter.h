#pragma once

namespace carkit {

// What the car's particles part drives on a wheel's ground particles: emission on or off, and
// how strongly (the wheel's slip). The game's wheel particles implement it beside their component.
class WheelSlipEmitter {
public:
    virtual void Emit(bool state, float volume) = 0;

protected:
    WheelSlipEmitter() = default;
    ~WheelSlipEmitter() = default;
};

} // namespace carkit
