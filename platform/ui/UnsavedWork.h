#pragma once

namespace ravel {

/// A window that may hold typed work not yet saved. Before the program ends, each window that holds some
/// is closed first, where it asks its own question; a window that stays open keeps the program running.
class UnsavedWork {
public:
    /// True while closing the window would ask about work not yet saved.
    virtual bool holdsUnsavedWork() = 0;

protected:
    ~UnsavedWork() = default;
};

} // namespace ravel
