/*
 * Stops exceptions at a thread's edge: runGuarded() catches whatever the work throws, logs it,
 * then offers it to the handler.
 */
#include "server/db/ThreadBoundary.h"

#include <QtGlobal>

namespace ravel::server {

const char* escapedText(const std::exception_ptr& fault) noexcept {
    try {
        std::rethrow_exception(fault);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "not a standard exception";
    }
}

void logEscaped(const char* where, const std::exception_ptr& fault) noexcept {
    // A failure of logging itself is dropped, since an exception leaving a noexcept function ends
    // the process.
    try {
        qCritical("%s: an exception reached the thread's boundary and was stopped there: %s", where,
                  escapedText(fault));
    } catch (...) {
    }
}

bool runGuarded(const char* where, const std::function<void()>& work, const FaultHandler& onFault) noexcept {
    std::exception_ptr fault;
    try {
        work();
        return true;
    } catch (...) {
        fault = std::current_exception();
    }
    // Logged even when handed on: it is a fault of the server's, whatever the client is told.
    logEscaped(where, fault);
    // Calling an empty std::function would throw, so a missing handler is skipped.
    if (onFault) {
        try {
            onFault(fault);
        } catch (...) {
            logEscaped(where, std::current_exception());
        }
    }
    return false;
}

} // namespace ravel::server
