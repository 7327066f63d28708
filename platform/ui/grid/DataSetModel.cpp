/*
 * Presents a ClientDataSet to Qt views as a table, reading cell values on demand and holding only
 * the column list, a field index per column, the sort keys and a cached row count. Signals from
 * the data set pass through the connections made in setDataSet, which turn them into model signals
 * and keep the cached count in step. Reads go from a column through its cached field index to the
 * data set, so the indexes are refreshed when columns or data set change. Edits travel the other
 * way, through setData into the data set's cursor, edit state and post.
 */
#include "platform/ui/grid/DataSetModel.h"

#include "platform/ui/grid/DataGridHeader.h"

#include <QBrush>

namespace ravel {

DataSetModel::DataSetModel(QObject* parent) : QAbstractTableModel(parent) {}

void DataSetModel::setDataSet(ClientDataSet* ds) {
    // The pointer is null once an earlier data set has been destroyed, so there is nothing left to
    // disconnect.
    if (m_ds)
        disconnect(m_ds, nullptr, this, nullptr);
    m_ds = ds;
    if (ds) {
        connect(ds, &ClientDataSet::dataReset, this, &DataSetModel::resetFromDataSet);
        connect(ds, &ClientDataSet::rowChanged, this, [this](int row) {
            if (row >= 0 && row < m_rowCount && !m_columns.isEmpty())
                Q_EMIT dataChanged(index(row, 0), index(row, static_cast<int>(m_columns.size()) - 1));
            Q_EMIT contentChanged();
        });
        // The dataset has already changed when it tells; the cached count keeps the model consistent
        // between the begin and end calls.
        connect(ds, &ClientDataSet::rowInserted, this, [this](int row) {
            // A position outside the known rows is clamped: with 3 rows, 7 becomes 3 (an append)
            // and -1 becomes 0.
            row = qBound(0, row, m_rowCount);
            beginInsertRows({}, row, row);
            ++m_rowCount;
            endInsertRows();
            Q_EMIT contentChanged();
        });
        connect(ds, &ClientDataSet::rowRemoved, this, [this](int row) {
            // A removal outside the counted rows is dropped, since Qt's begin and end calls must
            // name rows the model has reported.
            if (row < 0 || row >= m_rowCount)
                return;
            beginRemoveRows({}, row, row);
            --m_rowCount;
            endRemoveRows();
            Q_EMIT contentChanged();
        });
        connect(ds, &ClientDataSet::currentChanged, this, [this](int row) { Q_EMIT currentRowChanged(row); });
        // QPointer is already null when destroyed is emitted, so only the count has to be cleared.
        // The columns stay, now without fields behind them.
        connect(ds, &QObject::destroyed, this, [this] {
            beginResetModel();
            m_rowCount = 0;
            endResetModel();
        });
    }
    // A data set that shows no rows where none were shown changes no cell: the first rows it shows make
    // the grid's one reset, instead of a reset now and another then.
    if (m_rowCount == 0 && !(ds && ds->active())) {
        // Titles fall back to the field's label, so the indexes and the header must follow the new
        // data set even when no cell changes.
        refreshFieldIndexes();
        if (!m_columns.isEmpty())
            Q_EMIT headerDataChanged(Qt::Horizontal, 0, static_cast<int>(m_columns.size()) - 1);
        Q_EMIT currentRowChanged(ds ? ds->currentRow() : -1);
        return;
    }
    resetFromDataSet();
}

// A closed or missing data set counts as zero rows. The field indexes are renewed inside the
// reset, so that no view reads cells through old ones, and the cursor is told last, when views can
// already make an index for that row.
void DataSetModel::resetFromDataSet() {
    beginResetModel();
    refreshFieldIndexes();
    m_rowCount = m_ds && m_ds->active() ? m_ds->visibleRowCount() : 0;
    endResetModel();
    Q_EMIT currentRowChanged(m_ds ? m_ds->currentRow() : -1);
}

void DataSetModel::refreshFieldIndexes() {
    // Runs parallel to m_columns; -1 marks a column with no field name, or any column while there
    // is no data set.
    m_fieldIdx.resize(m_columns.size());
    for (int c = 0; c < m_columns.size(); ++c)
        m_fieldIdx[c] =
            m_ds && !m_columns[c].fieldName.isEmpty() ? m_ds->fieldIndex(m_columns[c].fieldName) : -1;
}

void DataSetModel::setColumns(const QVector<DataGridColumn>& columns) {
    // Sort keys hold column numbers, which mean nothing in a new list.
    m_sortKeys.clear();
    const int shown = m_ds && m_ds->active() ? m_ds->visibleRowCount() : 0;
    // With 5 rows cached and 8 in the data set the model resets. With 5 and 5, or 0 cached and 8
    // waiting, only the columns are exchanged and the cached count stays.
    if (m_rowCount > 0 && shown != m_rowCount) {
        // The data set came anew before this model heard (a grid that follows the fields takes its
        // columns first): the rows are counted again with the columns.
        beginResetModel();
        m_columns = columns;
        refreshFieldIndexes();
        m_rowCount = shown;
        endResetModel();
    } else {
        // Only the titles change, the rows shown stay: columns go and come without a reset, so that a
        // grid's first load stays one reset whether its columns come before its rows or after.
        if (!m_columns.isEmpty()) {
            beginRemoveColumns({}, 0, static_cast<int>(m_columns.size()) - 1);
            m_columns.clear();
            m_fieldIdx.clear();
            endRemoveColumns();
        }
        if (!columns.isEmpty()) {
            beginInsertColumns({}, 0, static_cast<int>(columns.size()) - 1);
            m_columns = columns;
            refreshFieldIndexes();
            endInsertColumns();
        }
    }
    Q_EMIT contentChanged();
}

void DataSetModel::setColumn(int i, const DataGridColumn& c) {
    if (i < 0 || i >= m_columns.size())
        return;
    m_columns[i] = c;
    // The new definition may name another field.
    refreshFieldIndexes();
    Q_EMIT headerDataChanged(Qt::Horizontal, i, i);
    if (m_rowCount > 0)
        Q_EMIT dataChanged(index(0, i), index(m_rowCount - 1, i));
    Q_EMIT contentChanged();
}

void DataSetModel::setColumnTitleColor(int i, const QColor& color) {
    if (i < 0 || i >= m_columns.size() || m_columns[i].titleColor == color)
        return;
    m_columns[i].titleColor = color;
    Q_EMIT headerDataChanged(Qt::Horizontal, i, i);
}

void DataSetModel::setColumnFilter(int i, const DataGridFilter& filter) {
    if (i >= 0 && i < m_columns.size())
        m_columns[i].filter = filter;
}

// Appends and returns the new column's number. Earlier columns keep theirs, so the sort keys
// remain valid.
int DataSetModel::addColumn(const DataGridColumn& c) {
    const int at = static_cast<int>(m_columns.size());
    beginInsertColumns({}, at, at);
    m_columns.append(c);
    refreshFieldIndexes();
    endInsertColumns();
    Q_EMIT contentChanged();
    return at;
}

// Only the field name is filled in, so each title comes from the field's display label. A null
// data set gives an empty list.
QVector<DataGridColumn> DataSetModel::fieldColumns(const ClientDataSet* ds) {
    QVector<DataGridColumn> cols;
    if (ds) {
        for (int f = 0; f < ds->fieldCount(); ++f) {
            const Field* field = ds->field(f);
            if (!field->visible())
                continue;
            DataGridColumn c;
            c.fieldName = field->fieldName();
            cols.append(c);
        }
    }
    return cols;
}

void DataSetModel::setFieldColumns() {
    setColumns(fieldColumns(m_ds));
}

int DataSetModel::columnOfField(const QString& fieldName) const {
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_columns[c].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

int DataSetModel::fieldIndex(int column) const {
    return column >= 0 && column < m_fieldIdx.size() ? m_fieldIdx[column] : -1;
}

Field* DataSetModel::field(int column) const {
    const int fi = fieldIndex(column);
    // The cached index is checked against the present field count, so one kept from a longer field
    // list gives nullptr.
    return m_ds && fi >= 0 && fi < m_ds->fieldCount() ? m_ds->field(fi) : nullptr;
}

QString DataSetModel::title(int column) const {
    if (column < 0 || column >= m_columns.size())
        return QString();
    if (!m_columns[column].title.isEmpty())
        return m_columns[column].title;
    if (const Field* f = field(column))
        return f->displayLabel();
    // Last resort, for instance while no data set is attached.
    return m_columns[column].fieldName;
}

void DataSetModel::setRowStyleFunction(RowStyleFn fn) {
    m_rowStyle = std::move(fn);
    if (m_rowCount > 0 && !m_columns.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(m_rowCount - 1, static_cast<int>(m_columns.size()) - 1));
}

bool DataSetModel::rowBold(int visibleRow) const {
    // Calling an empty std::function would throw.
    if (!m_rowStyle)
        return false;
    DataGridRowStyle style;
    m_rowStyle(visibleRow, style);
    return style.bold;
}

void DataSetModel::setSortKeys(const QVector<DataGridSortKey>& keys) {
    m_sortKeys = keys;
    // The whole header is announced, because a column may lose its mark as well as gain one.
    if (!m_columns.isEmpty())
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, static_cast<int>(m_columns.size()) - 1);
}

QString DataSetModel::cellText(int visibleRow, int column) const {
    // The row is tested against the data set's live count, which can differ from the cached one
    // until its signal arrives. The column is not tested and must be valid.
    if (!m_ds || visibleRow < 0 || visibleRow >= m_ds->visibleRowCount())
        return QString();
    // Counted from the view: a stored number would go stale with every insert, delete or sort. The column
    // needs no field.
    if (m_columns[column].rowNumber)
        return QString::number(visibleRow + 1);
    const int fi = fieldIndex(column);
    if (fi < 0)
        return QString();
    const QString& fmt = m_columns[column].displayFormat;
    if (fmt.isEmpty())
        return m_ds->displayTextAt(visibleRow, fi);
    const Value& v = m_ds->valueRef(visibleRow, fi);
    return v.isNull() ? QString() : m_ds->field(fi)->formatText(v, fmt);
}

bool DataSetModel::isCheckColumn(int column) const {
    const Field* f = field(column);
    // A non-null field means the column was in range, so m_columns can be indexed here.
    return f && f->dataType() == FieldType::Boolean && m_columns[column].displayFormat.isEmpty() &&
           f->displayFormat().isEmpty();
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
    // A table's cells have no children. The cached count is returned because Qt expects it to
    // change only between begin and end calls.
    return parent.isValid() ? 0 : m_rowCount;
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    // After a removal not yet signalled, 5 rows may be cached and 4 present; row 4 then reads as
    // empty.
    if (!index.isValid() || !m_ds || index.row() >= m_ds->visibleRowCount())
        return {};
    const int row = index.row();
    const int col = index.column();
    const DataGridColumn& c = m_columns[col];
    switch (role) {
    case Qt::DisplayRole:
        return isCheckColumn(col) ? QVariant() : QVariant(cellText(row, col));
    case Qt::CheckStateRole: {
        if (!isCheckColumn(col))
            return {};
        return m_ds->valueRef(row, fieldIndex(col)).toBool() ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::EditRole: {
        const int fi = fieldIndex(col);
        if (fi < 0)
            return {};
        const Value v = m_ds->valueAt(row, fi);
        const Field* f = m_ds->field(fi);
        // Null gives an empty text and not an invalid variant, so the editor still deals in text
        // and setData takes its string branch.
        if (v.isNull())
            return QString();
        // Without an edit format a number starts as the general form, with the decimal mark shown.
        return f->formatText(v, f->editFormat());
    }
    case Qt::TextAlignmentRole: {
        // The cell function is asked first, then the column, then the field, then left. Any flag
        // ends the search, even a purely vertical one.
        Qt::Alignment a = m_cellAlign ? m_cellAlign(row, col) : Qt::Alignment();
        if (!a)
            a = c.alignment;
        if (!a) {
            const Field* f = field(col);
            a = f ? f->alignment() : Qt::Alignment(Qt::AlignLeft);
        }
        // The vertical part is filled in separately: AlignRight alone becomes AlignRight with
        // AlignVCenter.
        if (!(a & Qt::AlignVertical_Mask))
            a |= Qt::AlignVCenter;
        return QVariant::fromValue(a);
    }
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case Qt::FontRole: {
        // The style function runs anew for each of these three roles, so it is called several
        // times per painted cell and should be quick. A valid row colour wins over the column's.
        DataGridRowStyle style;
        if (m_rowStyle)
            m_rowStyle(row, style);
        if (role == Qt::BackgroundRole) {
            const QColor bg = style.background.isValid() ? style.background : c.color;
            return bg.isValid() ? QVariant(QBrush(bg)) : QVariant();
        }
        if (role == Qt::ForegroundRole) {
            const QColor fg = style.foreground.isValid() ? style.foreground : c.fontColor;
            return fg.isValid() ? QVariant(QBrush(fg)) : QVariant();
        }
        // With no attribute set, the view's own font applies.
        if (!style.bold && !style.italic && !style.strikeOut)
            return {};
        QFont font;
        font.setBold(style.bold);
        font.setItalic(style.italic);
        font.setStrikeOut(style.strikeOut);
        return font;
    }
    default:
        return {};
    }
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid())
        return false;
    // The flags admit a cell only when it has a writable field and a data set, so both pointers
    // below can be used unchecked.
    const bool check = role == Qt::CheckStateRole && (flags(index) & Qt::ItemIsUserCheckable);
    if (!check && (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)))
        return false;
    Field* f = field(index.column());
    try {
        // A field's setter takes no row, so the cursor must stand on the edited row first.
        if (m_ds->currentRow() != index.row())
            m_ds->setCurrentRow(index.row());
        // An edit or insert already open is continued, which lets several cells share one post
        // when auto-post is off.
        if (m_ds->state() != DataSetState::Edit && m_ds->state() != DataSetState::Insert)
            m_ds->edit();
        if (check)
            f->setValue(Value(value.toInt() == Qt::Checked));
        else if (value.typeId() == QMetaType::QString)
            f->setAsString(value.toString());
        else
            f->setValue(Value::fromVariant(value));
        if (m_autoPost)
            m_ds->post();
    } catch (const DataSetError&) {
        // A value the field refuses leaves the row as it was.
        if (m_ds->state() == DataSetState::Edit)
            m_ds->cancel();
        // Only typed text is reported; a refused tick just returns false.
        if (!check && value.typeId() == QMetaType::QString)
            Q_EMIT valueRefused(index, value.toString());
        return false;
    }
    return true;
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const Field* f = field(index.column());
    if (!m_readOnly && f && !m_columns[index.column()].readOnly && !f->readOnly() &&
        f->kind() != FieldKind::Calculated && m_ds && !m_ds->readOnly())
        fl |= isCheckColumn(index.column()) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return fl;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= m_columns.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return title(section);
    case DataGridHeader::SortMarkerRole:
        for (const DataGridSortKey& k : m_sortKeys) {
            // 1 marks descending, 2 ascending and 0 an unsorted column.
            if (k.column == section)
                return k.descending ? 1 : 2;
        }
        return 0;
    case Qt::ForegroundRole:
        return m_columns[section].titleColor.isValid() ? QVariant(m_columns[section].titleColor) : QVariant();
    case DataGridHeader::VerticalTitleRole:
        return section >= 0 && section < m_columns.size() && m_columns[section].verticalTitle;
    case DataGridHeader::BoldTitleRole:
        return m_columns[section].titleBold;
    case DataGridHeader::SortLevelRole:
        // A single key needs no level. With keys on columns 4 and 2, in that order, column 4 gives
        // 1, column 2 gives 2 and the others 0.
        if (m_sortKeys.size() < 2)
            return 0;
        for (int i = 0; i < m_sortKeys.size(); ++i) {
            if (m_sortKeys[i].column == section)
                return i + 1;
        }
        return 0;
    default:
        return {};
    }
}

} // namespace ravel

#include "moc_DataSetModel.cpp"
