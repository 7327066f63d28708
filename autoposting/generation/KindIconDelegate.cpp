/*
 * Draws a picture for the row's operation kind where the cell text would be. The base class paints
 * the cell first, with initStyleOption having emptied its text, and paint then adds the icon on
 * top.
 */
#include "autoposting/generation/KindIconDelegate.h"

#include "archive/frame/ArcCellDelegate.h"
#include "core/grid/ArcRowLook.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/grid/DataGrid.h"

#include <QPainter>

using namespace ravel;

KindIconDelegate::KindIconDelegate(DataGrid* grid, QObject* parent)
    : QStyledItemDelegate(parent), m_grid(grid) {}

int KindIconDelegate::iconOf(int kind) {
    return ArcRowLook::iconOfKind(kind);
}

void KindIconDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    option->text.clear();
}

void KindIconDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    const ClientDataSet* ds = m_grid->dataSet();
    // The kind is read from the OperVid field of the row, whichever column is painted; -1 stands
    // for no dataset or no such field.
    const int kindAt = ds ? ds->fieldIndex(QStringLiteral("OperVid")) : -1;
    // Rows count from 0, so with 5 visible rows, row 5 is already outside the data.
    if (kindAt < 0 || !ds->active() || index.row() >= ds->visibleRowCount())
        return;
    const Value kind = ds->valueAt(index.row(), kindAt);
    const int picture = kind.isNull() ? int(ArcRowLook::NoIcon) : iconOf(static_cast<int>(kind.toInt()));
    if (picture != ArcRowLook::NoIcon)
        painter->drawPixmap(option.rect.left() + 2, option.rect.top() + 1, ArcCellDelegate::icon(picture));
}

#include "moc_KindIconDelegate.cpp"
