/*
 * Stores a grid's cells row by row in two parallel arrays, one of texts and one of small ids into
 * a shared store of looks, and offers them to Qt's views as a table model. Cells with equal
 * colours, alignment, weight and object share one look, so a change never edits a stored look: it
 * finds or adds the changed one and gives the cell its id. Id 0 is the plain look and is present
 * from construction on. Single-cell setters enlarge the grid when needed and gather their changes
 * into one rectangle, reported later from the event loop. Changes of size and row order are
 * announced at once.
 */
#include "platform/ui/grid/StringGridModel.h"

#include <QBrush>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <utility>

namespace ravel {

namespace {

// One lasting empty string, so that text() can return a reference even for a cell outside the
// grid.
const QString& emptyGridText() {
    static const QString text;
    return text;
}

// Looks are dropped when unused ones could outnumber the cells: a grid whose cells are given ever new
// objects stays as large as its cells.
constexpr int StringGridLooksKept = 1024;

// The type goes into the seed because sameGridObject() needs equal types: an int 5 and a qlonglong
// 5 are different objects and may hash apart. Whatever compares equal there must hash equal here.
size_t hashOfGridObject(const QVariant& v, size_t seed) {
    const int type = v.typeId();
    seed = qHashMulti(seed, type);
    switch (type) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return ::qHash(v.toLongLong(), seed);
    case QMetaType::Double:
        return ::qHash(v.toDouble(), seed);
    case QMetaType::QString:
        return ::qHash(*static_cast<const QString*>(v.constData()), seed);
    default:
        return seed; // other types meet in one bucket and are told apart by comparing them
    }
}

// Of one type and equal; the types a grid's owners use most are compared without the meta-type's help.
bool sameGridObject(const QVariant& a, const QVariant& b) {
    const int type = a.typeId();
    if (type != b.typeId())
        return false;
    switch (type) {
    case QMetaType::UnknownType:
        return true;
    case QMetaType::Int:
        return *static_cast<const int*>(a.constData()) == *static_cast<const int*>(b.constData());
    case QMetaType::LongLong:
        return *static_cast<const qlonglong*>(a.constData()) == *static_cast<const qlonglong*>(b.constData());
    case QMetaType::QString:
        return *static_cast<const QString*>(a.constData()) == *static_cast<const QString*>(b.constData());
    default:
        return a == b;
    }
}

// Being no template, this overload wins for QVariant, so objects are compared by type and value as
// in the look store, while colours, alignments and flags take the plain == below.
bool sameGridLookPart(const QVariant& a, const QVariant& b) {
    return sameGridObject(a, b);
}

template <class T> bool sameGridLookPart(const T& a, const T& b) {
    return a == b;
}

} // namespace

// The cheap parts come first and the object last, as comparing objects may cost the most. A new
// field of the look belongs here and in the changes that build looks; leaving it out would merge
// looks that differ.
bool StringGridCellLook::operator==(const StringGridCellLook& other) const {
    return bold == other.bold && alignment == other.alignment && background == other.background &&
           foreground == other.foreground && sameGridObject(object, other.object);
}

// Validity is hashed beside the colour since an unset QColor reports the same rgba as opaque
// black. An unset alignment counts as -1, apart from any flags value a cell was given.
size_t qHash(const StringGridCellLook& look, size_t seed) {
    seed = qHashMulti(seed, look.bold, look.alignment ? int(*look.alignment) : -1, look.background.rgba(),
                      look.background.isValid(), look.foreground.rgba(), look.foreground.isValid());
    return hashOfGridObject(look.object, seed);
}

// Id 0 must exist before the first lookup: look() falls back on it for cells outside the grid.
StringGridModel::StringGridModel(QObject* parent) : QAbstractTableModel(parent) {
    resetLooks();
}

// A table has no children, so a valid parent has no rows; the same goes for columns.
int StringGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rowCount;
}

int StringGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_cols;
}

// Texts are answered before the look is fetched, as they don't depend on it. For the rest the
// cell's own look goes first, then the column's alignment or the fixed cells' colour, and an empty
// variant leaves the choice to the view.
QVariant StringGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !inside(index.column(), index.row()))
        return {};
    const qsizetype at = offset(index.column(), index.row());
    const bool fixed = index.row() < m_fixedRows || index.column() < m_fixedCols;
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_texts[at];
    if (role == FixedRole)
        return fixed;
    const StringGridCellLook& c = m_looks[m_lookIds[at]];
    switch (role) {
    case ObjectRole:
        return c.object;
    case Qt::TextAlignmentRole:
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
            // Only the weight is set on this font; Qt's standard delegate resolves it against the
            // view's font, which supplies family and size.
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    default:
        return {};
    }
}

// The setters already queue a change report; this one goes out at once and names no roles, which
// sets an edit through the view apart from the owner's changes in flushChanges().
bool StringGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || (role != Qt::EditRole && role != ObjectRole))
        return false;
    if (role == Qt::EditRole) {
        setText(index.column(), index.row(), value.toString());
    } else {
        setObject(index.column(), index.row(), value);
    }
    Q_EMIT dataChanged(index, index);
    return true;
}

Qt::ItemFlags StringGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Fixed cells stay enabled but can be neither selected nor edited, even when the grid is
    // editable.
    if (index.row() < m_fixedRows || index.column() < m_fixedCols)
        return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_editable)
        f |= Qt::ItemIsEditable;
    return f;
}

// Keeps the cells that lie in both the old and the new size; added cells are empty and plain.
// Negative sizes count as 0, and an unchanged size returns before the reset, which would cost the
// view its selection.
void StringGridModel::setSize(int cols, int rows) {
    cols = qMax(0, cols);
    rows = qMax(0, rows);
    if (cols == m_cols && rows == m_rowCount)
        return;
    beginResetModel();
    const qsizetype cells = static_cast<qsizetype>(rows) * cols;
    if (cols == m_cols || m_rowCount == 0 || m_cols == 0 || rows == 0 || cols == 0) {
        // Nothing moves: the blocks keep their room, so a grid emptied and filled again (a refresh)
        // takes no new memory.
        if (cols != m_cols) {
            m_texts.clear();
            m_lookIds.clear();
        }
        m_texts.resize(cells);
        m_lookIds.resize(cells);
    } else {
        // With another width every row starts elsewhere, so cells are moved one by one: going from
        // 3 to 4 columns, cell (1, 1) moves from place 4 to place 5. m_cols keeps the old width
        // until the loop is done, because offset() still has to find the old places.
        QVector<QString> texts(cells);
        QVector<quint32> ids(cells, 0);
        const int keepRows = qMin(rows, m_rowCount);
        const int keepCols = qMin(cols, m_cols);
        for (int r = 0; r < keepRows; ++r) {
            for (int c = 0; c < keepCols; ++c) {
                const qsizetype to = static_cast<qsizetype>(r) * cols + c;
                texts[to] = std::move(m_texts[offset(c, r)]);
                ids[to] = m_lookIds[offset(c, r)];
            }
        }
        m_texts = std::move(texts);
        m_lookIds = std::move(ids);
    }
    m_rowCount = rows;
    m_cols = cols;
    // With no cells left no id refers to the store, so it can start afresh.
    if (cells == 0)
        resetLooks();
    m_colAlign.resize(cols);
    m_fixedRows = qMin(m_fixedRows, rows);
    m_fixedCols = qMin(m_fixedCols, cols);
    m_dirtyRight = -1; // the reset told the view of everything
    endResetModel();
}

// Fixed counts never exceed the grid's size. The whole grid is reported since the fixed state
// alters both the background and the flags of cells.
void StringGridModel::setFixed(int cols, int rows) {
    m_fixedCols = qBound(0, cols, m_cols);
    m_fixedRows = qBound(0, rows, m_rowCount);
    if (m_cols > 0 && m_rowCount > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, m_cols - 1));
}

const QString& StringGridModel::text(int col, int row) const {
    return inside(col, row) ? m_texts[offset(col, row)] : emptyGridText();
}

// The reference points into the store, which interning a look may reallocate or compact, so use it
// before the next change to the grid.
const StringGridCellLook& StringGridModel::look(int col, int row) const {
    return m_looks[inside(col, row) ? m_lookIds[offset(col, row)] : 0];
}

// Writing beyond the edge enlarges the grid: in a 3 x 2 grid, a write to column 4, row 1 makes it
// 5 x 2. This resets the model, so it has to come before any offset is taken.
void StringGridModel::grow(int col, int row) {
    if (col >= m_cols || row >= m_rowCount)
        setSize(qMax(m_cols, col + 1), qMax(m_rowCount, row + 1));
}

void StringGridModel::setText(int col, int row, const QString& text) {
    if (col < 0 || row < 0)
        return;
    grow(col, row);
    m_texts[offset(col, row)] = text;
    touch(col, row);
}

void StringGridModel::setLook(int col, int row, const StringGridCellLook& look) {
    if (col < 0 || row < 0)
        return;
    grow(col, row);
    const quint32 id = intern(look);
    m_lookIds[offset(col, row)] = id;
    touch(col, row);
}

// Changes one part of a cell's look, remembering the latest few changes as "look from, given this
// value, becomes look to". Colouring a thousand plain cells red thus builds and hashes the red
// look once, and the other cells just take its id. An entry counts only in the generation it was
// made in, since ids are renumbered between generations.
template <class T, class Apply>
void StringGridModel::changeLook(int col, int row, LookChanges<T>& changes, const T& value, Apply apply) {
    if (col < 0 || row < 0)
        return;
    grow(col, row);
    const qsizetype at = offset(col, row);
    const quint32 from = m_lookIds[at];
    for (const LookChange<T>& c : changes.last) {
        if (c.generation == m_lookGeneration && c.from == from && sameGridLookPart(c.value, value)) {
            m_lookIds[at] = c.to;
            touch(col, row);
            return;
        }
    }
    // Works on a copy, because other cells may share the stored look.
    StringGridCellLook look = m_looks[from];
    apply(look);
    const quint32 to = intern(look);
    // Interning may have renumbered the looks, the cell's among them.
    changes.last[changes.next] = LookChange<T>{m_lookGeneration, m_lookIds[at], value, to};
    // The entries form a ring: the oldest is overwritten next.
    changes.next = (changes.next + 1) % static_cast<int>(changes.last.size());
    m_lookIds[at] = to;
    touch(col, row);
}

void StringGridModel::setObject(int col, int row, const QVariant& object) {
    changeLook(col, row, m_objectChanges, object, [&](StringGridCellLook& l) { l.object = object; });
}

void StringGridModel::setAlignment(int col, int row, Qt::Alignment a) {
    changeLook(col, row, m_alignmentChanges, a, [&](StringGridCellLook& l) { l.alignment = a; });
}

void StringGridModel::setBackground(int col, int row, const QColor& color) {
    changeLook(col, row, m_backgroundChanges, color, [&](StringGridCellLook& l) { l.background = color; });
}

void StringGridModel::setForeground(int col, int row, const QColor& color) {
    changeLook(col, row, m_foregroundChanges, color, [&](StringGridCellLook& l) { l.foreground = color; });
}

void StringGridModel::setBold(int col, int row, bool bold) {
    changeLook(col, row, m_boldChanges, bold, [&](StringGridCellLook& l) { l.bold = bold; });
}

// Returns the id of an equal look, adding it when there is none. The plain look is not in
// m_lookIndex, so the comparison with m_looks[0] is the only way it is found.
quint32 StringGridModel::intern(const StringGridCellLook& look) {
    // A fill gives cell after cell one of a few looks: the plain one first.
    if (look == m_looks[0])
        return 0;
    if (const auto it = m_lookIndex.constFind(look); it != m_lookIndex.cend())
        return it.value();
    // A copy: the look given may be one of the store's, which the lines below move.
    StringGridCellLook added = look;
    // Both limits must be passed. With 600 cells the clean-up starts at 1201 looks and leaves at
    // most 601, so hundreds of new looks must follow before the next one; with 100 cells it waits
    // for 1024.
    if (m_looks.size() >= StringGridLooksKept && m_looks.size() > 2 * m_lookIds.size())
        dropUnusedLooks();
    const auto id = static_cast<quint32>(m_looks.size());
    m_lookIndex.insert(added, id);
    m_looks.append(std::move(added));
    return id;
}

// Compacts the store to the looks some cell uses and renumbers the cells. With looks 0 to 3 and
// only 3 in use, look 0 stays, 3 becomes 1 and the others go. The plain look is kept even when
// unused, as id 0 has a fixed meaning.
void StringGridModel::dropUnusedLooks() {
    QVector<quint32> moved(m_looks.size(), 0);
    QVector<bool> used(m_looks.size(), false);
    for (quint32 id : std::as_const(m_lookIds))
        used[id] = true;
    QVector<StringGridCellLook> kept;
    m_lookIndex.clear();
    for (qsizetype id = 0; id < m_looks.size(); ++id) {
        if (id != 0 && !used[id])
            continue;
        moved[id] = static_cast<quint32>(kept.size());
        // The index takes its copy before the look is moved out below.
        if (id != 0)
            m_lookIndex.insert(m_looks[id], moved[id]);
        kept.append(std::move(m_looks[id]));
    }
    m_looks = std::move(kept);
    for (quint32& id : m_lookIds)
        id = moved[id];
    // Remembered changes hold old ids, and the new generation makes them void.
    ++m_lookGeneration;
}

// Call this only when every cell's id is 0 or there are no cells: any other id would point past
// the one look left. The generation moves on because id 1 will soon mean another look.
void StringGridModel::resetLooks() {
    m_looks = {StringGridCellLook()};
    m_lookIndex.clear();
    ++m_lookGeneration;
}

// Widens the pending rectangle to take in the cell; right < left means it is empty. Changes at (2,
// 5) and (7, 1) give columns 2 to 7 and rows 1 to 5, untouched cells included. One queued call
// serves all changes made before the event loop runs again.
void StringGridModel::touch(int col, int row) {
    if (m_dirtyRight < m_dirtyLeft) {
        m_dirtyLeft = m_dirtyRight = col;
        m_dirtyTop = m_dirtyBottom = row;
    } else {
        m_dirtyLeft = qMin(m_dirtyLeft, col);
        m_dirtyRight = qMax(m_dirtyRight, col);
        m_dirtyTop = qMin(m_dirtyTop, row);
        m_dirtyBottom = qMax(m_dirtyBottom, row);
    }
    if (!m_flushPosted) {
        m_flushPosted = true;
        QMetaObject::invokeMethod(
            this, [this] { flushChanges(); }, Qt::QueuedConnection);
    }
}

void StringGridModel::flushChanges() {
    // The flag and the rectangle are both cleared before the signal, so a slot that changes cells
    // starts a new rectangle and posts a new flush.
    m_flushPosted = false;
    if (m_dirtyRight < m_dirtyLeft)
        return;
    // Rows may have been removed since the cells were touched, so the rectangle is cut to the
    // present size and may turn out empty.
    const int right = qMin(m_dirtyRight, m_cols - 1);
    const int bottom = qMin(m_dirtyBottom, m_rowCount - 1);
    const int left = m_dirtyLeft;
    const int top = m_dirtyTop;
    m_dirtyRight = -1;
    if (right < left || bottom < top)
        return;
    // Roles named: a change made by the owner is no edit by the user.
    Q_EMIT dataChanged(index(top, left), index(bottom, right),
                       {Qt::DisplayRole, Qt::EditRole, ObjectRole, Qt::TextAlignmentRole, Qt::BackgroundRole,
                        Qt::ForegroundRole, Qt::FontRole});
}

void StringGridModel::setColumnAlignment(int col, Qt::Alignment a) {
    if (col < 0)
        return;
    // An alignment may be set for a column that does not exist yet; it is kept until setSize()
    // fits the list to its column count.
    if (col >= m_colAlign.size())
        m_colAlign.resize(col + 1);
    m_colAlign[col] = a;
    if (col < m_cols && m_rowCount > 0)
        Q_EMIT dataChanged(index(0, col), index(rowCount() - 1, col));
}

// Empty flags mean "not set" and give left, vertically centred; setting a column to empty flags
// therefore restores that default.
Qt::Alignment StringGridModel::columnAlignment(int col) const {
    const Qt::Alignment a = col >= 0 && col < m_colAlign.size() ? m_colAlign[col] : Qt::Alignment();
    return a ? a : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// A row equal to the row count appends. New cells are empty and have look 0, and both arrays must
// grow by the same n at the same place to stay parallel.
void StringGridModel::insertGridRows(int row, int count) {
    row = qBound(0, row, m_rowCount);
    if (count <= 0)
        return;
    beginInsertRows({}, row, row + count - 1);
    const qsizetype at = offset(0, row);
    const qsizetype n = static_cast<qsizetype>(count) * m_cols;
    m_texts.insert(at, n, QString());
    m_lookIds.insert(at, n, 0);
    m_rowCount += count;
    endInsertRows();
}

void StringGridModel::removeGridRows(int row, int count) {
    if (row < 0 || row >= m_rowCount || count <= 0)
        return;
    count = qMin(count, m_rowCount - row);
    beginRemoveRows({}, row, row + count - 1);
    const qsizetype at = offset(0, row);
    const qsizetype n = static_cast<qsizetype>(count) * m_cols;
    m_texts.remove(at, n);
    m_lookIds.remove(at, n);
    m_rowCount -= count;
    endRemoveRows();
    // Removing rows can leave fewer than were fixed: with 3 fixed of 5, removing 4 leaves 1 row
    // and so 1 fixed.
    m_fixedRows = qMin(m_fixedRows, m_rowCount);
}

// Sizes and column alignments stay. The look store is reset only when all cells are cleared, after
// their ids are set to 0; when fixed cells are kept, their ids still need it.
void StringGridModel::clearCells(bool keepFixed) {
    if (!keepFixed || (m_fixedRows == 0 && m_fixedCols == 0)) {
        std::fill(m_texts.begin(), m_texts.end(), QString());
        std::fill(m_lookIds.begin(), m_lookIds.end(), 0);
        resetLooks();
    } else {
        for (int r = m_fixedRows; r < m_rowCount; ++r) {
            for (int c = m_fixedCols; c < m_cols; ++c) {
                m_texts[offset(c, r)] = QString();
                m_lookIds[offset(c, r)] = 0;
            }
        }
    }
    if (m_cols > 0 && m_rowCount > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, m_cols - 1));
}

// order[i] is the old place, counted from first, of the row that goes to first + i. With first 1
// and order {2, 0, 1}, row 1 gets old row 3, row 2 old row 1 and row 3 old row 2. It must name
// each row of the range exactly once, as texts are moved out of their old places.
void StringGridModel::permuteRows(int first, const QVector<int>& order) {
    Q_EMIT layoutAboutToBeChanged();
    const qsizetype base = offset(0, first);
    const qsizetype n = static_cast<qsizetype>(order.size()) * m_cols;
    // The rows are gathered in buffers first, since writing them straight back would overwrite
    // rows not yet read.
    QVector<QString> texts(n);
    QVector<quint32> ids(n);
    for (qsizetype i = 0; i < order.size(); ++i) {
        const qsizetype from = offset(0, first + order[i]);
        for (int c = 0; c < m_cols; ++c) {
            texts[i * m_cols + c] = std::move(m_texts[from + c]);
            ids[i * m_cols + c] = m_lookIds[from + c];
        }
    }
    std::move(texts.begin(), texts.end(), m_texts.begin() + base);
    std::copy(ids.begin(), ids.end(), m_lookIds.begin() + base);
    // Persistent indexes (current cell) stay at their position: the grid reselects after sorting.
    Q_EMIT layoutChanged();
}

} // namespace ravel

#include "moc_StringGridModel.cpp"
