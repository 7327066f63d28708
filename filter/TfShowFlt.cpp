/*
 * Runs the condition editor as a modal dialog on behalf of ShowFilterConditions. The frame is
 * loaded from the task and edits its own model; the task is written only after the dialog was
 * accepted, and accept lets it close only with complete conditions.
 */
#include "filter/TfShowFlt.h"

#include "filter/TUFFrame.h"
#include "filter/model/FilterTexts.h"
#include "filter/model/UniverseFilter.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WaitCursor.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using ravel::connectGuarded;

TfShowFlt::TfShowFlt(QWidget* parent)
    : QDialog(parent), m_placement(this, QStringLiteral("\\SOFTWARE\\QD\\Krvx2\\fShowFlt")) {
    setObjectName(QStringLiteral("fShowFlt"));
    setWindowTitle(QStringLiteral("Условия поиска"));
    UFFrame1 = new TUFFrame(this);
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(UFFrame1, 1);
    layout->addLayout(buttons);
    resize(760, 520);
    connectGuarded(btnOk, &QPushButton::clicked, this, &TfShowFlt::accept);
    connectGuarded(btnClose, &QPushButton::clicked, this, &TfShowFlt::reject);
}

TfShowFlt::~TfShowFlt() = default;

// Overrides the QDialog slot, so the check applies however accepting is asked for. When a
// condition is incomplete the message is shown and the dialog stays open with the edits kept.
void TfShowFlt::accept() {
    if (!UFFrame1->CheckComplete()) {
        ravel::DialogService::showException(filtertext::ConditionMissing, this);
        return;
    }
    QDialog::accept();
}

bool ShowFilterConditions(ravel::ServerConnection& connection, int universeId, int business,
                          const TSelectObjectEvent& onSelectObject, QWidget* owner, TTaskMasterClass& task) {
    TfShowFlt dialog(owner);
    {
        ravel::WaitCursor wait;
        dialog.frame()->Init(connection, universeId, business, task, onSelectObject);
    }
    if (ravel::runModal(dialog) != QDialog::Accepted)
        return false;
    // The dialog is closed but still alive here, so its model can be read.
    dialog.frame()->model().CopyTo(task);
    return true;
}

#include "moc_TfShowFlt.cpp"
