#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QVariant>
#include <QVector>
#include <optional>

namespace ravel {

/// One cell of a string grid: its text plus what the owner attaches to it.
struct StringGridCell {
    QString text;
    QVariant object; // the owner's per-cell data, never shown
    std::optional<Qt::Alignment> alignment;
    QColor background; // invalid = the grid's colour
    QColor foreground;
    bool bold = false;
};

/// Cell store of StringGrid: cells addressed (column, row), fixed rows and columns included.
class StringGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { ObjectRole = Qt::UserRole + 1, FixedRole };

    explicit StringGridModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void setSize(int cols, int rows);
    void setFixed(int cols, int rows);
    int fixedCols() const { return m_fixedCols; }
    int fixedRows() const { return m_fixedRows; }
    void setEditable(bool on) { m_editable = on; }
    bool editable() const { return m_editable; }

    const StringGridCell& cell(int col, int row) const;
    /// Grows the grid when the cell lies outside it.
    StringGridCell& cellRef(int col, int row);
    void cellChanged(int col, int row);
    void setColumnAlignment(int col, Qt::Alignment a);
    Qt::Alignment columnAlignment(int col) const;
    void setFixedColor(const QColor& c) { m_fixedColor = c; }

    void insertGridRows(int row, int count);
    void removeGridRows(int row, int count);
    void clearCells(bool keepFixed);
    /// Reorders rows [first, last] by the permutation (new position i takes old row order[i]).
    void permuteRows(int first, const QVector<int>& order);

private:
    StringGridCell& at(int col, int row) { return m_cells[static_cast<qsizetype>(row) * m_cols + col]; }

    // Row after row in one block: a grid of many rows costs one allocation, not one per row.
    QVector<StringGridCell> m_cells;
    int m_rowCount = 0;
    QVector<Qt::Alignment> m_colAlign;
    int m_cols = 0;
    int m_fixedCols = 0;
    int m_fixedRows = 0;
    bool m_editable = false;
    QColor m_fixedColor;
};

} // namespace ravel
