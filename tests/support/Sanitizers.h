#pragma once
// What a build under the sanitizers (scripts/sanitize) changes for a test.

#include <QtGlobal>

namespace ravel::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool UnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool UnderAddressSanitizer = true;
#else
inline constexpr bool UnderAddressSanitizer = false;
#endif
#else
inline constexpr bool UnderAddressSanitizer = false;
#endif

// Whether a process's resident size is its code's own: under AddressSanitizer it is the sanitizer's
// allocator's (red zones round every block, freed blocks held back in quarantine, heaps never trimmed),
// several times as much, so a bound on it would fail there for nothing. Says in the test's log which check it
// skips.
inline bool residentSizeIsTheCodes(const char* check) {
    if (!UnderAddressSanitizer)
        return true;
    qInfo("Not checked under AddressSanitizer, whose allocator's memory it would measure: %s", check);
    return false;
}

} // namespace ravel::test
