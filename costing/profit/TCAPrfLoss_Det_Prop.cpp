/*
 * Asks the user which operation kinds a profit-and-loss detail should list. SelectPrfLossTypes
 * runs the dialog modally; OK gathers the boxes into a scratch record and closes the dialog if
 * PrfKinds::check has no objection. The caller's record is written after that, so a cancelled
 * dialog leaves it as it was.
 */
#include "costing/profit/TCAPrfLoss_Det_Prop.h"

#include "costing/profit/model/PrfKinds.h"
#include "costing/profit/model/PrfTexts.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/OkCancelRow.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QVBoxLayout>

using namespace ravel;

TCAPrfLoss_Det_Prop::TCAPrfLoss_Det_Prop(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CAPrfLoss_Det_Prop"));
    setWindowTitle(prftext::KindsCaption);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // Takes the member by reference, so the new box lands in the field that writeTo later
    // dereferences.
    const auto box = [&](QCheckBox*& member, const char* name, const char* caption, int row, int col) {
        member = new QCheckBox(QString::fromUtf8(caption), this);
        member->setObjectName(QString::fromLatin1(name));
        member->setChecked(true);
        grid->addWidget(member, row, col);
    };
    box(cbWareProff, "cbWareProff", "Складские, прибыль", 0, 0);
    box(cbFinProff, "cbFinProff", "Финансовые, прибыль", 1, 0);
    box(cbOffProff, "cbOffProff", "Зачеты, прибыль", 2, 0);
    box(cbCurProff, "cbCurProff", "Курсовые, прибыль", 3, 0);
    box(cbWareLoss, "cbWareLoss", "Складские, затраты", 0, 1);
    box(cbFinLoss, "cbFinLoss", "Финансовые, затраты", 1, 1);
    box(cbOffLoss, "cbOffLoss", "Зачеты, затраты", 2, 1);
    box(cbCurLoss, "cbCurLoss", "Курсовые, затраты", 3, 1);
    layout->addLayout(grid);
    OkCancelRow::add(this, layout, [this] { btnOkClick(); });
    // Runs after the boxes and buttons are in the layout, since the size hint is computed from
    // them.
    setFixedSize(sizeHint());
}

void TCAPrfLoss_Det_Prop::writeTo(TPL_DetailData& data) const {
    // The values follow the order of PrfKinds::Flags, profit then loss for each kind, not the
    // grid's columns. They are all bool, so a swapped pair would compile and set the wrong flags.
    PrfKinds::apply({cbWareProff->isChecked(), cbWareLoss->isChecked(), cbFinProff->isChecked(),
                     cbFinLoss->isChecked(), cbOffProff->isChecked(), cbOffLoss->isChecked(),
                     cbCurProff->isChecked(), cbCurLoss->isChecked()},
                    data);
}

void TCAPrfLoss_Det_Prop::btnOkClick() {
    TPL_DetailData probe;
    writeTo(probe);
    // An empty text means the choice is accepted; otherwise the dialog stays open with the boxes
    // as the user left them.
    if (const QString refusal = PrfKinds::check(PrfKinds::of(probe)); !refusal.isEmpty()) {
        DialogService::show(MessageKind::Error, QString(), refusal, MessageButton::Ok, MessageButton::None,
                            this);
        cbWareProff->setFocus();
        return;
    }
    accept();
}

bool SelectPrfLossTypes(TPL_DetailData& data) {
    TCAPrfLoss_Det_Prop dlg(QApplication::activeWindow());
    if (runModal(dlg) != QDialog::Accepted)
        return false;
    dlg.writeTo(data);
    return true;
}

#include "moc_TCAPrfLoss_Det_Prop.cpp"
