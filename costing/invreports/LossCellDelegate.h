#pragma once

#include <QStyledItemDelegate>
#include <functional>

/// Draws the cells a predicate names in a bold red font: the losses of a table.
class LossCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using Predicate = std::function<bool(int row, int column)>;
    LossCellDelegate(Predicate isLoss, QObject* parent);

    /// The look a cell gets: for a test that a loss shows as one.
    bool marks(const QModelIndex& index) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    Predicate m_isLoss;
};
