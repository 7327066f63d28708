/*
 * Draws a cell's text and, in a strip at its right end, a push button, and turns a left click
 * released over that strip into a signal with the cell's row and column. Painting and click
 * handling both take the strip from buttonRect, so the area drawn and the area that reacts stay
 * the same. The button's picture is kept between calls and drawn again when its look changes.
 */
#include "operations/ware/CellButtonDelegate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

QRect CellButtonDelegate::buttonRect(const QRect& cell) {
    // The button is as wide as the cell is high, but at most half the cell: a 100 by 20 cell gives
    // 20 pixels from offset 80, a 30 by 20 cell gives 15. QRect::right() is left + width - 1,
    // hence the + 1 below.
    const int width = std::min(cell.height(), std::max(cell.width() / 2, 1));
    return QRect(cell.right() - width + 1, cell.top(), width, cell.height());
}

void CellButtonDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionViewItem text = option;
    text.rect.setRight(buttonRect(option.rect).left() - 1);
    QStyledItemDelegate::paint(painter, text, index);
    const QRect at = buttonRect(option.rect);
    QStyleOptionButton button;
    button.rect = QRect(QPoint(0, 0), at.size());
    button.text = QStringLiteral("...");
    button.state = option.state & QStyle::State_Enabled ? QStyle::State_Enabled : QStyle::State_None;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // Every row shows the same button: drawn once per look and copied, not laid out and shaped per cell.
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    const Look look{at.size(), int(button.state), dpr, button.palette.cacheKey(), painter->font(), style};
    if (!(look == m_look) || m_button.isNull()) {
        // Sized in device pixels: a 20 by 20 button at ratio 1.5 takes 30 by 30.
        QPixmap drawn(at.size() * dpr);
        drawn.setDevicePixelRatio(dpr);
        drawn.fill(Qt::transparent);
        QPainter p(&drawn);
        p.setFont(look.font);
        style->drawControl(QStyle::CE_PushButton, &button, &p, widget);
        p.end();
        m_button = drawn;
        m_look = look;
    }
    painter->drawPixmap(at.topLeft(), m_button);
}

bool CellButtonDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        if (mouse->button() == Qt::LeftButton && buttonRect(option.rect).contains(at)) {
            Q_EMIT buttonClicked(index.row(), index.column());
            // True consumes the release, so the base delegate does not handle a click on the
            // button.
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

#include "moc_CellButtonDelegate.cpp"
