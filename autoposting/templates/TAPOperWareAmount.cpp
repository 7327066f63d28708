/*
 * Asks for the coefficient and addend of a ware line's amount. EditAPWareAmount loads the stored
 * values into two number boxes, runs the dialog and copies the numbers back after OK; accept keeps
 * the dialog open until the checks pass.
 */
#include "autoposting/templates/TAPOperWareAmount.h"

#include "autoposting/model/ApTexts.h"
#include "autoposting/model/SummEntry.h"
#include "autoposting/templates/FormulaNumberBox.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/OkCancelRow.h"
#include "platform/ui/editors/NumberField.h"
#include "platform/ui/editors/NumberSpinBox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <memory>

using namespace ravel;

TAPOperWareAmount::TAPOperWareAmount(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("APOperWareAmount"));
    setWindowTitle(aptext::AmountCaption);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    edKoeff = new FormulaNumberBox(this, summfield::AmountKoeff);
    edAddend = new FormulaNumberBox(this, QStringLiteral("edAddend"));
    // The labels beside them are the formula's signs, not names.
    edKoeff->setFieldName(aptext::FldKoeff);
    edAddend->setFieldName(aptext::FldAddend);
    row->addWidget(new QLabel(aptext::QuantityShort + QStringLiteral(" *"), this));
    row->addWidget(edKoeff);
    // The plus is a fixed label, so a subtraction is entered as a negative addend: -3 takes three
    // off the product.
    row->addWidget(new QLabel(QStringLiteral("+"), this));
    row->addWidget(edAddend);
    layout->addLayout(row);
    OkCancelRow::add(this, layout);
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
    // The boxes' own checks come first, because the next step reads their values and tests them as
    // a WareAmountEntry.
    if (!NumberField::checkAll(this))
        return;
    if (const ModelCheck c = WareAmountEntry{koeff(), addend()}.check(); !c.passed()) {
        DialogService::show(MessageKind::Error, c.caption, c.text, MessageButton::Ok, MessageButton::Ok,
                            this);
        edKoeff->setFocus();
        return;
    }
    QDialog::accept();
}

bool EditAPWareAmount(Value& koeff, Value& addend, QString& znak) {
    auto dialog = std::make_unique<TAPOperWareAmount>(QApplication::activeWindow());
    dialog->load(koeff, addend);
    if (runModal(*dialog) != QDialog::Accepted)
        return false;
    // All three arguments stay untouched on Cancel. After OK the operator is a multiplication
    // whatever it was before, since the dialog offers no other.
    koeff = dialog->koeff();
    addend = dialog->addend();
    znak = QStringLiteral("*");
    return true;
}

#include "moc_TAPOperWareAmount.cpp"
