#pragma once

#include <QTableView>

namespace ravel {

class DataGridFrozenView;

/// The scrolling view of a data grid. With a frozen part laid over its left edge it keeps cells out from
/// under that part and lets the frozen part edit the cells of its columns.
class DataGridView : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;

    void setFrozenView(DataGridFrozenView* frozen) { m_frozen = frozen; }
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    bool frozenColumn(const QModelIndex& index) const;
    void updateRow(int row);

    DataGridFrozenView* m_frozen = nullptr; // owned by the grid, which unsets it first
};

} // namespace ravel
