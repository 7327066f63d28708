/*
 * Watches its window through an event filter: the first Show event settles the key and loads the
 * placement, and the destructor saves under that same key if the event ever came.
 */
#include "core/settings/KeptPlacement.h"

#include "core/model/RegKeyPath.h"
#include "core/settings/FormPlacement.h"

#include <QEvent>
#include <QWidget>

KeptPlacement::KeptPlacement(QWidget* window, QString keyPath) : m_window(window), m_key(std::move(keyPath)) {
    m_window->installEventFilter(this);
}

KeptPlacement::KeptPlacement(QWidget* window, UnderClassName key)
    : m_window(window), m_prefix(std::move(key.prefix)), m_underClassName(true) {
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
        // Set before loading, so a Show event raised while the placement is applied does not load
        // it again.
        m_shown = true;
        if (m_underClassName)
            m_key = RegKeyPath() + QLatin1Char('\\') + m_prefix +
                    QString::fromLatin1(m_window->metaObject()->className());
        LoadFormPlacement(m_window, m_key);
    }
    // False lets the window handle the event as usual.
    return false;
}
