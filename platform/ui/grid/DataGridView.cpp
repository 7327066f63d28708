#include "platform/ui/grid/DataGridView.h"

#include "platform/ui/grid/DataGridFrozenView.h"

#include <QPainter>
#include <QScrollBar>

namespace ravel {

bool DataGridView::frozenColumn(const QModelIndex& index) const {
    return m_frozen && !m_frozen->isHidden() && index.isValid() && m_frozen->isFrozen(index.column());
}

void DataGridView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    const int covered = m_frozen ? m_frozen->coveredWidth() : 0;
    if (covered <= 0 || !index.isValid()) {
        QTableView::scrollTo(index, hint);
        return;
    }
    QScrollBar* bar = horizontalScrollBar();
    const int before = bar->value();
    QTableView::scrollTo(index, hint);
    // A frozen cell is always in sight; only the rows scroll for it.
    if (frozenColumn(index)) {
        bar->setValue(before);
        return;
    }
    while (visualRect(index).left() < covered && bar->value() > bar->minimum()) {
        if (horizontalScrollMode() == ScrollPerPixel) {
            bar->setValue(bar->value() - (covered - visualRect(index).left()));
            break;
        }
        bar->setValue(bar->value() - 1);
        // Stepping further back would push the cell's right edge out of sight.
        if (visualRect(index).right() > viewport()->width()) {
            bar->setValue(bar->value() + 1);
            break;
        }
    }
}

bool DataGridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // The frozen part covers this cell here; its editor must open where the cell is seen.
    if (trigger != NoEditTriggers && frozenColumn(index))
        return m_frozen->editCell(index, trigger, event);
    return QTableView::edit(index, trigger, event);
}

// Where selected rows are the user's marks, the current row is not selected by moving to it: it is shaded
// under its cells instead (what the cells draw, a frame or a colour, stays on top), so that the user still
// sees where he stands after a sort or a filter.
void DataGridView::paintEvent(QPaintEvent* event) {
    const QModelIndex cur = currentIndex();
    if (selectionMode() == ExtendedSelection && cur.isValid() &&
        !selectionModel()->isRowSelected(cur.row(), QModelIndex())) {
        const int y = rowViewportPosition(cur.row());
        if (y >= 0 && y < viewport()->height()) {
            QColor shade = palette().color(QPalette::Highlight);
            shade.setAlpha(48);
            QPainter(viewport()).fillRect(QRect(0, y, viewport()->width(), rowHeight(cur.row())), shade);
        }
    }
    QTableView::paintEvent(event);
}

void DataGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (selectionMode() != ExtendedSelection)
        return;
    if (previous.isValid())
        updateRow(previous.row());
    if (current.isValid())
        updateRow(current.row());
}

void DataGridView::updateRow(int row) {
    viewport()->update(QRect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row)));
}

} // namespace ravel

#include "moc_DataGridView.cpp"
