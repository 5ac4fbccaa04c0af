#include "platform/net/EnetLibrary.h"

#include <enet/enet.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <mutex>

namespace net {
namespace {
std::mutex mutex;
int users = 0;
bool initialised = false;

#if defined(__SANITIZE_ADDRESS__)
#define DS_ENET_BLOCK_CACHE 0 // the sanitizer sees every block come and go
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DS_ENET_BLOCK_CACHE 0
#endif
#endif
#ifndef DS_ENET_BLOCK_CACHE
#define DS_ENET_BLOCK_CACHE 1
#endif

#if DS_ENET_BLOCK_CACHE
// The library takes a small block for every message to every client and frees it once sent: a busy
// service asks for thousands a tick. Freed blocks wait in a per-thread list by size for reuse (no
// locks; a block freed on another thread than its own joins that thread's list).
constexpr std::size_t kHeaderBytes = alignof(std::max_align_t); // the size class, before the block
constexpr std::size_t kClassBytes[] = {64, 128, 256, 512, 1024, 2048};
constexpr std::size_t kClassCount = std::size(kClassBytes);
constexpr std::size_t kCachedBytesPerClass = 4 * 1024 * 1024;
constexpr std::uint32_t kUncached = kClassCount;

struct FreeBlock {
    FreeBlock* next;
};
// Trivially destructible, so a block freed while the thread ends still finds valid lists.
struct ThreadBlocks {
    FreeBlock* head[kClassCount];
    std::size_t count[kClassCount];
    bool armed, closed;
};
thread_local ThreadBlocks blocks;

void ReleaseThreadBlocks() {
    for (std::size_t c = 0; c < kClassCount; ++c) {
        while (FreeBlock* b = blocks.head[c]) {
            blocks.head[c] = b->next;
            std::free(reinterpret_cast<std::byte*>(b) - kHeaderBytes);
        }
        blocks.count[c] = 0;
    }
}
struct ThreadBlocksCloser {
    bool made = false;
    ~ThreadBlocksCloser() {
        ReleaseThreadBlocks();
        blocks.closed = true;
    }
};
thread_local ThreadBlocksCloser closer;

std::uint32_t ClassOf(std::size_t size) {
    for (std::uint32_t c = 0; c < kClassCount; ++c)
        if (size <= kClassBytes[c]) return c;
    return kUncached;
}

void* ENET_CALLBACK Allocate(std::size_t size) {
    const std::uint32_t c = ClassOf(size);
    if (c != kUncached && !blocks.closed) {
        if (!blocks.armed) {
            closer.made = true; // made on first use in a thread: it empties the lists at the thread's end
            blocks.armed = true;
        }
        if (FreeBlock* b = blocks.head[c]) {
            blocks.head[c] = b->next;
            --blocks.count[c];
            // Blocks come back a tick after they went: the next one is out of the cache by now.
            if (blocks.head[c]) __builtin_prefetch(blocks.head[c], 1);
            return b;
        }
    }
    void* raw = std::malloc(kHeaderBytes + (c == kUncached ? size : kClassBytes[c]));
    if (!raw) return nullptr;
    *static_cast<std::uint32_t*>(raw) = c;
    return static_cast<std::byte*>(raw) + kHeaderBytes;
}

void ENET_CALLBACK Free(void* memory) {
    if (!memory) return;
    std::byte* raw = static_cast<std::byte*>(memory) - kHeaderBytes;
    const std::uint32_t c = *reinterpret_cast<const std::uint32_t*>(raw);
    if (c != kUncached && !blocks.closed && blocks.armed && blocks.count[c] * kClassBytes[c] < kCachedBytesPerClass) {
        auto* b = static_cast<FreeBlock*>(memory);
        b->next = blocks.head[c];
        blocks.head[c] = b;
        ++blocks.count[c];
        return;
    }
    std::free(raw);
}

int Initialise() {
    ENetCallbacks callbacks{};
    callbacks.malloc = Allocate;
    callbacks.free = Free;
    return enet_initialize_with_callbacks(ENET_VERSION, &callbacks);
}
#else
int Initialise() { return enet_initialize(); }
#endif

} // namespace

EnetLibrary::EnetLibrary() {
    std::lock_guard lock(mutex);
    if (users == 0) initialised = Initialise() == 0;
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
