/*
 * Builds and runs the window shared by the tree reports. The constructor creates the widgets and
 * binds the tree to the model's rows, and finishSetUp, run once the derived window exists, reads
 * the stored settings, makes the columns and fills the object lists. A load gathers the dates,
 * boxes and list ids into one request, hands it to the model and rebuilds the tree from the rows.
 * Re-reading wraps that load in remembering and finding the current row. The window frees itself
 * when closed, and its destructor writes placement, layout and settings back to the store.
 */
#include "costing/treereports/TreeRptWindow.h"

#include "catalogs/admin/TfObjList.h"
#include "core/TDM.h"
#include "core/input/TfBsnSelector.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/FormPlacement.h"
#include "costing/movement/MovFrameParts.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/NamedAction.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/grid/TreeList.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

using ravel::connectGuarded;
using ravel::TreeListNode;
using ravel::Value;

namespace {

// These value names are the keys under which users' settings are already stored, so a changed
// spelling, even a corrected one, would lose what was saved.
const QString rptLayoutValue = QStringLiteral("Layout");
const QString rptOnlyNotZero = QStringLiteral("OnlyNotZerro");
const QString rptGrouping = QStringLiteral("cbGrp");
// The colour of the top rows: blue 215, green 215, red 0.
const QColor rptTopColour(0, 215, 215);

QPushButton* rptButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

// Makes and connects everything that needs no help from the derived report. Virtual calls made
// here would not reach the derived class, so columns, stored settings and list contents wait for
// finishSetUp.
TreeRptWindow::TreeRptWindow(TreeRptKind kind, const Parts& parts, QWidget* parent)
    : QWidget(parent, Qt::Window), m_model(*DM, kind), m_parts(parts) {
    const TreeRptSpec& spec = m_model.spec();
    setObjectName(QLatin1String(spec.formName));
    setWindowTitle(spec.caption);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 600);
    buildLayout();

    connectGuarded(btnReread, &QPushButton::clicked, this, &TreeRptWindow::reread);
    // The button goes through the action, so it does the same as the menu command, and a click
    // does nothing while that action is disabled.
    connect(btnExcel, &QPushButton::clicked, m_actions.aExport, &QAction::trigger);
    if (btnPreview)
        connect(btnPreview, &QPushButton::clicked, m_actions.aPreview, &QAction::trigger);
    connectGuarded(btnClose, &QPushButton::clicked, this, &QWidget::close);
    auto* escape = new QAction(this);
    escape->setShortcut(QKeySequence(Qt::Key_Escape));
    connectGuarded(escape, &QAction::triggered, this, &QWidget::close);
    addAction(escape);
    if (fBsnSelector1)
        connectGuarded(fBsnSelector1, &TfBsnSelector::businessChanged, this, &TreeRptWindow::businessChosen);
    if (cbGrp)
        connectGuarded(cbGrp, &QCheckBox::toggled, this, [this] { applyGrouping(); });
    if (pmSett)
        connectGuarded(pmSett, &QMenu::triggered, this, [this] { settingsChanged(); });
    // Without the custom policy the view would not emit the request handled below. The commands
    // are updated just before the menu opens, so that it shows their state for the current row.
    dxDBTreeList1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connectGuarded(dxDBTreeList1->view(), &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& p) {
                       updateTreeCommands();
                       PopupMenu1->popup(dxDBTreeList1->view()->viewport()->mapToGlobal(p));
                   });
    connectGuarded(dxDBTreeList1, &ravel::TreeList::currentNodeChanged, this, [this] {
        updateTreeCommands();
        updateRecordCommands();
    });
    // The hook sets the general look first and then calls cellLook, so a report's own colour wins
    // over the top rows' colour. Selected rows keep their selection look here, and an ungrouped
    // tree gets no top colour, since its rows then all stand at the top.
    dxDBTreeList1->setCellLookHook(
        [this](const TreeListNode* n, int col, ravel::TreeListTarget, ravel::TreeListCellLook& look) {
            const bool selected = n->isSelected();
            if (!n->parent() && !selected && (!cbGrp || cbGrp->isChecked()))
                look.background = rptTopColour;
            cellLook(n, col, selected, look);
        });
    dxDBTreeList1->setDataSet(&m_model.rows(), spec.keyField, spec.parentField);
}

// The tree is a child widget, deleted by the QWidget base only after this class's members are
// gone. Its signals are cut first, so that a change of current node during that deletion cannot
// call back into destroyed members. Nothing may leave a destructor as an exception, hence the
// catch of everything.
TreeRptWindow::~TreeRptWindow() {
    disconnect(dxDBTreeList1, nullptr, this, nullptr);
    try {
        SaveFormPlacement(this, RegKeyPath() + QLatin1Char('\\') + QLatin1String(m_model.spec().className));
        saveValues();
    } catch (...) {
        // Placement and settings are a convenience: a store that cannot be written costs nothing else.
    }
}

// Holds the check box values, under the form name. Placement, menu checks and the tree layout are
// stored under the class name instead, so the two paths are not interchangeable.
QString TreeRptWindow::formKey() const {
    return RegKeyPath() + QLatin1Char('\\') + QLatin1String(m_model.spec().formName);
}

// Creates only the widgets that the spec and the parts ask for. The pointers of the others stay
// null, and the rest of the class tests them to learn what the report has.
void TreeRptWindow::buildLayout() {
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    if (m_model.spec().hasBusiness) {
        fBsnSelector1 = new TfBsnSelector(this);
        fBsnSelector1->setObjectName(QStringLiteral("fBsnSelector1"));
        top->addWidget(fBsnSelector1, 1);
    }
    // One reading of the clock serves all the dates, so they agree even around midnight. The
    // default period reaches 30 days back: on 31 March it runs from 1 March to 31 March.
    const QDateTime now = QDateTime::currentDateTime();
    dtFrom = movframe::newDateEdit(this, "dtFrom");
    dtTo = movframe::newDateEdit(this, "dtTo");
    dtFrom->setDate(now.date().addDays(-30));
    dtTo->setDate(now.date());
    top->addWidget(new QLabel(QStringLiteral("Дата c"), this));
    top->addWidget(dtFrom);
    top->addWidget(new QLabel(QStringLiteral("по"), this));
    top->addWidget(dtTo);
    if (m_parts.stockDate) {
        dtWH = movframe::newDateEdit(this, "dtWH");
        dtWH->setDate(now.date());
        top->addWidget(new QLabel(QStringLiteral("Остаток на"), this));
        top->addWidget(dtWH);
    }
    if (m_parts.onlyNotZero) {
        cbOnlyNotZerro = movframe::newCheckBox(this, "cbOnlyNotZerro", QStringLiteral("Только ненулевые"));
        cbOnlyNotZerro->setChecked(true);
        // A hidden box still exists and stays checked, so LoadReport reads true from it.
        cbOnlyNotZerro->setVisible(m_parts.onlyNotZeroShown);
        top->addWidget(cbOnlyNotZerro);
    }
    if (m_parts.grouping) {
        cbGrp = movframe::newCheckBox(this, "cbGrp", QStringLiteral("Группировать"));
        cbGrp->setChecked(true);
        top->addWidget(cbGrp);
    }
    if (!m_parts.settings.isEmpty()) {
        btnSett = rptButton(this, "btnSett", QStringLiteral("Настройки"));
        pmSett = new QMenu(btnSett);
        pmSett->setObjectName(QStringLiteral("pmSett"));
        // Each item starts checked, so a setting with no stored state counts as on. settingChecked
        // later finds the items by object name.
        for (const auto& [item, caption] : m_parts.settings) {
            QAction* a = ravel::namedAction(pmSett, item, caption);
            a->setCheckable(true);
            a->setChecked(true);
            pmSett->addAction(a);
        }
        btnSett->setMenu(pmSett);
        top->addWidget(btnSett);
    }
    btnReread = rptButton(this, "btnReread", QStringLiteral("Перечитать"));
    top->addWidget(btnReread);
    top->addStretch(1);
    layout->addLayout(top);

    dxDBTreeList1 = new ravel::TreeList(this);
    dxDBTreeList1->setObjectName(QStringLiteral("dxDBTreeList1"));
    dxDBTreeList1->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dxDBTreeList1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Either flag brings in the ware list; the counterparty list is added to its left only when
    // asked for.
    if (m_parts.wares || m_parts.counterparties) {
        auto* lists = new QSplitter(Qt::Horizontal, this);
        lists->setObjectName(QStringLiteral("pnLists"));
        if (m_parts.counterparties) {
            fObjListCA = new TfObjList(this);
            fObjListCA->setObjectName(QStringLiteral("fObjListCA"));
            lists->addWidget(
                movframe::newGroup(this, "gbCA", QStringLiteral("Контрагенты и группы"), fObjListCA));
        }
        fObjListWare = new TfObjList(this);
        fObjListWare->setObjectName(QStringLiteral("fObjListWare"));
        lists->addWidget(
            movframe::newGroup(this, "gbWare", QStringLiteral("Товары/категории"), fObjListWare));
        auto* split = new QSplitter(Qt::Vertical, this);
        split->addWidget(lists);
        split->addWidget(dxDBTreeList1);
        // The tree, at index 1, takes the extra height when the window grows; the lists keep
        // theirs.
        split->setStretchFactor(1, 1);
        layout->addWidget(split, 1);
    } else {
        layout->addWidget(dxDBTreeList1, 1);
    }

    auto* bottom = new QHBoxLayout;
    if (m_parts.preview) {
        btnPreview = rptButton(this, "btnPreview", QStringLiteral("Просмотр"));
        bottom->addWidget(btnPreview);
    }
    btnExcel = rptButton(this, "btnExcel", QStringLiteral("В Excel"));
    bottom->addWidget(btnExcel);
    bottom->addStretch(1);
    btnClose = rptButton(this, "btnClose", QStringLiteral("Закрыть"));
    bottom->addWidget(btnClose);
    layout->addLayout(bottom);

    // The workbook is titled with the business; the print with the report's caption and the business.
    dxDBTreeList1->printSettings().orientation = QPageLayout::Landscape;
    // The first function gives an empty title for a report without a business. The second gives
    // the caption alone, or caption and business joined by a dash. Both run when called, so they
    // follow the business selected at that time.
    m_commands = new TreeCommands(
        this, dxDBTreeList1, [this] { return m_model.spec().hasBusiness ? businessName() : QString(); },
        [this]() -> QString {
            return windowTitle() +
                   (businessName().isEmpty() ? QString() : QStringLiteral(" - ") + businessName());
        });
    m_actions = m_commands->actions();
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Marks the border between a report's own commands, inserted before it, and the common ones
    // added after it.
    m_firstCommonAction = PopupMenu1->addSeparator();
    m_commands->addTo(PopupMenu1, true);
}

// Inserting before the same separator each time keeps the commands in the order of the calls.
void TreeRptWindow::addRecordCommand(QAction* action) {
    PopupMenu1->insertAction(m_firstCommonAction, action);
}

// The derived window must call this after its own construction, since it runs the virtual column
// builders. The order matters: settings, columns, stored layout, then the report's corrections in
// layoutRestored.
void TreeRptWindow::finishSetUp() {
    // The settings decide which month columns exist, so they are read before the columns are made.
    restoreValues();
    buildColumns();
    buildMonthColumns();
    const QString className = QLatin1String(m_model.spec().className);
    try {
        ravel::RegistryKey key;
        if (key.openKey(RegKeyPath() + QLatin1Char('\\') + m_parts.treeKeyPrefix + className, false) &&
            key.valueExists(rptLayoutValue))
            dxDBTreeList1->restoreLayout(key.readString(rptLayoutValue).toUtf8());
    } catch (...) {
        // A layout that cannot be read leaves the default.
    }
    layoutRestored();
    if (cbGrp) {
        // Ungrouped, only counterparty rows remain: without their group rows they stand as a flat list.
        m_model.rows().onFilterRecord = [](ravel::ClientDataSet& ds) {
            const ravel::Field* ca = ds.findField(QStringLiteral("id_ContrAgent"));
            return ca && !ca->value().isNull() && ca->value().toInt() > 0;
        };
        // Needed even after restoreValues: a stored value equal to the box's present state emits
        // no toggled signal, so the filter state would not have been set.
        applyGrouping();
    }
    if (fObjListWare)
        fObjListWare->Init((1u << movframe::KindWare) | (1u << movframe::KindWareCategory), business(),
                           movframe::ListLimit, true);
    if (fObjListCA)
        fObjListCA->Init((1u << movframe::KindCounterparty) | (1u << movframe::KindCounterpartyGroup),
                         business(), movframe::ListLimit, true);
    // Records which business the lists were filled for, so that businessChosen can skip a repeated
    // choice of the same one.
    m_shownBusiness = business();
    updateTreeCommands();
    updateRecordCommands();
}

// Runs before the columns are made. A value that reads as null leaves the box in the state
// buildLayout gave it.
void TreeRptWindow::restoreValues() {
    const QString className = QLatin1String(m_model.spec().className);
    if (pmSett)
        LoadMenuChecks(pmSett, RegKeyPath() + QLatin1Char('\\') + className + QStringLiteral("\\pmSett"));
    // The ware report always sends "only not zero": its box is hidden and not kept.
    if (cbOnlyNotZerro && m_parts.onlyNotZeroShown) {
        Value v;
        ReadRegVariant(v, formKey(), rptOnlyNotZero);
        if (!v.isNull())
            cbOnlyNotZerro->setChecked(v.toBool());
    }
    if (cbGrp) {
        Value v;
        ReadRegVariant(v, formKey(), rptGrouping);
        if (!v.isNull())
            cbGrp->setChecked(v.toBool());
    }
}

// Called from the destructor, while the child widgets still exist. The paths and conditions must
// match those of restoreValues and finishSetUp, or a setting would be written and not found again.
void TreeRptWindow::saveValues() {
    const QString className = QLatin1String(m_model.spec().className);
    ravel::RegistryKey key(RegKeyPath() + QLatin1Char('\\') + m_parts.treeKeyPrefix + className, true);
    key.writeString(rptLayoutValue, QString::fromUtf8(dxDBTreeList1->saveLayout()));
    key.closeKey();
    if (pmSett)
        SaveMenuChecks(pmSett, RegKeyPath() + QLatin1Char('\\') + className + QStringLiteral("\\pmSett"));
    if (cbOnlyNotZerro && m_parts.onlyNotZeroShown)
        WriteRegVariant(Value(cbOnlyNotZerro->isChecked()), formKey(), rptOnlyNotZero);
    if (cbGrp)
        WriteRegVariant(Value(cbGrp->isChecked()), formKey(), rptGrouping);
}

void TreeRptWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Placement is applied at the first show only, so hiding and showing the window again does not
    // undo a move or resize made by the user.
    if (m_placed)
        return;
    m_placed = true;
    LoadFormPlacement(this, RegKeyPath() + QLatin1Char('\\') + QLatin1String(m_model.spec().className));
}

// Refills the object lists for the new business but does not read the report; the tree keeps its
// rows until the next load.
void TreeRptWindow::businessChosen() {
    const Value now = business();
    if (Value::sameValue(now, m_shownBusiness))
        return;
    m_shownBusiness = now;
    if (fObjListWare)
        fObjListWare->Init((1u << movframe::KindWare) | (1u << movframe::KindWareCategory), now,
                           movframe::ListLimit, true);
    if (fObjListCA)
        fObjListCA->Init((1u << movframe::KindCounterparty) | (1u << movframe::KindCounterpartyGroup), now,
                         movframe::ListLimit, true);
}

// Gives -1 when the report has no business selector. The model refuses -1 only for reports that
// need a business, so the others still load.
Value TreeRptWindow::business() const {
    return fBsnSelector1 ? fBsnSelector1->GetID_Bsn() : Value(-1);
}

QString TreeRptWindow::businessName() const {
    return fBsnSelector1 ? fBsnSelector1->GetBsnName() : QString();
}

QDate TreeRptWindow::dateFrom() const {
    return dtFrom->date();
}

QDate TreeRptWindow::dateTo() const {
    return dtTo->date();
}

// Filtering is the reverse of grouping: an unchecked box turns the row filter on. The repaint is
// needed because the top rows' colour depends on the box too.
void TreeRptWindow::applyGrouping() {
    m_model.rows().setFiltered(!cbGrp->isChecked());
    dxDBTreeList1->view()->viewport()->update();
}

bool TreeRptWindow::grouped() const {
    return cbGrp && cbGrp->isChecked();
}

// An unknown item, or a report without a settings menu, counts as checked. A misspelt name
// therefore reads as on, with no error.
bool TreeRptWindow::settingChecked(const char* item) const {
    if (!pmSett)
        return true;
    for (QAction* a : pmSett->actions())
        if (a->objectName() == QLatin1String(item))
            return a->isChecked();
    return true;
}

void TreeRptWindow::LoadReport(const Value& bsn) {
    if (fBsnSelector1) {
        // Keeps businessChosen from running, which would initialise the object lists again just
        // before their ids are read into the request.
        const QSignalBlocker quiet(fBsnSelector1);
        fBsnSelector1->SetID_Bsn(bsn);
    }
    ravel::WaitCursor wait;
    TreeRptRequest r;
    r.business = bsn;
    r.from = dtFrom->date();
    r.to = dtTo->date();
    // A report without a stock date sends an invalid date, which the model reads only for the two
    // kinds that have the parameter.
    r.stockDate = dtWH ? dtWH->date() : QDate();
    // With no box the request asks for non-zero rows only.
    r.onlyNotZero = !cbOnlyNotZerro || cbOnlyNotZerro->isChecked();
    r.wares = movframe::idsOf(fObjListWare, movframe::KindWare);
    r.wareCategories = movframe::idsOf(fObjListWare, movframe::KindWareCategory);
    r.counterparties = movframe::idsOf(fObjListCA, movframe::KindCounterparty);
    r.counterpartyGroups = movframe::idsOf(fObjListCA, movframe::KindCounterpartyGroup);
    const bool read = m_model.load(r);
    // The rebuild also follows a refused load: the model has closed its rows by then, and the tree
    // must not keep nodes of the earlier report.
    dxDBTreeList1->rebuild();
    if (read && dxDBTreeList1->topNodeCount() > 0) {
        TreeListNode* first = dxDBTreeList1->topNode(0);
        // Collapsing comes first, since done later it would close the first node again. The result
        // is one open branch with its parent row current.
        dxDBTreeList1->collapseAll();
        dxDBTreeList1->setCurrentNode(first);
        dxDBTreeList1->setExpanded(first, true);
    }
    updateTreeCommands();
    updateRecordCommands();
}

// Nodes do not survive the rebuild, so the current row is remembered by its leaf and group values
// and looked up again afterwards.
void TreeRptWindow::reread() {
    const TreeRptSpec& spec = m_model.spec();
    MovNodeKeys keys;
    if (TreeListNode* node = dxDBTreeList1->currentNode(); node && dxDBTreeList1->topNodeCount() > 0)
        keys = TreeRptRules::rememberKeys(nodeValue(node, spec.leafField), nodeValue(node, spec.groupField));
    // Lasts to the end of the function, so the handler of currentNodeChanged does not run for the
    // passing selections. LoadReport and LocateRow update the commands themselves for that reason.
    const QSignalBlocker quiet(dxDBTreeList1);
    try {
        buildMonthColumns();
        LoadReport(business());
    } catch (...) {
        // After a failed load the row is still looked for in whatever the tree holds, and the
        // error then goes on to the caller.
        LocateRow(keys.ware, keys.category);
        throw;
    }
    LocateRow(keys.ware, keys.category);
}

void TreeRptWindow::LocateRow(qint64 leaf, qint64 group) {
    const TreeRptSpec& spec = m_model.spec();
    MovNodeKeys keys;
    // The key structure is borrowed from the movement reports: its ware and category members carry
    // whatever leaf and group fields this report's spec names.
    keys.ware = leaf;
    keys.category = group;
    movframe::locate(*dxDBTreeList1, keys, MovTreeFields{spec.groupField, spec.parentField, spec.leafField});
    updateTreeCommands();
    updateRecordCommands();
}

int TreeRptWindow::addColumn(const QString& caption, const QString& field, int band, int width,
                             bool visible) {
    ravel::TreeListColumn c;
    c.caption = caption;
    c.fieldName = field;
    c.band = band;
    c.width = width;
    c.visible = visible;
    // Any field other than DateFirstOper gets the money format, text fields included; a further
    // date field has to be added to this test.
    c.displayFormat = field == QLatin1String("DateFirstOper") ? ravel::DisplayFormat::DateShape
                                                              : ravel::DisplayFormat::MoneyShape;
    return dxDBTreeList1->addColumn(c);
}

// Node values are read through columns, so a field that is needed but not displayed must have a
// hidden one. Fields that already have a column are skipped, which makes repeated calls harmless.
void TreeRptWindow::addHiddenColumns(const QStringList& fields) {
    for (const QString& f : fields)
        if (dxDBTreeList1->columnByField(f) < 0)
            addColumn(f, f, -1, 50, false);
}

// Gives a null value both for a missing node and for a field without a column, so callers need no
// check of their own.
Value TreeRptWindow::nodeValue(const TreeListNode* node, const QString& field) const {
    const int col = dxDBTreeList1->columnByField(field);
    return node && col >= 0 ? node->value(col) : Value();
}

Value TreeRptWindow::currentValue(const QString& field) const {
    return nodeValue(dxDBTreeList1->currentNode(), field);
}

void TreeRptWindow::updateTreeCommands() {
    m_commands->updateForMenu();
    m_commands->updateForRecord();
}

#include "moc_TreeRptWindow.cpp"
