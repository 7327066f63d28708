/*
 * Drives the one-warehouse movement tree: it loads m_model through the base frame's loadTree,
 * reports focus changes to the model and puts the user's row back after a refresh or a filter
 * change. m_rowEvents is the switch between these paths. While it is off, focus moves caused by a
 * reload are ignored; LocateNode runs after it is on again, so that its row change does reach the
 * model.
 */
#include "costing/movement/TfMov_Goods.h"

#include "archive/frame/TfArc.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/WindowMessages.h"
#include "costing/movement/model/MovTexts.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/NamedAction.h"
#include "platform/ui/grid/TreeList.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QToolButton>

using ravel::connectGuarded;
using ravel::TreeListNode;
using ravel::Value;

namespace {

const MovFrameShape goodsFrameShape{"fMov_Goods1",
                                    QStringLiteral("wwq2dxDBTreeList1"),
                                    {movfield::id_Ctg_Goods, movfield::id_BaseCtg_Goods, movfield::id_Goods},
                                    true,
                                    QMarginsF(11.6, 25.4, 8.5, 25.4)};

// The row-change event off for a programmatic reload, on again however it ends.
struct RowEventsOff {
    // The destructor sets true, not the earlier value, so these scopes must not nest: an inner one
    // would turn the events on for the rest of the outer. LoadMovGoods therefore makes none and
    // leaves that to its callers.
    bool& on;
    explicit RowEventsOff(bool& flag) : on(flag) { on = false; }
    ~RowEventsOff() { on = true; }
};

} // namespace

TfMov_Goods::TfMov_Goods(QWidget* parent)
    : WindowMessageTarget<MovTreeFrame>(parent, goodsFrameShape), m_model(*DM, this) {
    m_goodsActions.aReVal = ravel::namedAction(this, "aReVal", QStringLiteral("Переоценить"));
    PopupMenu1->insertAction(m_actions.aExportBranch, m_goodsActions.aReVal);
    PopupMenu1->insertSeparator(m_actions.aExportBranch);

    showData(m_model.rows(), m_model.opers());
    loadTreeLayout();

    // Connected after showData and loadTreeLayout, so focus moves during the set-up do not reach
    // rowChanged.
    connectGuarded(dxDBTreeList1, &ravel::TreeList::currentNodeChanged, this, &TfMov_Goods::rowChanged);
    connectGuarded(&m_model, &MovGoodsModel::opersChanged, this,
                   [this] { m_actions.aExportOpers->setEnabled(m_model.hasOpers()); });
    // The model hands its failure over as an exception_ptr; rethrown here, it goes the way of an
    // exception from any other guarded slot of the frame.
    connectGuarded(&m_model, &MovGoodsModel::wareOpersFailed, this,
                   [](const std::exception_ptr& error) { std::rethrow_exception(error); });
    connectGuarded(BitBtn2, &QToolButton::clicked, this, &TfMov_Goods::Refresh);
    for (QCheckBox* box : filterBoxes())
        connectGuarded(box, &QCheckBox::clicked, this, &TfMov_Goods::filterClicked);
    connectGuarded(m_goodsActions.aReVal, &QAction::triggered, this, &TfMov_Goods::revaluate);
    UpdateTreeCommands();
}

TfMov_Goods::~TfMov_Goods() {
    // m_model is a member, so its datasets end after this body but before the base class deletes
    // the tree. The tree must be cut off by then.
    closeTree();
}

void TfMov_Goods::InitMovGoods(const TParamBlnc& params, bool showEmpty) {
    // A Null date becomes an invalid QDate, which keeps that end of the period: a record with only
    // DateTo changes only the second date.
    showPeriod(params.DateFrom.isNull() ? QDate() : params.DateFrom.toDateTime().date(),
               params.DateTo.isNull() ? QDate() : params.DateTo.toDateTime().date());
    {
        RowEventsOff off(m_rowEvents);
        LoadMovGoods(params.id_Warehouse, params.id_business, showEmpty);
    }
    if (!params.id_Goods.isNull())
        LocateNode(params.id_Goods.toInt(), MovNodeKeys::None);
}

void TfMov_Goods::LoadMovGoods(const Value& warehouse, const Value& business, bool showEmpty) {
    fArc1->SetBusiness(business);
    loadTree([&](const QDate& from, const QDate& to) {
        m_model.setPeriod(from, to);
        m_model.load(warehouse, business, showEmpty);
    });
}

void TfMov_Goods::Refresh() {
    // The row is remembered by its keys, which can find it again among the reloaded nodes.
    const MovNodeKeys keys = FocusedKeys();
    try {
        RowEventsOff off(m_rowEvents);
        LoadMovGoods(m_model.warehouse(), m_model.business(), m_model.showEmpty());
    } catch (...) {
        // loadTree focuses the first row even when the read fails, so the user's row is restored
        // before the error goes on.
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

void TfMov_Goods::filterClicked() {
    const MovNodeKeys keys = FocusedKeys();
    {
        // Filtering can move the focus while rows come and go; the row wanted is located once the
        // events are on again.
        RowEventsOff off(m_rowEvents);
        m_model.setFilters(checkedFilters());
    }
    LocateNode(keys.ware, keys.category);
}

void TfMov_Goods::UpdateTreeCommands() {
    MovTreeFrame::UpdateTreeCommands();
    TreeListNode* node = dxDBTreeList1->currentNode();
    // Being a leaf is not enough: a row with a Null id_Goods has no ware to revaluate.
    m_goodsActions.aReVal->setEnabled(node && node->childCount() == 0 &&
                                      !nodeValue(node, movfield::id_Goods).isNull() &&
                                      Openers::get().ShowWizReValForm.isSet());
}

void TfMov_Goods::revaluate() {
    // Works the state out again for the row focused now. Past the check below there is a node with
    // a ware key, which the call relies on.
    UpdateTreeCommands();
    if (!m_goodsActions.aReVal->isEnabled())
        return;
    Openers::get().ShowWizReValForm(this, m_model.warehouse(),
                                    nodeValue(dxDBTreeList1->currentNode(), movfield::id_Goods).toInt());
}

void TfMov_Goods::windowMessage(ravel::WindowMessage& message) {
    if (message.message() == WM_SAVED)
        Refresh();
}

#include "moc_TfMov_Goods.cpp"
