/*
 * Shows a table of texts in a view over a model of its own and keeps two lists beside it: merged
 * blocks, mirrored into the view's spans, and foldable row groups, mirrored into its hidden rows.
 * Whatever adds, removes or resets rows must bring both lists up to date first and then apply them
 * to the view again. The first row below the last block and below the last group is kept too, so
 * that a table built from the top down adds each new one without a search. Sorting permutes the
 * rows below the fixed ones and drops the groups. Printing measures in screen pixels, settles the
 * widths, then the row heights, then the page breaks, and only then paints, as each step needs the
 * one before.
 */
#include "platform/ui/grid/StringGrid.h"

#include "platform/data/NumberParser.h"
#include "platform/data/TextOrder.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/grid/PrintWidths.h"

#include <QDate>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

namespace ravel {

namespace {

// Hides and shows rows with the row header not repainting: a header that repaints finds each row's place
// again after every row hidden, so that folding a long report took time growing with its square.
class StringGridRowsHold {
public:
    explicit StringGridRowsHold(QTableView* view) : m_header(view->verticalHeader()) {
        // The former state is put back at the end, not simply "on": a hold inside another hold
        // leaves the header quiet until the outer one ends.
        m_was = m_header->updatesEnabled();
        m_header->setUpdatesEnabled(false);
    }
    ~StringGridRowsHold() { m_header->setUpdatesEnabled(m_was); }
    // A copy would give the header its updates back while the other hold still needs them off.
    StringGridRowsHold(const StringGridRowsHold&) = delete;
    StringGridRowsHold& operator=(const StringGridRowsHold&) = delete;

private:
    QHeaderView* m_header;
    bool m_was = true;
};

bool readNumber(const QString& text, double* out) {
    return NumberParser().readDouble(text, out) == NumberParser::Status::Number;
}

// Sort key kinds order numbers before dates before texts, so a mixed column stays grouped.
struct SortKey {
    int kind = 2; // 0 number, 1 date, 2 text
    // For a date this is its Julian day, so numbers and dates share one comparison; the kind is
    // compared first, so the two are never weighed against each other.
    double number = 0;
    QString text;
};

// The number reader goes first, so a text both readers would take sorts as a number. A text
// neither takes, such as a word or an impossible day of a month, keeps kind 2 and sorts after the
// numbers and dates.
SortKey sortKeyOf(const QString& text) {
    SortKey k;
    if (readNumber(text, &k.number)) {
        k.kind = 0;
        return k;
    }
    // The pattern wants two digits for day and month and four for the year: "5.3.2020" is not
    // taken as a date. Blanks around the date do not matter.
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy"));
    if (d.isValid()) {
        k.kind = 1;
        k.number = static_cast<double>(d.toJulianDay());
        return k;
    }
    k.text = text;
    return k;
}

// Paints a column's pictures in the middle of their cells, over the texts.
class StringGridPictureDelegate : public QStyledItemDelegate {
public:
    StringGridPictureDelegate(StringGrid::CellPicture picture, QObject* parent)
        : QStyledItemDelegate(parent), m_picture(std::move(picture)) {}

    // The base class paints first, background, selection and text, so that the picture lies on
    // top; a null picture leaves the plain cell.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const QPixmap pm = m_picture(index.column(), index.row());
        if (pm.isNull())
            return;
        painter->drawPixmap(QStyle::alignedRect(option.direction, Qt::AlignCenter, pm.size(), option.rect), pm);
    }
    // The larger of the text's hint and the picture's size with a small margin, taken for each
    // direction: a picture of 16 by 16 asks for at least 20 by 18.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QPixmap pm = m_picture(index.column(), index.row());
        return QStyledItemDelegate::sizeHint(option, index).expandedTo(pm.size() + QSize(4, 2));
    }

private:
    StringGrid::CellPicture m_picture;
};

} // namespace

StringGrid::StringGrid(QWidget* parent) : QWidget(parent) {
    m_model = new StringGridModel(this);
    m_view = new QTableView(this);
    m_view->setModel(m_model);
    // Both headers of the view stay hidden: the table's headings are its fixed rows and columns,
    // which are cells of the model. The row header still works unseen, as it keeps the row heights
    // and the hidden rows.
    m_view->horizontalHeader()->hide();
    m_view->verticalHeader()->hide();
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 8);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);

    connectGuarded(m_view, &QTableView::clicked, this, [this](const QModelIndex& i) {
        // A click on a fixed row sorts by that column. The same column clicked again while
        // ascending turns to descending; any other case starts with ascending, so a third click is
        // ascending again.
        if (m_sortOnClick && i.row() < fixedRows() && i.column() >= fixedCols()) {
            const bool again = m_sortCol == i.column() && m_sortOrder == Qt::AscendingOrder;
            sortByColumn(i.column(), again ? Qt::DescendingOrder : Qt::AscendingOrder);
        }
        if (i.column() == 0) {
            // A click in the first column folds or unfolds the group whose head was clicked; on
            // other rows groupAt finds nothing. After a sort by this same click the groups are
            // gone, so nothing folds then.
            if (const RowGroup* g = groupAt(i.row()))
                setGroupExpanded(g->head, !g->expanded);
        }
        // Sent after the sort or the fold, with the position that was clicked: after a sort that
        // row may hold another record.
        Q_EMIT cellClicked(i.column(), i.row());
    });
    connect(m_view, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { Q_EMIT cellDoubleClicked(i.column(), i.row()); });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& i) { Q_EMIT currentCellChanged(i.column(), i.row()); });
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& tl, const QModelIndex& br, const QList<int>& roles) {
                // Only a change of one cell that names no roles counts as an edit; a change over a
                // range, or one that lists its roles, sends no signal.
                if (tl == br && roles.isEmpty())
                    Q_EMIT cellEdited(tl.column(), tl.row());
            });
    // The two lists outlive a reset of the model, and the view's spans and hidden rows are made
    // again from them. Connected after setModel, so the view has done its own reset by the time
    // this runs.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applySpans();
        applyGroups();
    });
}

StringGrid::~StringGrid() = default;

int StringGrid::colCount() const {
    return m_model->columnCount();
}
int StringGrid::rowCount() const {
    return m_model->rowCount();
}
// The model takes both counts at once, so the other one is read back and passed unchanged; the
// setters of the fixed rows and columns work the same way.
void StringGrid::setColCount(int n) {
    m_model->setSize(n, rowCount());
}
void StringGrid::setRowCount(int n) {
    m_model->setSize(colCount(), n);
}
int StringGrid::fixedCols() const {
    return m_model->fixedCols();
}
int StringGrid::fixedRows() const {
    return m_model->fixedRows();
}
void StringGrid::setFixedCols(int n) {
    m_model->setFixed(n, fixedRows());
}
void StringGrid::setFixedRows(int n) {
    m_model->setFixed(fixedCols(), n);
}
void StringGrid::setEditable(bool on) {
    m_model->setEditable(on);
}

QString StringGrid::cell(int col, int row) const {
    return m_model->text(col, row);
}

void StringGrid::setCell(int col, int row, const QString& text) {
    m_model->setText(col, row, text);
}

QVariant StringGrid::object(int col, int row) const {
    return m_model->look(col, row).object;
}

void StringGrid::setObject(int col, int row, const QVariant& object) {
    m_model->setObject(col, row, object);
}

void StringGrid::clearCells(bool keepFixed) {
    m_model->clearCells(keepFixed);
}

// The model grows first, then the lists are shifted to the new row numbers, and the view is
// brought in line last; applied earlier, spans and folds would land on the old rows.
void StringGrid::insertRows(int row, int count) {
    m_model->insertGridRows(row, count);
    for (QRect& r : m_merges) {
        if (r.top() >= row)
            r.translate(0, count);
    }
    recountMergesEnd();
    // A group that starts at or below the new rows moves down whole, one they fall inside grows.
    // With head 5 and span 4 (rows 5 to 8), two rows put in at 7 make the span 6; put in at 5 they
    // move the head to 7; put in at 9 they change nothing.
    for (RowGroup& g : m_groups) {
        if (g.head >= row)
            g.head += count;
        else if (g.head + g.span > row)
            g.span += count;
    }
    recountGroupsEnd();
    applySpans();
    applyGroups();
}

void StringGrid::removeRows(int row, int count) {
    m_model->removeGridRows(row, count);
    // The removed rows as a block over the full width, to test the merges against. A merge that
    // touches it is dropped whole, not trimmed.
    const QRect gone(0, row, colCount() + 1, count);
    m_merges.erase(
        std::remove_if(m_merges.begin(), m_merges.end(), [&](const QRect& r) { return r.intersects(gone); }),
        m_merges.end());
    // The merges left do not touch the removed rows, so one that starts below the first of them
    // starts below them all, and the shift cannot carry it above that row.
    for (QRect& r : m_merges) {
        if (r.top() > row)
            r.translate(0, -count);
    }
    recountMergesEnd();
    // A group that loses its head is gone; one that loses rows below its head shrinks.
    m_groups.erase(std::remove_if(m_groups.begin(), m_groups.end(),
                                  [&](const RowGroup& g) { return g.head >= row && g.head < row + count; }),
                   m_groups.end());
    for (RowGroup& g : m_groups) {
        if (g.head >= row + count) {
            g.head -= count;
        } else if (g.head + g.span > row) {
            // Only the removed rows that lie inside the group count. With head 2 and span 6 (rows
            // 2 to 7), three rows removed from 6 on cost min(8, 9) - 6 = 2, and the span becomes
            // 4. The head lies above the removed rows here, so the span stays at least 1.
            const int lost = qMin(g.head + g.span, row + count) - row;
            g.span -= lost;
        }
    }
    recountGroupsEnd();
    applySpans();
    applyGroups();
}

// The first row from the given one down whose text is exactly the same, case included; fixed rows
// are searched too when the start lies among them. A negative start means the top, and -1 means
// not found.
int StringGrid::findRow(int col, const QString& text, int from) const {
    for (int r = qMax(0, from); r < rowCount(); ++r) {
        if (cell(col, r) == text)
            return r;
    }
    return -1;
}

// A block past the table's edge makes the table grow to hold it. Older blocks that share a cell
// with the new one are split whole, so stored blocks do not overlap. Example: a block from row 2
// of height 3 ends at row 4 and sets m_mergesEnd to 5, so a next block from row 5 on skips the
// search.
void StringGrid::mergeCells(int col, int row, int width, int height) {
    if (col < 0 || row < 0 || width < 1 || height < 1)
        return;
    const QRect block(col, row, width, height);
    if (block.right() >= colCount() || block.bottom() >= rowCount())
        m_model->setSize(qMax(colCount(), block.right() + 1), qMax(rowCount(), block.bottom() + 1));
    // A report merges top down: below every block there is nothing to split.
    if (block.top() < m_mergesEnd)
        splitMergesWhere([&](const QRect& r) { return r.intersects(block); });
    // A block of one cell is not stored: merging 1 by 1 does no more than split what was there.
    if (width * height > 1) {
        m_merges.append(block);
        m_mergesEnd = qMax(m_mergesEnd, block.bottom() + 1);
        m_mergeOrderStale = true;
        // The view takes row before column and height before width, the other way round from the
        // QRect.
        m_view->setSpan(block.top(), block.left(), block.height(), block.width());
    }
}

// Any cell of the block will do, not only its top left one.
void StringGrid::splitCells(int col, int row) {
    splitMergesWhere([&](const QRect& r) { return r.contains(col, row); });
}

// Packs the kept blocks to the front in one pass and in their old order, telling the view of each
// one dropped. When nothing is dropped, the end and the lookup order stay valid and are left
// alone.
template <class Pred> void StringGrid::splitMergesWhere(Pred pred) {
    qsizetype kept = 0;
    for (qsizetype i = 0; i < m_merges.size(); ++i) {
        const QRect r = m_merges[i];
        if (pred(r)) {
            m_view->setSpan(r.top(), r.left(), 1, 1); // a one-cell span is the view's way to drop one
            continue;
        }
        m_merges[kept++] = r;
    }
    if (kept == m_merges.size())
        return;
    m_merges.resize(kept);
    recountMergesEnd();
}

void StringGrid::clearMerges() {
    m_merges.clear();
    recountMergesEnd();
    m_view->clearSpans();
}

// Adding a block can only move the end down, but after a removal the lowest block left must be
// looked for. The lookup order holds indexes into m_merges, so it is out of date after such a
// change as well.
void StringGrid::recountMergesEnd() {
    m_mergesEnd = 0;
    for (const QRect& r : std::as_const(m_merges))
        m_mergesEnd = qMax(m_mergesEnd, r.bottom() + 1);
    m_mergeOrderStale = true;
}

// The block a cell belongs to, or the cell alone as a block of 1 by 1, so callers need no special
// case. Rows below the last block are answered without a search; for others an order of the blocks
// by top row is built on the first call after a change and used until the next one.
QRect StringGrid::cellBlock(int col, int row) const {
    const QRect alone(col, row, 1, 1);
    if (row < 0 || row >= m_mergesEnd)
        return alone;
    if (m_mergeOrderStale) {
        m_mergeOrder.resize(m_merges.size());
        std::iota(m_mergeOrder.begin(), m_mergeOrder.end(), 0);
        // Indexes are sorted, not the blocks, so m_merges keeps the order in which they were
        // added.
        std::sort(m_mergeOrder.begin(), m_mergeOrder.end(),
                  [&](int a, int b) { return m_merges[a].top() < m_merges[b].top(); });
        m_mergeMaxHeight = 0;
        for (const QRect& r : std::as_const(m_merges))
            m_mergeMaxHeight = qMax(m_mergeMaxHeight, r.height());
        m_mergeOrderStale = false;
    }
    // Only blocks that start at most the tallest block's height above the row can hold it.
    auto it = std::upper_bound(m_mergeOrder.cbegin(), m_mergeOrder.cend(), row,
                               [&](int r, int i) { return r < m_merges[i].top(); });
    // Goes upwards from the lowest block that starts at or above the row. With a tallest block of
    // 3 and row 10, blocks from rows 10, 9 and 8 are tried; one from row 7 ends at row 9 at the
    // latest, and so does anything before it, so the search stops there.
    while (it != m_mergeOrder.cbegin()) {
        const QRect& r = m_merges[*--it];
        if (r.top() <= row - m_mergeMaxHeight)
            break;
        if (r.contains(col, row))
            return r;
    }
    return alone;
}

// True for the top left cell of a block and for a cell in no block; false for cells covered by
// another.
bool StringGrid::isBaseCell(int col, int row) const {
    return cellBlock(col, row).topLeft() == QPoint(col, row);
}

// The span counts the head row itself: head 2 with span 4 covers rows 2 to 5, and a next head from
// row 6 on is added without a search. A new group that overlaps older ones replaces them whole.
void StringGrid::addRowGroup(int headRow, int span) {
    if (headRow < 0 || span < 1)
        return;
    // A report adds its groups top down: below every group there is nothing to drop.
    if (headRow >= m_groupsEnd) {
        m_groups.append(RowGroup{headRow, span, true});
        m_groupsEnd = headRow + span;
        return;
    }
    const auto overlaps = [&](const RowGroup& g) {
        return g.head < headRow + span && headRow < g.head + g.span;
    };
    // Must be asked before the overlapping groups are erased, for their folded state goes with
    // them and their rows would stay hidden.
    const bool hidOthers = std::any_of(m_groups.begin(), m_groups.end(),
                                       [&](const RowGroup& g) { return overlaps(g) && !g.expanded; });
    m_groups.erase(std::remove_if(m_groups.begin(), m_groups.end(), overlaps), m_groups.end());
    m_groups.append(RowGroup{headRow, span, true});
    recountGroupsEnd();
    // A new group is open: only rows an overlapping folded group hid need showing again.
    if (hidOthers)
        applyGroups();
}

void StringGrid::recountGroupsEnd() {
    m_groupsEnd = 0;
    for (const RowGroup& g : m_groups)
        m_groupsEnd = qMax(m_groupsEnd, g.head + g.span);
}

void StringGrid::clearRowGroups() {
    m_groups.clear();
    m_groupsEnd = 0;
    applyGroups();
}

// The pointer leads into m_groups and holds only until that list next changes.
StringGrid::RowGroup* StringGrid::groupAt(int headRow) {
    for (RowGroup& g : m_groups) {
        if (g.head == headRow)
            return &g;
    }
    return nullptr;
}

// The head row stays in sight, for it is the row one clicks to unfold. Rows are cut off at the
// table's end, as a group may reach past it. An unknown head or an unchanged state does nothing
// and sends no signal.
void StringGrid::setGroupExpanded(int headRow, bool expanded) {
    RowGroup* g = groupAt(headRow);
    if (!g || g->expanded == expanded)
        return;
    g->expanded = expanded;
    {
        // The braces end the hold before the signal goes out, so its receivers find the header
        // updating again.
        const StringGridRowsHold hold(m_view);
        for (int r = g->head + 1; r < qMin(rowCount(), g->head + g->span); ++r)
            m_view->setRowHidden(r, !expanded);
    }
    Q_EMIT groupToggled(headRow, expanded);
}

// One hold spans all the groups, so the header repaints once at the end. Unlike the folding of a
// single group, this sends no groupToggled.
void StringGrid::setAllGroupsExpanded(bool expanded) {
    const StringGridRowsHold hold(m_view);
    const int rows = rowCount();
    for (RowGroup& g : m_groups) {
        if (g.expanded == expanded)
            continue;
        g.expanded = expanded;
        for (int r = g.head + 1; r < qMin(rows, g.head + g.span); ++r)
            m_view->setRowHidden(r, !expanded);
    }
}

bool StringGrid::isGroupExpanded(int headRow) const {
    for (const RowGroup& g : m_groups) {
        if (g.head == headRow)
            return g.expanded;
    }
    return false;
}

// A head row answers with itself; a row in no group gives -1.
int StringGrid::groupHeadOf(int row) const {
    for (const RowGroup& g : m_groups) {
        if (row >= g.head && row < g.head + g.span)
            return g.head;
    }
    return -1;
}

bool StringGrid::isRowShown(int row) const {
    return row >= 0 && row < rowCount() && !m_view->isRowHidden(row);
}

void StringGrid::applyGroups() {
    // Only rows whose state differs are touched: hiding a row costs the view far more than asking.
    const int rows = rowCount();
    // The wanted state of each row is worked out first and then compared with the view. A row in
    // no folded group is wanted visible, so one hidden in another way is shown again here.
    std::vector<bool> hidden(static_cast<size_t>(rows), false);
    for (const RowGroup& g : m_groups) {
        if (g.expanded)
            continue;
        for (int r = g.head + 1; r < qMin(rows, g.head + g.span); ++r)
            hidden[static_cast<size_t>(r)] = true;
    }
    const StringGridRowsHold hold(m_view);
    for (int r = 0; r < rows; ++r) {
        if (m_view->isRowHidden(r) != hidden[static_cast<size_t>(r)])
            m_view->setRowHidden(r, hidden[static_cast<size_t>(r)]);
    }
}

// Spans are dropped first, since blocks that have moved or gone would leave their old spans
// behind.
void StringGrid::applySpans() {
    m_view->clearSpans();
    for (const QRect& r : m_merges)
        m_view->setSpan(r.top(), r.left(), r.height(), r.width());
}

int StringGrid::colWidth(int col) const {
    return m_view->columnWidth(col);
}
void StringGrid::setColWidth(int col, int width) {
    m_view->setColumnWidth(col, width);
}
int StringGrid::rowHeight(int row) const {
    return m_view->rowHeight(row);
}
void StringGrid::setRowHeight(int row, int height) {
    m_view->setRowHeight(row, height);
}
int StringGrid::defaultRowHeight() const {
    return m_view->verticalHeader()->defaultSectionSize();
}
void StringGrid::setDefaultRowHeight(int height) {
    m_view->verticalHeader()->setDefaultSectionSize(height);
}
void StringGrid::setColHidden(int col, bool hidden) {
    m_view->setColumnHidden(col, hidden);
}
bool StringGrid::isColHidden(int col) const {
    return m_view->isColumnHidden(col);
}

// A negative maxRows measures all rows; otherwise the fixed rows come on top of it: 2 fixed rows
// and a maxRows of 100 read the first 102. The upper limit is applied last, so it wins where
// minWidth is larger. The measured texts are shared by all columns.
void StringGrid::autoSizeColumns(int minWidth, int maxWidth, int maxRows) {
    const int rows = maxRows < 0 ? rowCount() : qMin(rowCount(), fixedRows() + maxRows);
    // A report repeats its texts (dates, kinds, comments) down a column: each is measured once.
    QHash<QString, int> measured[2];
    for (int c = 0; c < colCount(); ++c)
        setColWidth(c, qMin(textsWidth(c, rows, minWidth, measured), maxWidth));
}

// Only ever widens: a column already wide enough for its texts, or for maxWidth, keeps its width.
void StringGrid::widenColumnToTexts(int col, int maxWidth) {
    if (col < 0 || col >= colCount())
        return;
    QHash<QString, int> measured[2];
    const int w = qMin(textsWidth(col, rowCount(), 0, measured), maxWidth);
    if (w > colWidth(col))
        setColWidth(col, w);
}

// The widest text of the rows asked for plus 10 pixels, and never less than minWidth. Cells merged
// across columns are passed over, as their text has more than this column to lie in. The two
// caches are apart, plain at 0 and bold at 1, because one text has a different width in each.
int StringGrid::textsWidth(int col, int rows, int minWidth, QHash<QString, int> (&measured)[2]) const {
    const QFontMetrics fm = m_view->fontMetrics();
    QFont boldFont = m_view->font();
    boldFont.setBold(true);
    const QFontMetrics bfm(boldFont);
    int w = minWidth;
    for (int r = 0; r < rows; ++r) {
        const QString& text = m_model->text(col, r);
        if (text.isEmpty() || cellBlock(col, r).width() > 1)
            continue;
        // A bold text is wider than the same text plain: measured as it is drawn.
        const bool bold = m_model->look(col, r).bold;
        QHash<QString, int>& cache = measured[bold ? 1 : 0];
        auto it = cache.constFind(text);
        if (it == cache.cend())
            it = cache.insert(text, (bold ? bfm : fm).horizontalAdvance(text));
        w = qMax(w, it.value() + 10);
    }
    return w;
}

void StringGrid::setColAlignment(int col, Qt::Alignment a) {
    m_model->setColumnAlignment(col, a);
}
Qt::Alignment StringGrid::colAlignment(int col) const {
    return m_model->columnAlignment(col);
}

void StringGrid::setCellAlignment(int col, int row, Qt::Alignment a) {
    m_model->setAlignment(col, row, a);
}

void StringGrid::setCellColor(int col, int row, const QColor& background) {
    m_model->setBackground(col, row, background);
}

void StringGrid::setCellFontColor(int col, int row, const QColor& color) {
    m_model->setForeground(col, row, color);
}

void StringGrid::setCellBold(int col, int row, bool bold) {
    m_model->setBold(col, row, bold);
}

void StringGrid::setFixedColor(const QColor& color) {
    m_model->setFixedColor(color);
    m_view->viewport()->update();
}

// Fixed rows stay in place and the rows below them are sorted; with fewer than two of those
// nothing happens, and the remembered sort column does not change either. Each key is made once,
// not anew for each comparison.
void StringGrid::sortByColumn(int col, Qt::SortOrder order) {
    const int first = fixedRows();
    const int n = rowCount() - first;
    if (col < 0 || col >= colCount() || n <= 1)
        return;
    QVector<SortKey> keys(n);
    for (int i = 0; i < n; ++i)
        keys[i] = sortKeyOf(cell(col, first + i));
    // order_[i] is the old place of the row that goes to place i: the values 30, 10, 20 sorted
    // upwards give 1, 2, 0.
    QVector<int> order_(n);
    std::iota(order_.begin(), order_.end(), 0);
    const auto less = [&](int a, int b) {
        const SortKey& x = keys[a];
        const SortKey& y = keys[b];
        if (x.kind != y.kind)
            return x.kind < y.kind;
        if (x.kind != 2)
            return x.number < y.number;
        return TextOrder::less(x.text, y.text, Qt::CaseInsensitive);
    };
    // The sort is stable, so equal rows keep their order. For descending the comparison is turned
    // round instead of the result, which would put equal rows back to front; kinds turn round too,
    // texts first and numbers last.
    if (order == Qt::AscendingOrder)
        std::stable_sort(order_.begin(), order_.end(), less);
    else
        std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) { return less(b, a); });
    // Read before the rows move, since the old position is what order_ can be searched for.
    const int cur = currentRow();
    const int curCol = currentCol();
    m_model->permuteRows(first, order_);
    // A group is a run of neighbouring rows, which a sort pulls apart; applyGroups then shows the
    // rows that folded groups had hidden.
    m_groups.clear();
    m_groupsEnd = 0;
    applyGroups();
    m_sortCol = col;
    m_sortOrder = order;
    // The selected record moves with its row.
    if (cur >= first) {
        // Finds where the old row went: with the order 1, 2, 0 a current row at old place 0 is now
        // at place 2. A current cell in the fixed rows has not moved and is left alone.
        const int newRow = first + static_cast<int>(order_.indexOf(cur - first));
        setCurrentCell(curCol, newRow);
    }
}

int StringGrid::currentCol() const {
    return m_view->currentIndex().isValid() ? m_view->currentIndex().column() : -1;
}
int StringGrid::currentRow() const {
    return m_view->currentIndex().isValid() ? m_view->currentIndex().row() : -1;
}

void StringGrid::setCurrentCell(int col, int row) {
    m_view->setCurrentIndex(m_model->index(row, col));
}

QVector<QPoint> StringGrid::selectedCells() const {
    QVector<QPoint> out;
    const QModelIndexList list = m_view->selectionModel()->selectedIndexes();
    out.reserve(list.size());
    for (const QModelIndex& i : list)
        out.append(QPoint(i.column(), i.row()));
    // The selection model gives its cells in no promised order; here they come row by row, from
    // left to right. In a point x is the column and y the row.
    std::sort(out.begin(), out.end(), [](const QPoint& a, const QPoint& b) {
        return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
    });
    return out;
}

// Right and bottom of a QRect are its last cells, not one past them, so they fit the selection's
// inclusive corners. The current cell does not move.
void StringGrid::selectRect(const QRect& cells, bool add) {
    const QItemSelection sel(m_model->index(cells.top(), cells.left()),
                             m_model->index(cells.bottom(), cells.right()));
    m_view->selectionModel()->select(sel,
                                     add ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect);
}

StringGridTable StringGrid::exportTable() const {
    StringGridTable t;
    t.colCount = colCount();
    t.rowCount = rowCount();
    t.fixedCols = fixedCols();
    t.fixedRows = fixedRows();
    t.cells.resize(t.rowCount);
    for (int r = 0; r < t.rowCount; ++r) {
        QStringList& row = t.cells[r];
        row.reserve(t.colCount);
        for (int c = 0; c < t.colCount; ++c)
            row.append(cell(c, r));
        t.rowHeights.append(rowHeight(r));
    }
    // A hidden column goes out with width 0, while its texts stay in the cells, so column numbers
    // and merges still match.
    for (int c = 0; c < t.colCount; ++c)
        t.colWidths.append(isColHidden(c) ? 0 : colWidth(c));
    t.merges = m_merges;
    t.defaultRowHeight = defaultRowHeight();
    return t;
}

// Orientation and margins are set before the painter begins, as the page rectangle that the layout
// reads depends on them. The answer is the number of pages, 0 when the printer cannot be started.
int StringGrid::print(QPrinter* printer) const {
    printer->setPageOrientation(m_print.orientation);
    printer->setPageMargins(m_print.marginsMm, QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(printer))
        return 0;
    const int pages = renderPages(&painter, printer);
    painter.end();
    return pages;
}

// The preview is painted by the same print as the paper, each time the dialog asks, so a table
// changed meanwhile shows as it is then. The dialog is returned without being shown, and belongs
// to the given parent or else to the grid.
QPrintPreviewDialog* StringGrid::createPrintPreview(QWidget* parent) {
    auto* dlg = new QPrintPreviewDialog(parent ? parent : this);
    dlg->printer()->setPageOrientation(m_print.orientation);
    connectGuarded(dlg, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { print(p); });
    return dlg;
}

// Lays the table out in screen pixels scaled to the page and paints it; answers the page count.
void StringGrid::setColumnPictures(int col, CellPicture picture) {
    // The view does not own its delegates, so the old one must be fetched before it is replaced.
    QAbstractItemDelegate* old = m_view->itemDelegateForColumn(col);
    if (picture) {
        // Stored as a copy before the original is moved into the delegate: the delegate draws on
        // the screen, the copy serves pictureAt when printing.
        m_pictures.insert(col, picture);
        m_view->setItemDelegateForColumn(col, new StringGridPictureDelegate(std::move(picture), this));
    } else {
        m_pictures.remove(col);
        m_view->setItemDelegateForColumn(col, nullptr);
    }
    // Only a delegate made by this grid is deleted, and only later, as the view may still be in
    // the midst of using it.
    if (old && old->parent() == this)
        old->deleteLater();
    m_view->viewport()->update();
}

QPixmap StringGrid::pictureAt(int col, int row) const {
    const auto it = m_pictures.constFind(col);
    return it == m_pictures.constEnd() ? QPixmap() : (*it)(col, row);
}

int StringGrid::renderPages(QPainter* painter, QPrinter* printer) const {
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    // Layout units are screen pixels of 1/96 inch; a printer of 1200 dots per inch takes 12.5 dots
    // for each.
    const double toDevice = printer->resolution() / 96.0;
    QVector<int> cols;
    for (int c = 0; c < colCount(); ++c) {
        if (!isColHidden(c))
            cols.append(c);
    }
    // The screen's widths, widened on paper where they cut a text and the page has room: a cell the screen
    // cuts can be widened there, not on paper. A cell of several lines asks for its widest word only.
    QVector<double> widths(colCount(), 0);
    {
        QVector<double> shown;
        QVector<double> needed(cols.size(), 0);
        QFont bold = font();
        bold.setBold(true);
        const QFontMetricsF plainM(font());
        const QFontMetricsF boldM(bold);
        for (int i = 0; i < cols.size(); ++i) {
            const int c = cols[i];
            shown.append(colWidth(c));
            // A column narrowed to a pixel is one the user put out of sight: not widened on paper.
            if (colWidth(c) <= 1)
                continue;
            for (int row = 0; row < rowCount(); ++row) {
                const QRect block = cellBlock(c, row);
                // Texts merged across columns do not ask this one column for width, and a block of
                // several rows is measured once, at its top row.
                if (block.width() != 1 || block.top() != row)
                    continue;
                if (const QPixmap pm = pictureAt(c, row); !pm.isNull())
                    needed[i] = qMax(needed[i], pm.width() + 8.0);
                const QString text = m_model->text(c, row);
                if (text.isEmpty())
                    continue;
                const QFontMetricsF& m = m_model->look(c, row).bold ? boldM : plainM;
                int h = 0;
                for (int rr = block.top(); rr <= block.bottom(); ++rr)
                    h += rowHeight(rr);
                double w = 0;
                // A cell less than two lines high shows one line and needs its whole text; a
                // higher one can wrap and needs only its longest word. With a line spacing of 16,
                // a height of 24 counts as one line and 40 as several.
                if (h < 2 * m.lineSpacing()) {
                    w = m.horizontalAdvance(text);
                } else {
                    static const QRegularExpression spaces(QStringLiteral("\\s+"));
                    for (const QString& word : text.split(spaces, Qt::SkipEmptyParts))
                        w = qMax(w, m.horizontalAdvance(word));
                }
                needed[i] = qMax(needed[i], w + 8);
            }
        }
        // For example, widths 100 and 200 with needs 160 and 240 on a page of 350: 50 is spare, 60
        // + 40 = 100 is lacking, so each gets half of its lack, 130 and 220.
        shown = widenedForPaper(shown, needed, page.width() / toDevice);
        for (int i = 0; i < cols.size(); ++i)
            widths[cols[i]] = shown[i];
    }
    double total = 0;
    for (double w : widths)
        total += w;
    // The scale is only ever made smaller: at 12.5 dots a pixel, a table 1000 wide needs 12500
    // dots; on 9000 it is scaled by 9 instead. Narrow tables are not blown up to the page.
    double scale = toDevice;
    if (m_print.fitToPageWidth && total * toDevice > page.width() && total > 0)
        scale = page.width() / total;
    // The page in layout units, after the scale is known: a smaller scale makes it wider and also
    // higher, so more rows fit.
    const double pageW = page.width() / scale;
    const double pageH = page.height() / scale;
    const QFontMetrics fm(font());
    const int lineH = fm.height() + 4;
    // The page is laid out in screen pixels and scaled onto the paper: a font in points is sized as on the
    // screen, not by the printer's resolution, which the scale already holds.
    const double screenPoints = double(logicalDpiY()) / painter->device()->logicalDpiY();
    const auto onPaper = [&](QFont f) {
        // On a screen of 96 and a printer of 1200 dots per inch, 10 points become 0.8, which the
        // scale of 12.5 brings back to 10. A font set in pixels has no point size and is left
        // alone, since the scale alone sizes it.
        if (f.pointSizeF() > 0)
            f.setPointSizeF(f.pointSizeF() * screenPoints);
        return f;
    };
    const double headerH = m_print.pageHeader.isEmpty() ? 0 : lineH;
    const double footerH = m_print.pageFooter.isEmpty() ? 0 : lineH;

    // One entry more than there are columns, so the right edge of the last can be read like any
    // other. Hidden columns have width 0, so a block across them is only as wide as its visible
    // part.
    QVector<double> colX(colCount() + 1, 0);
    {
        double x = 0;
        for (int c = 0; c < colCount(); ++c) {
            colX[c] = x;
            x += widths[c];
        }
        colX[colCount()] = x;
    }
    // A row is as tall on paper as the lines its cells wrap into need, where the screen's height holds fewer
    // (a column the page could not widen enough): drawn in the screen's height they ran over their neighbours.
    // A word wider than its column takes lines too: nothing printed is cut.
    QVector<double> heights(rowCount());
    // A cell no taller than half a page, so that a row and the fixed rows above it fit one.
    int pageLines = 1;
    {
        QFont boldFont = font();
        boldFont.setBold(true);
        const QFontMetricsF plainM(font());
        const QFontMetricsF boldM(boldFont);
        // Half of what header, footer and title leave, in lines of the bold font: on a height of
        // 1000 with bands of 20 and a spacing of 16, (1000 - 80) / 2 / 16 gives 28 lines. It must
        // be at least 1, for wrappedForPaper takes 0 as no limit.
        pageLines = std::max(1, int((pageH - headerH - footerH - lineH * 2) / 2 / boldM.lineSpacing()));
        for (int row = 0; row < rowCount(); ++row) {
            heights[row] = rowHeight(row);
            for (int c : cols) {
                const QRect block = cellBlock(c, row);
                const QString text = m_model->text(c, row);
                // Only the base cell holds the text to measure, and a block over several rows
                // makes none of them taller.
                if (block.topLeft() != QPoint(c, row) || block.height() != 1 || text.isEmpty())
                    continue;
                const bool bold = m_model->look(c, row).bold;
                const QFontMetricsF& metrics = bold ? boldM : plainM;
                // The 6 is the 3 on each side that drawRow leaves free; if the two differed, the
                // text would wrap into other lines than were measured here. The 2 added to the
                // height below is likewise its 1 above and 1 below.
                const double width = colX[qMin(block.right() + 1, colCount())] - colX[c] - 6;
                const QString lines = wrappedForPaper(bold ? boldFont : font(), text, width, pageLines);
                const QRectF needs = metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::AlignLeft, lines);
                heights[row] = qMax(heights[row], needs.height() + 2);
            }
        }
    }
    // Page breaks first, so the footer can tell the page count.
    QVector<QPair<int, int>> pageRows; // [first, last) of the non-fixed rows
    const double fixedH = [&] {
        double h = 0;
        for (int r = 0; r < fixedRows(); ++r)
            h += heights[r];
        return h;
    }();
    int r = fixedRows();
    bool firstPage = true;
    // Runs at least once, so a table without rows below the fixed ones still gives a page with its
    // title and headings.
    do {
        double y = headerH + (firstPage && !m_print.title.isEmpty() ? lineH * 2 : 0);
        if (firstPage || m_print.repeatFixedRows)
            y += fixedH;
        const int start = r;
        // A page takes its first row even when that is too tall, or the loop would never get past
        // it. With room for 100 and rows of 40, two rows make 80, a third would make 120 and
        // starts the next page.
        while (r < rowCount() && (y + heights[r] <= pageH - footerH || r == start)) {
            y += heights[r];
            ++r;
        }
        pageRows.append({start, r});
        firstPage = false;
    } while (r < rowCount());

    // Paints the cells whose block starts in this row, with y as its top edge; a block over
    // several rows is painted at once in the height of them all.
    const auto drawRow = [&](int row, double y) {
        for (int c : cols) {
            const QRect block = cellBlock(c, row);
            if (block.topLeft() != QPoint(c, row))
                continue; // drawn with its base cell
            double h = 0;
            for (int rr = block.top(); rr <= block.bottom(); ++rr)
                h += heights[rr];
            const QRectF rect(colX[c], y, colX[qMin(block.right() + 1, colCount())] - colX[c], h);
            const StringGridCellLook& sc = m_model->look(c, row);
            const QModelIndex idx = m_model->index(row, c);
            // The background is asked of the model's data, not of the cell's own look, so it is
            // whatever the model answers for that cell.
            const QVariant bg = m_model->data(idx, Qt::BackgroundRole);
            if (bg.isValid())
                painter->fillRect(rect, bg.value<QBrush>());
            if (m_print.gridLines) {
                painter->setPen(Qt::gray);
                painter->drawRect(rect);
            }
            painter->setPen(sc.foreground.isValid() ? sc.foreground : QColor(Qt::black));
            QFont f = font();
            f.setBold(sc.bold);
            painter->setFont(onPaper(f));
            // The cell's own alignment goes before its column's.
            const Qt::Alignment a = sc.alignment ? *sc.alignment : colAlignment(c);
            const QRectF room = rect.adjusted(3, 1, -3, -1);
            // Wrapped as the row's height was measured: a word wider than its cell breaks between its
            // characters, where clipped a right-aligned amount would lose its leading digits.
            const QString lines = wrappedForPaper(f, m_model->text(c, row), room.width(), pageLines);
            painter->drawText(room, static_cast<int>(a), lines);
            // The page is in screen pixels: the picture keeps the size it has on the screen.
            if (const QPixmap pm = pictureAt(c, row); !pm.isNull()) {
                // A picture for a dense screen holds more pixels than it shows: 32 pixels at a
                // ratio of 2 are drawn 16 wide, while the source rectangle still covers all 32.
                const QSizeF size = QSizeF(pm.size()) / pm.devicePixelRatio();
                const QRectF at(rect.center() - QPointF(size.width() / 2, size.height() / 2), size);
                painter->drawPixmap(at, pm, QRectF(pm.rect()));
            }
        }
    };

    for (int p = 0; p < pageRows.size(); ++p) {
        // The printer opens the first page with the painter, so a new one is asked for only
        // between pages.
        if (p > 0)
            printer->newPage();
        // Scaling multiplies what is already set: without the save and restore around each page, a
        // scale of 9 would be 81 on the second.
        painter->save();
        painter->scale(scale, scale);
        painter->setFont(onPaper(font()));
        double y = 0;
        if (!m_print.pageHeader.isEmpty()) {
            painter->drawText(QRectF(0, 0, pageW, lineH), Qt::AlignLeft | Qt::AlignVCenter,
                              m_print.pageHeader);
            y += headerH;
        }
        if (p == 0 && !m_print.title.isEmpty()) {
            QFont tf = font();
            tf.setBold(true);
            tf.setPointSizeF(tf.pointSizeF() * 1.3);
            painter->setFont(onPaper(tf));
            painter->drawText(QRectF(0, y, pageW, lineH * 2), Qt::AlignHCenter | Qt::AlignVCenter,
                              m_print.title);
            y += lineH * 2;
        }
        // The same condition as in the page breaks above, as are those for title and header; if
        // they differed, rows would run into the footer or leave a gap.
        if (p == 0 || m_print.repeatFixedRows) {
            for (int fr = 0; fr < fixedRows(); ++fr) {
                drawRow(fr, y);
                y += heights[fr];
            }
        }
        for (int row = pageRows[p].first; row < pageRows[p].second; ++row) {
            drawRow(row, y);
            y += heights[row];
        }
        if (!m_print.pageFooter.isEmpty()) {
            QString text = m_print.pageFooter;
            // The page number counts from 1 and the total is known since the breaks were made
            // first: "%p / %n" on the second of five pages prints "2 / 5".
            text.replace(QLatin1String("%p"), QString::number(p + 1));
            text.replace(QLatin1String("%n"), QString::number(pageRows.size()));
            // The cells painted before leave their own pen and font behind, so both are set again.
            painter->setPen(Qt::black);
            painter->setFont(onPaper(font()));
            // Placed from the bottom edge, in the strip the page breaks kept free, however few
            // rows the page has.
            painter->drawText(QRectF(0, pageH - lineH, pageW, lineH), Qt::AlignLeft | Qt::AlignVCenter, text);
        }
        painter->restore();
    }
    return static_cast<int>(pageRows.size());
}

} // namespace ravel

#include "moc_StringGrid.cpp"
