/*
 * Paints each cell normally and then frames it in red when the rule given to the constructor
 * reports a missing value for its row and field.
 */
#include "autoposting/generation/MissingValueDelegate.h"

#include "platform/data/ClientDataSet.h"
#include "platform/ui/grid/DataGrid.h"

#include <QPainter>

using namespace ravel;

MissingValueDelegate::MissingValueDelegate(DataGrid* grid, Rule missing, QObject* parent)
    : QStyledItemDelegate(parent), m_grid(grid), m_missing(std::move(missing)) {}

void MissingValueDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    const ClientDataSet* ds = m_grid->dataSet();
    // The rule runs last, so it is called only with an open, non-empty dataset and a row inside
    // it.
    if (!ds || !ds->active() || ds->isEmpty() || index.row() >= ds->visibleRowCount() ||
        !m_missing(*ds, index.row(), m_grid->column(index.column()).fieldName))
        return;
    painter->save();
    painter->setPen(QPen(Qt::red, 1));
    painter->setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so a 100 by 20
    // cell is drawn as 99 by 19 to stay inside.
    painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

#include "moc_MissingValueDelegate.cpp"
