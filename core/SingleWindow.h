#pragma once

#include "core/TMainForm.h"

#include <QPointer>
#include <memory>

/// Where the one open window of class Window is kept: its constructor records itself here, and the pointer
/// clears when it goes.
template <class Window> QPointer<Window>& singleWindow() {
    static QPointer<Window> window;
    return window;
}

/// Brings the open child window of class Window to the front, or makes one, lets prepare set it up and
/// shows it as a child of the main window; a prepare that fails deletes the window.
template <class Window, class Prepare> void showSingleChild(const Prepare& prepare) {
    if (Window* open = singleWindow<Window>().data()) {
        TMainForm::BringChildToFront(open);
        return;
    }
    std::unique_ptr<Window> w(new Window);
    prepare(*w);
    TMainForm::ShowChildWindow(w.release());
}

template <class Window> void showSingleChild() {
    showSingleChild<Window>([](Window&) {});
}
