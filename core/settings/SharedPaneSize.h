#pragma once

#include <QMetaObject>

class QSplitter;

/// The size of a pane that one stored value keeps for every window embedding its frame, windows of
/// different sizes. Stored back, the size is the one read until the user drags the pane in this window: a
/// narrow window's cut must not reach the wide window the size was kept in.
class SharedPaneSize {
public:
    /// halfAtMost: restored, the pane takes at most half of its splitter (RestoreSharedPaneSize; a tree
    /// beside lists); else it is restored as RestorePaneSize has it.
    explicit SharedPaneSize(bool halfAtMost = true) : m_halfAtMost(halfAtMost) {}
    ~SharedPaneSize();
    SharedPaneSize(const SharedPaneSize&) = delete;
    SharedPaneSize& operator=(const SharedPaneSize&) = delete;

    /// Gives the splitter's pane the stored size, fallback as RestorePaneSize has it.
    void restore(QSplitter* splitter, int pane, qint64 stored, int fallback = 0);
    /// The size to store: the one read, or the pane's current one (as the caller measures it) once the
    /// user dragged it or when none was read.
    int toStore(int current) const { return m_read > 0 ? m_read : current; }

private:
    bool m_halfAtMost;
    int m_read = 0;
    QMetaObject::Connection m_moved;
};
