/*
 * Drives the movement tree over lists that a host supplies. The host calls InitMovWareUn with the
 * mode, business and lists, then enables refresh; the button loads the tree or runs the host's
 * m_refresh. Row changes are ignored until the model is initialised; after that, rowChanged reads
 * the focused ware's operations itself under a wait cursor.
 */
#include "costing/movement/TfMov_WareUn.h"

#include "core/TDM.h"
#include "costing/movement/model/MovTexts.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/grid/TreeList.h"

#include <QAction>
#include <QCheckBox>
#include <QToolButton>

using ravel::connectGuarded;
using ravel::TreeListNode;
using ravel::Value;

namespace {

const MovFrameShape wareUnFrameShape{"fMov_WareUn1",
                                     QStringLiteral("dxDBTreeList1"),
                                     {movfield::id_Ctg, movfield::id_BaseCtg, movfield::id_Ware},
                                     false,
                                     QMarginsF(7.9, 19.6, 8.5, 12.7)};

} // namespace

TfMov_WareUn::TfMov_WareUn(QWidget* parent) : MovTreeFrame(parent, wareUnFrameShape), m_model(*DM) {
    SetFiguresFormat(QStringLiteral("0.##"));
    showData(m_model.rows(), m_model.opers());
    loadTreeLayout();
    // Stays off until the host calls SetRefreshEnabled, as there is nothing to load before
    // InitMovWareUn.
    BitBtn2->setEnabled(false);

    connectGuarded(dxDBTreeList1, &ravel::TreeList::currentNodeChanged, this, &TfMov_WareUn::rowChanged);
    connectGuarded(BitBtn2, &QToolButton::clicked, this, [this] {
        // A host's m_refresh replaces BitBtn2Click altogether, including its keeping of the
        // focused row.
        if (m_refresh)
            m_refresh();
        else
            BitBtn2Click();
    });
    for (QCheckBox* box : filterBoxes())
        connectGuarded(box, &QCheckBox::clicked, this, [this] { m_model.setFilters(checkedFilters()); });
}

TfMov_WareUn::~TfMov_WareUn() {
    closeTree();
}

void TfMov_WareUn::InitMovWareUn(int mode, const Value& business, const MovWareUnModel::Lists& lists) {
    m_model.init(mode, business, lists);
    showData(m_model.rows(), m_model.opers());
    // No row's operations have been read for the new set-up yet; rowChanged turns the export on
    // when there are some.
    m_actions.aExportOpers->setEnabled(false);
}

void TfMov_WareUn::LoadMovWareUn() {
    loadTree([this](const QDate& from, const QDate& to) {
        m_model.setPeriod(from, to);
        m_model.load();
    });
}

void TfMov_WareUn::BitBtn2Click() {
    // Taken before the load, because loadTree ends on the first row.
    const MovNodeKeys keys = FocusedKeys();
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
        // The bands are known by caption alone, so these texts must match the tree's captions
        // exactly.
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
        m_model.loadOpers(nodeValue(node, movfield::id_Ware));
    } catch (...) {
        // Also after a failed read, so the export command follows what the model holds now and not
        // the row before.
        done();
        throw;
    }
    done();
}

#include "moc_TfMov_WareUn.cpp"
