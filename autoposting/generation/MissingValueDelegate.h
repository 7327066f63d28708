#pragma once

#include <QStyledItemDelegate>
#include <functional>

namespace ravel {
class ClientDataSet;
class DataGrid;
} // namespace ravel

/// Paints a run window's cells as usual, then a red frame around each cell that its model's rule says
/// lacks a value (nothing while the rows are empty), so the user sees what to fill or check.
class MissingValueDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using Rule = std::function<bool(const ravel::ClientDataSet& rows, int visibleRow, const QString& field)>;

    MissingValueDelegate(ravel::DataGrid* grid, Rule missing, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    ravel::DataGrid* m_grid;
    Rule m_missing;
};
