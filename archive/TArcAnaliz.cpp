/*
 * Shows a copy of a grid's rows as a tree grouped by the columns the user picks, with sums on the
 * group lines and totals in the footer. BuildFromGrid fills m_model and makes the tree columns and
 * the entries of cbGroup from it. After that each change of grouping goes through setGrouping,
 * which hands over to fill to rebuild the nodes and fit the widths. Leaves carry their row number
 * in the copy and group nodes carry none; double clicks and width fitting tell them apart by that.
 */
#include "archive/TArcAnaliz.h"

#include "archive/model/ArcTexts.h"
#include "common/OperKinds.h"
#include "core/input/TPrgForm.h"
#include "core/model/RegKeyPath.h"
#include "core/model/TOperParamz.h"
#include "core/settings/FormPlacement.h"
#include "operations/uFormApi_Oper.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/grid/TreeList.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeySequence>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace ravel;

namespace {
// Row 0 is stored as 1 and comes back as 1 - 1 = 0 on a double click, so fill and the click
// handler must use the same offset.
constexpr int LeafRole = 1; // user data of a leaf: its row of the copy + LeafRole
constexpr int MaxColumnWidth = 180;
} // namespace

TArcAnaliz::TArcAnaliz(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("TArcAnaliz"));
    // Closing destroys the object, so it has to be made with new, and a pointer to it must not be
    // used after the window closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(CapArcAnaliz);
    resize(900, 560);
    auto* layout = new QVBoxLayout(this);
    auto* groupPanel = new QHBoxLayout;
    groupPanel->addWidget(new QLabel(QStringLiteral("Группировать по:"), this));
    cbGroup = new QComboBox(this);
    cbGroup->setObjectName(QStringLiteral("cbGroup"));
    groupPanel->addWidget(cbGroup, 1);
    auto* add = new QPushButton(QStringLiteral("Добавить"), this);
    auto* reset = new QPushButton(QStringLiteral("Сбросить"), this);
    groupPanel->addWidget(add);
    groupPanel->addWidget(reset);
    layout->addLayout(groupPanel);
    m_groupText = new QLabel(this);
    layout->addWidget(m_groupText);
    dxDBGrid1 = new TreeList(this);
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    dxDBGrid1->setFooterVisible(true);
    layout->addWidget(dxDBGrid1, 1);
    auto* bottom = new QHBoxLayout;
    m_status = new QLabel(this);
    m_status->setMinimumWidth(120);
    bottom->addWidget(m_status);
    bottom->addStretch();
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setShortcut(QKeySequence(Qt::Key_Escape)); // Escape closes it, as it closes the editors
    bottom->addWidget(close);
    layout->addLayout(bottom);

    connectGuarded(close, &QPushButton::clicked, this, &QWidget::close);
    connectGuarded(add, &QPushButton::clicked, this, [this] {
        // With an empty combo box currentData is invalid and gives an empty string, so nothing is
        // added. A field is taken once; a new one becomes the innermost level.
        const QString field = cbGroup->currentData().toString();
        if (!field.isEmpty() && !m_grouping.contains(field))
            setGrouping(m_grouping + QStringList{field});
    });
    connectGuarded(reset, &QPushButton::clicked, this, [this] { setGrouping({}); });
    connectGuarded(dxDBGrid1, &TreeList::nodeDoubleClicked, this, [this](TreeListNode* node) {
        if (node && node->userData().isValid())
            openRow(node->userData().toInt() - LeafRole);
    });
    // Runs after resize, so that the default size does not overwrite a stored placement. The
    // destructor saves under the same key, and the two must stay equal.
    LoadFormPlacement(this, RegKeyPath() + QStringLiteral("\\TArcAnaliz"));
}

TArcAnaliz::~TArcAnaliz() {
    SaveFormPlacement(this, RegKeyPath() + QStringLiteral("\\TArcAnaliz"));
}

// Meant for a new window: columns, bands and combo entries are appended, not replaced. Without an
// active dataset it returns at once and the window stays empty.
void TArcAnaliz::BuildFromGrid(DataGrid& grid) {
    WaitCursor wait;
    ClientDataSet* ds = grid.dataSet();
    if (!ds || !ds->active())
        return;
    QVector<ArcAnalizModel::SourceColumn> columns;
    for (int c : grid.visibleColumns())
        if (grid.columnField(c))
            columns.append({grid.columnTitle(c), grid.column(c).fieldName});
    // A local object, so its destructor runs on each way out of the method, also when copying the
    // rows throws.
    PrgFormCloser closer;
    // Every step of a short pass, every fiftieth of a long one: each repaints the progress window.
    const auto progress = [](const QString& text, int position, int count) {
        // For 120 steps the window is updated at positions 0, 50, 100 and 119, shown as 1, 51, 101
        // and 120; the last test makes sure the end is reported.
        constexpr int every = 50;
        if (count <= every || position % every == 0 || position + 1 == count)
            ShowPrgForm(nullptr, position + 1, count, text);
    };
    {
        // The inner braces end the disabler as soon as the rows are copied; building the tree
        // below no longer involves the source dataset.
        ControlsDisabler disabled(*ds);
        m_model.copyFrom(*ds, columns, progress);
    }
    dxDBGrid1->clear();
    // A starting text no band is expected to have, so that the first column opens a band even if
    // its caption is empty. Otherwise band would stay -1 for it.
    QString lastBand = QStringLiteral("\x01");
    int band = -1;
    const QVector<ArcAnalizModel::Column>& made = m_model.columns();
    for (int i = 0; i < made.size(); ++i) {
        progress(PrgMakeTable, i, static_cast<int>(made.size()));
        const ArcAnalizModel::Column& c = made[i];
        // Only neighbours share a band: columns with bands A, A, B, A make three bands, the last
        // one a second A.
        if (c.band != lastBand) {
            band = dxDBGrid1->addBand(c.band);
            lastBand = c.band;
        }
        TreeListColumn col;
        col.caption = c.caption;
        col.fieldName = c.field;
        col.band = band;
        if (c.isFloat) {
            col.footer = TreeListColumn::Footer::Sum;
            col.displayFormat = DisplayFormat::MoneyShape;
        } else if (c.isDateTime) {
            col.displayFormat =
                ArcShowsTimeOfDay(c.field) ? DisplayFormat::DateTimeShape : DisplayFormat::DateShape;
        }
        dxDBGrid1->addColumn(col);
        // The text is for the user, the field name is the item's data; setGrouping finds the text
        // again through that name.
        cbGroup->addItem((c.band.isEmpty() ? QString() : c.band + QStringLiteral(" | ")) + c.caption,
                         c.field);
    }
    fill();
}

// Replaces the whole grouping, the first field being the outermost level. An empty list clears the
// label and gives a flat list of rows. The fields should be among those in cbGroup, since a field
// not found there adds an empty name to the label.
void TArcAnaliz::setGrouping(const QStringList& fields) {
    m_grouping = fields;
    QStringList names;
    for (const QString& f : fields)
        names << cbGroup->itemText(cbGroup->findData(f));
    m_groupText->setText(names.join(QStringLiteral(" → ")));
    fill();
}

void TArcAnaliz::fill() {
    // Drops the nodes only; the columns made by BuildFromGrid are still needed below.
    dxDBGrid1->clear();
    const ClientDataSet& ds = m_model.cdsData2;
    const auto& cols = m_model.columns();
    // Gives the cells in the order of the model's columns, which is also the order in which the
    // tree columns were added, so no mapping is needed. Booleans become words here.
    auto rowValues = [&](int row) {
        QVector<Value> values;
        for (const ArcAnalizModel::Column& c : cols) {
            const int fi = ds.fieldIndex(c.field);
            Value v = ds.valueAt(row, fi);
            if (v.kind() == Value::Kind::Boolean)
                v = Value(v.asBool() ? QStringLiteral("Да") : QStringLiteral("Нет"));
            values.append(v);
        }
        return values;
    };
    // A std::function rather than auto, because the lambda has to call itself by name for the
    // nested groups.
    std::function<void(TreeListNode*, const QVector<ArcAnalizModel::Group>&)> add =
        [&](TreeListNode* parent, const QVector<ArcAnalizModel::Group>& groups) {
            for (const ArcAnalizModel::Group& g : groups) {
                // Without grouping no group node is made and the parent stays null, so the rows
                // land at the top level.
                TreeListNode* node = parent;
                if (!m_grouping.isEmpty()) {
                    QVector<Value> values;
                    values.reserve(cols.size());
                    values.append(Value(m_model.groupText(g)));
                    // Starts at 1 because cell 0 holds the group's text, even if the first column
                    // is a sum. For columns name, amount, date the line reads: text, sum, empty.
                    for (int i = 1; i < cols.size(); ++i)
                        values.append(cols[i].isFloat ? Value(g.sums.value(cols[i].field)) : Value());
                    node = dxDBGrid1->addNode(parent, values);
                    // The group's text runs over the row, as its sums are in it: no column is narrow enough
                    // to cut it.
                    node->setFirstColumnSpanned(true);
                }
                add(node, g.children);
                for (int row : g.rows)
                    dxDBGrid1->addNode(node, rowValues(row), row + LeafRole);
            }
        };
    add(nullptr, m_model.groupBy(m_grouping));
    // Has to follow the adding of nodes, as the widths are measured from their texts.
    fitColumns();
    m_status->setText(statusText());
}

void TArcAnaliz::fitColumns() {
    // Each column as wide as its caption and as the first rows' texts and its total, these up to
    // MaxColumnWidth; the first rows stand for the rest, so a million rows cost no more than a screenful.
    constexpr int fitRows = 50;
    constexpr int padding = 12;
    const QFontMetrics fm = dxDBGrid1->view()->fontMetrics();
    QVector<TreeListNode*> leaves;
    for (TreeListNode* node : dxDBGrid1->allNodes()) {
        if (leaves.size() >= fitRows)
            break;
        // Group lines are left out: their text spans the row and would make the first column far
        // too wide.
        if (node->userData().isValid())
            leaves.append(node);
    }
    const QVector<int> shown = dxDBGrid1->visibleColumns();
    const int first = shown.isEmpty() ? -1 : shown.first();
    const int indent = dxDBGrid1->view()->indentation();
    for (int col = 0; col < dxDBGrid1->columnCount(); ++col) {
        int width = 0;
        for (const TreeListNode* node : leaves)
            width = qMax(width, fm.horizontalAdvance(dxDBGrid1->cellText(node, col)));
        if (dxDBGrid1->column(col).footer != TreeListColumn::Footer::None)
            width = qMax(width, fm.horizontalAdvance(dxDBGrid1->footerText(col)));
        // The limit binds the texts and the total but not the caption. A text of 300 gives
        // min(312, 180) = 180; with a caption of 250 the column still gets 262.
        width = qMax(qMin(width + padding, MaxColumnWidth),
                     fm.horizontalAdvance(dxDBGrid1->column(col).caption) + padding);
        // The first column's texts stand right of the tree's branches, one step per level.
        if (col == first)
            width += indent * static_cast<int>(m_grouping.size() + 1);
        dxDBGrid1->setColumnWidth(col, width);
    }
    // A group's line runs over the whole row: the last column widens until the longest one is read whole.
    if (first < 0 || m_grouping.isEmpty())
        return;
    // Here all group lines are measured, not just the first ones, since the longest may stand
    // anywhere.
    int longest = 0;
    for (TreeListNode* node : dxDBGrid1->allNodes())
        if (!node->userData().isValid())
            longest = qMax(longest, fm.horizontalAdvance(dxDBGrid1->cellText(node, first)) +
                                        indent * (node->level() + 1) + padding);
    int total = 0;
    for (int col : shown)
        total += dxDBGrid1->columnWidth(col);
    // With columns of 500 in total, a longest line of 620 and a last column of 80, that column
    // becomes 80 + 620 - 500 = 200. This may exceed MaxColumnWidth.
    if (total < longest)
        dxDBGrid1->setColumnWidth(shown.last(), dxDBGrid1->columnWidth(shown.last()) + longest - total);
}

// Counts the rows of the copy, not the tree's nodes, so grouping does not change the number.
QString TArcAnaliz::statusText() const {
    return TxtRecordCount + QString::number(m_model.cdsData2.visibleRowCount());
}

// Works on the row number within the copy, not within the source grid. A number out of range is
// ignored.
void TArcAnaliz::openRow(int row) {
    const ClientDataSet& ds = m_model.cdsData2;
    if (row < 0 || row >= ds.visibleRowCount())
        return;
    TOperParamz p;
    // Comes before the assignments, so that initialising cannot overwrite them.
    InitOperParamz(p);
    p.id_Oper = static_cast<int>(ds.valueAt(row, ds.fieldIndex(QStringLiteral("id_Oper"))).toInt());
    p.is_Mirr = ds.valueAt(row, ds.fieldIndex(QStringLiteral("is_Mirr"))).toInt() != 0;
    p.ReadOnly = true;
    // Reservations and services open nothing here.
    const int kind = static_cast<int>(ds.valueAt(row, ds.fieldIndex(QStringLiteral("OperVid"))).toInt());
    if (kind != ravel::operkind::Reservation)
        ShowOperOfKind(this, kind, p);
}

TArcAnaliz* ShowArcAnaliz(DataGrid& grid, const QString& name) {
    Q_UNUSED(name);
    auto* window = new TArcAnaliz;
    try {
        window->BuildFromGrid(grid);
    } catch (...) {
        // The window was not shown yet and has no parent, so nothing else would delete it when the
        // build fails.
        delete window;
        throw;
    }
    window->show();
    return window;
}

#include "moc_TArcAnaliz.cpp"
