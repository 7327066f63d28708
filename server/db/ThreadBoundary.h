#pragma once

#include <exception>
#include <functional>

namespace ravel::server {

/// What the threads the server starts do with an exception that reaches their edge: an exception let out
/// of a thread ends the process, and with it every user's session. Each kind of thread catches at its
/// boundary and hands the fault to whoever asked for the work, or logs it and goes on.

/// The fault of a task, for whoever asked for the work; never throws.
using FaultHandler = std::function<void(std::exception_ptr)>;

/// The exception's text for the log (its what(), or a word that it was not a standard exception).
const char* escapedText(const std::exception_ptr& fault) noexcept;

/// Logs the fault as having reached the boundary of `where`.
void logEscaped(const char* where, const std::exception_ptr& fault) noexcept;

/// Runs work; an exception it lets out is logged and handed to onFault, if any (an exception of onFault's
/// is logged too). True when the work ended normally.
bool runGuarded(const char* where, const std::function<void()>& work, const FaultHandler& onFault = {}) noexcept;

} // namespace ravel::server
