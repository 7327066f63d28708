/*
 * Restores a splitter pane and remembers the stored size until the user drags the handle.
 */
#include "core/settings/SharedPaneSize.h"

#include "core/settings/FormPlacement.h"

#include <QSplitter>

SharedPaneSize::~SharedPaneSize() {
    // The connected lambda holds this object's address and must not outlive it.
    QObject::disconnect(m_moved);
}

void SharedPaneSize::restore(QSplitter* splitter, int pane, qint64 stored, int fallback) {
    QObject::disconnect(m_moved);
    m_read = 0;
    if (m_halfAtMost)
        RestoreSharedPaneSize(splitter, pane, stored, fallback);
    else
        RestorePaneSize(splitter, pane, stored, fallback);
    // A size refused as degenerate is not kept: the pane's own replaces it.
    if (!splitter || stored < MinPaneSize || stored > (qint64(1) << 20))
        return;
    // Kept uncut: 800 stored but 300 applied still gives 800 back.
    m_read = static_cast<int>(stored);
    m_moved = QObject::connect(splitter, &QSplitter::splitterMoved, [this] { m_read = 0; });
}
