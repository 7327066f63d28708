#pragma once

#include <QFont>
#include <QPixmap>
#include <QStyledItemDelegate>

/// Draws a "..." button at the right edge of every cell of the columns it is set on and reports a click on
/// it (the grid's own editing and double click stay as they are).
class CellButtonDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    /// Where the button of a cell lies.
    static QRect buttonRect(const QRect& cell);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

Q_SIGNALS:
    void buttonClicked(int row, int column);

private:
    // What the button's picture depends on; a change draws it anew.
    struct Look {
        QSize size;
        int state = 0;
        qreal dpr = 0;
        qint64 palette = 0;
        QFont font;
        const QStyle* style = nullptr;
        bool operator==(const Look&) const = default;
    };
    mutable Look m_look;
    mutable QPixmap m_button;
};
