#pragma once

#include <QStyledItemDelegate>

namespace ravel {
class DataGrid;
} // namespace ravel

/// The generation list's "Тип" column: the picture of the row's operation kind in place of its name.
class KindIconDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit KindIconDelegate(ravel::DataGrid* grid, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    /// The picture of a kind (ArcRowLook::iconOfKind), the offset's own included; NoIcon for any other.
    static int iconOf(int kind);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    ravel::DataGrid* m_grid;
};
