#pragma once

namespace net {

// Holds the UDP library initialised while any host of it lives (thread-safe count).
class EnetLibrary {
public:
    EnetLibrary();
    ~EnetLibrary();
    EnetLibrary(const EnetLibrary&) = delete;
    EnetLibrary& operator=(const EnetLibrary&) = delete;
    bool ok() const { return _ok; }

private:
    bool _ok = false;
};

} // namespace net
