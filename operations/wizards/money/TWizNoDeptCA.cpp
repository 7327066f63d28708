#include "operations/wizards/money/TWizNoDeptCA.h"

#include "catalogs/counterparties/TfCaNavigator.h"
#include "catalogs/counterparties/TfCntrAgentList.h"
#include "catalogs/counterparties/TfReprList.h"
#include "catalogs/currencies/TfCurSelector.h"
#include "common/Names.h"
#include "core/TDM.h"
#include "core/TfBsnSelector.h"
#include "core/model/TParamBlnc.h"
#include "operations/wizards/model/MoneyWizTexts.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/SocketConnection.h"
#include "platform/ui/DataGrid.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QToolBar>

namespace T = MoneyWizTexts;
using ravel::Value;

TWizNoDeptCA::TWizNoDeptCA() : TWizListWindow(T::CapNoDeptCA, T::GrpChosenCA), model(*DM) {
    setChosenList(model.chosen);
    fBsnSelector1 = new TfBsnSelector(gbSource);
    fBsnSelector1->setObjectName(QStringLiteral("fBsnSelector1"));
    fBsnSelector1->SetUID(Value());
    sourceLayout->addWidget(fBsnSelector1);
    fCurSelector1 = new TfCurSelector(gbSource);
    fCurSelector1->setObjectName(QStringLiteral("fCurSelector1"));
    sourceLayout->addWidget(fCurSelector1);
    fCaNavigator1 = new TfCaNavigator(gbSource);
    fCaNavigator1->setObjectName(QStringLiteral("fCaNavigator1"));
    sourceLayout->addWidget(fCaNavigator1, 1);
    fCaNavigator1->fCntrAgentList1->ToolBar1->setVisible(false);
    fCaNavigator1->fReprList1->ToolBar1->setVisible(false);

    TfCntrAgentList* list = fCaNavigator1->fCntrAgentList1;
    list->RxDBGrid1->setMultiSelect(true);
    const std::function<void()> navigatorHandler = list->onDataChange;
    list->onDataChange = [this, navigatorHandler] {
        if (navigatorHandler)
            navigatorHandler();
        updateSourceActions();
    };
    // A double click on a counterparty adds it; on a representative it does nothing.
    disconnect(list->RxDBGrid1, &ravel::DataGrid::rowActivated, list, nullptr);
    connect(list->RxDBGrid1, &ravel::DataGrid::rowActivated, this, [this](int) {
        if (m_actions.aAddOne->isEnabled())
            m_actions.aAddOne->trigger();
    });
    disconnect(fCaNavigator1->fReprList1->RxDBGrid1, &ravel::DataGrid::rowActivated,
               fCaNavigator1->fReprList1, nullptr);

    connect(fBsnSelector1, &TfBsnSelector::businessChanged, this, &TWizNoDeptCA::businessChanged);
    connect(fCurSelector1, &TfCurSelector::currencyChanged, this,
            [this] { model.setCurrency(fCurSelector1->GetCurID()); });
    updateSourceActions();
}

TWizNoDeptCA::~TWizNoDeptCA() = default;

void TWizNoDeptCA::SetParams(const TParamBlnc& params, bool offPayment) {
    model.setOffPayment(offPayment);
    fCurSelector1->setVisible(!offPayment);
    if (!params.id_ContrAgent.isNull()) {
        // The business first: choosing it starts the list afresh.
        fBsnSelector1->SetID_Bsn(params.id_business);
        model.chooseCounterparty(params.id_ContrAgent);
        updateChosenActions();
    }
}

void TWizNoDeptCA::businessChanged() {
    // The navigator follows every choice, also of the same business; the list only a new business.
    const Value bsn = fBsnSelector1->GetID_Bsn();
    model.setBusiness(bsn);
    if (bsn.isNull() || bsn.toInt() <= 0)
        return;
    fCaNavigator1->InitByCA(Value(), bsn, Value(), Value(), true, false, -1, false);
    fCurSelector1->SetBusiness(static_cast<int>(bsn.toInt()), true, false);
    model.setCurrency(fCurSelector1->GetCurID());
    updateChosenActions();
    updateSourceActions();
}

void TWizNoDeptCA::updateSourceActions() {
    const ravel::ClientDataSet* cds = fCaNavigator1->fCntrAgentList1->cdsCAgent;
    const bool any = cds && cds->active() && !cds->isEmpty();
    m_actions.aAddOne->setEnabled(any);
    m_actions.aAddAll->setEnabled(any);
}

void TWizNoDeptCA::addRow(int visibleRow) {
    const ravel::ClientDataSet& cds = *fCaNavigator1->fCntrAgentList1->cdsCAgent;
    model.chosen.add(cds.valueAt(visibleRow, cds.fieldIndex(QStringLiteral("id_ContrAgent"))).toInt(),
                     cds.valueAt(visibleRow, cds.fieldIndex(QStringLiteral("Name"))).toString());
}

void TWizNoDeptCA::addOne() {
    ravel::DataGrid* grid = fCaNavigator1->fCntrAgentList1->RxDBGrid1;
    const QVector<int> marked = grid->selectedRows();
    if (marked.size() > 1) {
        for (int row : marked)
            addRow(row);
    } else if (fCaNavigator1->fCntrAgentList1->cdsCAgent->currentRow() >= 0) {
        addRow(fCaNavigator1->fCntrAgentList1->cdsCAgent->currentRow());
    }
    updateChosenActions();
}

void TWizNoDeptCA::addAll() {
    const ravel::ClientDataSet& cds = *fCaNavigator1->fCntrAgentList1->cdsCAgent;
    for (int row = 0; row < cds.visibleRowCount(); ++row)
        addRow(row);
    updateChosenActions();
}

ModelCheck TWizNoDeptCA::check() {
    model.setCurrency(model.offPayment() ? Value() : fCurSelector1->GetCurID());
    return model.CheckInput();
}

QString TWizNoDeptCA::confirmText() const {
    return model.confirmText();
}

TWizListWindow::Outcome TWizNoDeptCA::run() {
    const NoDeptCAModel::Result r = model.MakeOperations(
        [this](const QString& text, int position, int count) { showProgress(text, position, count); });
    return {T::DoneHead + QString::number(r.created) + T::DoneCATail, r.lastId};
}
