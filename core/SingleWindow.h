#pragma once

#include "core/mainwindow/TMainForm.h"

#include <QPointer>
#include <memory>

/// Where the one open window of class Window is kept: its constructor records itself here, and the pointer
/// clears when it goes.
template <class Window> QPointer<Window>& singleWindow() {
    static QPointer<Window> window;
    return window;
}

/// Brings the open child window of class Window to the front; false when none is open.
template <class Window> bool bringSingleChildToFront() {
    Window* open = singleWindow<Window>().data();
    if (open)
        TMainForm::BringChildToFront(open);
    return open != nullptr;
}

/// Brings the open child window of class Window to the front, or makes one, lets prepare set it up and
/// shows it as a child of the main window; a prepare that fails deletes the window.
template <class Window, class Prepare> void showSingleChild(const Prepare& prepare) {
    if (bringSingleChildToFront<Window>())
        return;
    std::unique_ptr<Window> w(new Window);
    prepare(*w);
    TMainForm::ShowChildWindow(w.release());
}

template <class Window> void showSingleChild() {
    showSingleChild<Window>([](Window&) {});
}

/// Brings the open child window of class Window to the front, or shows a new one and then lets load fill
/// it: a window that shows whatever its load manages.
template <class Window, class Load> void showSingleChildThen(const Load& load) {
    if (bringSingleChildToFront<Window>())
        return;
    auto* w = new Window;
    TMainForm::ShowChildWindow(w);
    load(*w);
}
