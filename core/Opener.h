#pragma once

#include <functional>
#include <utility>

/// The client's subsystems, in the order they are built; the owner of an opener is one of them.
enum class Subsystem {
    Core,
    Catalogs,
    Operations,
    Archive,
    Filter,
    Accounts,
    Balances,
    Autoposting,
    Documents,
    Costing,
};

/// One routine that one subsystem owns and others call: its signature, its name for the start-up log and
/// its owner are fixed where it is declared, so a caller cannot misspell it and the check can tell a
/// forgotten opener from one of a subsystem this program does not link.
template <typename Signature> class Opener;

template <typename R, typename... Args> class Opener<R(Args...)> {
public:
    using Routine = std::function<R(Args...)>;

    Opener(const char* name, Subsystem owner) : m_name(name), m_owner(owner) {}
    Opener(const Opener&) = delete;
    Opener& operator=(const Opener&) = delete;

    void set(Routine routine) { m_routine = std::move(routine); }
    void reset() { m_routine = nullptr; }
    bool isSet() const { return static_cast<bool>(m_routine); }
    const Routine& routine() const { return m_routine; }
    explicit operator bool() const { return isSet(); }
    /// Calls the routine; the caller checks isSet() first (an unset opener throws std::bad_function_call).
    R operator()(Args... args) const { return m_routine(std::forward<Args>(args)...); }

    const char* name() const { return m_name; }
    Subsystem owner() const { return m_owner; }

private:
    const char* m_name;
    Subsystem m_owner;
    Routine m_routine;
};
