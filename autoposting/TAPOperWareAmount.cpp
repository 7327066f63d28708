/*
 * Asks for the coefficient and addend of an amount computed from a quantity. EditAPWareAmount
 * creates the dialog, loads the current values, runs it modally and copies the numbers back after
 * OK. The check sits in accept, so a dialog that ended as accepted holds numbers that passed it.
 */
#include "autoposting/TAPOperWareAmount.h"

#include "autoposting/model/ApTexts.h"
#include "autoposting/model/SummEntry.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/NumberSpinBox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

using namespace ravel;

namespace {

// Allows six decimals and both signs, so an addend may also reduce the amount.
NumberSpinBox* amountBox(QWidget* parent, const QString& name) {
    auto* box = new NumberSpinBox(parent);
    box->setObjectName(name);
    box->setDecimals(6);
    box->setRange(-1e12, 1e12);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return box;
}

} // namespace

TAPOperWareAmount::TAPOperWareAmount(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("APOperWareAmount"));
    setWindowTitle(aptext::AmountCaption);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    edKoeff = amountBox(this, summfield::AmountKoeff);
    edAddend = amountBox(this, QStringLiteral("edAddend"));
    // The row reads as the formula: with coefficient 2 and addend 5, a quantity of 10 means 10 * 2
    // + 5 = 25.
    row->addWidget(new QLabel(aptext::QuantityShort + QStringLiteral(" *"), this));
    row->addWidget(edKoeff);
    row->addWidget(new QLabel(QStringLiteral("+"), this));
    row->addWidget(edAddend);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    auto* btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    auto* btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // Goes to the overriding accept, which may refuse to close; cancelling needs no check.
    connect(btnOk, &QPushButton::clicked, this, &TAPOperWareAmount::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TAPOperWareAmount::load(const Value& koeff, const Value& addend) {
    const WareAmountEntry e = WareAmountEntry::from(koeff, addend);
    edKoeff->setValue(e.koeff);
    edAddend->setValue(e.addend);
}

double TAPOperWareAmount::koeff() const {
    return edKoeff->value();
}

double TAPOperWareAmount::addend() const {
    return edAddend->value();
}

void TAPOperWareAmount::accept() {
    // Checks what the boxes hold now. On failure the dialog stays open with the typed numbers
    // kept, and the focus returns to the coefficient.
    if (const ModelCheck c = WareAmountEntry{koeff(), addend()}.check(); !c.passed()) {
        DialogService::show(MessageKind::Error, c.caption, c.text, MessageButton::Ok, MessageButton::Ok,
                            this);
        edKoeff->setFocus();
        return;
    }
    QDialog::accept();
}

// The three references are written only after OK, so cancelling leaves the caller's values as they
// were. The sign is then set to "*" whatever it was before.
bool EditAPWareAmount(Value& koeff, Value& addend, QString& znak) {
    auto dialog = std::make_unique<TAPOperWareAmount>(QApplication::activeWindow());
    dialog->load(koeff, addend);
    if (runModal(*dialog) != QDialog::Accepted)
        return false;
    koeff = dialog->koeff();
    addend = dialog->addend();
    znak = QStringLiteral("*");
    return true;
}

#include "moc_TAPOperWareAmount.cpp"
