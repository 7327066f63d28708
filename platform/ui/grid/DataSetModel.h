#pragma once

#include "platform/data/ClientDataSet.h"
#include "platform/ui/grid/DataGridColumn.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QPointer>
#include <functional>

namespace ravel {

/// How the owner paints one row: colours left invalid keep the grid's.
struct DataGridRowStyle {
    QColor background;
    QColor foreground;
    bool bold = false;
    bool italic = false;
    bool strikeOut = false;
};

/// Sort state of one column: which way it is sorted and its place among several sort columns.
struct DataGridSortKey {
    int column = -1;
    bool descending = false;
    bool operator==(const DataGridSortKey&) const = default;
};

/// Table model over a ClientDataSet: rows are the dataset's visible rows, columns a column list.
/// Cells are read on demand from the dataset (nothing is copied); edits go through edit / post; the model
/// follows the dataset's signals.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using RowStyleFn = std::function<void(int visibleRow, DataGridRowStyle& style)>;
    /// A cell's alignment when it depends on its row; empty: the column's.
    using CellAlignFn = std::function<Qt::Alignment(int visibleRow, int column)>;

    explicit DataSetModel(QObject* parent = nullptr);

    /// Resets the model unless no rows were shown and the data set shows none (it is null or closed).
    void setDataSet(ClientDataSet* ds);
    ClientDataSet* dataSet() const { return m_ds; }

    /// Resets the model while it shows rows; without rows only the columns are replaced (removed and
    /// inserted), so that columns set before the rows and the rows make one reset.
    void setColumns(const QVector<DataGridColumn>& columns);
    const QVector<DataGridColumn>& columns() const { return m_columns; }
    const DataGridColumn& column(int i) const { return m_columns.at(i); }
    /// Replaces one column's definition (title, formats, footers ...).
    void setColumn(int i, const DataGridColumn& c);
    /// Only the title's colour: the cells are not touched.
    void setColumnTitleColor(int i, const QColor& color);
    /// Only the title filter's condition, which the cells do not show: nothing is signalled.
    void setColumnFilter(int i, const DataGridFilter& filter);
    /// Views ask for the flags when they edit; nothing is told.
    void setColumnReadOnly(int i, bool on) { m_columns[i].readOnly = on; }
    int addColumn(const DataGridColumn& c);
    /// A column for every visible field of the dataset, in field order.
    void setFieldColumns();
    static QVector<DataGridColumn> fieldColumns(const ClientDataSet* ds);
    /// The column showing the field (case-insensitive), -1 when none.
    int columnOfField(const QString& fieldName) const;
    /// The dataset field a column shows, nullptr when it has none.
    Field* field(int column) const;
    int fieldIndex(int column) const;
    /// The caption of a column: its title, else the field's display label.
    QString title(int column) const;
    /// The caption as the user reads it over the column: a title under a band ("Проценты|От суммы") is its
    /// last line ("От суммы").
    QString caption(int column) const { return title(column).section(QLatin1Char('|'), -1); }

    void setReadOnly(bool on) { m_readOnly = on; }
    bool readOnly() const { return m_readOnly; }
    /// Post each edited cell at once (default); otherwise the edit stays open until the row changes.
    void setAutoPost(bool on) { m_autoPost = on; }
    void setRowStyleFunction(RowStyleFn fn);
    void setCellAlignFunction(CellAlignFn fn) { m_cellAlign = std::move(fn); }
    /// Whether the row style shows the row in bold.
    bool rowBold(int visibleRow) const;

    void setSortKeys(const QVector<DataGridSortKey>& keys);
    const QVector<DataGridSortKey>& sortKeys() const { return m_sortKeys; }

    /// The cell text as shown: the column's display format, else the field's.
    QString cellText(int visibleRow, int column) const;
    /// A Boolean field without a display format of its own or of the column: the cell is a check box
    /// (the check state role) with no text, one the user can tick only where the cell is editable.
    bool isCheckColumn(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

Q_SIGNALS:
    /// The dataset's cursor moved (or the rows were reset); -1 when it has no current row.
    void currentRowChanged(int visibleRow);
    /// Rows or values changed one by one, or the columns did: footers and counts are stale. A reset of the
    /// rows tells it by the model's reset (the dataset's content version says whether the rows changed).
    void contentChanged();
    /// A text typed into a cell that its field does not take; the row is left as it was.
    void valueRefused(const QModelIndex& index, const QString& text);

private:
    void resetFromDataSet();
    void refreshFieldIndexes();

    QPointer<ClientDataSet> m_ds;
    QVector<DataGridColumn> m_columns;
    QVector<int> m_fieldIdx;
    QVector<DataGridSortKey> m_sortKeys;
    RowStyleFn m_rowStyle;
    CellAlignFn m_cellAlign;
    int m_rowCount = 0;
    bool m_readOnly = false;
    bool m_autoPost = true;
};

} // namespace ravel
