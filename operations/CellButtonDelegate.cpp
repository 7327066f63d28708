/*
 * Draws a "..." push button at the right end of a cell and reports a left-button release on it
 * through buttonClicked. Painting and hit testing both ask buttonRect, so the area that reacts is
 * the area drawn.
 */
#include "operations/CellButtonDelegate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

QRect CellButtonDelegate::buttonRect(const QRect& cell) {
    // A square as high as the cell, held to half the width in narrow cells: 100x20 gives 20, 30x20
    // gives 15. The inner 1 keeps a cell one pixel wide from getting a zero-width button.
    const int width = std::min(cell.height(), std::max(cell.width() / 2, 1));
    // QRect::right() is left + width - 1, hence the + 1: a cell over 0..99 with a width of 20 puts
    // the button on 80..99.
    return QRect(cell.right() - width + 1, cell.top(), width, cell.height());
}

void CellButtonDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionViewItem text = option;
    text.rect.setRight(buttonRect(option.rect).left() - 1);
    QStyledItemDelegate::paint(painter, text, index);
    QStyleOptionButton button;
    button.rect = buttonRect(option.rect);
    button.text = QStringLiteral("...");
    button.state = option.state & QStyle::State_Enabled ? QStyle::State_Enabled : QStyle::State_None;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
}

bool CellButtonDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        if (mouse->button() == Qt::LeftButton && buttonRect(option.rect).contains(at)) {
            Q_EMIT buttonClicked(index.row(), index.column());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
