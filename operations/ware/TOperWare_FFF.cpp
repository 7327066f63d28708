/*
 * Hosts the opening-balance frame in a window whose visa, mark, delete, cancel and OK buttons each
 * end in closeWith with their own code. OK, mark and visa first go through the frame's
 * SaveWithConfirm, directly or inside PrevViza, and the window stays open when it refuses.
 * InitEditor loads the operation and then narrows the buttons by its state and the user's rights.
 * PrevViza itself checks neither the visa right nor the stock: the right takes effect by hiding
 * the button.
 */
#include "operations/ware/TOperWare_FFF.h"

#include "common/Funcs.h"
#include "core/TDM.h"
#include "core/qdMyFunc.h"
#include "operations/model/OperCloseModel.h"
#include "operations/model/OperFields.h"
#include "operations/model/OperTexts.h"
#include "operations/ware/TfOperWare_FFF.h"
#include "operations/ware/model/WareTexts.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

using namespace ravel;

TOperWare_FFF::TOperWare_FFF(QWidget* parent) : TOperEditor(parent) {
    setObjectName(QStringLiteral("OperWare_FFF"));
    setWindowTitle(WareTexts::CapWareOper);
    auto* layout = new QVBoxLayout(this);
    lblHidden = new QLabel(this);
    lblHidden->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    lblHidden->setObjectName(QStringLiteral("lblHidden"));
    lblHidden->hide();
    layout->addWidget(lblHidden);
    fOperWare1 = new TfOperWare_FFF(this);
    layout->addWidget(fOperWare1, 1);
    auto* bottom = new QHBoxLayout;
    btnVisa = new QPushButton(OperTexts::BtnVisa, this);
    btnError = new QPushButton(OperTexts::BtnMark, this);
    btnDel = new QPushButton(OperTexts::BtnDelete, this);
    btnCancel = new QPushButton(OperTexts::BtnCancel, this);
    btnOk = new QPushButton(OperTexts::BtnOk, this);
    for (const auto& [button, name] :
         {std::pair{btnVisa, "btnVisa"}, std::pair{btnError, "btnError"}, std::pair{btnDel, "btnDel"},
          std::pair{btnCancel, "btnCancel"}, std::pair{btnOk, "btnOk"}})
        button->setObjectName(QLatin1String(name));
    for (QPushButton* b : {btnVisa, btnError, btnDel})
        bottom->addWidget(b);
    bottom->addStretch(1);
    bottom->addWidget(btnCancel);
    bottom->addWidget(btnOk);
    layout->addLayout(bottom);
    connectGuarded(btnOk, &QPushButton::clicked, this, [this] {
        if (fOperWare1->SaveWithConfirm())
            closeWith(OperCloseModel::Ok);
    });
    connectGuarded(btnVisa, &QPushButton::clicked, this, [this] {
        QString text;
        QString caption;
        // PrevViza has already run the save step when it returns true, so the window can close at
        // once.
        if (PrevViza(text, caption)) {
            closeWith(OperCloseModel::Visa);
            return;
        }
        if (!text.isEmpty())
            DialogService::show(MessageKind::Error, caption, text, MessageButton::Ok, MessageButton::None,
                                this);
    });
    connectGuarded(btnError, &QPushButton::clicked, this, [this] {
        if (fOperWare1->SaveWithConfirm())
            closeWith(OperCloseModel::Mark);
    });
    connectGuarded(btnDel, &QPushButton::clicked, this, [this] { closeWith(OperCloseModel::Delete); });
    connectGuarded(btnCancel, &QPushButton::clicked, this, [this] { closeWith(OperCloseModel::Cancel); });
}

void TOperWare_FFF::InitEditor(const TOperParamz& params) {
    // A copy, because missing rights switch ReadOnly on below and the frame has to load with that
    // value.
    TOperParamz p = params;
    m_noRights = false;
    if (p.id_Oper == -1 || p.Correct || p.IsCopy) {
        setWindowTitle(WareTexts::CapNewWare);
    } else {
        setWindowTitle(WareTexts::CapWareNo + QString::number(p.id_Oper));
        // Set only for a stored operation, when the user may view the archive but lacks the right
        // to ware operations. A new, corrected or copied one leaves it false.
        m_noRights = !DM->HasRight(func::WareOps, Value()) && DM->HasRight(func::ArchiveView, Value());
    }
    // Missing rights go further than a ReadOnly passed by the caller: they switch off OK, visa and
    // mark, while the caller's flag alone changes just the title here and leaves the buttons on.
    if (m_noRights) {
        setWindowTitle(windowTitle() + OperTexts::CapReadOnly);
        p.ReadOnly = true;
    }
    btnOk->setEnabled(!m_noRights);
    // Opened read-only by its caller, it still saves its texts.
    if (p.ReadOnly && !m_noRights)
        setWindowTitle(windowTitle() + OperTexts::CapObjectsLocked);
    btnVisa->setEnabled(!m_noRights);
    btnError->setEnabled(!m_noRights);
    btnDel->setVisible(p.id_Oper != -1 && p.DelMode);
    btnVisa->setVisible(!p.DelMode && !m_noRights);
    btnError->setVisible(!p.DelMode && !m_noRights);
    btnOk->setVisible(!p.DelMode);
    fOperWare1->LoadOper(p);
    const OperWareFFFModel& m = fOperWare1->model();
    // Comes after LoadOper, because it reads the loaded header. From here on the visa button is
    // only ever hidden, so the conditions add up whatever their order.
    if (m.header("HasViza").toBool() || !m.header("CheckDate").isNull())
        btnVisa->setVisible(false);
    // OperState -1 is the marked state, so the button offers to unmark.
    if (m.header("OperState").toInt() == -1)
        btnError->setText(OperTexts::BtnUnmark);
    if (!DM->HasRight(func::VisaWareOpening, Value()))
        btnVisa->setVisible(false);
    // Mark follows visa and overrides the visibility set before the load: an operation that cannot
    // be visaed here, for its state, a missing right or the delete mode, is not offered marking
    // either.
    btnError->setVisible(!btnVisa->isHidden());
}

// Returns false at the first obstacle. An empty message then means that SaveWithConfirm refused,
// and the visa button's slot shows no box.
bool TOperWare_FFF::PrevViza(QString& message, QString& caption) {
    caption = OperTexts::CapVisaImpossible;
    message.clear();
    const OperWareFFFModel& m = fOperWare1->model();
    // Either representative id asks for a counterparty's name; with both null the question is left
    // to OperHasCA below.
    if ((!m.header("id_Repr").isNull() || !m.header("id_Repr_Ex").isNull()) &&
        m.header("ContrAgentName").toString().isEmpty()) {
        message = WareTexts::TxtReprNoCA;
        fOperWare1->focusWarehouse();
        return false;
    }
    if (!fOperWare1->SaveWithConfirm())
        return false;
    // Checked after the save step, so on the operation's row as that step leaves it.
    if (!OperHasCA(m.cdsOperFin)) {
        message = OperTexts::TxtIncomplete;
        return false;
    }
    return true;
}

bool TOperWare_FFF::SaveProp() {
    return fOperWare1->model().StoreOper();
}

int TOperWare_FFF::GetID_Oper() {
    return fOperWare1->GetOperID();
}

ClientDataSet* TOperWare_FFF::GetOperCDS() {
    return &fOperWare1->model().cdsOperFin;
}

bool TOperWare_FFF::holdsUnsavedWork() {
    // Both are needed: a model that is modified but still calls itself untouched does not hold
    // unsaved work.
    return fOperWare1->model().IsModified() && !fOperWare1->model().untouched();
}

void TOperWare_FFF::markLoaded() {
    fOperWare1->model().markLoaded();
}

void TOperWare_FFF::closeEvent(QCloseEvent* event) {
    // With OK switched off for missing rights the callback answers false without trying to save.
    if (!closeQuery(event, [this] { return btnOk->isEnabled() && fOperWare1->SaveWithConfirm(); }))
        return;
    TOperEditor::closeEvent(event);
}

#include "moc_TOperWare_FFF.cpp"
