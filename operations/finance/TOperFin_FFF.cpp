/*
 * Runs the window for finance opening balances. InitEditor works in two passes: the rights and the
 * opening mode set the buttons before the load, then the loaded header can close the editor
 * further if the operation is visaed. The visa button saves with confirmation and then closes the
 * window with the visa result.
 */
#include "operations/finance/TOperFin_FFF.h"

#include "common/Funcs.h"
#include "common/OperRights.h"
#include "core/TDM.h"
#include "operations/finance/TfOperFin_FFF.h"
#include "operations/finance/model/FinTexts.h"
#include "operations/model/OperCloseModel.h"
#include "operations/model/OperTexts.h"
#include "platform/ui/GuardedSlot.h"

#include <QPushButton>

using namespace ravel;
namespace F = FinTexts;
using M = OperCloseModel;

TOperFin_FFF::TOperFin_FFF(QWidget* parent) : MoneyEditorWindow(F::CapFinFFF, parent) {
    fOperFin_FFF1 = new TfOperFin_FFF(this);
    fOperFin_FFF1->setObjectName(QStringLiteral("fOperFin_FFF1"));
    EditorChrome chrome = placeFrame(fOperFin_FFF1, fOperFin_FFF1, &fOperFin_FFF1->model());
    btnVisa = chrome.button(OperTexts::BtnVisa, "btnVisa");
    btnMark = chrome.button(OperTexts::BtnMark, "btnMark");
    addClosingButtons(chrome, true, OperTexts::BtnCancel);
    connectGuarded(btnVisa, &QPushButton::clicked, this, &TOperFin_FFF::visaClicked);
    connectGuarded(btnMark, &QPushButton::clicked, this, &TOperFin_FFF::markClicked);
}

void TOperFin_FFF::InitEditor(const TOperParamz& params) {
    TOperParamz p = params;
    // A correction or a copy counts as new even though it carries the id of its source, so both
    // the caption and the right tested below are those of a new operation.
    const bool creating = p.id_Oper == -1 || p.Correct || p.IsCopy;
    const QString caption = creating ? F::CapFinNew : F::CapFinNum + QString::number(p.id_Oper);
    btnOk->setEnabled(true);
    if (EditorChrome::lacksKindRight(operkind::FinanceOpening, creating)) {
        p.ReadOnly = true;
        btnOk->setEnabled(false);
    }
    setWindowTitle(caption + OperTexts::readOnlyEnding(p.ReadOnly, btnOk->isEnabled()));
    btnVisa->setEnabled(!p.ReadOnly);
    btnMark->setEnabled(!p.ReadOnly);
    btnDelete->setVisible(p.id_Oper != -1 && p.DelMode);
    bool visaVisible = !(p.DelMode || p.ReadOnly);
    btnOk->setVisible(!p.DelMode);
    // The frame gets p and not params, so a missing right already makes it read-only while
    // loading.
    fOperFin_FFF1->LoadOper(p);
    // A visaed operation is closed to changes: the server refuses its save.
    if (fOperFin_FFF1->model().value("HasViza").toBool()) {
        visaVisible = false;
        if (!p.ReadOnly) {
            p.ReadOnly = true;
            // The visa is known only after the load, so a frame opened for editing has to be
            // switched afterwards. One opened read-only needs no second switch.
            fOperFin_FFF1->setReadOnly(true);
        }
        btnOk->setEnabled(false);
        setWindowTitle(caption + OperTexts::CapReadOnly);
        btnMark->setEnabled(false);
    }
    // State -1 means the operation is already marked, so the same button now offers to take the
    // mark off.
    if (fOperFin_FFF1->model().value("OperState").toInt() == -1)
        btnMark->setText(OperTexts::BtnUnmark);
    btnVisa->setVisible(visaVisible && DM->HasRight(func::VisaFinanceOpening, Value()));
    // The mark button follows the visa button. isHidden is asked because isVisible would answer
    // false for as long as the window itself is not on screen.
    btnMark->setVisible(!btnVisa->isHidden());
}

void TOperFin_FFF::visaClicked() {
    // A declined confirmation leaves the window open and gives no visa.
    if (!fOperFin_FFF1->SaveWithConfirm())
        return;
    QString text;
    QString caption;
    PrevViza(text, caption);
    closeWith(M::Visa);
}

#include "moc_TOperFin_FFF.cpp"
