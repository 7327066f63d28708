/*
 * Joins a group tree and a list of catalog rows, where the group selected in the tree decides
 * which rows are loaded. A change in the tree leads to LoadList, which reopens the data set for
 * the selected node and then lets the frame react. Actions that change rows collect their ids
 * first, call the model and then refresh the tree and the list while trying to keep the current
 * row. Subclasses supply the texts and the detail form, and complete the menu and columns after
 * this constructor has run.
 */
#include "catalogs/places/TGroupedListFrame.h"

#include "catalogs/base/TfGroupTree.h"
#include "catalogs/places/TMeasuresFrame.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/export/ExcelExport.h"
#include "core/model/RegKeyPath.h"
#include "core/qdMyFunc.h"
#include "core/settings/FormPlacement.h"
#include "platform/data/ClientDataSet.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using namespace ravel;

namespace {

const QString ValuePanel2Width = QStringLiteral("Panel2Width");

// Runs at the end of a scope, also when it is left by an exception.
template <class F> struct Finally {
    F f;
    ~Finally() { f(); }
};
// The guide lets the compiler deduce the lambda's type, which cannot be written out, so Finally
// can be declared without a template argument.
template <class F> Finally(F) -> Finally<F>;

} // namespace

// The base class is initialised before the members, so it reads its strings from kind before kind
// is moved into m_kind.
TGroupedListFrame::TGroupedListFrame(QWidget* parent, TfGroupTree* groupTree, Kind kind)
    : TCatalogFrame(parent, kind.className, kind.place->keyField), tree(groupTree), m_kind(std::move(kind)),
      m_model(*DM, *m_kind.place) {
    m_model.bind(*cds);
    Panel2 = new QWidget(splitter);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* l = new QVBoxLayout(Panel2);
    l->setContentsMargins(0, 0, 0, 0);
    // The new parent takes over ownership of the tree, which is then destroyed together with the
    // panel.
    tree->setParent(Panel2);
    l->addWidget(tree);
    // Index 0 puts the tree in front and moves the earlier pane to index 1. The stretch factor
    // there gives that pane the extra room when the window grows.
    splitter->insertWidget(0, Panel2);
    splitter->setStretchFactor(1, 1);
    // The width is recorded at each move, so that the destructor can store it without asking the
    // splitter.
    connectGuarded(splitter, &QSplitter::splitterMoved, this,
                   [this] { m_panel2Width = splitter->sizes().value(0); });

    grid->setMultiSelect(true);
    // Mouse events over the rows arrive at the viewport and not at the view, so the filter has to
    // sit there.
    grid->view()->viewport()->installEventFilter(this);
    connectGuarded(tree, &TfGroupTree::changed, this, [this] { LoadList(); });

    m_groupedActions.aSetGrp = new QAction(QStringLiteral("Поместить в группу"), this);
    m_groupedActions.aSelAll = new QAction(QStringLiteral("Выбрать все"), this);
    m_groupedActions.aSelAll->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    m_groupedActions.aExcelExp = new QAction(QStringLiteral("Экспорт в Excel"), this);
    m_groupedActions.aExcelExp->setEnabled(false);
    m_groupedActions.aSetGrp->setObjectName(QStringLiteral("aSetGrp"));
    m_groupedActions.aSelAll->setObjectName(QStringLiteral("aSelAll"));
    m_groupedActions.aExcelExp->setObjectName(QStringLiteral("aExcelExp"));
    connectGuarded(m_groupedActions.aSetGrp, &QAction::triggered, this, &TGroupedListFrame::SetGrpExecute);
    connectGuarded(m_groupedActions.aSelAll, &QAction::triggered, this, &TGroupedListFrame::SelAllExecute);
    connectGuarded(m_groupedActions.aExcelExp, &QAction::triggered, this,
                   &TGroupedListFrame::ExcelExpExecute);
    // Adding the action to the frame itself makes Ctrl+A work without the menu being open.
    addAction(m_groupedActions.aSelAll);
    PopupMenu = new QMenu(this);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connectGuarded(grid, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& pos) { PopupMenu->exec(grid->mapToGlobal(pos)); });

    RegistryKey key(RegKeyPath() + QLatin1Char('\\') + m_kind.className, true);
    if (key.valueExists(ValuePanel2Width))
        setPanel2Width(static_cast<int>(key.readInteger(ValuePanel2Width)));
    else
        setPanel2Width(m_panel2Width);
    // Inside this constructor the call reaches this class's version only, so a subclass with
    // actions of its own must call it again.
    updateActions();
}

TGroupedListFrame::~TGroupedListFrame() {
    try {
        RegistryKey key(RegKeyPath() + QLatin1Char('\\') + m_kind.className, true);
        key.writeInteger(ValuePanel2Width, m_panel2Width);
        key.closeKey();
    } catch (const std::exception&) {
        // A store that cannot be written must not stop the window from closing.
    }
}

// Appends to the menu made in the constructor, with a null entry as separator, so the given order
// is the order shown.
void TGroupedListFrame::assembleMenu(const QList<QAction*>& actions) {
    for (QAction* a : actions) {
        if (a)
            PopupMenu->addAction(a);
        else
            PopupMenu->addSeparator();
    }
}

void TGroupedListFrame::setListColumns(std::initializer_list<std::pair<const char*, const char*>> columns) {
    QVector<DataGridColumn> cols;
    for (const auto& [field, title] : columns) {
        DataGridColumn c;
        // Field names and titles come as UTF-8 bytes, which keeps the Cyrillic titles intact.
        c.fieldName = QString::fromUtf8(field);
        c.title = QString::fromUtf8(title);
        cols.append(c);
    }
    grid->setColumns(cols);
}

Value TGroupedListFrame::selectedGroup() const {
    return tree->GetSelectedGroupId();
}

void TGroupedListFrame::selectGroup(const Value& group) {
    tree->SelectGroup(group);
}

void TGroupedListFrame::setGroupToolBarVisible(bool visible) {
    tree->setToolBarVisible(visible);
}

void TGroupedListFrame::setPanel2Width(int width) {
    m_panel2Width = width;
    Panel2->resize(width, Panel2->height());
    // The key is the frame's alone, shared by the catalogs window and the object selector.
    RestoreSharedPaneSize(splitter, 0, width);
}

QString TGroupedListFrame::ownerKeyName() const {
    const QWidget* owner = window();
    // A frame that is its own top-level window has no owner, and the name is then empty.
    if (!owner || owner == this)
        return QString();
    return owner->objectName().isEmpty() ? QString::fromLatin1(owner->metaObject()->className())
                                         : owner->objectName();
}

void TGroupedListFrame::Init(const Value& object, const Value& bsn, bool readOnly, bool showToolbar) {
    setReadOnly(readOnly);
    // -1 means "no object" only for kinds that say so. For the others it is looked up like any
    // other id.
    const bool none = object.isNull() || (m_kind.minusOneIsNone && object.toInt() == -1);
    if (none) {
        // Without an object the given business decides, and Null becomes -1. With an object its
        // own business is used and bsn is ignored.
        m_business = bsn.isNull() ? Value(-1) : Value(bsn.toInt());
        tree->Init(grid, Value(), m_business, showToolbar, true, true, -1);
    } else {
        Value business;
        Value group;
        // When the object is not found, the business and the tree stay as they were.
        if (m_model.locate(object, business, group)) {
            m_business = business;
            tree->Init(grid, group, m_business, showToolbar, true, true, -1);
            // The row is sought last, after the tree has been set to the object's business and
            // group.
            cds->locate(keyField(), object);
        }
    }
    ToolBar->setVisible(showToolbar);
    if (readOnly) {
        // TGroupedListFrame::updateActions does not touch aAdd, so it has to be switched off here.
        m_actions.aAdd->setEnabled(false);
        m_actions.aDel->setEnabled(false);
    }
}

void TGroupedListFrame::reopen() {
    cds->close();
    // The flag is cleared before the new open, so it stays false when no node is selected or when
    // the open throws.
    m_listOpen = false;
    const TNodeObj* node = tree->selectedNode();
    if (!node)
        return;
    // The full-list node is passed as a Null group, while a node with id 12 is passed as 12.
    m_model.open(*cds, node->business, node->id == TNodeObj::FullList ? Value() : Value(node->id));
    m_listOpen = true;
    applyFilter();
}

// Loads without looking for the former row, which suits a change of group. RefreshKeepRow does the
// same work but restores the row in between.
void TGroupedListFrame::LoadList() {
    reopen();
    afterOpen();
}

void TGroupedListFrame::updateActions() {
    const bool any = !listEmpty();
    // Export depends on rows alone, as it changes nothing. The editing actions also need a frame
    // that is not read-only.
    m_groupedActions.aExcelExp->setEnabled(any);
    m_actions.aEdit->setEnabled(any && !readOnly());
    m_actions.aDel->setEnabled(any && !readOnly());
    m_groupedActions.aSetGrp->setEnabled(any && !readOnly());
    showCount();
}

void TGroupedListFrame::showCount() {
    // A closed data set is counted as 0, so its recordCount is not asked.
    ShowStatus(m_kind.statusHead + QString::number(cds->active() ? cds->recordCount() : 0), 1, this);
}

void TGroupedListFrame::styleRow(int visibleRow, DataGridRowStyle& style) {
    TCatalogFrame::styleRow(visibleRow, style);
    const int f = cds->fieldIndex(QStringLiteral("ID_Main"));
    // Rows with a Null ID_Main are shown bold. The index is tested first, because a list without
    // that field gives a negative one.
    if (f >= 0 && cds->valueAt(visibleRow, f).isNull())
        style.bold = true;
}

QVector<int> TGroupedListFrame::markedRows() const {
    const QVector<int> rows = grid->selectedRows();
    // A single selected row counts as no marking, so the actions then fall back on the current
    // row. Three selected rows are returned as three.
    return rows.size() > 1 ? rows : QVector<int>();
}

// The ids are copied out before the model is called, so the later reopening of the list cannot
// shift them. An empty list gives an empty result.
QVector<Value> TGroupedListFrame::rowsToTouch() {
    QVector<Value> ids;
    const QVector<int> marked = markedRows();
    const int key = cds->fieldIndex(keyField());
    if (marked.isEmpty()) {
        if (!listEmpty())
            ids.append(currentId());
    } else {
        for (int row : marked)
            ids.append(cds->valueAt(row, key));
    }
    return ids;
}

void TGroupedListFrame::AddExecute() {
    Value group;
    // The full list becomes -1 and a group its own id. The group stays Null when no node is
    // selected, and checkAdd can tell these cases apart.
    if (const TNodeObj* node = tree->selectedNode())
        group = node->id == TNodeObj::FullList ? Value(-1) : Value(node->id);
    // May throw to forbid the addition, so it runs before the form is opened.
    checkAdd(group);
    Value id = -1;
    // The id goes in as -1 for "new" and is used afterwards to find the added row. The tree is
    // recounted first, because the new row changes its numbers.
    if (openDetails(id, true, group)) {
        tree->recount();
        RefreshAndLocate(id);
    }
}

void TGroupedListFrame::EditExecute() {
    Value id = currentId();
    // A Null id means there is no current row to edit.
    if (id.isNull())
        return;
    if (openDetails(id, false, -1))
        RefreshAndLocate(id);
    else if (locateAfterCancelledEdit())
        cds->locate(keyField(), id);
}

void TGroupedListFrame::DelExecute() {
    const QVector<int> marked = markedRows();
    const QString text =
        marked.isEmpty() ? m_kind.askOne
                         : QStringLiteral("Удалить ") + QString::number(marked.size()) + m_kind.askManyTail;
    if (DialogService::show(MessageKind::Confirmation, CapConfirmDelete, text,
                            MessageButton::Yes | MessageButton::No, MessageButton::None,
                            this) != MessageButton::Yes)
        return;
    int refused = 0;
    {
        // The refresh runs at the end of this block, also when remove throws after some rows are
        // gone. The block closes before the warning, so the user reads it over an up-to-date list.
        Finally refresh{[this] {
            tree->recount();
            RefreshKeepRow();
        }};
        refused = m_model.remove(rowsToTouch());
    }
    // The server keeps what operations or permits still use; say so instead of reporting nothing.
    if (refused > 0)
        DialogService::warning(TxtDeleteRefused, {}, this);
}

void TGroupedListFrame::RefreshExecute() {
    RefreshKeepRow();
}

void TGroupedListFrame::RefreshKeepRow() {
    const Value id = currentId();
    // The position is noted before the list is closed, with -1 for no row.
    const int recNo = cds->active() && !cds->isEmpty() ? cds->recNo() : -1;
    reopen();
    // The row is sought by key first. If it is gone, the old position is used, capped by the new
    // count: after deleting row 5 of 5, the smaller of 5 and 4 puts the cursor on row 4.
    if (cds->active() && !(id.isNull() ? false : cds->locate(keyField(), id)) && recNo > 0 && !cds->isEmpty())
        cds->setRecNo(qMin(recNo, cds->recordCount()));
    afterOpen();
}

void TGroupedListFrame::SetGrpExecute() {
    const auto& choose = Openers::get().SelectUnGroup;
    if (!choose)
        return;
    Value group = -1;
    QString name;
    // The tree names the kind of group to choose from. The full list is not offered, but "no
    // group" is, which takes the rows out of their group.
    if (!choose(tree->chooserKind(), m_business, group, name, false, true, -1))
        return;
    int refused = 0;
    {
        Finally refresh{[this] {
            tree->RefresheExecute();
            RefreshKeepRow();
        }};
        GridBeginUpdate(grid);
        // Locals are destroyed in reverse order, so painting is resumed first and the tree and
        // list are refreshed after it.
        Finally painting{[this] { GridEndUpdate(grid); }};
        refused = m_model.regroup(rowsToTouch(), group);
    }
    if (refused > 0)
        DialogService::warning(TxtRegroupRefused, {}, this);
}

void TGroupedListFrame::SelAllExecute() {
    grid->selectAllRows();
}

void TGroupedListFrame::ExcelExpExecute() {
    if (!listEmpty())
        ravel::ExportRxGridToExcel(*grid, m_kind.excelTitle);
}

void TGroupedListFrame::startDrag() {
    if (listEmpty())
        return;
    auto* drag = new QDrag(grid);
    auto* mime = new QMimeData;
    // Only the key of the current row is carried, as UTF-8 text, even when several rows are
    // marked.
    mime->setData(MimeCatalogRows, currentId().toString().toUtf8());
    // The drag takes ownership of the mime data, so it is not deleted here.
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction | Qt::MoveAction);
}

bool TGroupedListFrame::eventFilter(QObject* watched, QEvent* event) {
    // A move with the left button pressed over the rows (below the titles) starts dragging at once.
    if (watched == grid->view()->viewport() && event->type() == QEvent::MouseMove) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // buttons() gives the buttons held down. button() would not do, as it reports none for a
        // move event.
        if (mouse->buttons() & Qt::LeftButton) {
            startDrag();
            // Consuming the event keeps the grid from also treating the move as a selection by
            // dragging.
            return true;
        }
    }
    return TCatalogFrame::eventFilter(watched, event);
}

#include "moc_TGroupedListFrame.cpp"
