#pragma once

#include <QString>
#include <QVector>

namespace ravel {
class ClientDataSet;
}

/// One written cell of the goods state grid: a data column 1..4 (0 is the narrow fixed one), how many
/// columns it is merged across, its text as written and its style.
struct StateGridCell {
    int row = 0;
    int col = 1;
    int span = 1;
    QString text;
    int style = 0;
};

/// The goods state laid out as one vertical list of four value columns: the sum section, then the quantity
/// section, each warehouse's rows under a title row, rows without a warehouse as totals.
class StateGridLayout {
public:
    enum Style { Data = 0, Empty = 1, WarehouseTitle = 2, Total = 3, Header = 4 };
    static constexpr int DataColumns = 4;

    /// The rows of "dsWareState" in order; a closed or empty dataset gives the one cell "пусто".
    static StateGridLayout fill(ravel::ClientDataSet& ds);
    /// What a cell shows: a text that reads wholly as a number (a comma taken as the decimal mark) in the
    /// grouped format with two decimals, any other as it is.
    static QString displayText(const QString& text);

    int rowCount() const { return m_rows; }
    const QVector<StateGridCell>& cells() const { return m_cells; }
    /// The cell written at (row, col), nullptr where none was.
    const StateGridCell* cell(int row, int col) const;

private:
    void put(int row, int col, const QString& text, int style, int span = 1);
    int m_rows = 1;
    QVector<StateGridCell> m_cells;
};
