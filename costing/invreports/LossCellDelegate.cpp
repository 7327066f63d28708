/*
 * Turns the cells its predicate picks bold and red and leaves the rest to the standard delegate.
 * The predicate is asked anew at each painting, so whatever it captures must outlive the delegate.
 */
#include "costing/invreports/LossCellDelegate.h"

LossCellDelegate::LossCellDelegate(Predicate isLoss, QObject* parent)
    : QStyledItemDelegate(parent), m_isLoss(std::move(isLoss)) {}

bool LossCellDelegate::marks(const QModelIndex& index) const {
    return index.isValid() && m_isLoss(index.row(), index.column());
}

void LossCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    // The base call fills the option from the model, so it must come before the changes below.
    QStyledItemDelegate::initStyleOption(option, index);
    if (!marks(index))
        return;
    option->font.setBold(true);
    option->palette.setColor(QPalette::Text, Qt::red);
    // A selected cell is drawn with this colour, so the loss stays red under the selection.
    option->palette.setColor(QPalette::HighlightedText, Qt::red);
}

#include "moc_LossCellDelegate.cpp"
