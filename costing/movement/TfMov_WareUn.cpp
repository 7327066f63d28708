#include "costing/movement/TfMov_WareUn.h"

#include "archive/frame/TfArc.h"
#include "catalogs/wares/uFormApi_Ware.h"
#include "core/ExcelExport.h"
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

const MovTreeFields listTreeFields{movfield::id_Ctg, movfield::id_BaseCtg, movfield::id_Ware};

QString wareUnTreeKey(const QWidget& frame) {
    return RegKeyPath() + QLatin1Char('\\') + frame.objectName() + QStringLiteral("\\dxDBTreeList1");
}

} // namespace

TfMov_WareUn::TfMov_WareUn(QWidget* parent) : QWidget(parent), m_model(*DM) {
    setObjectName(QStringLiteral("fMov_WareUn1"));
    using movframe::newAction;
    m_actions.aPreview = newAction(this, "aPreview", QStringLiteral("Просмотр"));
    m_actions.aExport = newAction(this, "aExport", QStringLiteral("В Excel"));
    m_actions.aExportOpers = newAction(this, "aExportOpers", QStringLiteral("Экспортировать операции"));
    m_actions.aExpandNode = newAction(this, "aExpandNode", QStringLiteral("Открыть ветку"));
    m_actions.aCollapseNode = newAction(this, "aCollapseNode", QStringLiteral("Закрыть ветку"));
    m_actions.aExpandAll = newAction(this, "aExpandAll", QStringLiteral("Открыть все"));
    m_actions.aCollapseAll = newAction(this, "aCollapseAll", QStringLiteral("Закрыть все"));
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
    stripLayout->addWidget(new QLabel(QStringLiteral("Дата с"), strip));
    stripLayout->addWidget(dtFrom);
    stripLayout->addWidget(new QLabel(QStringLiteral("по"), strip));
    stripLayout->addWidget(dtTo);
    stripLayout->addWidget(BitBtn2);
    stripLayout->addWidget(btnFind);
    stripLayout->addWidget(cbMove);
    stripLayout->addWidget(cbSumm);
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
    PopupMenu1->addAction(m_actions.aNodeExp);

    movframe::buildColumns(*dxDBTreeList1, listTreeFields, false);
    for (const QString& field : movframe::figureFields(false))
        if (field != movfield::AvgPrice)
            dxDBTreeList1->setColumnDisplayFormat(dxDBTreeList1->columnByField(field),
                                                  QStringLiteral("0.##"));
    dxDBTreeList1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    dxDBTreeList1->setDataSet(&m_model.rows(), movfield::NodeKey, movfield::NodeParent);
    auto& print = dxDBTreeList1->printSettings();
    print.orientation = QPageLayout::Landscape;
    print.marginsMm = QMarginsF(7.9, 19.6, 8.5, 12.7);
    movframe::loadLayout(*dxDBTreeList1, *Splitter1, *this, wareUnTreeKey(*this));
    movframe::setUpArchive(*fArc1, false);
    fArc1->SetDataSet(&m_model.opers());

    const QDateTime now = QDateTime::currentDateTime();
    dtFrom->setDate(now.date().addDays(-1));
    dtTo->setDate(now.date());
    BitBtn2->setEnabled(false);

    connect(dxDBTreeList1->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        UpdateTreeCommands();
        PopupMenu1->popup(dxDBTreeList1->view()->viewport()->mapToGlobal(p));
    });
    connect(dxDBTreeList1, &ravel::TreeList::currentNodeChanged, this, &TfMov_WareUn::rowChanged);
    connect(BitBtn2, &QToolButton::clicked, this, [this] {
        if (m_refresh)
            m_refresh();
        else
            BitBtn2Click();
    });
    connect(btnFind, &QToolButton::clicked, this, &TfMov_WareUn::findWare);
    for (QCheckBox* box : {cbMove, cbSumm})
        connect(box, &QCheckBox::clicked, this, [this] {
            m_model.setFilters({cbMove->isChecked(), cbSumm->isChecked(), false});
        });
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
    connect(m_actions.aPreview, &QAction::triggered, this, [this] {
        dxDBTreeList1->printSettings().title = QStringLiteral("\n") + lbInfo->text();
        std::unique_ptr<QPrintPreviewDialog> dlg(dxDBTreeList1->createPrintPreview(this));
        ravel::runModal(*dlg);
    });
    m_actions.aExportOpers->setEnabled(false);
    UpdateTreeCommands();
}

TfMov_WareUn::~TfMov_WareUn() {
    // The model goes before the tree: the tree's clearing on its dataset's end must not reach it.
    disconnect(dxDBTreeList1, nullptr, this, nullptr);
    movframe::saveLayout(*dxDBTreeList1, *Splitter1, *this, wareUnTreeKey(*this));
}

void TfMov_WareUn::InitMovWareUn(int mode, const Value& business, const MovWareUnModel::Lists& lists) {
    m_model.init(mode, business, lists);
    dxDBTreeList1->setDataSet(&m_model.rows(), movfield::NodeKey, movfield::NodeParent);
    fArc1->SetDataSet(&m_model.opers());
    m_actions.aExportOpers->setEnabled(false);
}

void TfMov_WareUn::LoadMovWareUn() {
    ravel::WaitCursor wait;
    m_model.setPeriod(dtFrom->date(), dtTo->date());
    const auto settle = [this] {
        dxDBTreeList1->collapseAll();
        if (dxDBTreeList1->topNodeCount() > 0)
            dxDBTreeList1->setCurrentNode(dxDBTreeList1->topNode(0));
    };
    try {
        m_model.load();
    } catch (...) {
        settle();
        throw;
    }
    settle();
}

void TfMov_WareUn::LocateNode(qint64 wareId, qint64 categoryId) {
    MovNodeKeys keys;
    keys.ware = wareId;
    keys.category = categoryId;
    movframe::locate(*dxDBTreeList1, keys, listTreeFields);
}

void TfMov_WareUn::BitBtn2Click() {
    const MovNodeKeys keys = movframe::keysOf(*dxDBTreeList1, dxDBTreeList1->currentNode(), listTreeFields);
    LoadMovWareUn();
    LocateNode(keys.ware, keys.category);
}

void TfMov_WareUn::SetRefreshEnabled(bool enabled) {
    BitBtn2->setEnabled(enabled);
}

bool TfMov_WareUn::RefreshEnabled() const {
    return BitBtn2->isEnabled();
}

void TfMov_WareUn::HideStateBands() {
    for (int b = 0; b < dxDBTreeList1->bandCount(); ++b) {
        const QString& caption = dxDBTreeList1->band(b).caption;
        if (caption == QStringLiteral("Входящее состояние") ||
            caption == QStringLiteral("Исходящее состояние"))
            dxDBTreeList1->setBandVisible(b, false);
    }
}

void TfMov_WareUn::rowChanged(TreeListNode* node) {
    const auto done = [this] { m_actions.aExportOpers->setEnabled(m_model.hasOpers()); };
    if (!m_model.initialised())
        return;
    ravel::WaitCursor wait;
    try {
        m_model.loadOpers(node ? node->value(dxDBTreeList1->columnByField(movfield::id_Ware)) : Value());
    } catch (...) {
        done();
        throw;
    }
    done();
}

void TfMov_WareUn::UpdateTreeCommands() {
    TreeListNode* node = dxDBTreeList1->currentNode();
    const bool children = node && node->childCount() > 0;
    m_actions.aExpandNode->setEnabled(children);
    m_actions.aCollapseNode->setEnabled(children && node->isExpanded());
    m_actions.aNodeExp->setEnabled(node != nullptr);
}

void TfMov_WareUn::exportTree(TreeListNode* branch) {
    try {
        ravel::CheckExcel();
        ravel::ExportDxTreeToExcel(*dxDBTreeList1, QString(), branch);
    } catch (const ravel::Error& e) {
        ravel::DialogService::showException(e.message(), this);
    }
}

void TfMov_WareUn::findWare() {
    FindWare(
        Value(), m_model.business(), window(),
        [this](qint64 ware, qint64 category) {
            LocateNode(ware > 0 ? ware : MovNodeKeys::None, ware > 0 ? MovNodeKeys::None : category);
        },
        false);
}

#include "moc_TfMov_WareUn.cpp"
