/*
 * Fills the shared gathering window with the counterparty navigator and runs it modally. What gets
 * gathered depends on where the keyboard focus is: in the representatives grid the current
 * representative's counterparty is taken, otherwise the marked or current counterparties. The base
 * keeps the list and the buttons, and the chosen objects reach the caller only after "OK".
 */
#include "budgets/TMultiSelectCA.h"

#include "budgets/model/BudgetTexts.h"
#include "catalogs/counterparties/TfCaNavigator.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/FormPlacement.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QVBoxLayout>

using namespace ravel;

TMultiSelectCA::TMultiSelectCA(QWidget* parent)
    : TMultiSelectBase(QStringLiteral("Контрагенты"), QStringLiteral("Выбранные контрагенты"), parent) {
    setObjectName(QStringLiteral("TMultiSelectCA"));
    setWindowTitle(bjtext::MultiSelectCACaption);
    fCaNavigator1 = new TfCaNavigator(gbSource);
    fCaNavigator1->setObjectName(QStringLiteral("fCaNavigator1"));
    sourceLayout->addWidget(fCaNavigator1, 1);
    // Picking fires the same action as the ">" button, so the base redraws the gathered list
    // afterwards.
    fCaNavigator1->usePicking([this] {
        if (actions().aAddOne->isEnabled())
            actions().aAddOne->trigger();
    });
    connectGuarded(fCaNavigator1, &TfCaNavigator::counterpartyChanged, this,
                   &TMultiSelectCA::updateSourceActions);
}

// The buttons are set once by hand here, so their state is right even if loading raises no change
// signal.
void TMultiSelectCA::Init(qint64 business) {
    fCaNavigator1->InitByCA(Value(qint64(-1)), business, Value(), Value(), true, false, -1, false);
    updateSourceActions();
}

// The navigator may have no counterparty dataset. Reporting that as empty disables the add
// actions, which matters because gatherRow and addEvery dereference the pointer without a check.
bool TMultiSelectCA::sourceEmpty() const {
    const ClientDataSet* cds = fCaNavigator1->counterparties();
    return !cds || !cds->active() || cds->isEmpty();
}

void TMultiSelectCA::gatherRow(int visibleRow) {
    const ClientDataSet& cds = *fCaNavigator1->counterparties();
    gather(cds.valueAt(visibleRow, cds.fieldIndex(QStringLiteral("id_ContrAgent"))).toInt(),
           cds.valueAt(visibleRow, cds.fieldIndex(QStringLiteral("Name"))).toString());
}

// A click on a QToolButton does not take the focus, so the focused widget still tells which grid
// the user was working in when ">" is pressed.
void TMultiSelectCA::addSelected() {
    // A representative stands for its counterparty.
    if (fCaNavigator1->isReprGrid(QApplication::focusWidget())) {
        const ClientDataSet* repr = fCaNavigator1->representatives();
        if (repr && repr->active() && repr->currentRow() >= 0) {
            const int row = repr->currentRow();
            // The id and name are those of the counterparty the representative belongs to, read
            // from the representative's own row.
            gather(repr->valueAt(row, repr->fieldIndex(QStringLiteral("id_ContrAgent"))).toInt(),
                   repr->valueAt(row, repr->fieldIndex(QStringLiteral("CAName"))).toString());
        }
        // With the focus in the representatives grid the marked counterparties are left alone,
        // even when no representative is current.
        return;
    }
    const QVector<int> marked = fCaNavigator1->markedCounterparties();
    if (!marked.isEmpty()) {
        for (int row : marked)
            gatherRow(row);
    } else if (fCaNavigator1->counterparties()->currentRow() >= 0) {
        gatherRow(fCaNavigator1->counterparties()->currentRow());
    }
}

void TMultiSelectCA::addEvery() {
    const ClientDataSet& cds = *fCaNavigator1->counterparties();
    for (int row = 0; row < cds.visibleRowCount(); ++row)
        gatherRow(row);
}

// The dialog object outlives its modal run, so the gathered list can still be read after "OK".
// Cancelling skips the adding but still stores the placement.
bool SelectCounterpartiesForBJ(qint64 business, const TMultiSelectBase::Add& add) {
    TMultiSelectCA dialog;
    const QString key = RegKeyPath() + QLatin1Char('\\') + dialog.objectName();
    LoadFormPlacement(&dialog, key);
    dialog.Init(business);
    const bool ok = runModal(dialog) == QDialog::Accepted;
    if (ok)
        dialog.AddGathered(add, bjtext::AddingCounterparties);
    SaveFormPlacement(&dialog, key);
    return ok;
}

#include "moc_TMultiSelectCA.cpp"
