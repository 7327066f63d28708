#include "platform/net/FreedMemory.h"

#include <cstddef>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ravel {

void keepFreedMemory() {
    static std::once_flag once;
    std::call_once(once, [] {
#if defined(__GLIBC__)
        constexpr int MiB = 1024 * 1024;
        mallopt(M_TRIM_THRESHOLD, 64 * MiB);
        mallopt(M_TOP_PAD, 16 * MiB);
        mallopt(M_MMAP_THRESHOLD, 32 * MiB);
#endif
    });
}

} // namespace ravel
