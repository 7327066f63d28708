/*
 * Shows an operation beside its pending revision and passes the user's verdict to the model.
 * InitChangeOper has to run before the dialog is shown, as it loads the model and hands both row
 * sets to the panels. The buttons only end the dialog with a result code; ShowChangeOper turns
 * that code into the model call after the modal run is over.
 */
#include "operations/TChangeOper.h"

#include "core/TDM.h"
#include "operations/TfOperOldData.h"
#include "operations/model/OperTexts.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

using ravel::connectGuarded;

// The widgets are created without a parent; adding them to the splitter and the layouts gives them
// one, which then owns them.
TChangeOper::TChangeOper(QWidget* parent)
    : QDialog(parent), m_model(*DM), fDataOld(new TfOperOldData), fDataNew(new TfOperOldData),
      btnOk(new QPushButton(OperTexts::BtnAccept)), btnCancel(new QPushButton(OperTexts::BtnReject)),
      btnClose(new QPushButton(OperTexts::BtnClose)) {
    setWindowTitle(OperTexts::CapChangeOper);
    fDataOld->setObjectName(QStringLiteral("fDataOld"));
    fDataNew->setObjectName(QStringLiteral("fDataNew"));
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(fDataOld);
    splitter->addWidget(fDataNew);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {btnOk, btnCancel, btnClose})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
    // CloseOnly is 0, the same as QDialog::Rejected, so Escape and the title bar give the same
    // result as btnClose.
    connectGuarded(btnOk, &QPushButton::clicked, this, [this] { done(Accept); });
    connectGuarded(btnCancel, &QPushButton::clicked, this, [this] { done(Reject); });
    connectGuarded(btnClose, &QPushButton::clicked, this, [this] { done(CloseOnly); });
    resize(660, 420);
}

void TChangeOper::InitChangeOper(int id_Oper) {
    m_model.InitChangeOper(id_Oper);
    fDataOld->setRows(m_model.fDataOld.rows());
    fDataNew->setRows(m_model.fDataNew.rows());
}

bool ShowChangeOper(int id_Oper) {
    TChangeOper dialog(QApplication::activeWindow());
    dialog.InitChangeOper(id_Oper);
    switch (ravel::runModal(dialog)) {
    case TChangeOper::Accept:
        return dialog.model().ChangeOperOk();
    case TChangeOper::Reject:
        return dialog.model().ChangeOperCancel();
    // CloseOnly lands here: neither model call is made, and the revision stays pending.
    default:
        return false;
    }
}

#include "moc_TChangeOper.cpp"
