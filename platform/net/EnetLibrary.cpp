#include "platform/net/EnetLibrary.h"

#include <enet/enet.h>

#include <mutex>

namespace net {
namespace {
std::mutex mutex;
int users = 0;
bool initialised = false;
} // namespace

EnetLibrary::EnetLibrary() {
    std::lock_guard lock(mutex);
    if (users == 0) initialised = enet_initialize() == 0;
    ++users;
    _ok = initialised;
}

EnetLibrary::~EnetLibrary() {
    std::lock_guard lock(mutex);
    if (--users == 0 && initialised) {
        enet_deinitialize();
        initialised = false;
    }
}

} // namespace net
