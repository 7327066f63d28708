/*
 * Runs the finance operation window on top of the shared menu editor, which receives its captions,
 * kind and visa right through the constructor. PrevViza is the gate before a visa: it saves,
 * checks that the operation is complete and then compares the sum with the balance. The menu adds
 * a same-day offset, which opens the offset editor on a copy of this operation.
 */
#include "operations/finance/TOperFin.h"

#include "common/Funcs.h"
#include "common/OperRights.h"
#include "core/qdMyFunc.h"
#include "operations/finance/TfOperFin.h"
#include "operations/finance/model/FinTexts.h"
#include "operations/model/OperFields.h"
#include "operations/model/OperTexts.h"
#include "operations/uFormApi_Oper.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WindowMessage.h"

#include <QAction>

using namespace ravel;
namespace F = FinTexts;

TOperFin::TOperFin(QWidget* parent)
    : MoneyMenuEditor({F::CapFin, operkind::Finance, func::VisaFinance, F::CapFinNew, F::CapFinNum,
                       &Openers::ShowPayInForOper, false},
                      parent) {
    fOperFin1 = new TfOperFin(this);
    fOperFin1->setObjectName(QStringLiteral("fOperFin1"));
    placeMenuFrame(fOperFin1, fOperFin1, &fOperFin1->model());
    connectGuarded(actions().aOffSameDay, &QAction::triggered, this, &TOperFin::offSameDayClicked);
}

// False stops the visa. The message stays empty when the confirmation or the balance question
// ended the attempt, and is filled only for an incomplete operation.
bool TOperFin::PrevViza(QString& message, QString& caption) {
    caption = OperTexts::CapVisaImpossible;
    message.clear();
    if (!fOperFin1->SaveWithConfirm())
        return false;
    if (!OperHasCA(fOperFin1->model().cdsOperFin)) {
        message = OperTexts::TxtIncomplete;
        return false;
    }
    double balance = 0;
    if (fOperFin1->CheckAmount(balance))
        return true;
    // A window that is not shown cannot carry the question, so the owner does.
    QWidget* parent = isVisible() ? static_cast<QWidget*>(this) : owner();
    // No accepts the sum and lets the visa go on; Yes returns the user to the sum and stops it.
    if (DialogService::show(MessageKind::Error, QString(), fOperFin1->model().overBalanceQuestion(balance),
                            MessageButton::Yes | MessageButton::No, MessageButton::None,
                            parent) == MessageButton::No)
        return true;
    fOperFin1->focusControl(MoneyControl::Sum);
    postWindowMessage(owner(), WM_USER + 14, fOperFin1->GetOperID(), 0);
    return false;
}

bool TOperFin::CheckAmount(double& available) {
    return fOperFin1->CheckAmount(available);
}

void TOperFin::updateMenu() {
    MoneyMenuEditor::updateMenu();
    // The offset refers to this operation by its id, so the action needs an id above 0.
    actions().aOffSameDay->setEnabled(fOperFin1->model().GetOperID() > 0);
}

void TOperFin::offSameDayClicked() {
    TOperParamz p;
    p.id_Oper = static_cast<int>(fOperFin1->model().value("id_Oper").toInt());
    p.OffSameDay = true;
    p.IsCopy = true;
    ShowOperOffset(this, p);
}

#include "moc_TOperFin.cpp"
