#pragma once

#include "platform/ui/GuardedApplication.h"

#include <functional>
#include <type_traits>
#include <utility>

namespace ravel {

/// A slot whose exception ends inside it, at the application's error handler
/// (`GuardedApplication::reportCurrentException`): Qt promises nothing when an exception unwinds through its
/// signal code. It takes the signal's arguments or fewer, as the slot it wraps does, so `connect` keeps its
/// context object and connection type.
template <class F> class GuardedSlot {
public:
    explicit GuardedSlot(F slot) : m_slot(std::move(slot)) {}

    template <class... Args>
    auto operator()(Args&&... args) -> std::enable_if_t<std::is_invocable_v<F&, Args&&...>> {
        try {
            std::invoke(m_slot, std::forward<Args>(args)...);
        } catch (...) {
            GuardedApplication::reportCurrentException();
        }
    }

private:
    F m_slot;
};

/// `connect(button, &QPushButton::clicked, this, guarded([this] { save(); }))`
template <class F> GuardedSlot<std::decay_t<F>> guarded(F&& slot) {
    return GuardedSlot<std::decay_t<F>>(std::forward<F>(slot));
}

/// `connect(action, &QAction::triggered, this, guarded(this, &Window::refresh))`: the receiver is the
/// connection's context, so the slot never outlives it.
template <class Receiver, class Method, std::enable_if_t<std::is_member_function_pointer_v<Method>, int> = 0>
auto guarded(Receiver* receiver, Method method) {
    return guarded([receiver, method](auto&&... args)
                       -> decltype(std::invoke(method, receiver, std::forward<decltype(args)>(args)...)) {
        return std::invoke(method, receiver, std::forward<decltype(args)>(args)...);
    });
}

/// `QObject::connect` with the slot guarded, the way a window connects its commands:
/// `connectGuarded(button, &QPushButton::clicked, this, [this] { save(); })`, or with a member slot called
/// on the context object, `connectGuarded(action, &QAction::triggered, this, &Window::refresh)`.
template <class Sender, class Signal, class Context, class Slot>
QMetaObject::Connection connectGuarded(const Sender* sender, Signal signal, Context* context, Slot slot,
                                       Qt::ConnectionType type = Qt::AutoConnection) {
    static_assert(std::is_base_of_v<QObject, Context>);
    if constexpr (std::is_member_function_pointer_v<Slot>)
        return QObject::connect(sender, signal, context, guarded(context, slot), type);
    else
        return QObject::connect(sender, signal, context, guarded(std::move(slot)), type);
}

/// As `connect(sender, signal, functor)`: the sender is the context.
template <class Sender, class Signal, class Slot>
QMetaObject::Connection connectGuarded(const Sender* sender, Signal signal, Slot slot) {
    return QObject::connect(sender, signal, sender, guarded(std::move(slot)));
}

} // namespace ravel
