/*
 * Runs the movement window for one counterparty. SetParams only fills m_selection and the edit;
 * the frame is initialised once the user confirms a counterparty in chooseCounterparty, which also
 * decides whether refresh is enabled. m_selection is the shared state: it preselects the chooser,
 * feeds the frame and supplies the advanced window's record.
 */
#include "costing/movement/TMovCA.h"

#include "catalogs/explorer/uFormApi_Obj.h"
#include "common/Funcs.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "costing/movement/TMovCA_Adv.h"
#include "costing/movement/TfMov_WareUn.h"
#include "costing/movement/model/MovTexts.h"
#include "platform/ui/GuardedSlot.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using ravel::connectGuarded;
using ravel::Value;

TMovCA::CounterpartyChooser& TMovCA::counterpartyChooser() {
    static CounterpartyChooser chooser = [](QWidget* owner, TSelectedObj& selection) {
        return SelectCA(owner, selection, Value(0), Value(), ravel::func::AccountsWarehouses);
    };
    return chooser;
}

TMovCA::TMovCA(QWidget* parent) : MovWindow(QStringLiteral("TMovCA"), parent) {
    setObjectName(QStringLiteral("MovCA"));
    setWindowTitle(movtext::MovCACaption);
    resize(726, 612);
    setMinimumWidth(725);

    auto* layout = new QVBoxLayout(this);
    const ChooserRow chooser =
        addChooserRow(*layout, new QLabel(QStringLiteral("Контрагент"), this), "edCA", "btnCA");
    edCA = chooser.edit;
    btnCA = chooser.button;
    fMov_WareUn1 = new TfMov_WareUn(this);
    fMov_WareUn1->HideStateBands();
    layout->addWidget(fMov_WareUn1, 1);
    addButtonRow(*layout);

    connectGuarded(btnCA, &QToolButton::clicked, this, &TMovCA::chooseCounterparty);
    connectGuarded(btnAdv, &QPushButton::clicked, this, &TMovCA::showAdvanced);
    // Comes last, since the width needed is worked out from the widgets already in the layout.
    loadPlacement();
}

void TMovCA::SetParams(int, const TParamBlnc& params) {
    if (!params.id_ContrAgent.isNull()) {
        m_selection.ID = params.id_ContrAgent;
        m_selection.Name = MovWareUnModel::counterpartyName(*DM, params.id_ContrAgent);
        edCA->setText(m_selection.Name);
    } else {
        m_selection.ID = Value();
    }
    // A record without a business leaves the selection's business as it is.
    if (!params.id_business.isNull())
        m_selection.id_Bsn = params.id_business;
}

void TMovCA::chooseCounterparty() {
    m_selection.ObjType = objkind::Counterparty;
    if (counterpartyChooser()(this, m_selection)) {
        edCA->setText(m_selection.Name);
        MovWareUnModel::Lists lists;
        const QString id = m_selection.ID.isNull() ? QString() : QString::number(m_selection.ID.toInt());
        // Captures the id by value, so a later change of m_selection does not reach the frame
        // before the next confirmed choice. An ID of 15 gives the text "15", a Null ID gives Null.
        lists.counterparties = [id] { return id.isEmpty() ? Value() : Value(id); };
        fMov_WareUn1->InitMovWareUn(MovWareUnModel::CounterpartyMode, m_selection.id_Bsn, lists);
        m_frameSet = true;
    }
    // Runs after a cancel too. Cancelling the first choice leaves refresh off because the frame
    // was never set up; cancelling after counterparty 15 was chosen keeps it on.
    fMov_WareUn1->SetRefreshEnabled(m_frameSet && !m_selection.ID.isNull() && m_selection.ID.toInt() > 0);
}

void TMovCA::showAdvanced() {
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_ContrAgent = m_selection.ID;
    p.id_business = m_selection.id_Bsn;
    ShowMovCA_Adv(0, p);
}

void ShowMovCA(int kind, const TParamBlnc& params) {
    showMovWindow<TMovCA>(ravel::func::AccountsWarehouses, [&](TMovCA& w) { w.SetParams(kind, params); });
}

#include "moc_TMovCA.cpp"
