/*
 * Lets the user pick a condition from the list of one business. SelectAPCond creates the dialog,
 * loads its frame, puts the cursor on the present choice, runs it and copies the chosen row out.
 * The frame's signals keep OK in step with the list while the dialog is open.
 */
#include "autoposting/TAPListSelector.h"

#include "autoposting/TfAPList.h"
#include "autoposting/model/ApTexts.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/DialogService.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

using namespace ravel;

TAPListSelector::TAPListSelector(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("APListSelector"));
    setWindowTitle(aptext::CondSelectorCaption);
    auto* layout = new QVBoxLayout(this);
    fAPList = new TfAPList(this);
    fAPList->setObjectName(QStringLiteral("fAPList"));
    layout->addWidget(fAPList, 1);
    auto* buttons = new QHBoxLayout;
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // Enter presses OK unless another control takes the key.
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(fAPList, &TfAPList::listChanged, this, [this] { updateOk(); });
    connect(fAPList, &TfAPList::rowChanged, this, [this] { updateOk(); });
    // A double click picks only when there is a row to pick.
    fAPList->useAsChooser([this] {
        if (!fAPList->listEmpty())
            accept();
    });
    resize(560, 420);
}

void TAPListSelector::updateOk() {
    btnOk->setEnabled(!fAPList->listEmpty());
}

// id serves both ways: on entry the row to stand on, Null for none, and on success the chosen one.
// When the user cancels, id and name stay as they were and the result is false.
bool SelectAPCond(Value& id, QString& name, qint64 business) {
    auto dialog = std::make_unique<TAPListSelector>(QApplication::activeWindow());
    TfAPList& frame = dialog->frame();
    frame.Load(business);
    // Possible only after Load has filled the rows.
    if (!id.isNull())
        frame.rows().locate(QStringLiteral("id_AP_Obj"), id);
    // Sets the button for the loaded list before the dialog shows.
    dialog->updateOk();
    // The list is tested again after acceptance, because there must be a current row to read.
    if (runModal(*dialog) != QDialog::Accepted || frame.listEmpty())
        return false;
    // Read while the dialog still exists: frame belongs to it and goes when this function returns.
    id = frame.currentId();
    name = frame.currentName();
    return true;
}

#include "moc_TAPListSelector.cpp"
