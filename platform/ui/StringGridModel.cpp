/*
 * Keeps a grid of text cells in one flat vector, row after row, and serves it to Qt's views. Cells
 * are addressed as column then row, the reverse of a model index. The leading fixed rows and
 * columns are part of the same storage and differ only in flags, colour and role. Changes of shape
 * are announced by reset or row signals, changes of content by dataChanged, except for writes made
 * through a cell reference.
 */
#include "platform/ui/StringGridModel.h"

#include <QBrush>
#include <QGuiApplication>
#include <QPalette>

namespace ravel {

namespace {
// One shared blank cell lets a read outside the grid return a reference that stays valid.
const StringGridCell& emptyCell() {
    static const StringGridCell cell;
    return cell;
}
} // namespace

StringGridModel::StringGridModel(QObject* parent) : QAbstractTableModel(parent) {}

int StringGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rowCount;
}

int StringGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_cols;
}

QVariant StringGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const StringGridCell& c = cell(index.column(), index.row());
    const bool fixed = index.row() < m_fixedRows || index.column() < m_fixedCols;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return c.text;
    case ObjectRole:
        return c.object;
    case FixedRole:
        return fixed;
    case Qt::TextAlignmentRole:
        // A cell's own alignment wins over its column's.
        if (c.alignment)
            return QVariant::fromValue(*c.alignment);
        return QVariant::fromValue(columnAlignment(index.column()));
    case Qt::BackgroundRole:
        if (c.background.isValid())
            return QBrush(c.background);
        if (fixed)
            return QBrush(m_fixedColor.isValid() ? m_fixedColor
                                                 : QGuiApplication::palette().button().color());
        return {};
    case Qt::ForegroundRole:
        return c.foreground.isValid() ? QVariant(QBrush(c.foreground)) : QVariant();
    case Qt::FontRole:
        if (c.bold) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    default:
        return {};
    }
}

bool StringGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || (role != Qt::EditRole && role != ObjectRole))
        return false;
    // A valid index lies inside the grid, so this call does not grow it.
    StringGridCell& c = cellRef(index.column(), index.row());
    if (role == Qt::EditRole)
        c.text = value.toString();
    else
        c.object = value;
    Q_EMIT dataChanged(index, index);
    return true;
}

Qt::ItemFlags StringGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Fixed cells are drawn as enabled but can be neither selected nor edited, whatever m_editable
    // says.
    if (index.row() < m_fixedRows || index.column() < m_fixedCols)
        return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_editable)
        f |= Qt::ItemIsEditable;
    return f;
}

void StringGridModel::setSize(int cols, int rows) {
    cols = qMax(0, cols);
    rows = qMax(0, rows);
    if (cols == m_cols && rows == m_rowCount)
        return;
    beginResetModel();
    if (cols == m_cols) {
        // With the column count unchanged each cell keeps its offset, so rows are simply added or
        // cut at the end.
        m_cells.resize(static_cast<qsizetype>(rows) * cols);
    } else {
        // A new column count shifts the offsets: going from 3 to 4 columns, the cell at column 1,
        // row 2 moves from 2 * 3 + 1 = 7 to 2 * 4 + 1 = 9. The old counts must stay in place until
        // the cells are copied over, because they describe the old vector.
        QVector<StringGridCell> cells(static_cast<qsizetype>(rows) * cols);
        const int keepRows = qMin(rows, m_rowCount);
        const int keepCols = qMin(cols, m_cols);
        for (int r = 0; r < keepRows; ++r) {
            for (int c = 0; c < keepCols; ++c)
                cells[static_cast<qsizetype>(r) * cols + c] = std::move(at(c, r));
        }
        m_cells = std::move(cells);
    }
    m_rowCount = rows;
    m_cols = cols;
    // Alignments of columns beyond the new count are dropped, and those of new columns start
    // unset.
    m_colAlign.resize(cols);
    m_fixedRows = qMin(m_fixedRows, rows);
    m_fixedCols = qMin(m_fixedCols, cols);
    endResetModel();
}

void StringGridModel::setFixed(int cols, int rows) {
    m_fixedCols = qBound(0, cols, m_cols);
    m_fixedRows = qBound(0, rows, m_rowCount);
    // The fixed counts decide colour, flags and FixedRole across the grid, so all of it is
    // announced as changed.
    if (m_cols > 0 && m_rowCount > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, m_cols - 1));
}

const StringGridCell& StringGridModel::cell(int col, int row) const {
    if (row < 0 || row >= m_rowCount || col < 0 || col >= m_cols)
        return emptyCell();
    return m_cells[static_cast<qsizetype>(row) * m_cols + col];
}

// Grows the grid to include the cell, which resets the model and with it the views' selection. A
// reference obtained earlier must not be used after such growth, as the vector may have been
// reallocated. Writing through the reference sends no signal; cellChanged does that.
StringGridCell& StringGridModel::cellRef(int col, int row) {
    Q_ASSERT(col >= 0 && row >= 0);
    if (col >= m_cols || row >= m_rowCount)
        setSize(qMax(m_cols, col + 1), qMax(m_rowCount, row + 1));
    return at(col, row);
}

void StringGridModel::cellChanged(int col, int row) {
    const QModelIndex i = index(row, col);
    Q_EMIT dataChanged(i, i);
}

void StringGridModel::setColumnAlignment(int col, Qt::Alignment a) {
    if (col < 0)
        return;
    // An alignment may be set before its column exists. It takes effect once setSize makes the
    // grid wide enough, but a setSize that stops short of the column discards it.
    if (col >= m_colAlign.size())
        m_colAlign.resize(col + 1);
    m_colAlign[col] = a;
    if (col < m_cols && m_rowCount > 0)
        Q_EMIT dataChanged(index(0, col), index(rowCount() - 1, col));
}

Qt::Alignment StringGridModel::columnAlignment(int col) const {
    // An alignment with no flags counts as unset and gives left, vertically centred.
    const Qt::Alignment a = col >= 0 && col < m_colAlign.size() ? m_colAlign[col] : Qt::Alignment();
    return a ? a : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void StringGridModel::insertGridRows(int row, int count) {
    // A row past the end appends. The fixed count does not change, so rows inserted at 0 become
    // fixed ones in place of those pushed down.
    row = qBound(0, row, m_rowCount);
    if (count <= 0)
        return;
    beginInsertRows({}, row, row + count - 1);
    m_cells.insert(static_cast<qsizetype>(row) * m_cols, static_cast<qsizetype>(count) * m_cols,
                   StringGridCell());
    m_rowCount += count;
    endInsertRows();
}

void StringGridModel::removeGridRows(int row, int count) {
    if (row < 0 || row >= m_rowCount || count <= 0)
        return;
    count = qMin(count, m_rowCount - row);
    beginRemoveRows({}, row, row + count - 1);
    m_cells.remove(static_cast<qsizetype>(row) * m_cols, static_cast<qsizetype>(count) * m_cols);
    m_rowCount -= count;
    endRemoveRows();
    // Fewer rows may remain than were fixed.
    m_fixedRows = qMin(m_fixedRows, m_rowCount);
}

void StringGridModel::clearCells(bool keepFixed) {
    for (int r = 0; r < m_rowCount; ++r) {
        for (int c = 0; c < m_cols; ++c) {
            if (keepFixed && (r < m_fixedRows || c < m_fixedCols))
                continue;
            at(c, r) = StringGridCell();
        }
    }
    if (m_cols > 0 && m_rowCount > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, m_cols - 1));
}

// Reorders the rows from first on: order[i] is the old offset, counted from first, of the row that
// ends up at first + i. With first 1 and order 2, 0, 1, row 3 moves to row 1, row 1 to row 2 and
// row 2 to row 3. The offsets must be a permutation of 0 to size - 1: cells are moved out, so a
// repeated offset would read a row already emptied.
void StringGridModel::permuteRows(int first, const QVector<int>& order) {
    Q_EMIT layoutAboutToBeChanged();
    QVector<StringGridCell> moved;
    moved.reserve(order.size() * m_cols);
    for (int old : order) {
        for (int c = 0; c < m_cols; ++c)
            moved.append(std::move(at(c, first + old)));
    }
    // Written back only after all rows are taken out, or a row still to be read would be
    // overwritten.
    for (int i = 0; i < order.size(); ++i) {
        for (int c = 0; c < m_cols; ++c)
            at(c, first + i) = std::move(moved[static_cast<qsizetype>(i) * m_cols + c]);
    }
    // Persistent indexes (current cell) stay at their position: the grid reselects after sorting.
    Q_EMIT layoutChanged();
}

} // namespace ravel

#include "moc_StringGridModel.cpp"
