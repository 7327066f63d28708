/*
 * Lets the user gather counterparties of one business and hands them to NoDeptCAModel, which
 * creates the operations. The business choice drives the rest: it refills the navigator and the
 * currency selector, and the buttons follow the rows that result. SetParams selects between
 * settling and payment offset and can preset a business with one counterparty. In the offset mode
 * the currency selector is hidden and check() passes Null as the currency.
 */
#include "operations/wizards/money/TWizNoDeptCA.h"

#include "catalogs/counterparties/TfCaNavigator.h"
#include "catalogs/currencies/TfCurSelector.h"
#include "common/Names.h"
#include "core/TDM.h"
#include "core/input/TfBsnSelector.h"
#include "core/model/TParamBlnc.h"
#include "operations/wizards/model/MoneyWizTexts.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/SocketConnection.h"
#include "platform/ui/GuardedSlot.h"

#include <QBoxLayout>
#include <QGroupBox>

namespace T = MoneyWizTexts;
using ravel::connectGuarded;
using ravel::Value;

TWizNoDeptCA::TWizNoDeptCA() : TWizListWindow(T::CapNoDeptCA, T::GrpChosenCA), m_model(*DM) {
    setChosenList(m_model.chosen);
    fBsnSelector1 = makeBusinessSelector();
    sourceLayout->addWidget(fBsnSelector1);
    fCurSelector1 = makeCurrencySelector();
    sourceLayout->addWidget(fCurSelector1);
    fCaNavigator1 = new TfCaNavigator(gbSource);
    fCaNavigator1->setObjectName(QStringLiteral("fCaNavigator1"));
    sourceLayout->addWidget(fCaNavigator1, 1);
    connectGuarded(fCaNavigator1, &TfCaNavigator::counterpartyChanged, this,
                   &TWizNoDeptCA::updateSourceActions);
    // A double click on a counterparty adds it; on a representative it does nothing.
    fCaNavigator1->usePicking([this] {
        if (m_actions.aAddOne->isEnabled())
            m_actions.aAddOne->trigger();
    });

    connectGuarded(fBsnSelector1, &TfBsnSelector::businessChanged, this, &TWizNoDeptCA::businessChanged);
    connectGuarded(fCurSelector1, &TfCurSelector::currencyChanged, this,
                   [this] { m_model.setCurrency(fCurSelector1->GetCurID()); });
    updateSourceActions();
}

TWizNoDeptCA::~TWizNoDeptCA() = default;

// The mode is set before the business, so that the model already knows it when the business change
// arrives. Without a counterparty in the record the business is left for the user to choose, even
// if the record names one.
void TWizNoDeptCA::SetParams(const TParamBlnc& params, bool offPayment) {
    m_model.setOffPayment(offPayment);
    fCurSelector1->setVisible(!offPayment);
    if (!params.id_ContrAgent.isNull()) {
        // The business first: choosing it starts the list afresh.
        fBsnSelector1->SetID_Bsn(params.id_business);
        // The presetting goes straight to the model and not through the move buttons, so "OK" and
        // the removing buttons have to be refreshed by hand.
        m_model.chooseCounterparty(params.id_ContrAgent);
        updateChosenActions();
    }
}

void TWizNoDeptCA::businessChanged() {
    // The navigator follows every choice, also of the same business; the list only a new business.
    const Value bsn = fBsnSelector1->GetID_Bsn();
    // The model is told of a missing business too, but the navigator, the currencies and the
    // buttons then stay as they were, as there is nothing to load them for.
    m_model.setBusiness(bsn);
    if (bsn.isNull() || bsn.toInt() <= 0)
        return;
    fCaNavigator1->InitByCA(Value(), bsn, Value(), Value(), true, false, -1, false);
    fCurSelector1->SetBusiness(static_cast<int>(bsn.toInt()), true, false);
    m_model.setCurrency(fCurSelector1->GetCurID());
    updateChosenActions();
    updateSourceActions();
}

// The navigator may have no counterparty data set, hence the pointer test. addOne, addAll and
// addRow use the pointer without one and rely on the actions being disabled here, so this has to
// run whenever the navigator's content changes.
void TWizNoDeptCA::updateSourceActions() {
    const ravel::ClientDataSet* cds = fCaNavigator1->counterparties();
    const bool any = cds && cds->active() && !cds->isEmpty();
    m_actions.aAddOne->setEnabled(any);
    m_actions.aAddAll->setEnabled(any);
}

void TWizNoDeptCA::addRow(int visibleRow) {
    const ravel::ClientDataSet& cds = *fCaNavigator1->counterparties();
    m_model.chosen.add(cds.valueAt(visibleRow, cds.fieldIndex(QStringLiteral("id_ContrAgent"))).toInt(),
                       cds.valueAt(visibleRow, cds.fieldIndex(QStringLiteral("Name"))).toString());
}

// Marks count from two rows on; with one or none the current row is taken. With rows 1 and 4
// marked both go over, but with just row 1 marked and the cursor on 4, row 4 does. The account
// window differs: there a single mark is enough.
void TWizNoDeptCA::addOne() {
    const QVector<int> marked = fCaNavigator1->markedCounterparties();
    if (marked.size() > 1) {
        for (int row : marked)
            addRow(row);
    } else if (fCaNavigator1->counterparties()->currentRow() >= 0) {
        addRow(fCaNavigator1->counterparties()->currentRow());
    }
    updateChosenActions();
}

void TWizNoDeptCA::addAll() {
    const ravel::ClientDataSet& cds = *fCaNavigator1->counterparties();
    for (int row = 0; row < cds.visibleRowCount(); ++row)
        addRow(row);
    updateChosenActions();
}

ModelCheck TWizNoDeptCA::check() {
    // The selector keeps a currency even while hidden, and its signal or a business change may
    // have put it into the model. Setting Null here makes sure that it plays no part in an offset
    // run.
    m_model.setCurrency(m_model.offPayment() ? Value() : fCurSelector1->GetCurID());
    return m_model.CheckInput();
}

QString TWizNoDeptCA::confirmText() const {
    return m_model.confirmText();
}

// Runs the model with a callback that feeds the progress window; an exception passes through to
// SaveData, which words the reason.
TWizListWindow::Outcome TWizNoDeptCA::run() {
    const NoDeptCAModel::Result r = m_model.MakeOperations(
        [this](const QString& text, int position, int count) { showProgress(text, position, count); });
    return {T::DoneHead + QString::number(r.created) + T::DoneCATail, r.lastId};
}

#include "moc_TWizNoDeptCA.cpp"
