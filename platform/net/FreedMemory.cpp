#include "platform/net/FreedMemory.h"

#include <cstddef>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ravel {

void keepFreedMemory(int mapFromBytes) {
    static std::once_flag once;
    std::call_once(once, [mapFromBytes] {
#if defined(__GLIBC__)
        constexpr int MiB = 1024 * 1024;
        mallopt(M_TRIM_THRESHOLD, 64 * MiB);
        mallopt(M_TOP_PAD, 16 * MiB);
        mallopt(M_MMAP_THRESHOLD, mapFromBytes);
#else
        (void)mapFromBytes;
#endif
    });
}

void giveFreedMemoryBack() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace ravel
