#pragma once

#include <QTableView>

namespace ravel {

class DataGridHeader;

/// The frozen part of a data grid: a table view laid over the left edge of the grid's view, sharing its
/// model and selection, that shows the first columns in display order while the others scroll beneath it.
/// It follows the main view's vertical scroll and title height by itself; the owner calls syncColumns()
/// when the main view's columns change (width, order, hidden ones, the title reserve).
class DataGridFrozenView : public QTableView {
    Q_OBJECT
public:
    DataGridFrozenView(QTableView* main, DataGridHeader* mainHeader);

    void setFrozenCount(int n);
    int frozenCount() const { return m_count; }
    DataGridHeader* titles() const { return m_header; }
    /// Whether a column (logical index) lies in the frozen part.
    bool isFrozen(int logical) const;
    /// Width the frozen part covers at the left of the main view's viewport.
    int coveredWidth() const;
    void syncColumns();
    /// Opens an editor here for a cell the main view was asked to edit but cannot show.
    bool editCell(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
        return edit(index, trigger, event);
    }

Q_SIGNALS:
    /// The frozen columns were laid out anew.
    void columnsSynced();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void syncGeometry();

    QTableView* m_main;
    DataGridHeader* m_mainHeader;
    DataGridHeader* m_header;
    int m_count = 0;
    bool m_syncing = false;
};

} // namespace ravel
