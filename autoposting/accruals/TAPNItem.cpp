/*
 * Edits one accrual line, either a fixed sum in a currency or a percentage. The constructor loads
 * the line into m_line and the controls; accept reads the controls back, checks them, saves
 * through the model and stores the resulting id. The account bypasses the controls: chooseAccount
 * writes it straight into m_line, and its box merely shows the name. EditAPNItem runs the dialog
 * and returns the id.
 */
#include "autoposting/accruals/TAPNItem.h"

#include "autoposting/model/ApTexts.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/NumberParser.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/OkCancelRow.h"
#include "platform/ui/editors/NumberField.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <memory>

using namespace ravel;

namespace {

// Null becomes an empty box, so a missing number does not look like a zero.
QString shownNumber(const Value& v) {
    return v.isNull() ? QString() : DisplayFormat::formatFloat(v.toDouble(), QString());
}

// Text that does not read as a number gives null, the same as a missing value.
Value typedNumber(const QString& text) {
    double out = 0;
    return NumberParser().readDouble(text, &out) == NumberParser::Status::Number ? Value(out) : Value();
}

void fillChoice(QComboBox* box, const QVector<ApnChoice>& choices) {
    for (const ApnChoice& c : choices)
        box->addItem(c.text, c.id);
}

} // namespace

TAPNItem::TAPNItem(QWidget* parent, const Value& id, const Value& group, qint64 business, bool copy)
    : QDialog(parent), m_model(*DM), m_business(business) {
    setObjectName(QStringLiteral("APNItem"));
    setWindowTitle(aptext::ApnPropCaption);
    auto* grid = new QGridLayout(this);
    cbGroup = new QComboBox(this);
    cbGroup->setObjectName(apnctl::Group);
    edAcc = new QLineEdit(this);
    edAcc->setObjectName(apnctl::Account);
    edAcc->setReadOnly(true);
    btnAcc = new QToolButton(this);
    btnAcc->setObjectName(QStringLiteral("btnAcc"));
    btnAcc->setText(QStringLiteral("..."));
    cbKind = new QComboBox(this);
    cbKind->setObjectName(QStringLiteral("cbKind"));
    cbKind->addItems({aptext::KindFixed, aptext::KindPercent});
    edSumm = new QLineEdit(this);
    edSumm->setObjectName(apnctl::Sum);
    cbCurrency = new QComboBox(this);
    cbCurrency->setObjectName(apnctl::Currency);
    edPrc = new QLineEdit(this);
    edPrc->setObjectName(apnctl::Rate);
    lbSumm = new QLabel(aptext::LblSum, this);
    lbCurrency = new QLabel(QStringLiteral("Валюта"), this);
    lbPrc = new QLabel(aptext::LblPercent, this);
    NumberField::attach(edSumm, aptext::LblSum);
    NumberField::attach(edPrc, aptext::LblPercent);
    grid->addWidget(new QLabel(QStringLiteral("Группа"), this), 0, 0);
    grid->addWidget(cbGroup, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Счет"), this), 1, 0);
    grid->addWidget(edAcc, 1, 1, 1, 2);
    grid->addWidget(btnAcc, 1, 3);
    grid->addWidget(cbKind, 2, 0, 1, 4);
    grid->addWidget(lbSumm, 3, 0);
    grid->addWidget(edSumm, 3, 1);
    grid->addWidget(lbCurrency, 3, 2);
    grid->addWidget(cbCurrency, 3, 3);
    grid->addWidget(lbPrc, 4, 0);
    grid->addWidget(edPrc, 4, 1);
    grid->addLayout(OkCancelRow::add(this, nullptr).layout, 5, 0, 1, 4);

    fillChoice(cbGroup, m_model.groupChoices(business));
    fillChoice(cbCurrency, m_model.currencyChoices(business));
    m_line.id = id;
    m_line.group = group;
    m_model.loadLine(m_line);
    // For a new line the group passed by the caller is put back after loading, so it stands
    // whatever loadLine left there. An existing line keeps its own group.
    if (m_line.id.isNull() || m_line.id.toInt() <= 0)
        m_line.group = group;
    // The id is replaced after loading: the values come from the original line, and saving with -1
    // makes a new one. Changed earlier, there would be no original to load.
    if (copy)
        m_line.id = -1;
    // With no group, or one that is not among the choices, the index is -1 and the box stays
    // blank; readControls turns that back into null.
    cbGroup->setCurrentIndex(
        m_line.group.isNull() ? -1 : cbGroup->findData(static_cast<int>(m_line.group.toInt())));
    edAcc->setText(m_line.accountName);
    cbKind->setCurrentIndex(m_line.percent ? 1 : 0);
    edSumm->setText(shownNumber(m_line.sum));
    cbCurrency->setCurrentIndex(
        m_line.currency.isNull() ? -1 : cbCurrency->findData(static_cast<int>(m_line.currency.toInt())));
    edPrc->setText(shownNumber(m_line.rate));
    // Called directly because selecting index 0, already current after the items were added, would
    // signal no change; the signal is connected only afterwards.
    kindChanged();
    connectGuarded(cbKind, &QComboBox::currentIndexChanged, this, [this] { kindChanged(); });
    connectGuarded(btnAcc, &QToolButton::clicked, this, [this] { chooseAccount(); });
}

// Index 1 is the percentage, matching the order in which the kinds were added. The fields of the
// other kind are disabled but keep their text, so switching back loses nothing.
void TAPNItem::kindChanged() {
    const bool percent = cbKind->currentIndex() == 1;
    for (QWidget* w : std::initializer_list<QWidget*>{edSumm, lbSumm, cbCurrency, lbCurrency})
        w->setEnabled(!percent);
    edPrc->setEnabled(percent);
    lbPrc->setEnabled(percent);
}

void TAPNItem::chooseAccount() {
    auto& pick = Openers::get().picker(MainPicker::SelectUnivObject);
    // The picker starts from -1 when no account is set yet.
    int chosen = m_line.account.isNull() ? -1 : static_cast<int>(m_line.account.toInt());
    QString name;
    // Without a registered picker, or when the user cancels, the line keeps its former account and
    // name.
    if (!pick || !pick(this, AccountKindSet, Value(m_business), chosen, name))
        return;
    m_line.account = Value(chosen);
    m_line.accountName = name;
    edAcc->setText(name);
}

// Reads the sum, currency and rate whatever the kind, so disabled fields are stored in the line
// too; m_line.percent tells which kind was chosen.
void TAPNItem::readControls() {
    m_line.group = cbGroup->currentIndex() < 0 ? Value() : Value(cbGroup->currentData().toInt());
    m_line.percent = cbKind->currentIndex() == 1;
    m_line.sum = typedNumber(edSumm->text());
    m_line.currency = cbCurrency->currentIndex() < 0 ? Value() : Value(cbCurrency->currentData().toInt());
    m_line.rate = typedNumber(edPrc->text());
}

void TAPNItem::accept() {
    readControls();
    // The raw texts go along with the line because typedNumber has already reduced unreadable
    // input to null.
    if (const ModelCheck c = ApnListModel::checkLine(m_line, edSumm->text(), edPrc->text()); !c.passed()) {
        DialogService::show(MessageKind::Error, c.caption, c.text, MessageButton::Ok, MessageButton::Ok,
                            this);
        // The check names the faulty field by the object name given to the control in the
        // constructor.
        if (auto* w = findChild<QWidget*>(c.field))
            w->setFocus();
        return;
    }
    const Value saved = m_model.saveLine(m_line);
    // A null answer means the line was not stored; the dialog stays open with the input kept.
    if (saved.isNull()) {
        DialogService::warning(aptext::LineNotSaved, {}, this);
        return;
    }
    // Stored before closing, since EditAPNItem reads id() once the dialog has been accepted.
    m_line.id = saved;
    QDialog::accept();
}

// id is both input and result, and it changes only when the dialog was accepted.
bool EditAPNItem(Value& id, const Value& group, qint64 business, bool copy) {
    auto dialog = std::make_unique<TAPNItem>(QApplication::activeWindow(), id, group, business, copy);
    if (runModal(*dialog) != QDialog::Accepted)
        return false;
    id = dialog->id();
    return true;
}

#include "moc_TAPNItem.cpp"
