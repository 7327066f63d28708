/*
 * Lets the user pick an operation buffer from a list in a modal dialog. SelectBuff drives it: it
 * rereads the list around the caller's id, sets the state of OK, runs the dialog and copies the
 * current row's id and name out. In between, the list's own reset and removal signals keep OK
 * matched to whether there is a row to choose.
 */
#include "operations/TBuffSelector.h"

#include "operations/TfBuffSelector.h"
#include "operations/model/BuffTexts.h"
#include "operations/model/OperTexts.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WaitCursor.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ravel;

TBuffSelector::TBuffSelector(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("BuffSelector"));
    setWindowTitle(BuffTexts::CapSelector);
    fBuffSelector1 = new TfBuffSelector(this);
    fBuffSelector1->setObjectName(QStringLiteral("fBuffSelector1"));
    btnOk = new QPushButton(OperTexts::BtnOk, this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(OperTexts::BtnCancel, this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnOk->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fBuffSelector1, 1);
    layout->addLayout(buttons);
    connectGuarded(btnOk, &QPushButton::clicked, this, [this] {
        if (!fBuffSelector1->model().cdsBuffList.isEmpty())
            accept();
    });
    connectGuarded(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Activating a row clicks the button instead of accepting directly, so a disabled OK blocks
    // this path too and the emptiness check serves both.
    connectGuarded(fBuffSelector1, &TfBuffSelector::rowActivated, this, [this] { btnOk->click(); });
    connectGuarded(&fBuffSelector1->model().cdsBuffList, &ClientDataSet::dataReset, this,
                   [this] { updateOk(); });
    connectGuarded(&fBuffSelector1->model().cdsBuffList, &ClientDataSet::rowRemoved, this,
                   [this] { updateOk(); });
    resize(420, 360);
}

BuffListModel& TBuffSelector::buffers() {
    return fBuffSelector1->model();
}

void TBuffSelector::refresh(qint64 id_Buff) {
    fBuffSelector1->Refresh(id_Buff);
}

void TBuffSelector::updateOk() {
    btnOk->setEnabled(!fBuffSelector1->model().cdsBuffList.isEmpty());
}

bool SelectBuff(qint64& id_Buff, QString& name) {
    TBuffSelector dialog;
    {
        // The block ends the wait cursor before the dialog is shown; in the outer scope it would
        // last through the whole modal run.
        WaitCursor wait;
        dialog.refresh(id_Buff);
    }
    // Sets OK for the first showing without relying on the reread having raised one of the two
    // signals.
    dialog.updateOk();
    if (runModal(dialog) != QDialog::Accepted)
        return false;
    // Reached only after OK; on any other ending the caller's id and name stay as they were.
    id_Buff = dialog.buffers().currentId();
    name = dialog.buffers().currentName();
    return true;
}

#include "moc_TBuffSelector.cpp"
