/*
 * Tunes how glibc's allocator retains freed memory, and releases it on demand; elsewhere both
 * functions do nothing.
 */
#include "platform/net/FreedMemory.h"

#include <cstddef>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ravel {

void keepFreedMemory(int mapFromBytes, int trimFromBytes, int padBytes) {
    static std::once_flag once;
    std::call_once(once, [=] {
#if defined(__GLIBC__)
        // Setting any of these also turns off glibc's own run-time adjustment of the mapping
        // threshold.
        mallopt(M_TRIM_THRESHOLD, trimFromBytes);
        mallopt(M_TOP_PAD, padBytes);
        mallopt(M_MMAP_THRESHOLD, mapFromBytes);
#else
        (void)mapFromBytes;
        (void)trimFromBytes;
        (void)padBytes;
#endif
    });
}

void giveFreedMemoryBack() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace ravel
