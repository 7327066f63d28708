/*
 * Joins a table view, its header, a footer and an optional frozen view into one grid over a
 * ClientDataSet. The data set holds the current row: a move in the view is passed on to it, its
 * own moves come back through followDataSetRow, and m_syncing keeps the two from answering each
 * other. Sort keys and title filters are kept in the model and handed to the features object,
 * which applies them. A model reset passes two handlers, one saving widths and order, the other
 * restoring them through applyColumnGeometry. Changes of a column's width, place or visibility end
 * in relayoutColumns, so that the frozen part and the filter cells follow.
 */
#include "platform/ui/grid/DataGrid.h"

#include "platform/data/ShownSum.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/grid/CellTyping.h"
#include "platform/ui/grid/DataGridFooter.h"
#include "platform/ui/grid/DataGridFrozenView.h"
#include "platform/ui/grid/DataGridHeader.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace ravel {

// Named, not file-local: a field of DataGridFilterCell, which the grid's header declares.
class DataGridFilterCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Runs before the list opens, so the filter cell can fill it with the values of that moment
    // instead of keeping a list up to date.
    std::function<void()> beforePopup;
    void showPopup() override {
        if (beforePopup)
            beforePopup();
        QComboBox::showPopup();
    }
};

namespace {

// The margins of a cell's text and its grid line, beside the text a fitted column shows.
constexpr int CellPadding = 12;
// The rows a column is fitted to: from the top row of the view, those it shows, a screenful at most.
constexpr int FitRows = 50;

// The operator menu is built by walking this array, so the order here is the order the user sees.
const FilterOperator kMenuOps[] = {
    FilterOperator::Equal, FilterOperator::NotEqual,       FilterOperator::Greater,
    FilterOperator::Less,  FilterOperator::GreaterOrEqual, FilterOperator::LessOrEqual,
    FilterOperator::Like,  FilterOperator::NotLike,        FilterOperator::In,
    FilterOperator::NotIn, FilterOperator::IsNull,         FilterOperator::IsNotNull,
};

} // namespace

/// One cell of the title-filter row: an operator menu and the value editor with its drop-down.
class DataGridFilterCell : public QWidget {
public:
    // The cell holds no filter of its own. Enter in the editor, a value picked from the list and
    // an operator from the menu all lead to commit, which writes the grid's column filter; an
    // operator still lacking its operand is the one case that waits.
    DataGridFilterCell(DataGrid* grid, int column, QWidget* parent)
        : QWidget(parent), m_grid(grid), m_col(column) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_op = new QToolButton(this);
        m_op->setText(QStringLiteral("…"));
        m_op->setAutoRaise(true);
        m_op->setPopupMode(QToolButton::InstantPopup);
        // Keeps the button out of the Tab order.
        m_op->setFocusPolicy(Qt::NoFocus);
        auto* menu = new QMenu(m_op);
        for (FilterOperator op : kMenuOps) {
            menu->addAction(filterOperatorText(op), this, [this, op] { chooseOperator(op); });
        }
        m_op->setMenu(menu);
        m_edit = new DataGridFilterCombo(this);
        m_edit->setEditable(true);
        // By default a combo box adds the text typed to its list on Enter; this list is to hold
        // what filterValues gives and nothing else.
        m_edit->setInsertPolicy(QComboBox::NoInsert);
        // With the size policy below, the size hint rests on this length and not on the longest
        // item, so a long value in the list does not ask for a wide cell.
        m_edit->setMinimumContentsLength(1);
        m_edit->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        m_edit->beforePopup = [this] { fillList(); };
        layout->addWidget(m_op);
        layout->addWidget(m_edit, 1);
        connectGuarded(m_edit->lineEdit(), &QLineEdit::returnPressed, this,
                       [this] { commit(m_edit->currentText()); });
        connectGuarded(m_edit, &QComboBox::activated, this, [this](int index) {
            const QString item = m_edit->itemText(index);
            if (item == QLatin1String("-"))
                return;
            // A picked value is meant exactly, so it is given the equality operator: picking Oak
            // commits "=Oak". Text typed by hand goes in as it stands, and the parse reads any
            // operator in it.
            commit(QLatin1Char('=') + item);
        });
    }

    // Set again, the same text would move the cursor of a user typing in it and tell of a change.
    void showText(const QString& text) {
        if (m_edit->currentText() == text)
            return;
        const QSignalBlocker block(m_edit);
        m_edit->setEditText(text);
    }
    DataGridFilterCombo* combo() const { return m_edit; }
    void fillList() {
        const QString text = m_edit->currentText();
        // Clearing an editable combo box empties its text, and the first item added becomes the
        // current one and puts its own text there. What the user typed is therefore taken first
        // and put back last, with no item current.
        const QSignalBlocker block(m_edit);
        m_edit->clear();
        for (const QString& item : m_grid->filterValues(m_col)) {
            if (item == QLatin1String("-"))
                m_edit->insertSeparator(m_edit->count());
            else
                m_edit->addItem(item);
        }
        m_edit->setCurrentIndex(-1);
        m_edit->setEditText(text);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // The Enter that applies a condition ends here: passed on, the grid would open its current row.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            event->accept();
        else
            QWidget::keyPressEvent(event);
    }

private:
    // The cell ends up showing what the grid holds, not what was typed: parsing may spell the
    // condition in another way, and a condition the data set refuses is replaced by the one that
    // was there before.
    void commit(const QString& text) {
        m_grid->setFilterText(m_col, text);
        showText(m_grid->filterText(m_col));
    }
    // Changes the operator of what stands in the editor now, even if it was not applied yet. The
    // new filter is built from the first operand alone, so a second condition in the text is
    // dropped, and the two null tests take no operand at all.
    void chooseOperator(FilterOperator op) {
        const Field* f = m_grid->columnField(m_col);
        DataGridFilter cur =
            DataGridFilter::parse(m_edit->currentText(), f ? f->dataType() : FieldType::String);
        DataGridFilter next;
        next.op1 = op;
        if (op != FilterOperator::IsNull && op != FilterOperator::IsNotNull)
            next.operand1 = cur.operand1;
        // An operator that needs an operand and has none is only written into the editor, with a
        // space after it and the focus behind it. The column's filter stays as it was until Enter
        // commits the finished text.
        if (next.operand1.isEmpty() && op != FilterOperator::IsNull && op != FilterOperator::IsNotNull) {
            showText(filterOperatorText(op) + QLatin1Char(' '));
            m_edit->setFocus();
            return;
        }
        commit(next.toText());
    }

    DataGrid* m_grid;
    int m_col;
    QToolButton* m_op;
    DataGridFilterCombo* m_edit;
};

// The order of the steps matters: the header is in place before the view gets its model, and the
// footer is made from that same header, so its cells can line up with the columns.
DataGrid::DataGrid(QWidget* parent) : QWidget(parent) {
    m_model = new DataSetModel(this);
    m_view = new DataGridView(this);
    m_header = new DataGridHeader(m_view);
    m_header->setSectionsMovable(true);
    m_header->setStretchLastSection(false);
    m_view->setHorizontalHeader(m_header);
    m_view->setModel(m_model);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have this one height, and fitRows and sizeHint count with it. A font 16 pixels high
    // gives rows of 22.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setWordWrap(false);
    m_view->setTextElideMode(Qt::ElideRight);
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    // Of several event filters on one object, the one installed last runs first. The typing
    // watcher therefore sees the viewport's events before this grid does, and it returns false so
    // that they still arrive here.
    m_typing = new CellTyping(m_model, this);
    m_typing->watch(m_view);

    m_footer = new DataGridFooter(m_header, this);
    m_footer->setTextFunction([this](int col, int row) { return footerText(col, row); });
    m_footer->setTipFunction([this](int col, int row) { return footerTip(col, row); });
    // A footer cell is aligned as the first row of its column is. With no rows, or a row that
    // names no alignment, the field decides, and a column without a field goes to the left.
    m_footer->setAlignFunction([this](int col) {
        const QVariant a = m_model->rowCount() > 0
                               ? m_model->data(m_model->index(0, col), Qt::TextAlignmentRole)
                               : QVariant();
        if (a.isValid())
            return a.value<Qt::Alignment>();
        const Field* f = m_model->field(col);
        return f ? f->alignment() : Qt::Alignment(Qt::AlignLeft);
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);
    setFocusProxy(m_view);
    updateFooterOffset();

    connectGuarded(m_header, &DataGridHeader::titleClicked, this, &DataGrid::onTitleClicked);
    connect(m_model, &DataSetModel::currentRowChanged, this, &DataGrid::followDataSetRow);
    connect(m_model, &DataSetModel::contentChanged, this, [this] {
        // Nothing is added up here: the flag makes the next footerValue call empty its cache, so
        // many changes before one paint cost one calculation.
        m_footerDirty = true;
        m_footer->update();
    });
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // The reset takes the current cell with it; followDataSetRow uses this column to put the
        // user back where he was.
        m_columnBeforeReset = m_view->currentIndex().isValid() ? m_view->currentIndex().column() : -1;
        m_savedWidths.clear();
        m_savedOrder.clear();
        // When the header does not match the columns, both lists stay empty, and
        // applyColumnGeometry then starts from the column definitions.
        if (m_header->count() != columnCount())
            return;
        for (int c = 0; c < columnCount(); ++c) {
            // The counter serves in two senses: as a logical column for the width and as a place
            // on the screen for the order. An order of 2, 0, 1 means that column 2 stands
            // leftmost.
            m_savedWidths.append(m_header->sectionSize(c));
            m_savedOrder.append(m_header->logicalIndex(c));
        }
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        enableFilterCells();
        m_footer->update();
        // The rectangle is kept as screen positions and row numbers, which after a reset may mean
        // quite different cells.
        m_rect = QRect();
        m_rectAnchor = QPoint(-1, -1);
        // Columns are fitted to rows that were read, not to those a filter or a sort shows next: widths
        // that changed with every letter typed into a title filter would make the columns jump. A fit that
        // saw no rows waits for the first reset that shows some.
        const ClientDataSet* ds = dataSet();
        const bool cameAnew = !ds || ds->rowsVersion() != m_fittedRows;
        applyColumnGeometry(cameAnew);
        if (ds && cameAnew && m_model->rowCount() > 0)
            m_fittedRows = ds->rowsVersion();
        // Other rows shown have other totals, which may be wider than those the columns were fitted to:
        // they are worked out and measured once, after the filter or sort, and the footer's paint reads
        // them from the cache.
        if (!cameAnew && m_footerRows > 0 && !m_footersToFit) {
            // Set until the queued call has run, so that several resets in a row, such as one per
            // letter typed, lead to a single measuring.
            m_footersToFit = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_footersToFit = false;
                    fitFooters();
                },
                Qt::QueuedConnection);
        }
    });
    // A list filled row by row after the grid was made: each row is added blank, then given its values.
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { widenToRows(first, last); });
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) { widenToRows(from.row(), to.row()); });
    // Must come after setModel, which gives the view a new selection model; a connection made
    // earlier would hang on the old one. While setCurrentRow runs, m_syncing makes
    // followDataSetRow return at once, so currentRowChanged is sent from here and not a second
    // time from there.
    connectGuarded(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                   [this](const QModelIndex& cur) {
                       if (m_syncing || !cur.isValid())
                           return;
                       ClientDataSet* ds = dataSet();
                       if (ds && ds->currentRow() != cur.row()) {
                           // Whatever a row change's handler throws, the grid goes on following the cursor.
                           const QScopedValueRollback syncing(m_syncing, true);
                           try {
                               ds->setCurrentRow(cur.row());
                           } catch (const DataSetError&) {
                               // A pending edit that cannot be posted keeps the dataset where it was.
                           }
                       }
                       Q_EMIT currentRowChanged(cur.row());
                   });
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // Any selection but the one a drag makes replaces the rectangle.
        if (!m_selectingRect)
            m_rect = QRect();
        Q_EMIT selectionChanged();
    });
    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid())
            Q_EMIT rowActivated(i.row());
    });
    const auto relayout = [this] { relayoutColumns(); };
    // A resize that did not go through resizeSection is taken as the user dragging a title edge:
    // the width becomes his, and later fits leave that column alone. The range check is needed
    // because m_widthFixed may lag behind the header while columns are being replaced.
    connect(m_header, &QHeaderView::sectionResized, this, [this](int logical) {
        if (!m_resizing && logical >= 0 && logical < m_widthFixed.size())
            m_widthFixed[logical] = true;
    });
    connect(m_header, &QHeaderView::sectionResized, this, relayout);
    connect(m_header, &QHeaderView::sectionMoved, this, relayout);
    connect(m_header, &QHeaderView::geometriesChanged, this, relayout);
    // The filter cells are child widgets placed by viewport coordinates, so a scroll does not
    // carry them along; they have to be placed again.
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        layoutFilterCells();
        m_footer->update();
    });
}

DataGrid::~DataGrid() {
    // The filter cells die with the header; nothing may lay them out on the way.
    m_header->disconnect(this);
    m_view->horizontalScrollBar()->disconnect(this);
    m_model->disconnect(this);
    // Before the frozen view goes, because the cells of frozen columns are children of its title
    // row. They would die with it, and this loop would delete them a second time.
    qDeleteAll(m_filterCells);
    m_filterCells.clear();
    // Its viewport passes this grid's filter while the view dies: it must no longer count as the grid's.
    delete std::exchange(m_frozen, nullptr);
}

// The default features are fetched at the first call that needs them. The cast lets const methods
// do that too, so m_features may still be null until then and is best read through this method.
DataGridFeatures& DataGrid::features() const {
    if (!m_features)
        const_cast<DataGrid*>(this)->m_features = DataGridFeatures::defaultFeatures();
    return *m_features;
}

void DataGrid::setDataSet(ClientDataSet* ds) {
    // The features object hears of the closing while dataSet() still gives the old data set.
    // Setting the same one again does not count as closing it.
    if (dataSet() && dataSet() != ds)
        features().datasetClosed(*this);
    // Also done when the same data set is set again, as the connections made below would otherwise
    // exist twice.
    if (ClientDataSet* old = dataSet())
        disconnect(old, nullptr, this, nullptr);
    // The highest number stands for "not fitted yet": it differs from the version of the rows to
    // come, so their reset fits the columns.
    m_fittedRows = ~quint64(0);
    // Columns made from the fields come before the rows: the rows then make the grid's one reset.
    if (ds && m_model->columns().isEmpty()) {
        setColumns(DataSetModel::fieldColumns(ds));
        // setColumns clears this flag, since columns given by a caller are not the grid's own; it
        // has to be set after the call.
        m_autoColumns = true;
    }
    if (ds) {
        connect(ds, &ClientDataSet::stateChanged, this, [this] {
            if (dataSet() && !dataSet()->active())
                features().datasetClosed(*this);
        });
        // Columns the grid made itself follow the fields when the dataset reopens with others. Connected
        // before the model hears of the new rows, so that new columns and the rows make one reset.
        connect(ds, &ClientDataSet::dataReset, this, [this] {
            if (!m_autoColumns || !dataSet())
                return;
            QStringList shown;
            for (int f = 0; f < dataSet()->fieldCount(); ++f) {
                if (dataSet()->field(f)->visible())
                    shown.append(dataSet()->field(f)->fieldName());
            }
            QStringList current;
            for (const DataGridColumn& c : m_model->columns())
                current.append(c.fieldName);
            // Columns are replaced only when the names or their order differ. Reopening with the
            // same fields therefore keeps the widths and the order the user has given them. The
            // flag is set again because setFieldColumns clears it.
            if (shown != current) {
                setFieldColumns();
                m_autoColumns = true;
            }
        });
    }
    m_model->setDataSet(ds);
    enableFilterCells();
    m_footerDirty = true;
    // Comes last, as followDataSetRow checks the row against the rows the model has by now.
    // Without a data set it reports row -1.
    followDataSetRow(ds ? ds->currentRow() : -1);
}

// --- columns ---------------------------------------------------------------------------------------------

void DataGrid::setColumns(const QVector<DataGridColumn>& columns) {
    m_autoColumns = false;
    // Set before the model changes: if the change resets the model, the reset handler runs
    // applyColumnGeometry within this call, and with an equal number of columns it would lay the
    // old widths on the new columns.
    m_columnsReplaced = true;
    m_model->setColumns(columns);
    columnsReplaced();
}

void DataGrid::setFieldColumns() {
    m_autoColumns = false;
    m_columnsReplaced = true;
    m_model->setFieldColumns();
    columnsReplaced();
}

void DataGrid::columnsReplaced() {
    // The cells are made first, because applyColumnGeometry ends by laying them out.
    rebuildFilterCells();
    applyColumnGeometry();
    // Rows shown keep their place while their columns are replaced, but the current cell went with its
    // column: the grid takes the data set's row again.
    m_rect = QRect();
    m_rectAnchor = QPoint(-1, -1);
    if (m_model->rowCount() > 0 && !m_view->currentIndex().isValid())
        followDataSetRow(dataSet() ? dataSet()->currentRow() : -1);
}

int DataGrid::addColumn(const DataGridColumn& column) {
    // From here the columns belong to the caller, and a data set reopened with other fields no
    // longer replaces them.
    m_autoColumns = false;
    const int i = m_model->addColumn(column);
    rebuildFilterCells();
    applyColumnGeometry();
    return i;
}

void DataGrid::setColumn(int i, const DataGridColumn& column) {
    if (i < 0 || i >= columnCount())
        return;
    const int oldWidth = m_model->column(i).width;
    m_model->setColumn(i, column);
    m_header->setSectionHidden(i, !column.visible);
    // Only a width that differs from the one defined before is applied, and it then counts as
    // fixed. A caller who changes some other property and passes the width back unchanged does not
    // undo what the user has dragged.
    if (column.width > 0 && column.width != oldWidth)
        setColumnWidth(i, column.width);
    // There are no cells while the filter row is off. The new filter is only shown here; the rows
    // change when applyFilter runs.
    if (i < m_filterCells.size())
        m_filterCells[i]->showText(column.filter.toText());
    relayoutColumns();
}

void DataGrid::setColumnReadOnly(int i, bool on) {
    if (i >= 0 && i < columnCount())
        m_model->setColumnReadOnly(i, on);
}

void DataGrid::setColumnTitleColor(int i, const QColor& color) {
    if (i < 0 || i >= columnCount())
        return;
    m_model->setColumnTitleColor(i, color);
    if (m_frozen && m_frozen->titles())
        m_frozen->titles()->viewport()->update();
}

// The width is the largest of the title with its marker, the widest cell text among the rows in
// sight and the widest footer. With a title of 60 pixels and a widest cell of 100, the title asks
// for 84 and the cell for 112, so the column gets 112, plus whatever cellRoom adds to the cell.
int DataGrid::fittedWidth(int column) const {
    const QFontMetrics fm = m_view->fontMetrics();
    constexpr int titleExtra = 24; // the sort marker beside the title
    const QString title = m_model->caption(column);
    int width = shapedTextWidth(fm, title) + titleExtra;
    if (m_model->column(column).titleBold) {
        QFont bold = m_view->font();
        bold.setBold(true);
        // Measured afresh, since the cached widths belong to the view's plain font.
        width = QFontMetrics(bold).horizontalAdvance(title) + titleExtra;
    }
    if (m_model->isCheckColumn(column)) {
        width = qMax(width, style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, m_view) + CellPadding);
    } else {
        // rowAt gives -1 when there is no row at the top, hence the lower bound. The loop stops
        // early once the limit is reached, because no further text could make the column wider.
        const int first = qMax(0, m_view->rowAt(0));
        const int last = qMin(m_model->rowCount(), first + fitRows());
        for (int r = first; r < last && width < MaxFittedWidth; ++r)
            width =
                qMax(width, cellTextWidth(fm, r, column) + CellPadding + m_model->column(column).cellRoom);
        width = qMax(width, footersWidth(column));
    }
    // Even an empty column keeps room for about four characters: with an average character of 7
    // pixels that is 40.
    return qBound(fm.averageCharWidth() * 4 + CellPadding, width, MaxFittedWidth);
}

int DataGrid::fitRows() const {
    // A grid not shown yet has no height of its own: a screenful is what it will most likely show.
    if (!m_view->isVisible())
        return FitRows;
    const int rowHeight = qMax(1, m_view->verticalHeader()->defaultSectionSize());
    // The extra row is the one cut off at the bottom edge: a viewport of 220 pixels with rows of
    // 22 gives 11. The bounds keep the answer between one row and a screenful.
    return qBound(1, m_view->viewport()->height() / rowHeight + 1, FitRows);
}

// Both width caches hold pixels of the view's font, so a change of font empties them. The two
// measuring methods call this before they read a cache, and the metrics passed to them must be
// those of the view's font.
void DataGrid::followViewFont() const {
    if (m_advanceFont == m_view->font())
        return;
    m_advanceFont = m_view->font();
    m_advances.clear();
    m_shapedWidths.clear();
}

// Adds up the widths of single characters, each measured once and kept in a table where -1 means
// not measured yet. For "aab" the font is asked twice at most, and not at all for later texts of
// the same letters. This makes measuring many cells cheap. A character at or beyond the table's
// 0x500 entries drops the sum begun and has the whole text measured by the font.
int DataGrid::plainTextWidth(const QFontMetrics& fm, const QString& text) const {
    constexpr int cached = 0x500;
    followViewFont();
    if (m_advances.empty())
        m_advances.assign(cached, -1);
    int sum = 0;
    for (const QChar c : text) {
        if (c.unicode() >= cached)
            return fm.horizontalAdvance(text);
        int& a = m_advances[c.unicode()];
        if (a < 0)
            a = fm.horizontalAdvance(c);
        sum += a;
    }
    return sum;
}

// Measures the text as a whole and remembers it by its wording. Used for titles and footers, whose
// texts come back again and again; past 4096 entries the cache is emptied in one go, so changing
// totals cannot make it grow without end.
int DataGrid::shapedTextWidth(const QFontMetrics& fm, const QString& text) const {
    followViewFont();
    if (m_shapedWidths.size() > 4096)
        m_shapedWidths.clear();
    const auto it = m_shapedWidths.constFind(text);
    if (it != m_shapedWidths.constEnd())
        return it.value();
    const int width = fm.horizontalAdvance(text);
    m_shapedWidths.insert(text, width);
    return width;
}

int DataGrid::cellTextWidth(const QFontMetrics& fm, int row, int column) const {
    const QString text = m_model->cellText(row, column);
    if (text.isEmpty())
        return 0;
    // Bold rows go round the cache, which knows the plain font only.
    if (m_model->rowBold(row)) {
        QFont bold = m_view->font();
        bold.setBold(true);
        return QFontMetrics(bold).horizontalAdvance(text);
    }
    return plainTextWidth(fm, text);
}

// Asking for the width works the totals out through footerText; they stay in the footer cache, so
// the paint that follows finds them ready. A column without footers gives 0 and so has no say in
// the caller's maximum.
int DataGrid::footersWidth(int column) const {
    if (m_model->column(column).footers.isEmpty())
        return 0;
    // A total is wider than the figures it adds up.
    const QFontMetrics fm = m_view->fontMetrics();
    int width = 0;
    for (int row = 0; row < m_footerRows; ++row)
        width = qMax(width, shapedTextWidth(fm, footerText(column, row)) + CellPadding);
    return width;
}

void DataGrid::fitFooters(int only) {
    if (m_footerRows <= 0 || m_widthFixed.size() != columnCount())
        return;
    // A negative argument goes through all columns, any other through that one alone: 3 runs from
    // 3 to below 4. Columns are only widened here, and those with a fixed width are left out.
    for (int c = only < 0 ? 0 : only; c < (only < 0 ? columnCount() : only + 1); ++c)
        if (!m_widthFixed[c] && m_model->column(c).visible)
            if (const int fitted = qMin(footersWidth(c), int(MaxFittedWidth));
                fitted > m_header->sectionSize(c))
                resizeSection(c, fitted);
}

void DataGrid::widenToRows(int first, int last) {
    if (m_widthFixed.size() != columnCount())
        return;
    // Rows past the first screenful cost one comparison each.
    const int top = qMax(0, m_view->rowAt(0));
    // Cuts the changed rows down to those in sight. With row 0 on top and 11 rows fitted, a row
    // inserted at 500 gives a range from 500 to 10, which is empty, and nothing is measured.
    first = qMax(first, top);
    last = qMin(last, top + fitRows() - 1);
    if (first > last)
        return;
    const QFontMetrics fm = m_view->fontMetrics();
    for (int c = 0; c < columnCount(); ++c) {
        if (m_widthFixed[c] || !m_model->column(c).visible || m_model->isCheckColumn(c))
            continue;
        // Starts from the present width, so a shorter text does not make the column narrower.
        int width = m_header->sectionSize(c);
        for (int r = first; r <= last && width < MaxFittedWidth; ++r)
            width = qMax(width, cellTextWidth(fm, r, c) + CellPadding + m_model->column(c).cellRoom);
        if (const int fitted = qMin(width, int(MaxFittedWidth)); fitted > m_header->sectionSize(c))
            resizeSection(c, fitted);
    }
}

// Marks the resize as the grid's own, so that the sectionResized handler does not take it for the
// user's and fix the width. The old value is put back instead of false, so that a call made within
// another does not end the outer one's protection.
void DataGrid::resizeSection(int column, int width) {
    const bool was = m_resizing;
    m_resizing = true;
    m_header->resizeSection(column, width);
    m_resizing = was;
}

void DataGrid::applyColumnGeometry(bool fit) {
    // A reset of the rows (sorting, filtering, reopening) resets the header too; the user's widths and
    // order come back from what was saved just before. Fitted columns widen to longer texts that came.
    const bool keep = m_savedWidths.size() == columnCount() && !m_columnsReplaced;
    // With widths kept, the fixed marks stay as well, and a column the user has dragged remains
    // his through a sort or a filter. They are worked out anew when the columns were replaced or
    // their number changed.
    if (!keep || m_widthFixed.size() != columnCount()) {
        m_widthFixed.resize(columnCount());
        // A width in the column's definition is where the column starts: it still widens to its texts,
        // a narrow flag column (upright caption, check box) alone keeps it.
        for (int c = 0; c < columnCount(); ++c)
            m_widthFixed[c] = m_model->column(c).width > 0 &&
                              (m_model->column(c).verticalTitle || m_model->isCheckColumn(c));
    }
    for (int c = 0; c < columnCount(); ++c) {
        const DataGridColumn& col = m_model->column(c);
        m_header->setSectionHidden(c, !col.visible);
        // The saved width goes first, then the defined one, and 0 means that none is known. A
        // column defined with 80 whose texts need 112 gets 112, while a check box column defined
        // with 24 is fixed and stays at 24.
        int width = keep ? m_savedWidths[c] : col.width > 0 ? col.width : 0;
        if ((fit || !keep) && !m_widthFixed[c] && col.visible)
            width = qMax(width, fittedWidth(c));
        // Qt reports a hidden section as 0 wide, so such a column was saved with 0; nothing is set
        // for it here.
        if (width > 0)
            resizeSection(c, width);
    }
    if (keep) {
        // Places are filled from the left, so a later move takes its column from further right and
        // does not disturb those already set. To restore 2, 0, 1 from 0, 1, 2, column 2 moves to
        // the front, and the other two then stand right already.
        for (int v = 0; v < m_savedOrder.size(); ++v)
            m_header->moveSection(m_header->visualIndex(m_savedOrder[v]), v);
    }
    // The saved state serves one reset only. Left in place, it would be used again by a call that
    // has no reset before it.
    m_savedWidths.clear();
    m_savedOrder.clear();
    m_columnsReplaced = false;
    m_header->updateGeometry();
    relayoutColumns();
}

void DataGrid::setColumnVisible(int i, bool visible) {
    if (i < 0 || i >= columnCount())
        return;
    DataGridColumn c = m_model->column(i);
    c.visible = visible;
    m_model->setColumn(i, c);
    m_header->setSectionHidden(i, !visible);
    // Fits pass over hidden columns, so a column shown again is measured now. Its width does not
    // shrink, and a fixed one is not touched.
    if (visible && i < m_widthFixed.size() && !m_widthFixed[i])
        resizeSection(i, qMax(m_header->sectionSize(i), fittedWidth(i)));
    relayoutColumns();
}

bool DataGrid::isColumnVisible(int i) const {
    return i >= 0 && i < columnCount() && m_model->column(i).visible;
}

void DataGrid::setColumnWidth(int i, int width) {
    if (i < 0 || i >= columnCount())
        return;
    resizeSection(i, width);
    // Marked by hand, because a resize through resizeSection is not counted as the user's.
    if (i < m_widthFixed.size())
        m_widthFixed[i] = true;
}

void DataGrid::refitColumns() {
    if (m_widthFixed.size() != columnCount())
        return;
    for (int c = 0; c < columnCount(); ++c)
        if (!m_widthFixed[c] && m_model->column(c).visible)
            if (const int fitted = fittedWidth(c); fitted > m_header->sectionSize(c))
                resizeSection(c, fitted);
}

void DataGrid::restoreColumnWidth(int i, int width) {
    if (i < 0 || i >= columnCount())
        return;
    // Unlike setColumnWidth this does not fix the width. A stored 60 on a column whose texts need
    // 112 becomes 112, and the column can widen later; a fixed or hidden column takes the 60 as it
    // is.
    const bool fitted = i < m_widthFixed.size() && !m_widthFixed[i] && m_model->column(i).visible;
    resizeSection(i, fitted ? qMax(width, fittedWidth(i)) : width);
}

int DataGrid::columnWidth(int i) const {
    return m_header->sectionSize(i);
}

int DataGrid::columnPosition(int i) const {
    return m_header->visualIndex(i);
}

void DataGrid::moveColumn(int i, int position) {
    if (i < 0 || i >= columnCount())
        return;
    // The position is the place on the screen, not the logical column, and is brought into range:
    // 9 in a grid of five columns means the last place, 4.
    m_header->moveSection(m_header->visualIndex(i), qBound(0, position, columnCount() - 1));
}

// Gives logical column numbers in the order they stand on the screen, so the first entry is the
// leftmost visible column, whatever its number.
QVector<int> DataGrid::visibleColumns() const {
    QVector<int> out;
    for (int v = 0; v < m_header->count(); ++v) {
        const int logical = m_header->logicalIndex(v);
        if (logical >= 0 && !m_header->isSectionHidden(logical))
            out.append(logical);
    }
    return out;
}

int DataGrid::titleLevelCount() const {
    return m_header->levelCount();
}

void DataGrid::setFrozenColumns(int n) {
    m_frozenCount = qMax(0, n);
    if (m_frozenCount == 0) {
        if (!m_frozen)
            return;
        DataGridFrozenView* gone = m_frozen;
        // Cleared before anything else is told, because layoutFilterCells asks m_frozen where a
        // cell belongs; with it null, the cells return to the main title row.
        m_frozen = nullptr;
        m_view->setFrozenView(nullptr);
        m_footer->setFrozenHeader(nullptr);
        layoutFilterCells(); // the filter cells go back to the main title row before it dies
        delete gone;
        m_footer->update();
        return;
    }
    if (!m_frozen) {
        // The frozen part is a view of its own with its own titles, so the clicks, the mouse
        // filter and the typing watch set up for the main view have to be set up for it as well.
        m_frozen = new DataGridFrozenView(m_view, m_header);
        m_view->setFrozenView(m_frozen);
        m_footer->setFrozenHeader(m_frozen->titles());
        connectGuarded(m_frozen->titles(), &DataGridHeader::titleClicked, this, &DataGrid::onTitleClicked);
        connect(m_frozen, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
            if (i.isValid())
                Q_EMIT rowActivated(i.row());
        });
        connect(m_frozen, &DataGridFrozenView::columnsSynced, this, [this] {
            layoutFilterCells();
            m_footer->update();
        });
        m_frozen->viewport()->installEventFilter(this);
        m_typing->watch(m_frozen);
    }
    // Comes last, with columnsSynced already connected, so that a sync it sets off also moves the
    // filter cells.
    m_frozen->setFrozenCount(m_frozenCount);
}

QTableView* DataGrid::frozenView() const {
    return m_frozen;
}

void DataGrid::relayoutColumns() {
    // The frozen part lays the filter cells out once it has followed the columns.
    if (m_frozen)
        m_frozen->syncColumns();
    else
        layoutFilterCells();
}

// --- current row and selection ----------------------------------------------------------------------

int DataGrid::currentRow() const {
    const ClientDataSet* ds = dataSet();
    return ds ? ds->currentRow() : -1;
}

void DataGrid::setCurrentRow(int visibleRow) {
    // Only the data set is told; the view moves when the news comes back through followDataSetRow.
    // A row out of range is ignored.
    if (ClientDataSet* ds = dataSet(); ds && visibleRow >= 0 && visibleRow < ds->visibleRowCount())
        ds->setCurrentRow(visibleRow);
}

int DataGrid::currentColumn() const {
    return m_view->currentIndex().isValid() ? m_view->currentIndex().column() : -1;
}

void DataGrid::setCurrentColumn(int column) {
    const int row = currentRow();
    // NoUpdate moves the current cell and leaves the selected rows as they are.
    if (row >= 0 && column >= 0 && column < columnCount())
        m_view->selectionModel()->setCurrentIndex(m_model->index(row, column), QItemSelectionModel::NoUpdate);
}

void DataGrid::followDataSetRow(int row) {
    // The data set is moving because the view asked it to: the view is there already, and the
    // handler that started it sends the signal.
    if (m_syncing)
        return;
    if (row >= 0 && row < m_model->rowCount()) {
        const QScopedValueRollback syncing(m_syncing, true);
        // A reset (a sort, a filter) forgets the current cell: the user stays in the column he was in.
        int col = m_view->currentIndex().isValid() ? m_view->currentIndex().column() : m_columnBeforeReset;
        // With no column to return to, the leftmost visible one is taken, as a current cell in a
        // hidden column could not be seen.
        if (col < 0 || col >= columnCount()) {
            const QVector<int> vis = visibleColumns();
            col = vis.isEmpty() ? 0 : vis.first();
        }
        const QModelIndex idx = m_model->index(row, col);
        // With multiple selection the rows picked are the user's list and must outlive a change of
        // the current row. With single selection the selected row moves along with the current
        // one.
        const auto flags = m_multiSelect ? QItemSelectionModel::NoUpdate
                                         : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
        if (m_view->currentIndex() != idx)
            m_view->selectionModel()->setCurrentIndex(idx, flags);
        m_view->scrollTo(idx);
    }
    // Sent for a row out of range too, so that listeners also learn that there is no current row
    // any more.
    Q_EMIT currentRowChanged(row);
}

void DataGrid::setMultiSelect(bool on) {
    m_multiSelect = on;
    const auto mode = on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
    m_view->setSelectionMode(mode);
    if (m_frozen)
        m_frozen->setSelectionMode(mode);
}

QVector<int> DataGrid::selectedRows() const {
    QVector<int> rows;
    // A rectangle marks cells, not records, so while there is one no rows count as selected.
    if (m_rect.isValid())
        return rows;
    for (const QItemSelectionRange& r : m_view->selectionModel()->selection()) {
        for (int row = r.top(); row <= r.bottom(); ++row)
            rows.append(row);
    }
    // The selection is a set of ranges in no fixed order, and a row may lie in more than one of
    // them. Ranges 4 to 5 and 2 to 4 give 4, 5, 2, 3, 4, which becomes 2, 3, 4, 5.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QVector<Value> DataGrid::selectedKeys() const {
    QVector<Value> keys;
    const ClientDataSet* ds = dataSet();
    const int fi = ds ? ds->fieldIndex(m_keyField) : -1;
    // Without a key field in the data set there is nothing to name the rows by, and the list is
    // empty even if rows are selected.
    if (fi < 0)
        return keys;
    for (int row : selectedRows()) {
        if (row < ds->visibleRowCount())
            keys.append(ds->valueAt(row, fi));
    }
    return keys;
}

void DataGrid::selectRows(const QVector<int>& visibleRows) {
    QItemSelection sel;
    const int last = columnCount() - 1;
    for (int row : visibleRows) {
        if (row >= 0 && row < m_model->rowCount() && last >= 0)
            sel.select(m_model->index(row, 0), m_model->index(row, last));
    }
    // The rows are gathered first and selected in one step, so listeners hear of one change
    // instead of one per row. The current row does not move, and an empty list clears the
    // selection.
    m_view->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
}

void DataGrid::selectAllRows() {
    if (m_model->rowCount() > 0 && columnCount() > 0)
        m_view->selectionModel()->select(
            QItemSelection(m_model->index(0, 0), m_model->index(m_model->rowCount() - 1, columnCount() - 1)),
            QItemSelectionModel::ClearAndSelect);
}

void DataGrid::clearSelection() {
    m_rect = QRect();
    m_view->selectionModel()->clearSelection();
}

// The answer holds the column's place on the screen in x and the row in y, and is -1, -1 when
// there is no cell at the point. The place is used and not the logical number, so that a rectangle
// covers neighbours as the user sees them, even after columns were moved. The frozen part is asked
// first because it covers the main view.
QPoint DataGrid::cellAt(const QPoint& global) const {
    for (QTableView* v : {static_cast<QTableView*>(m_frozen), static_cast<QTableView*>(m_view)}) {
        if (!v || v->isHidden())
            continue;
        const QPoint p = v->viewport()->mapFromGlobal(global);
        if (!v->viewport()->rect().contains(p))
            continue;
        const QModelIndex i = v->indexAt(p);
        return i.isValid() ? QPoint(m_header->visualIndex(i.column()), i.row()) : QPoint(-1, -1);
    }
    return {-1, -1};
}

void DataGrid::selectRectangle(const QPoint& anchor, const QPoint& end) {
    const int logicalEnd = m_header->logicalIndex(end.x());
    if (logicalEnd < 0 || end.y() < 0 || end.y() >= m_model->rowCount())
        return;
    m_rectEnd = end;
    const QModelIndex endIndex = m_model->index(end.y(), logicalEnd);
    // Tells the selectionChanged handler that this change belongs to the rectangle; without it the
    // handler would clear m_rect at once.
    m_selectingRect = true;
    if (end == anchor) {
        // Back on the cell the drag began in: a click on it after all.
        m_rect = QRect();
        m_view->selectionModel()->setCurrentIndex(endIndex, QItemSelectionModel::ClearAndSelect |
                                                                QItemSelectionModel::Rows);
    } else {
        // The drag may go in any direction, so the corners are sorted: from 3, 5 to 1, 2 the
        // rectangle runs from column place 1 to 3 and from row 2 to 5.
        m_rect = QRect(QPoint(qMin(anchor.x(), end.x()), qMin(anchor.y(), end.y())),
                       QPoint(qMax(anchor.x(), end.x()), qMax(anchor.y(), end.y())));
        QItemSelection cells;
        // One range per column, since columns side by side on the screen may have logical numbers
        // far apart, and a single range would take in the wrong ones.
        for (int pos = m_rect.left(); pos <= m_rect.right(); ++pos) {
            const int c = m_header->logicalIndex(pos);
            cells.select(m_model->index(m_rect.top(), c), m_model->index(m_rect.bottom(), c));
        }
        m_view->selectionModel()->select(cells, QItemSelectionModel::ClearAndSelect);
        // The current cell moves after the selection is made and without changing it, so the data
        // set's row follows the end of the drag.
        m_view->selectionModel()->setCurrentIndex(endIndex, QItemSelectionModel::NoUpdate);
    }
    m_selectingRect = false;
    m_view->scrollTo(endIndex);
}

// Answers true to keep the event from the view and false to let the view handle it as well.
// m_rectAnchor is the cell the press began on, with -1 for no drag under way, and m_rectEnd is the
// cell reached last.
bool DataGrid::rectangleMouseEvent(QEvent* event) {
    const auto* me = static_cast<QMouseEvent*>(event);
    const QPoint global = me->globalPosition().toPoint();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_rectAnchor = QPoint(-1, -1);
        // A right click in the rectangle keeps it for the context menu's copy and sum.
        if (me->button() != Qt::LeftButton)
            return m_rect.isValid() && m_rect.contains(cellAt(global));
        // Done before the view sees the press, so the click then selects its row from a clean
        // start.
        if (m_rect.isValid())
            clearSelection();
        // Ctrl and Shift clicks pick records; a plain press may begin a rectangle.
        if (!(me->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
            m_rectAnchor = m_rectEnd = cellAt(global);
        return false;
    case QEvent::MouseMove: {
        // A press with Ctrl or Shift, or beside the cells, left no anchor, and the move is then
        // the view's affair.
        if (m_rectAnchor.x() < 0 || !(me->buttons() & Qt::LeftButton))
            return false;
        QPoint end = cellAt(global);
        if (end.x() < 0) {
            // Beyond the cells: the rectangle stretches one cell further that way and the view follows.
            const QRect area(m_view->viewport()->mapToGlobal(QPoint(0, 0)), m_view->viewport()->size());
            const QPoint inside(qBound(area.left(), global.x(), area.right()),
                                qBound(area.top(), global.y(), area.bottom()));
            // The pointer is first brought back to the edge of the view, and the cell there is
            // moved on by one. If row 20 is the last in sight and the pointer is below, the end
            // becomes 21; selectRectangle scrolls to it, and the next move reaches 22. Where even
            // the edge has no cell, as under a short list, the last end is used.
            end = cellAt(inside);
            if (end.x() < 0)
                end = m_rectEnd;
            if (global.y() > area.bottom())
                end.ry() = qMin(end.y() + 1, m_model->rowCount() - 1);
            else if (global.y() < area.top())
                end.ry() = qMax(end.y() - 1, 0);
            if (global.x() > area.right())
                end.rx() = qMin(end.x() + 1, columnCount() - 1);
        }
        // Moves within one cell change nothing and are not worth a new selection.
        if (end != m_rectEnd)
            selectRectangle(m_rectAnchor, end);
        return true; // the view's own drag would select rows
    }
    case QEvent::MouseButtonRelease: {
        // The view would settle its own selection at the release, beyond the cells or on the end row.
        const bool dragged = m_rectAnchor.x() >= 0 && m_rect.isValid();
        // Cleared in either case, so that the next drag needs a press of its own. A press and
        // release on one cell leaves no rectangle, returns false and stays an ordinary click.
        m_rectAnchor = QPoint(-1, -1);
        return dragged;
    }
    default:
        return false;
    }
}

Value DataGrid::currentKey() const {
    const ClientDataSet* ds = dataSet();
    const int fi = ds ? ds->fieldIndex(m_keyField) : -1;
    const int row = ds ? ds->currentRow() : -1;
    // No key field, no current row and a row beyond those visible all give the same null value,
    // which locateKey in turn refuses.
    if (fi < 0 || row < 0 || row >= ds->visibleRowCount())
        return Value();
    return ds->valueAt(row, fi);
}

bool DataGrid::locateKey(const Value& key) {
    ClientDataSet* ds = dataSet();
    // A null key is refused before the search, so a blank key does not move the current row.
    if (!ds || m_keyField.isEmpty() || ds->fieldIndex(m_keyField) < 0 || key.isNull())
        return false;
    LocateOptions o;
    o.caseInsensitive = true;
    o.partialKey = true;
    return ds->locate(m_keyField, key, o);
}

void DataGrid::setReadOnly(bool on) {
    m_model->setReadOnly(on);
    // The triggers for editing are the same set as in the constructor; a change to one has to be
    // made in the other, or a grid that was read-only for a while would behave differently
    // afterwards.
    const auto triggers = on ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed;
    m_view->setEditTriggers(triggers);
    if (m_frozen)
        m_frozen->setEditTriggers(triggers);
}

bool DataGrid::isGridViewport(const QObject* o) const {
    return o == m_view->viewport() || (m_frozen && o == m_frozen->viewport());
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const auto* ke = static_cast<QKeyEvent*>(event);
        // Enter on a row counts as activating it and is kept from the view. Without a current row
        // the key passes on.
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && currentRow() >= 0) {
            Q_EMIT rowActivated(currentRow());
            return true;
        }
        static const int kMoves[] = {Qt::Key_Up,     Qt::Key_Down,     Qt::Key_Left, Qt::Key_Right,
                                     Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End,
                                     Qt::Key_Tab,    Qt::Key_Backtab};
        // A key that moves the current cell leaves the rectangle behind, so it is dropped; the key
        // itself still goes on to the view.
        if (m_rect.isValid() &&
            std::find(std::begin(kMoves), std::end(kMoves), ke->key()) != std::end(kMoves))
            clearSelection();
    }
    if (isGridViewport(watched)) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            return rectangleMouseEvent(event);
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- sorting -----------------------------------------------------------------------------------------------

void DataGrid::onTitleClicked(int column, Qt::KeyboardModifiers mods) {
    // Sent before any sorting, and also when the grid does not sort by itself, so a window can
    // handle the click on its own.
    Q_EMIT titleClicked(column, mods);
    if (!m_autoSort || !m_model->field(column))
        return;
    QVector<DataGridSortKey> keys = sortKeys();
    const auto it =
        std::find_if(keys.begin(), keys.end(), [&](const DataGridSortKey& k) { return k.column == column; });
    // With Ctrl a column goes from unsorted to ascending, to descending and back to unsorted,
    // while the other keys keep their order. Without Ctrl the clicked column becomes the only key,
    // ascending; clicked again as the only key, it turns round. From keys A and B, a click on B
    // gives B ascending, and the next gives B descending.
    if (mods & Qt::ControlModifier) {
        if (it == keys.end())
            keys.append({column, false});
        else if (!it->descending)
            it->descending = true;
        else
            keys.erase(it);
    } else if (it != keys.end() && keys.size() == 1) {
        it->descending = !it->descending;
    } else {
        keys = {{column, false}};
    }
    setSortKeys(keys, true);
}

void DataGrid::setSortKeys(const QVector<DataGridSortKey>& keys, bool apply) {
    m_model->setSortKeys(keys);
    m_header->viewport()->update();
    // Without apply only the markers in the titles change; the order of the rows and the listeners
    // are left alone.
    if (apply) {
        features().applySort(*this);
        Q_EMIT sortChanged();
    }
}

// Shows in the titles the order the data set has already, so nothing is applied at the end. An
// index on CITY;NAME with NAME among its descending fields marks CITY ascending and NAME
// descending, and the index-wide option makes both descending. A field without a column is passed
// over, and with no index the markers are cleared.
void DataGrid::sortMarkersFromIndex() {
    QVector<DataGridSortKey> keys;
    const ClientDataSet* ds = dataSet();
    const IndexDef* index = ds ? ds->currentIndex() : nullptr;
    if (index) {
        const QStringList desc = index->descFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        const bool allDesc = (index->options & IndexDef::Descending) != 0;
        for (const QString& f : index->fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const int col = columnOfField(f.trimmed());
            if (col < 0)
                continue;
            const bool d = allDesc || desc.contains(f.trimmed(), Qt::CaseInsensitive);
            keys.append({col, d});
        }
    }
    setSortKeys(keys, false);
}

// --- title filter ------------------------------------------------------------------------------------------

void DataGrid::setFilterRowVisible(bool on) {
    m_filterRow = on;
    rebuildFilterCells();
}

void DataGrid::rebuildFilterCells() {
    // Each cell carries its column number from the start, so after a change of columns the cells
    // are made anew and not reassigned.
    qDeleteAll(m_filterCells);
    m_filterCells.clear();
    if (!m_filterRow) {
        m_header->setBottomReserve(0);
        return;
    }
    for (int c = 0; c < columnCount(); ++c) {
        auto* cell = new DataGridFilterCell(this, c, m_header->viewport());
        cell->showText(m_model->column(c).filter.toText());
        cell->setEnabled(m_model->field(c) != nullptr);
        m_filterCells.append(cell);
    }
    const int h = m_filterCells.isEmpty() ? m_header->fontMetrics().height() + 8
                                          : m_filterCells.first()->sizeHint().height();
    // The reserve is set before the layout, because layoutFilterCells takes the height of the
    // cells from it.
    m_header->setBottomReserve(h);
    relayoutColumns();
}

void DataGrid::enableFilterCells() {
    // A filter cell is usable once its field exists: columns are often set before the dataset opens.
    for (int c = 0; c < m_filterCells.size(); ++c)
        m_filterCells[c]->setEnabled(m_model->field(c) != nullptr);
}

void DataGrid::layoutFilterCells() {
    if (m_filterCells.isEmpty())
        return;
    const int top = m_header->titleHeight();
    const int h = m_header->bottomReserve();
    for (int c = 0; c < m_filterCells.size(); ++c) {
        DataGridFilterCell* cell = m_filterCells[c];
        // A frozen column's cell sits in the frozen title row, which covers the main one there.
        DataGridHeader* titles = m_frozen && m_frozen->isFrozen(c) ? m_frozen->titles() : m_header;
        // setParent hides a widget, so the show at the end of the loop is needed even for a cell
        // that was visible before.
        if (cell->parentWidget() != titles->viewport())
            cell->setParent(titles->viewport());
        // While columns are being replaced the header may have fewer sections than there are
        // cells; the surplus cells are hidden until it has caught up.
        if (c >= m_header->count() || m_header->isSectionHidden(c)) {
            cell->hide();
            continue;
        }
        cell->setGeometry(titles->sectionViewportPosition(c), top, titles->sectionSize(c), h);
        cell->show();
    }
}

void DataGrid::setColumnFilter(int i, const DataGridFilter& filter, bool apply) {
    if (i < 0 || i >= columnCount())
        return;
    // A copy, made before the model overwrites the filter: it is the way back if the data set
    // refuses the new one.
    const DataGridFilter old = m_model->column(i).filter;
    m_model->setColumnFilter(i, filter);
    if (i < m_filterCells.size())
        m_filterCells[i]->showText(filter.toText());
    if (!apply)
        return;
    try {
        applyFilter();
    } catch (const DataSetError&) {
        // A condition the dataset cannot read is dropped rather than left half-applied.
        m_model->setColumnFilter(i, old);
        if (i < m_filterCells.size())
            m_filterCells[i]->showText(old.toText());
        // Run again with the old filter, so that the rows agree with the text the cell now shows.
        // An error in this second run is not caught here and reaches the caller.
        applyFilter();
        QApplication::beep();
    }
}

void DataGrid::setFilterText(int i, const QString& text, bool apply) {
    const Field* f = m_model->field(i);
    // The type of the field decides how the text is read; a column that has no field yet reads it
    // as a string.
    setColumnFilter(i, DataGridFilter::parse(text, f ? f->dataType() : FieldType::String), apply);
}

void DataGrid::clearFilters(bool apply) {
    // The columns are cleared without applying and the filter is applied once at the end, so the
    // rows are not worked out again for each column.
    for (int c = 0; c < columnCount(); ++c)
        setColumnFilter(c, DataGridFilter(), false);
    if (apply)
        applyFilter();
}

QString DataGrid::buildFilterText(int excludeColumn) const {
    QStringList conditions;
    for (int c = 0; c < columnCount(); ++c) {
        // Leaving out one column gives the rows that the other columns' conditions let through. A
        // column whose field does not exist yet adds no condition, even if a filter is set on it.
        if (c == excludeColumn)
            continue;
        const Field* f = m_model->field(c);
        if (!f)
            continue;
        const DataGridColumn& col = m_model->column(c);
        const QString cond = filterCondition(col.filter, f->fieldName(), f->dataType(),
                                             col.tag == DataGridColumn::ContainsTag);
        if (!cond.isEmpty())
            conditions.append(cond);
    }
    QString text;
    for (const QString& cond : conditions) {
        // A containment test is a chain of ORs; next to another column's condition it needs brackets,
        // or AND would bind to its last alternative only.
        const bool bare = conditions.size() > 1 && cond.contains(QLatin1String(" OR ")) &&
                          !cond.trimmed().startsWith(QLatin1Char('('));
        // Conditions X = 1 and Y = 2 OR Y = 3 are joined as X = 1 AND (Y = 2 OR Y = 3). A single
        // condition needs no brackets.
        text += (bare ? QLatin1Char('(') + cond + QLatin1Char(')') : cond) + QStringLiteral(" AND ");
    }
    if (!text.isEmpty())
        text.chop(4);
    return text;
}

// Puts the filter set from outside together with that of the title row. Each side gets brackets,
// so an OR in one cannot reach into the other: KIND = 2 and A = 1 give (KIND = 2) AND (A = 1). An
// outer filter of 1=1 lets all rows through and counts as none.
QString DataGrid::datasetFilterText(int excludeColumn) const {
    const QString outer = m_outerFilter.trimmed();
    if (outer.isEmpty() || outer == QLatin1String("1=1"))
        return buildFilterText(excludeColumn);
    const QString row = buildFilterText(excludeColumn).trimmed();
    if (row.isEmpty())
        return outer;
    return QLatin1Char('(') + outer + QStringLiteral(") AND (") + row + QLatin1Char(')');
}

void DataGrid::applyFilter() {
    // If this throws, the signal is not sent: listeners hear only of filters that took effect. The
    // text they get is the title row's alone, without the outer filter.
    features().applyFilter(*this);
    Q_EMIT titleFilterChanged(buildFilterText());
}

QStringList DataGrid::filterValues(int column) {
    QStringList items;
    if (column >= 0 && column < columnCount())
        features().fillFilterValues(*this, column, items);
    return items;
}

void DataGrid::showFilterDropDown(int column) {
    if (column >= 0 && column < m_filterCells.size())
        m_filterCells[column]->combo()->showPopup();
}

// --- footers ---------------------------------------------------------------------------------------------

void DataGrid::setFooterRowCount(int rows) {
    m_footerRows = qMax(0, rows);
    m_footer->setRowCount(m_footerRows);
    m_footerDirty = true;
    updateFooterOffset();
    fitFooters();
}

int DataGrid::footerRowCount() const {
    return m_footerRows;
}

void DataGrid::setFooterColor(const QColor& color) {
    QPalette p = palette();
    // An invalid color leaves the grid's own palette in place, which takes back a color set
    // earlier.
    if (color.isValid())
        p.setColor(QPalette::Window, color);
    m_footer->setPalette(p);
    m_footer->setAutoFillBackground(false);
    m_footer->update();
}

QColor DataGrid::footerColor() const {
    return m_footer->palette().color(QPalette::Window);
}

void DataGrid::setFooter(int column, int row, const DataGridFooterCell& footer) {
    if (column < 0 || column >= columnCount() || row < 0)
        return;
    // The column is copied, changed and set back as a whole. A footer for row 1 in a column that
    // had none makes two cells, the first of them empty, and the grid's number of footer rows
    // grows to match.
    DataGridColumn c = m_model->column(column);
    if (c.footers.size() <= row)
        c.footers.resize(row + 1);
    c.footers[row] = footer;
    m_model->setColumn(column, c);
    if (row >= m_footerRows)
        setFooterRowCount(row + 1);
    // Marked before the fit below, which reads the text through the cache and would otherwise
    // measure the old value.
    m_footerDirty = true;
    m_footer->update();
    fitFooters(column);
}

// Totals are worked out when first asked for and kept by column and row, with unassigned marking
// those still to be done. The whole cache is emptied when the dirty flag is set or the data set's
// content version has moved on.
Value DataGrid::footerValue(int column, int row) const {
    if (column < 0 || column >= columnCount() || row < 0 || row >= m_footerRows)
        return Value();
    const ClientDataSet* ds = dataSet();
    // A sort shows the same rows: the sums stay.
    if (m_footerDirty || (ds && ds->contentVersion() != m_footerVersion)) {
        m_footerCache.clear();
        m_footerDirty = false;
        m_footerVersion = ds ? ds->contentVersion() : 0;
    }
    if (m_footerCache.size() != columnCount())
        m_footerCache = QVector<QVector<Value>>(columnCount());
    // A reference into the cache table: until the result is written at the end, nothing called in
    // between may clear or resize that table.
    QVector<Value>& cache = m_footerCache[column];
    if (cache.size() > row && !cache[row].isUnassigned())
        return cache[row];
    if (cache.size() <= row)
        cache.resize(row + 1, Value::unassigned());

    const DataGridColumn& c = m_model->column(column);
    const DataGridFooterCell cell = row < c.footers.size() ? c.footers[row] : DataGridFooterCell();
    const Field* f = m_model->field(column);
    Value v;
    // Makes an expression such as SUM(PRICE) from the function and the field's name. It gives a
    // null value while the data set is closed or the column has no field.
    const auto agg = [&](const char* fn) {
        if (!ds || !ds->active() || !f)
            return Value();
        return ds->aggregate(QString::fromLatin1(fn) + QLatin1Char('(') + f->fieldName() + QLatin1Char(')'));
    };
    switch (cell.kind) {
    case DataGridFooterCell::Kind::Sum: {
        if (!unlikeValues(cell).isEmpty())
            break; // quantities of different measures add up to nothing a reader could use
        // The figures as the cells show them: a reader's sum of the column and the footer agree.
        const QString shown = c.displayFormat.isEmpty() && f ? f->displayFormat() : c.displayFormat;
        if (shown.isEmpty() || !f || !f->isNumeric() || !ds || !ds->active()) {
            v = agg("SUM");
            break;
        }
        // Reached for numeric fields that have a display format. Shown without decimals, 1.4 and
        // 1.4 read as 1 and 1 and add up to 2, where a plain sum of 2.8 would read as 3. The price
        // is a pass over all visible rows.
        ShownSum sum(shown);
        const int fi = f->index();
        for (int r = 0, n = ds->visibleRowCount(); r < n; ++r)
            sum.add(ds->valueAt(r, fi));
        v = sum.total();
        break;
    }
    case DataGridFooterCell::Kind::Count:
        // Counts rows and not values, so it also works in a column that has no field.
        v = ds && ds->active() ? ds->aggregate(QStringLiteral("COUNT(*)")) : Value();
        break;
    case DataGridFooterCell::Kind::Avg:
        v = agg("AVG");
        break;
    case DataGridFooterCell::Kind::Min:
        v = agg("MIN");
        break;
    case DataGridFooterCell::Kind::Max:
        v = agg("MAX");
        break;
    case DataGridFooterCell::Kind::Text:
        v = Value(cell.text);
        break;
    case DataGridFooterCell::Kind::Value:
        v = cell.value;
        break;
    case DataGridFooterCell::Kind::None:
        break;
    }
    cache[row] = v;
    return v;
}

// An empty list means the sum may be shown: the rows agree, or there is nothing to compare.
// Otherwise the list names the different values met, for the tip. Values are compared trimmed, so
// "kg" and "kg " are one.
QStringList DataGrid::unlikeValues(const DataGridFooterCell& cell) const {
    const ClientDataSet* ds = dataSet();
    if (cell.kind != DataGridFooterCell::Kind::Sum || cell.alikeField.isEmpty() || !ds || !ds->active())
        return {};
    const Field* like = ds->findField(cell.alikeField);
    if (!like)
        return {};
    QStringList met;
    for (int r = 0, n = ds->visibleRowCount(); r < n; ++r) {
        const QString v = ds->valueAt(r, like->index()).toString().trimmed();
        if (!met.contains(v))
            met.append(v);
    }
    // Blanks are counted before they are removed from the list. Rows with kg and rows with nothing
    // are two different values, so the sum is withheld, and the tip names kg alone.
    if (met.size() < 2)
        return {};
    met.removeAll(QString());
    return met.isEmpty() ? QStringList{QString()} : met;
}

QString DataGrid::footerTip(int column, int row) const {
    if (column < 0 || column >= columnCount())
        return {};
    const DataGridColumn& c = m_model->column(column);
    if (row < 0 || row >= c.footers.size())
        return {};
    const QStringList unlike = unlikeValues(c.footers[row]);
    // The tip is a template of the footer cell, into which the values go as one text, such as "kg,
    // pcs". Where the sum is shown there is no tip.
    return unlike.isEmpty() ? QString() : c.footers[row].unlikeTip.arg(unlike.join(QStringLiteral(", ")));
}

QString DataGrid::footerText(int column, int row) const {
    const Value v = footerValue(column, row);
    if (v.isNull())
        return QString();
    if (v.kind() == Value::Kind::String)
        return v.asString();
    const DataGridColumn& c = m_model->column(column);
    const DataGridFooterCell cell = row < c.footers.size() ? c.footers[row] : DataGridFooterCell();
    // A count is not one of the column's figures: a price format would turn 12 rows into 12.00.
    if (cell.kind == DataGridFooterCell::Kind::Count)
        return v.toString();
    const Field* f = m_model->field(column);
    if (!f)
        return v.toString();
    // The footer cell's own format goes first, then the column's, then the field's, so a total
    // looks like the figures above it unless told otherwise.
    QString fmt = cell.displayFormat;
    if (fmt.isEmpty())
        fmt = c.displayFormat.isEmpty() ? f->displayFormat() : c.displayFormat;
    return f->formatText(v, fmt);
}

void DataGrid::setRowsHint(int rows) {
    m_rowsHint = qMax(0, rows);
    updateGeometry();
}

// With a row hint the height is built up from its parts: a frame of 1 on both sides, a header of
// 24, five rows of 22 and a scroll bar of 16 make 2 + 24 + 110 + 16 = 152. Room for the scroll bar
// is counted whether it shows or not.
QSize DataGrid::sizeHint() const {
    const QSize hint = QWidget::sizeHint();
    if (m_rowsHint <= 0)
        return hint;
    const int frame = 2 * m_view->frameWidth();
    const int rows = m_rowsHint * m_view->verticalHeader()->defaultSectionSize();
    const int scroll = m_view->horizontalScrollBar()->sizeHint().height();
    // isHidden asks whether the footer itself was hidden. isVisible would say no for any footer in
    // a window not shown yet, which is just when size hints are wanted.
    const int footer = m_footer->isHidden() ? 0 : m_footer->sizeHint().height();
    return {hint.width(), frame + m_header->sizeHint().height() + rows + scroll + footer};
}

void DataGrid::updateFooterOffset() {
    // The columns begin inside the view's frame, while the footer lies below the view without one;
    // the offset brings its cells under the columns.
    m_footer->setLeftOffset(m_view->frameWidth());
}

// --- layout ------------------------------------------------------------------------------------------------

QByteArray DataGrid::saveLayout() const {
    // Stores each column under its field and its title, since a column without a field can be
    // found again by title only. The filters are not part of the layout.
    QJsonArray cols;
    for (int c = 0; c < columnCount(); ++c) {
        const DataGridColumn& col = m_model->column(c);
        QJsonObject o;
        o[QStringLiteral("field")] = col.fieldName;
        o[QStringLiteral("title")] = m_model->title(c);
        o[QStringLiteral("width")] = columnWidth(c);
        o[QStringLiteral("visible")] = col.visible;
        o[QStringLiteral("pos")] = m_header->visualIndex(c);
        cols.append(o);
    }
    QJsonArray sort;
    for (const DataGridSortKey& k : sortKeys()) {
        QJsonObject o;
        o[QStringLiteral("field")] = m_model->column(k.column).fieldName;
        o[QStringLiteral("desc")] = k.descending;
        sort.append(o);
    }
    QJsonObject root;
    root[QStringLiteral("columns")] = cols;
    root[QStringLiteral("sort")] = sort;
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

bool DataGrid::restoreLayout(const QByteArray& layout) {
    const QJsonDocument doc = QJsonDocument::fromJson(layout);
    if (!doc.isObject())
        return false;
    const QJsonObject root = doc.object();
    const auto findColumn = [this](const QJsonObject& o) {
        const QString field = o.value(QStringLiteral("field")).toString();
        // A named field decides alone: if it has no column here, the entry is dropped, and the
        // title is not tried.
        if (!field.isEmpty())
            return columnOfField(field);
        const QString title = o.value(QStringLiteral("title")).toString();
        for (int c = 0; c < columnCount(); ++c) {
            if (m_model->title(c) == title)
                return c;
        }
        return -1;
    };
    QMap<int, int> positions; // saved position -> column; a later column saved at a position wins
    for (const QJsonValue& v : root.value(QStringLiteral("columns")).toArray()) {
        const QJsonObject o = v.toObject();
        const int c = findColumn(o);
        if (c < 0)
            continue;
        if (o.contains(QStringLiteral("visible")))
            setColumnVisible(c, o.value(QStringLiteral("visible")).toBool());
        // A restored width counts as one the user chose: setColumnWidth fixes it, and later fits
        // leave it as it is.
        if (o.contains(QStringLiteral("width")))
            setColumnWidth(c, o.value(QStringLiteral("width")).toInt());
        const int pos = o.value(QStringLiteral("pos")).toInt(-1);
        if (pos >= 0 && pos < columnCount())
            positions.insert(pos, c);
    }
    // The map gives its places in ascending order, so the columns are set from the left, as in
    // applyColumnGeometry. Moved in the order of the saved list, one column could push away
    // another already in place.
    for (auto it = positions.cbegin(); it != positions.cend(); ++it)
        moveColumn(it.value(), it.key());
    if (root.contains(QStringLiteral("sort"))) {
        QVector<DataGridSortKey> keys;
        for (const QJsonValue& v : root.value(QStringLiteral("sort")).toArray()) {
            const QJsonObject o = v.toObject();
            const int c = columnOfField(o.value(QStringLiteral("field")).toString());
            // A column that is gone or has no field now is left out of the sort, and the remaining
            // keys keep their order.
            if (c >= 0 && m_model->field(c))
                keys.append({c, o.value(QStringLiteral("desc")).toBool()});
        }
        // Keys that are the same already are not set again, which saves sorting the rows. With a
        // closed data set only the markers are set, as there are no rows to sort.
        if (keys != sortKeys()) {
            const bool canApply = dataSet() && dataSet()->active();
            setSortKeys(keys, canApply);
        }
    }
    relayoutColumns();
    return true;
}

} // namespace ravel

#include "moc_DataGrid.cpp"
