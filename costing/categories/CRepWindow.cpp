/*
 * Shows a report for a date range as a tree of categories and operations, and lets the user edit
 * categories, open operations, export and print. The model holds the rows and the tree is rebuilt
 * from them; actions read the model's current row together with the tree's current node. A report
 * is chosen with setReport and then filled by loadReport. Each accepted edit ends in reread, which
 * loads again and returns to the node that was current. Selection changes lead to updateActions,
 * whose enabled states the handlers rely on.
 */
#include "costing/categories/CRepWindow.h"

#include "core/Openers.h"
#include "core/TDM.h"
#include "core/export/ExcelExport.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/FormPlacement.h"
#include "costing/categories/model/CRepTexts.h"
#include "operations/uFormApi_Oper.h"
#include "platform/data/Field.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/editors/DateEdit.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/grid/TreeList.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

using namespace ravel;
using namespace crep;

namespace {

const QString CRepLayoutValue = QStringLiteral("Layout");

QDateEdit* crepDateEdit(QWidget* parent, const char* name, const QDate& date) {
    auto* e = new ravel::DateEdit(date, parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    e->setCalendarPopup(true);
    return e;
}

} // namespace

// DM is dereferenced at once, so the data module must exist before a window is made. The class
// name is passed in and not taken from the meta object, as it also names the stored keys.
CRepWindow::CRepWindow(CRepModel::Version version, const QString& className, const QString& treeKeySuffix)
    : QWidget(nullptr, Qt::Window), m_model(*DM, version), m_className(className),
      m_treeKeySuffix(treeKeySuffix) {
    setObjectName(className);
    // Closing deletes the window, so it must be created with new, and the destructor is where its
    // placement gets stored.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    // One reading of the clock serves both dates, so they are 30 days apart even around midnight:
    // on 31 March the range starts on 1 March.
    const QDateTime now = QDateTime::currentDateTime();
    top->addWidget(new QLabel(QStringLiteral("Дата c"), this));
    dtFrom = crepDateEdit(this, "dtFrom", now.addDays(-30).date());
    top->addWidget(dtFrom);
    top->addWidget(new QLabel(QStringLiteral("по"), this));
    dtTo = crepDateEdit(this, "dtTo", now.date());
    top->addWidget(dtTo);
    Button1 = new QPushButton(QStringLiteral("Перечитать"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    top->addWidget(Button1);
    top->addStretch(1);
    layout->addLayout(top);

    // The pointer to member lets one call create an action, name it and store it in its field. All
    // fields must be filled before updateActions runs at the end of the constructor.
    const auto make = [this](QAction* Actions::*member, const char* name, const char* caption) {
        auto* a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(QString::fromLatin1(name));
        m_actions.*member = a;
        return a;
    };
    make(&Actions::aOpenOper, "aOpenOper", "Открыть операцию");
    make(&Actions::aDetail, "aDetail", "Детализация");
    make(&Actions::aUndefOpers, "aUndefOpers", "Не определенные операции");
    make(&Actions::aAddCat, "aAddCat", "Добавить раздел");
    make(&Actions::aAddSubCat, "aAddSubCat", "Добавить вложенный раздел");
    make(&Actions::aEditCat, "aEditCat", "Редактировать раздел");
    make(&Actions::aDelCat, "aDelCat", "Удалить");
    make(&Actions::aExpandNode, "aExpandNode", "Открыть ветку");
    make(&Actions::aCollapseNode, "aCollapseNode", "Закрыть ветку");
    make(&Actions::aExpandAll, "aExpandAll", "Открыть все");
    make(&Actions::aCollapseAll, "aCollapseAll", "Закрыть все");
    make(&Actions::aToExcel, "aToExcel", "В Excel");
    make(&Actions::aExportNode, "aExportNode", "Экспортировать ветку");
    make(&Actions::aPreview, "aPreview", "Просмотр");

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->addAction(m_actions.aAddCat);
    ToolBar1->addAction(m_actions.aEditCat);
    ToolBar1->addAction(m_actions.aDelCat);
    layout->addWidget(ToolBar1);

    dxDBTreeList1 = new TreeList(this);
    dxDBTreeList1->setObjectName(QStringLiteral("dxDBTreeList1"));
    dxDBTreeList1->setFooterVisible(true);
    layout->addWidget(dxDBTreeList1, 1);
    pmTree = new QMenu(this);
    pmTree->setObjectName(QStringLiteral("pmTree"));
    dxDBTreeList1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connectGuarded(dxDBTreeList1->view(), &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& at) {
                       // Opening or closing a branch need not change the current node, so the
                       // states that depend on it are refreshed just before the menu appears.
                       updatePopupActions();
                       // A scroll area reports the position in its viewport's coordinates, so the
                       // viewport has to do the mapping.
                       pmTree->popup(dxDBTreeList1->view()->viewport()->mapToGlobal(at));
                   });

    auto* bottom = new QHBoxLayout;
    BitBtn1 = new QPushButton(m_actions.aPreview->text(), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn5 = new QPushButton(m_actions.aToExcel->text(), this);
    BitBtn5->setObjectName(QStringLiteral("BitBtn5"));
    btnCancel = new QPushButton(QStringLiteral("Закрыть"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // A plain QWidget, unlike a QDialog, does not close on Escape by itself.
    btnCancel->setShortcut(QKeySequence(Qt::Key_Escape));
    bottom->addWidget(BitBtn1);
    bottom->addStretch(1);
    bottom->addWidget(BitBtn5);
    bottom->addWidget(btnCancel);
    layout->addLayout(bottom);
    resize(900, 600);

    connectGuarded(Button1, &QPushButton::clicked, this, &CRepWindow::reread);
    // The two buttons only trigger the actions, so preview and export each have a single handler.
    connect(BitBtn1, &QPushButton::clicked, m_actions.aPreview, &QAction::trigger);
    connect(BitBtn5, &QPushButton::clicked, m_actions.aToExcel, &QAction::trigger);
    connectGuarded(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    connectGuarded(dxDBTreeList1, &TreeList::currentNodeChanged, this, [this] { updateActions(); });
    connectGuarded(dxDBTreeList1, &TreeList::nodeDoubleClicked, this, [this] { openOperation(); });
    connectGuarded(m_actions.aOpenOper, &QAction::triggered, this, &CRepWindow::openOperation);
    // In changed, -1 means none: (-1, -1) adds a top category, (-1, id) adds one below id, and
    // (id, -1) edits id.
    connectGuarded(m_actions.aAddCat, &QAction::triggered, this, [this] { changed(-1, -1); });
    // The field is read without a test. This holds because updateActions enables the action only
    // while a category row is current; the edit action below relies on the same.
    connectGuarded(m_actions.aAddSubCat, &QAction::triggered, this,
                   [this] { changed(-1, m_model.rows().findField(field::id_Cat)->value().toInt()); });
    connectGuarded(m_actions.aEditCat, &QAction::triggered, this,
                   [this] { changed(m_model.rows().findField(field::id_Cat)->value().toInt(), -1); });
    connectGuarded(m_actions.aDelCat, &QAction::triggered, this, &CRepWindow::deleteCategory);
    connectGuarded(m_actions.aExpandNode, &QAction::triggered, this,
                   [this] { dxDBTreeList1->setBranchExpanded(dxDBTreeList1->currentNode(), true); });
    connectGuarded(m_actions.aCollapseNode, &QAction::triggered, this,
                   [this] { dxDBTreeList1->setBranchExpanded(dxDBTreeList1->currentNode(), false); });
    connectGuarded(m_actions.aExpandAll, &QAction::triggered, this, [this] { dxDBTreeList1->expandAll(); });
    connectGuarded(m_actions.aCollapseAll, &QAction::triggered, this,
                   [this] { dxDBTreeList1->collapseAll(); });
    connectGuarded(m_actions.aToExcel, &QAction::triggered, this,
                   [this] { ExportDxTreeToExcel(*dxDBTreeList1, ExportTitle); });
    connectGuarded(m_actions.aExportNode, &QAction::triggered, this, [this] {
        if (TreeListNode* n = dxDBTreeList1->currentNode())
            ExportDxTreeToExcel(*dxDBTreeList1, QString(), n);
    });
    connectGuarded(m_actions.aPreview, &QAction::triggered, this, [this] {
        dxDBTreeList1->printSettings().title = windowTitle();
        // Owned by the pointer although it has a parent, so the preview goes when it is closed and
        // not only with the window.
        std::unique_ptr<QPrintPreviewDialog> dlg(dxDBTreeList1->createPrintPreview(this));
        runModal(*dlg);
    });
    // Copied into both connections below. Where no opener has been set, the action does nothing.
    const auto detail = [this](const Value& category, const QString& name) {
        Openers& o = Openers::get();
        if (o.ShowBlnDetail2ForCRep.isSet())
            o.ShowBlnDetail2ForCRep(windowTitle() + QStringLiteral(" - ") + name,
                                    m_model.detailRecord(category));
    };
    connectGuarded(m_actions.aDetail, &QAction::triggered, this, [this, detail] {
        detail(m_model.rows().findField(field::id_Cat)->value(), currentName());
    });
    // Passes the fixed category, not the current row, so this action needs loaded rows but no
    // current node.
    connectGuarded(m_actions.aUndefOpers, &QAction::triggered, this,
                   [detail] { detail(Value(Undetermined), UndeterminedCaption); });

    const auto look = [this](const TreeListNode* node, int, TreeListTarget target, TreeListCellLook& cell) {
        // Leaves are coloured, except a selected one on screen, which keeps its selection colours.
        // For other targets a selected leaf is coloured like the rest.
        const bool leaf = node->childCount() == 0;
        if (leaf && !(target == TreeListTarget::Screen && node->isSelected()))
            cell.background = QColor(0, 215, 215);
        if (!leaf && m_model.version() == CRepModel::Version::Second)
            cell.bold = true;
    };
    dxDBTreeList1->setCellLookHook(look);
    // No selection signal has come yet, so the first enabled states are set by hand.
    updateActions();
}

CRepWindow::~CRepWindow() {
    try {
        // A window never shown still has its default size and layout, which would overwrite the
        // stored ones. The tree can still be asked here, since child widgets are deleted only
        // later, by the base class.
        if (m_placed) {
            SaveFormPlacement(this, placementKey());
            RegistryKey key(treeKey(), true);
            key.writeString(CRepLayoutValue, QString::fromUtf8(dxDBTreeList1->saveLayout()));
        }
    } catch (const std::exception&) {
        // A lost placement is not worth an error while a window closes.
    }
}

// With class name "X" and suffix "2" the layout is kept under "qX2" and the placement under "X":
// windows that differ only in the suffix share a placement but not a tree layout.
QString CRepWindow::treeKey() const {
    return RegKeyPath() + QStringLiteral("\\q") + m_className + m_treeKeySuffix;
}

QString CRepWindow::placementKey() const {
    return RegKeyPath() + QLatin1Char('\\') + m_className;
}

void CRepWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (m_placed)
        return;
    // Show events come again whenever the window is hidden and shown. Setting the flag before
    // loading also covers one raised by applying the placement.
    m_placed = true;
    LoadFormPlacement(this, placementKey());
    try {
        RegistryKey key;
        if (key.openKey(treeKey(), false) && key.valueExists(CRepLayoutValue))
            dxDBTreeList1->restoreLayout(key.readString(CRepLayoutValue).toUtf8());
    } catch (const std::exception&) {
        // A layout that cannot be read leaves the default.
    }
}

// Only selects the report; rows come with loadReport. The title set here is reused for the
// printout and the detail windows.
void CRepWindow::setReport(qint64 report) {
    m_model.setReport(report);
    setWindowTitle(m_model.reportName());
}

void CRepWindow::loadReport() {
    WaitCursor wait;
    m_model.load(dtFrom->date(), dtTo->date());
    // The nodes are made from the rows, so this has to follow the load. The first top node then
    // becomes current; an empty report has none to select.
    dxDBTreeList1->rebuild();
    if (dxDBTreeList1->topNodeCount() > 0) {
        dxDBTreeList1->collapseAll();
        dxDBTreeList1->setCurrentNode(dxDBTreeList1->topNode(0));
    }
}

// Without a current node the result is -13, which reread hands to locateNode like any other id.
qint64 CRepWindow::currentId() const {
    const TreeListNode* n = dxDBTreeList1->currentNode();
    return n ? n->userData().toLongLong() : -13;
}

// Reads the dataset's current row, not the tree node, and which field holds the name depends on
// the report version. Without rows the name is empty.
QString CRepWindow::currentName() const {
    const ClientDataSet& ds = m_model.rows();
    if (!ds.active() || ds.isEmpty())
        return QString();
    const bool second = m_model.version() == CRepModel::Version::Second;
    return ds.findField(second ? field::Name : field::LS)->value().toString();
}

void CRepWindow::reread() {
    // The id is kept, not the node, because the tree is built anew before the node is looked for
    // again.
    const qint64 remembered = currentId();
    // Keeps currentNodeChanged from running updateActions while rows and nodes are being replaced.
    // The tree is therefore silent in locateNode too, which calls updateActions itself.
    const QSignalBlocker quiet(dxDBTreeList1);
    try {
        loadReport();
    } catch (...) {
        // After a failed load the tree is still positioned and the actions updated, and then the
        // error goes on to the caller.
        locateNode(remembered);
        throw;
    }
    locateNode(remembered);
}

void CRepWindow::locateNode(qint64 id) {
    // Closes the top branches first, so that afterwards the branch of the located node stands open
    // among them.
    for (int i = 0; i < dxDBTreeList1->topNodeCount(); ++i)
        dxDBTreeList1->setExpanded(dxDBTreeList1->topNode(i), false);
    TreeListNode* found =
        dxDBTreeList1->findNode([id](const TreeListNode* n) { return n->userData().toLongLong() == id; });
    if (found) {
        dxDBTreeList1->makeVisible(found);
        dxDBTreeList1->setExpanded(found, true);
        dxDBTreeList1->setCurrentNode(found);
        found->setSelected(true);
    } else {
        // Also drops the first node that loadReport had made current, so an id that is gone does
        // not leave the actions aimed at another row.
        dxDBTreeList1->view()->setCurrentItem(nullptr);
    }
    updateActions();
}

void CRepWindow::updateActions() {
    const ClientDataSet& ds = m_model.rows();
    const bool rows = ds.active() && !ds.isEmpty();
    const bool current = dxDBTreeList1->currentNode() != nullptr;
    m_actions.aExpandAll->setEnabled(rows);
    m_actions.aCollapseAll->setEnabled(rows);
    m_actions.aUndefOpers->setEnabled(rows);
    // The model is asked only when a node is current. With rows but no current node, expanding all
    // stays possible while editing and deleting do not.
    const bool category = current && m_model.categoryRow();
    m_actions.aEditCat->setEnabled(category);
    m_actions.aDelCat->setEnabled(category);
    m_actions.aAddSubCat->setEnabled(category);
    m_actions.aOpenOper->setEnabled(current && m_model.operationRow());
    updatePopupActions();
}

void CRepWindow::updatePopupActions() {
    TreeListNode* n = dxDBTreeList1->currentNode();
    const bool children = n && n->childCount() > 0;
    m_actions.aExpandNode->setEnabled(children);
    // The tree is asked only when there are children, so never with a null node.
    m_actions.aCollapseNode->setEnabled(children && dxDBTreeList1->isExpanded(n));
    m_actions.aExportNode->setEnabled(n != nullptr);
    // The node test comes first, so the field is not read without a current node. Whether the node
    // has children is part of the decision.
    m_actions.aDetail->setEnabled(
        n && CRepModel::detailAllowed(m_model.rows().findField(field::id_Cat)->value(), children));
}

void CRepWindow::openOperation() {
    // A double click arrives here from category nodes too, without passing the action's enabled
    // state.
    if (!m_model.operationRow())
        return;
    const ClientDataSet& ds = m_model.rows();
    TOperParamz p;
    InitOperParamz(p);
    p.id_Oper = static_cast<int>(ds.findField(field::id_Oper)->value().toInt());
    p.ReadOnly = true;
    // The operation opens in the editor of its own kind.
    const Field* kind = ds.findField(field::OperVid);
    // The general window is the fallback in three cases: the rows have no kind field, its value is
    // null, or no editor accepted the kind.
    if (!kind || kind->value().isNull() || !ShowOperOfKind(this, static_cast<int>(kind->value().toInt()), p))
        ShowOperFin(this, p);
}

void CRepWindow::changed(qint64 category, qint64 parent) {
    // An edit that reports no change costs no reload and leaves the tree's open branches alone.
    if (editCategory(category, parent))
        reread();
}

void CRepWindow::deleteCategory() {
    if (!m_model.categoryRow())
        return;
    // Read before the question is asked, so the deletion applies to the category the question
    // named.
    const qint64 id = m_model.rows().findField(field::id_Cat)->value().toInt();
    if (DialogService::confirm(deleteQuestion(currentName()), MessageButton::Yes | MessageButton::No,
                               MessageButton::No, DeleteCaption, this) != MessageButton::Yes)
        return;
    if (!m_model.deleteCategory(id))
        DialogService::error(NotDeleted, QString(), this);
    // Runs after a refused deletion as well, so the tree shows what is stored now. If the
    // remembered node is not found again, nothing is current afterwards.
    reread();
}

#include "moc_CRepWindow.cpp"
