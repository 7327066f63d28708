/*
 * Runs the offset window on top of the shared menu editor, which receives its captions, kind and
 * visa right through the constructor. PrevViza saves and checks completeness before a visa. The
 * menu can open a finance operation that pays for the offset, prepared by the model from the
 * current header.
 */
#include "operations/finance/TOperOffset.h"

#include "common/Funcs.h"
#include "common/OperKinds.h"
#include "common/OperRights.h"
#include "core/qdMyFunc.h"
#include "operations/finance/TfOperOffset.h"
#include "operations/finance/model/FinTexts.h"
#include "operations/model/OperFields.h"
#include "operations/model/OperTexts.h"
#include "operations/uFormApi_Oper.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>

using namespace ravel;
namespace F = FinTexts;

TOperOffset::TOperOffset(QWidget* parent)
    : MoneyMenuEditor({operkind::caption(operkind::Offset), operkind::Offset, func::VisaOffset,
                       F::CapOffsetNew, F::CapOffsetNum, &Openers::ShowActCLForOper, true},
                      parent) {
    fOperOffset1 = new TfOperOffset(this);
    fOperOffset1->setObjectName(QStringLiteral("fOperOffset1"));
    placeMenuFrame(fOperOffset1, fOperOffset1, &fOperOffset1->model());
    actions().aOffSameDay->setVisible(false);
    connectGuarded(actions().aPay, &QAction::triggered, this, &TOperOffset::payClicked);
}

bool TOperOffset::PrevViza(QString& message, QString& caption) {
    caption = OperTexts::CapVisaImpossible;
    message.clear();
    // On a declined confirmation the message stays empty; only an incomplete operation gets a
    // text.
    if (!fOperOffset1->SaveWithConfirm())
        return false;
    if (!OperHasCA(fOperOffset1->model().cdsOperFin)) {
        message = OperTexts::TxtIncomplete;
        return false;
    }
    return true;
}

void TOperOffset::updateMenu() {
    MoneyMenuEditor::updateMenu();
    const OffsetModel& m = fOperOffset1->model();
    const bool saved = m.GetOperID() > 0;
    QAction* aPay = actions().aPay;
    aPay->setEnabled(saved);
    // The caption is built from the currency text now in the controls, so it is renewed at each
    // menu update; an unsaved offset keeps the previous text.
    if (saved)
        aPay->setText(m.payCaption(fOperOffset1->controls().currencyText));
}

void TOperOffset::payClicked() {
    // payParams is answered by the model, so edits still in the controls must reach the header
    // first.
    fOperOffset1->StoreControls();
    ShowOperFin(this, fOperOffset1->model().payParams());
}

#include "moc_TOperOffset.cpp"
