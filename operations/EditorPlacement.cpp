#include "operations/EditorPlacement.h"

#include "core/FormPlacement.h"
#include "core/model/RegKeyPath.h"

#include <QEvent>
#include <QWidget>

EditorPlacement::EditorPlacement(QWidget* window, QString prefix)
    : m_window(window), m_prefix(std::move(prefix)) {
    m_window->installEventFilter(this);
}

EditorPlacement::~EditorPlacement() {
    if (m_key.isEmpty())
        return;
    try {
        SaveFormPlacement(m_window, m_key);
    } catch (...) {
        // A store that cannot be written loses the placement, never the window's closing.
    }
}

bool EditorPlacement::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Show && m_key.isEmpty()) {
        // The class name is the window's own only once it is fully made.
        m_key = RegKeyPath() + QLatin1Char('\\') + m_prefix +
                QString::fromLatin1(m_window->metaObject()->className());
        LoadFormPlacement(m_window, m_key);
    }
    return false;
}
