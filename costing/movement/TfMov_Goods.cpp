#include "costing/movement/TfMov_Goods.h"

#include "archive/frame/TfArc.h"
#include "catalogs/wares/uFormApi_Ware.h"
#include "core/ExcelExport.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/model/RegKeyPath.h"
#include "costing/movement/MovFrameParts.h"
#include "costing/movement/model/MovTexts.h"
#include "platform/data/Error.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/TreeList.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

using ravel::TreeListNode;
using ravel::Value;

namespace {

const MovTreeFields goodsTreeFields{movfield::id_Ctg_Goods, movfield::id_BaseCtg_Goods, movfield::id_Goods};

// The row-change event off for a programmatic reload, on again however it ends.
struct RowEventsOff {
    bool& on;
    explicit RowEventsOff(bool& flag) : on(flag) { on = false; }
    ~RowEventsOff() { on = true; }
};

} // namespace

TfMov_Goods::TfMov_Goods(QWidget* parent) : WindowMessageTarget<QWidget>(parent), m_model(*DM, this) {
    setObjectName(QStringLiteral("fMov_Goods1"));
    using movframe::newAction;
    m_actions.aPreview = newAction(this, "aPreview", QStringLiteral("Просмотр"));
    m_actions.aExport = newAction(this, "aExport", QStringLiteral("В Excel"));
    m_actions.aExportOpers = newAction(this, "aExportOpers", QStringLiteral("Экспортировать операции"));
    m_actions.aExpandNode = newAction(this, "aExpandNode", QStringLiteral("Открыть ветку"));
    m_actions.aCollapseNode = newAction(this, "aCollapseNode", QStringLiteral("Закрыть ветку"));
    m_actions.aExpandAll = newAction(this, "aExpandAll", QStringLiteral("Открыть все"));
    m_actions.aCollapseAll = newAction(this, "aCollapseAll", QStringLiteral("Закрыть все"));
    m_actions.aReVal = newAction(this, "aReVal", QStringLiteral("Переоценить"));
    m_actions.aNodeExp = newAction(this, "aNodeExp", QStringLiteral("Экспортировать ветку"));

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->addActions({m_actions.aPreview, m_actions.aExport, m_actions.aExportOpers});

    auto* strip = new QWidget(this);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(4, 2, 4, 2);
    dtFrom = movframe::newDateEdit(strip, "dtFrom");
    dtTo = movframe::newDateEdit(strip, "dtTo");
    BitBtn2 = movframe::newButton(strip, "BitBtn2", QStringLiteral("Обновить"));
    btnFind = movframe::newButton(strip, "btnFind", QStringLiteral("Поиск"));
    cbMove = movframe::newCheckBox(strip, "cbMove", QStringLiteral("Только с движением"));
    cbSumm = movframe::newCheckBox(strip, "cbSumm", QStringLiteral("Только с остатками"));
    cbRez = movframe::newCheckBox(strip, "cbRez", QStringLiteral("Только с резервом"));
    stripLayout->addWidget(new QLabel(QStringLiteral("Дата с"), strip));
    stripLayout->addWidget(dtFrom);
    stripLayout->addWidget(new QLabel(QStringLiteral("по"), strip));
    stripLayout->addWidget(dtTo);
    stripLayout->addWidget(BitBtn2);
    stripLayout->addWidget(btnFind);
    stripLayout->addWidget(cbMove);
    stripLayout->addWidget(cbSumm);
    stripLayout->addWidget(cbRez);
    stripLayout->addStretch(1);

    lbInfo = new QLabel(this);
    lbInfo->setObjectName(QStringLiteral("lbInfo"));
    QFont bold = lbInfo->font();
    bold.setBold(true);
    lbInfo->setFont(bold);

    dxDBTreeList1 = new ravel::TreeList(this);
    dxDBTreeList1->setObjectName(QStringLiteral("dxDBTreeList1"));
    fArc1 = new TfArc(this);
    fArc1->setObjectName(QStringLiteral("fArc1"));
    auto* top = new QWidget(this);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    topLayout->addWidget(ToolBar1);
    topLayout->addWidget(strip);
    topLayout->addWidget(lbInfo);
    topLayout->addWidget(dxDBTreeList1, 1);
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(top);
    Splitter1->addWidget(fArc1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Splitter1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addActions({m_actions.aExpandNode, m_actions.aCollapseNode});
    PopupMenu1->addSeparator();
    PopupMenu1->addActions({m_actions.aExpandAll, m_actions.aCollapseAll});
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(m_actions.aReVal);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(m_actions.aNodeExp);

    buildTree();
    movframe::setUpArchive(*fArc1, true);
    fArc1->SetDataSet(&m_model.opers());

    const QDateTime now = QDateTime::currentDateTime();
    dtFrom->setDate(now.date().addDays(-1));
    dtTo->setDate(now.date());

    connect(dxDBTreeList1->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        UpdateTreeCommands();
        PopupMenu1->popup(dxDBTreeList1->view()->viewport()->mapToGlobal(p));
    });
    connect(dxDBTreeList1, &ravel::TreeList::currentNodeChanged, this, &TfMov_Goods::rowChanged);
    connect(&m_model, &MovGoodsModel::opersChanged, this,
            [this] { m_actions.aExportOpers->setEnabled(m_model.hasOpers()); });
    connect(BitBtn2, &QToolButton::clicked, this, &TfMov_Goods::Refresh);
    connect(btnFind, &QToolButton::clicked, this, &TfMov_Goods::findWare);
    for (QCheckBox* box : {cbMove, cbSumm, cbRez})
        connect(box, &QCheckBox::clicked, this, &TfMov_Goods::filterClicked);
    connect(m_actions.aExpandNode, &QAction::triggered, this,
            [this] { dxDBTreeList1->setBranchExpanded(dxDBTreeList1->currentNode(), true); });
    connect(m_actions.aCollapseNode, &QAction::triggered, this,
            [this] { dxDBTreeList1->setBranchExpanded(dxDBTreeList1->currentNode(), false); });
    connect(m_actions.aExpandAll, &QAction::triggered, dxDBTreeList1, &ravel::TreeList::expandAll);
    connect(m_actions.aCollapseAll, &QAction::triggered, dxDBTreeList1, &ravel::TreeList::collapseAll);
    connect(m_actions.aExport, &QAction::triggered, this, [this] { exportTree(nullptr); });
    connect(m_actions.aNodeExp, &QAction::triggered, this, [this] {
        if (TreeListNode* node = dxDBTreeList1->currentNode())
            exportTree(node);
    });
    connect(m_actions.aExportOpers, &QAction::triggered, fArc1->actions().aGreedToExcel, &QAction::trigger);
    connect(m_actions.aPreview, &QAction::triggered, this, &TfMov_Goods::preview);
    connect(m_actions.aReVal, &QAction::triggered, this, &TfMov_Goods::revaluate);
    m_actions.aExportOpers->setEnabled(false);
    UpdateTreeCommands();
}

TfMov_Goods::~TfMov_Goods() {
    // The model goes before the tree: the tree's clearing on its dataset's end must not reach it.
    disconnect(dxDBTreeList1, nullptr, this, nullptr);
    movframe::saveLayout(*dxDBTreeList1, *Splitter1, *this, treeKey());
}

void TfMov_Goods::buildTree() {
    movframe::buildColumns(*dxDBTreeList1, goodsTreeFields, true);
    dxDBTreeList1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    dxDBTreeList1->setDataSet(&m_model.rows(), movfield::NodeKey, movfield::NodeParent);
    auto& print = dxDBTreeList1->printSettings();
    print.orientation = QPageLayout::Landscape;
    print.marginsMm = QMarginsF(11.6, 25.4, 8.5, 25.4);
    movframe::loadLayout(*dxDBTreeList1, *Splitter1, *this, treeKey());
}

// The frame's name and the tree's are joined without a separator, as the tree always kept its layout.
QString TfMov_Goods::treeKey() const {
    return RegKeyPath() + QLatin1Char('\\') + objectName() + QStringLiteral("\\wwq2dxDBTreeList1");
}

void TfMov_Goods::SetFiguresFormat(const QString& format) {
    for (const QString& field : movframe::figureFields(true))
        dxDBTreeList1->setColumnDisplayFormat(dxDBTreeList1->columnByField(field), format);
}

void TfMov_Goods::InitMovGoods(const TParamBlnc& params, bool showEmpty) {
    if (!params.DateFrom.isNull())
        dtFrom->setDate(params.DateFrom.toDateTime().date());
    if (!params.DateTo.isNull())
        dtTo->setDate(params.DateTo.toDateTime().date());
    {
        RowEventsOff off(m_rowEvents);
        LoadMovGoods(params.id_Warehouse, params.id_business, showEmpty);
    }
    if (!params.id_Goods.isNull())
        LocateNode(params.id_Goods.toInt(), MovNodeKeys::None);
}

void TfMov_Goods::LoadMovGoods(const Value& warehouse, const Value& business, bool showEmpty) {
    fArc1->SetBusiness(business);
    ravel::WaitCursor wait;
    m_model.setPeriod(dtFrom->date(), dtTo->date());
    const auto settle = [this] {
        dxDBTreeList1->collapseAll();
        if (dxDBTreeList1->topNodeCount() > 0)
            dxDBTreeList1->setCurrentNode(dxDBTreeList1->topNode(0));
    };
    try {
        m_model.load(warehouse, business, showEmpty);
    } catch (...) {
        settle();
        throw;
    }
    settle();
}

void TfMov_Goods::LocateNode(qint64 wareId, qint64 categoryId) {
    MovNodeKeys keys;
    keys.ware = wareId;
    keys.category = categoryId;
    movframe::locate(*dxDBTreeList1, keys, goodsTreeFields);
}

MovNodeKeys TfMov_Goods::FocusedKeys() const {
    return movframe::keysOf(*dxDBTreeList1, dxDBTreeList1->currentNode(), goodsTreeFields);
}

void TfMov_Goods::Refresh() {
    const MovNodeKeys keys = FocusedKeys();
    try {
        RowEventsOff off(m_rowEvents);
        LoadMovGoods(m_model.warehouse(), m_model.business(), m_model.showEmpty());
    } catch (...) {
        LocateNode(keys.ware, keys.category);
        throw;
    }
    LocateNode(keys.ware, keys.category);
}

void TfMov_Goods::rowChanged(TreeListNode* node) {
    if (!m_rowEvents)
        return;
    m_model.focusChanged(node != nullptr, nodeValue(node, movfield::id_Goods));
}

Value TfMov_Goods::nodeValue(const TreeListNode* node, const QString& field) const {
    return node ? node->value(dxDBTreeList1->columnByField(field)) : Value();
}

void TfMov_Goods::filterClicked() {
    const MovNodeKeys keys = FocusedKeys();
    {
        RowEventsOff off(m_rowEvents);
        m_model.setFilters({cbMove->isChecked(), cbSumm->isChecked(), cbRez->isChecked()});
    }
    LocateNode(keys.ware, keys.category);
}

void TfMov_Goods::UpdateTreeCommands() {
    TreeListNode* node = dxDBTreeList1->currentNode();
    const bool children = node && node->childCount() > 0;
    m_actions.aExpandNode->setEnabled(children);
    m_actions.aCollapseNode->setEnabled(children && node->isExpanded());
    m_actions.aNodeExp->setEnabled(node != nullptr);
    m_actions.aReVal->setEnabled(node && !children && !nodeValue(node, movfield::id_Goods).isNull() &&
                                 Openers::get().ShowWizReValForm.isSet());
}

void TfMov_Goods::exportTree(TreeListNode* branch) {
    try {
        ravel::CheckExcel();
        ravel::ExportDxTreeToExcel(*dxDBTreeList1, QString(), branch);
    } catch (const ravel::Error& e) {
        ravel::DialogService::showException(e.message(), this);
    }
}

void TfMov_Goods::preview() {
    dxDBTreeList1->printSettings().title = QStringLiteral("\n") + lbInfo->text();
    std::unique_ptr<QPrintPreviewDialog> dlg(dxDBTreeList1->createPrintPreview(this));
    ravel::runModal(*dlg);
}

void TfMov_Goods::findWare() {
    FindWare(
        Value(), m_model.business(), window(),
        [this](qint64 ware, qint64 category) {
            LocateNode(ware > 0 ? ware : MovNodeKeys::None, ware > 0 ? MovNodeKeys::None : category);
        },
        false);
}

void TfMov_Goods::revaluate() {
    UpdateTreeCommands();
    if (!m_actions.aReVal->isEnabled())
        return;
    Openers::get().ShowWizReValForm(this, m_model.warehouse(),
                                    nodeValue(dxDBTreeList1->currentNode(), movfield::id_Goods).toInt());
}

void TfMov_Goods::windowMessage(ravel::WindowMessage& message) {
    if (message.message() == ravel::WM_USER + 13)
        Refresh();
}

#include "moc_TfMov_Goods.cpp"
