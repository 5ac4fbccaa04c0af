#pragma once

namespace device {

// The device's vibration motor; there is none here, so each request is counted and journalled.
class Vibration {
public:
    Vibration() = delete;
    static void Vibrate();
    static int count();
    static void Reset();
};

} // namespace device
