/*
 * Fills the shared gathering window with the accounts catalog and runs it modally. The base owns
 * the buttons and the gathered list; this class tells it whether the catalog has rows and turns
 * catalog rows into id and name pairs through gatherRow. Init has to run before the window is
 * shown, and the gathered accounts reach the caller only after "OK".
 */
#include "budgets/TMultiSelectAcc.h"

#include "budgets/model/BudgetTexts.h"
#include "catalogs/places/TAccsFrame.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/FormPlacement.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>
#include <QGroupBox>
#include <QVBoxLayout>

using namespace ravel;

TMultiSelectAcc::TMultiSelectAcc(QWidget* parent)
    : TMultiSelectBase(QStringLiteral("Счета"), QStringLiteral("Выбранные счета"), parent) {
    setObjectName(QStringLiteral("TMultiSelectAcc"));
    setWindowTitle(bjtext::MultiSelectAccCaption);
    AccsFrame1 = new TAccsFrame(gbSource);
    AccsFrame1->setObjectName(QStringLiteral("AccsFrame1"));
    sourceLayout->addWidget(AccsFrame1, 1);
    // Choosing a row goes through the action, not straight to addSelected, because the base's
    // handler for the action also redraws the gathered list.
    AccsFrame1->useAsChooser([this] {
        if (actions().aAddOne->isEnabled())
            actions().aAddOne->trigger();
    });
    connectGuarded(AccsFrame1, &TCatalogFrame::listChanged, this, &TMultiSelectAcc::updateSourceActions);
    connectGuarded(AccsFrame1, &TCatalogFrame::rowChanged, this, &TMultiSelectAcc::updateSourceActions);
}

void TMultiSelectAcc::Init(qint64 business) {
    AccsFrame1->Init(Value(), business, false, false);
    AccsFrame1->setToolBarVisible(false);
    AccsFrame1->setGroupToolBarVisible(false);
    updateSourceActions();
}

// A dataset that is not open counts as empty, so the add buttons stay disabled until the catalog
// is loaded.
bool TMultiSelectAcc::sourceEmpty() const {
    return !AccsFrame1->rows().active() || AccsFrame1->rows().isEmpty();
}

void TMultiSelectAcc::gatherRow(int visibleRow) {
    ClientDataSet& cds = AccsFrame1->rows();
    gather(cds.valueAt(visibleRow, cds.fieldIndex(QStringLiteral("id_Acc"))).toInt(),
           cds.valueAt(visibleRow, cds.fieldIndex(QStringLiteral("Name"))).toString());
}

// Marked rows win over the current one: with rows 2 and 5 marked and row 7 current, 2 and 5 are
// gathered and 7 is not. With no mark and no current row nothing happens.
void TMultiSelectAcc::addSelected() {
    const QVector<int> marked = AccsFrame1->markedRows();
    if (!marked.isEmpty()) {
        for (int row : marked)
            gatherRow(row);
    } else if (AccsFrame1->rows().currentRow() >= 0) {
        gatherRow(AccsFrame1->rows().currentRow());
    }
}

void TMultiSelectAcc::addEvery() {
    ClientDataSet& cds = AccsFrame1->rows();
    for (int row = 0; row < cds.visibleRowCount(); ++row)
        gatherRow(row);
}

// The key uses the object name set in the constructor, so renaming the object loses the stored
// placement. The placement is saved after a cancel too.
bool SelectAccountsForBJ(qint64 business, const TMultiSelectBase::Add& add) {
    TMultiSelectAcc dialog;
    const QString key = RegKeyPath() + QLatin1Char('\\') + dialog.objectName();
    LoadFormPlacement(&dialog, key);
    dialog.Init(business);
    const bool ok = runModal(dialog) == QDialog::Accepted;
    if (ok)
        dialog.AddGathered(add, bjtext::AddingAccounts);
    SaveFormPlacement(&dialog, key);
    return ok;
}

#include "moc_TMultiSelectAcc.cpp"
