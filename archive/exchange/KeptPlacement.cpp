/*
 * Restores a window's placement at its first show event and saves it on destruction, with m_shown
 * guarding both, so later shows do not move the window again.
 */
#include "archive/exchange/KeptPlacement.h"

#include "core/FormPlacement.h"

#include <QEvent>
#include <QWidget>

KeptPlacement::KeptPlacement(QWidget* window, QString keyPath) : m_window(window), m_key(std::move(keyPath)) {
    m_window->installEventFilter(this);
}

KeptPlacement::~KeptPlacement() {
    if (!m_shown)
        return;
    try {
        SaveFormPlacement(m_window, m_key);
    } catch (...) {
        // A store that cannot be written loses the placement, never the window's closing.
    }
}

bool KeptPlacement::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Show && !m_shown) {
        m_shown = true;
        LoadFormPlacement(m_window, m_key);
    }
    // The event is only observed; returning true would keep it from the window.
    return false;
}
