/*
 * Draws grid cells in two stages. The base class's paint calls initStyleOption, which settles
 * font, colours and text from ArcRowLook; paint then adds the icon and the red frame on top. Both
 * look the column up by its field name, so moving columns does not disturb the marks.
 */
#include "archive/frame/ArcCellDelegate.h"

#include "core/grid/ArcRowLook.h"
#include "core/grid/OperKindIcons.h"
#include "platform/data/Field.h"
#include "platform/ui/grid/DataGrid.h"

#include <QPainter>

using namespace ravel;

ArcCellDelegate::ArcCellDelegate(DataGrid* grid, QObject* parent, const QString& kindField)
    : QStyledItemDelegate(parent), m_grid(grid), m_kindField(kindField) {}

QPixmap ArcCellDelegate::icon(int index) {
    return OperIconPixmap(index);
}

void ArcCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    ClientDataSet* ds = m_grid->dataSet();
    // The view may ask for a row the data set no longer shows; such a cell keeps its plain style.
    if (!ds || !ds->active() || index.row() >= ds->visibleRowCount())
        return;
    const ArcRowLook look(*ds);
    const QString field = m_grid->column(index.column()).fieldName;
    if (look.bold(index.row()))
        option->font.setBold(true);
    if (look.unapproved(index.row(), field)) {
        option->font.setBold(true);
        option->palette.setColor(QPalette::Text, Qt::red);
    }
    // Selected rows keep the selection colour, so an incomplete row shows its tint only when it is
    // not selected.
    if (!(option->state & QStyle::State_Selected) && !look.complete(index.row()))
        option->backgroundBrush = QColor(254, 211, 219);
    // The text is emptied because paint puts an icon in these cells and the two would overlap.
    if (field == u"OperState" || field == m_kindField)
        option->text.clear();
    else if (field == u"KoeffName")
        option->text = look.natureText(index.row());
}

void ArcCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    ClientDataSet* ds = m_grid->dataSet();
    if (!ds || !ds->active() || ds->isEmpty() || index.row() >= ds->visibleRowCount()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const ArcRowLook look(*ds);
    const QString field = m_grid->column(index.column()).fieldName;
    int picture = ArcRowLook::NoIcon;
    if (field == u"OperState")
        picture = look.visaIcon(index.row());
    else if (field == m_kindField)
        picture = look.kindIcon(index.row());
    if (field == u"KoeffName") {
        // Only the copy is shifted: in a cell starting at x = 100 the text area begins at 118,
        // while the icon is drawn at 102 from the original rectangle.
        QStyleOptionViewItem shifted = option;
        shifted.rect.adjust(18, 0, 0, 0);
        QStyledItemDelegate::paint(painter, shifted, index);
        picture = look.natureIcon(index.row());
    } else {
        QStyledItemDelegate::paint(painter, option, index);
    }
    if (picture != ArcRowLook::NoIcon)
        painter->drawPixmap(option.rect.left() + 2, option.rect.top() + 1, icon(picture));
    if (look.missingData(index.row(), field)) {
        painter->save();
        painter->setPen(QPen(Qt::red, 1));
        // A one-pixel outline covers one pixel more than the rectangle's size, so a 50-pixel cell
        // needs 49 to keep its right and bottom edges inside.
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
}

#include "moc_ArcCellDelegate.cpp"
