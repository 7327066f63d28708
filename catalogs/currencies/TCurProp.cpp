/*
 * Edits one currency of a business in a modal dialog whose controls mirror the record held by
 * m_model. The constructor loads the record, fills the source list and copies the record into the
 * controls; accept() checks the typed text, writes it back into the record and asks for
 * confirmation of the changes. Closing with OK does not save by itself: ShowCurProp calls Save()
 * once the dialog has ended. For the base currency the units, the rate and the source are locked.
 */
#include "catalogs/currencies/TCurProp.h"

#include "catalogs/base/ConfirmChanges.h"
#include "catalogs/currencies/model/CrnTexts.h"
#include "core/TDM.h"
#include "core/qdMyFunc.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"
#include "platform/data/NumberParser.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/editors/NumberField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ravel;

namespace {

Field* f(ClientDataSet& ds, const char* name) {
    return ds.fieldByName(QLatin1String(name));
}

// The units and the rate as typed; the checks in accept() have refused text that is no number.
qint64 unitsOf(const QString& text) {
    qint64 v = 0;
    NumberParser().readInteger(text, &v);
    return v;
}

double rateOf(const QString& text) {
    double v = 0;
    NumberParser().readDouble(text, &v);
    return v;
}

QString trimmedRateText(double v) {
    // The pattern keeps at most four decimals and drops trailing zeros, so 1.5 is shown as 1.5 and
    // not as 1.5000.
    return DisplayFormat::formatFloat(v, QStringLiteral("0.####"));
}

} // namespace

// The order matters in the second half: the model is loaded first, then the source list is filled,
// and LoadControls() comes last because it looks up the record's source among the items of that
// list.
TCurProp::TCurProp(qint64 id, qint64 bsn, QWidget* parent) : QDialog(parent), m_model(*DM) {
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(30);
    edShortName = new QLineEdit(this);
    edShortName->setObjectName(QStringLiteral("edShortName"));
    edShortName->setMaxLength(10);
    edISO = new QLineEdit(this);
    edISO->setObjectName(QStringLiteral("edISO"));
    edISO->setMaxLength(3);
    edNumberCode = new QLineEdit(this);
    edNumberCode->setObjectName(QStringLiteral("edNumberCode"));
    edNumberCode->setMaxLength(3);
    edValue = new QLineEdit(this);
    edValue->setObjectName(QStringLiteral("edValue"));
    NumberField::attach(edValue, crn::LblUnits, NumberField::Kind::Whole);
    edRate = new QLineEdit(this);
    edRate->setObjectName(QStringLiteral("edRate"));
    NumberField::attach(edRate, crn::TxtRateLabel);
    btnPasteRate = new QToolButton(this);
    btnPasteRate->setObjectName(QStringLiteral("btnPasteRate"));
    btnPasteRate->setText(QStringLiteral("<<--"));
    auto* rateRow = new QHBoxLayout;
    rateRow->addWidget(edRate, 1);
    rateRow->addWidget(btnPasteRate);
    cbURL = new QComboBox(this);
    cbURL->setObjectName(QStringLiteral("cbURL"));
    cbURL->setMaxVisibleItems(8);
    chFastAccess = new QCheckBox(QStringLiteral("Быстрый доступ"), this);
    chFastAccess->setObjectName(QStringLiteral("chFastAccess"));
    chAvForPay = new QCheckBox(QStringLiteral("Используется"), this);
    chAvForPay->setObjectName(QStringLiteral("chAvForPay"));
    edPartName = new QLineEdit(this);
    edPartName->setObjectName(QStringLiteral("edPartName"));
    edPartName->setMaxLength(50);
    form->addRow(QStringLiteral("Название"), edName);
    form->addRow(QStringLiteral("Короткое название"), edShortName);
    form->addRow(QStringLiteral("Код ISO"), edISO);
    form->addRow(QStringLiteral("Цифровой код"), edNumberCode);
    form->addRow(crn::LblUnits, edValue);
    form->addRow(crn::TxtRateLabel, rateRow);
    form->addRow(QStringLiteral("Обновлять с сайта"), cbURL);
    form->addRow(QString(), chFastAccess);
    form->addRow(QString(), chAvForPay);
    form->addRow(QStringLiteral("Состоит из"), edPartName);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    m_model.load(id, bsn);
    ClientDataSet& sources = m_model.sources();
    // The blank first entry stands for "no source". StoreControls() relies on it being at index 0
    // and writes Null for it.
    cbURL->addItem(QString(), QVariant());
    for (sources.first(); !sources.eof(); sources.next())
        cbURL->addItem(f(sources, "Name")->asString(), f(sources, "Id_URL")->value().toVariant());
    LoadControls();
    // The base currency's units, rate and source cannot be edited. accept() tests isEnabled() on
    // the two number fields, so the number checks are skipped for them here.
    const bool base = IsBase();
    edValue->setEnabled(!base);
    edRate->setEnabled(!base);
    btnPasteRate->setEnabled(!base);
    cbURL->setEnabled(!base);
    setWindowTitle(id == -1 ? crn::CapNewCurrency
                            : crn::CapCurrencyPrefix + f(m_model.record(), "Name")->asString());

    connectGuarded(btnPasteRate, &QToolButton::clicked, this, [this] {
        // A clipboard value of 0 is ignored, so the rate already typed stays.
        const double v = ClipboardAsFloat();
        if (v != 0)
            edRate->setText(trimmedRateText(v));
    });
    connectGuarded(btnOk, &QPushButton::clicked, this, &TCurProp::accept);
    connectGuarded(btnCancel, &QPushButton::clicked, this, &TCurProp::reject);
}

bool TCurProp::IsBase() const {
    return m_model.isBase();
}

void TCurProp::LoadControls() {
    ClientDataSet& cdsCurProp = m_model.record();
    edName->setText(f(cdsCurProp, "Name")->asString());
    edShortName->setText(f(cdsCurProp, "ShortName")->asString());
    edISO->setText(f(cdsCurProp, "ISOCode")->asString());
    edNumberCode->setText(f(cdsCurProp, "NumberCode")->asString());
    // Null becomes an empty field rather than 0, so accept() can tell units that were not given
    // from a typed zero.
    edValue->setText(f(cdsCurProp, "Value")->isNull() ? QString()
                                                      : QString::number(f(cdsCurProp, "Value")->asInteger()));
    edRate->setText(f(cdsCurProp, "Rate")->isNull() ? QString()
                                                    : trimmedRateText(f(cdsCurProp, "Rate")->asFloat()));
    // findData() gives -1 when the record has no source or one that is not listed; qMax turns that
    // into 0, the blank entry.
    cbURL->setCurrentIndex(qMax(0, cbURL->findData(f(cdsCurProp, "Id_URL")->value().toVariant())));
    chFastAccess->setChecked(f(cdsCurProp, "FastAccess")->asBoolean());
    chAvForPay->setChecked(f(cdsCurProp, "AvForPay")->asBoolean());
    edPartName->setText(f(cdsCurProp, "DocCurPartName")->asString());
}

// Copies the controls into the record inside one edit() and post(). It must run after the checks
// in accept(), because the number texts are converted here without looking at the parser's status.
void TCurProp::StoreControls() {
    ClientDataSet& cdsCurProp = m_model.record();
    auto setIfChanged = [&cdsCurProp](const char* name, const Value& v) {
        Field* fld = f(cdsCurProp, name);
        // A field is written only when its value differs, so what the user left alone is not
        // assigned again.
        if (!Value::sameValue(fld->value(), v))
            fld->setValue(v);
    };
    cdsCurProp.edit();
    setIfChanged("Name", edName->text());
    setIfChanged("ShortName", edShortName->text());
    setIfChanged("ISOCode", edISO->text());
    setIfChanged("NumberCode", edNumberCode->text());
    setIfChanged("Value", edValue->text().isEmpty() ? Value() : Value(unitsOf(edValue->text())));
    // A blank rate is stored as Null, not as 0; accept() lets it through only while the rate field
    // is locked.
    setIfChanged("Rate", edRate->text().trimmed().isEmpty() ? Value() : Value(rateOf(edRate->text())));
    setIfChanged("FastAccess", chFastAccess->isChecked());
    setIfChanged("AvForPay", chAvForPay->isChecked());
    // Index 0 is the blank entry and -1 means no selection; both store Null.
    setIfChanged("Id_URL", cbURL->currentIndex() > 0 ? Value::fromVariant(cbURL->currentData()) : Value());
    // The source's name goes into the record beside its id, so both follow the same selection.
    setIfChanged("URLName", cbURL->currentText());
    setIfChanged("DocCurPartName", edPartName->text());
    cdsCurProp.post();
}

// Tells the user what is missing and moves the focus to the field. The dialog stays open because
// accept() returns right after it without reaching QDialog::accept().
bool TCurProp::Fail(const QString& text, QWidget* focus) {
    DialogService::show(MessageKind::Error, crn::CapInputIncomplete, text, MessageButton::Ok,
                        MessageButton::None, this);
    focus->setFocus();
    return false;
}

// Checks the fields in order and stops at the first problem, so the user gets one message at a
// time. The record is not touched until every check has passed.
void TCurProp::accept() {
    if (edName->text().trimmed().isEmpty())
        return void(Fail(crn::TxtNoName, edName));
    if (edShortName->text().trimmed().isEmpty())
        return void(Fail(crn::TxtNoShortName, edShortName));
    if (edValue->text().isEmpty())
        return void(Fail(crn::TxtNoUnits, edValue));
    const NumberParser numbers;
    // With no target given, the parser is asked just for the status; the value itself is read by
    // unitsOf() once the text is known to be a number.
    const NumberParser::Status units = numbers.readInteger(edValue->text(), nullptr);
    if (edValue->isEnabled() && units != NumberParser::Status::Number && units != NumberParser::Status::Empty)
        return void(Fail(NumberParser::message(units, edValue->text(), crn::LblUnits), edValue));
    // Units must be at least 1: "0" and "-5" are refused, "1" passes.
    if (edValue->isEnabled() && unitsOf(edValue->text()) <= 0)
        return void(Fail(crn::TxtUnitsPositive, edValue));
    if (edRate->isEnabled() && edRate->text().trimmed().isEmpty())
        return void(Fail(crn::TxtNoRate, edRate));
    const NumberParser::Status rate = numbers.readDouble(edRate->text(), nullptr);
    // Unlike the units check above, an Empty status is refused here as well; the blank text has
    // already had its own message.
    if (edRate->isEnabled() && rate != NumberParser::Status::Number)
        return void(Fail(NumberParser::message(rate, edRate->text(), crn::TxtRateLabel), edRate));
    // The record must hold the typed values before changeLines() is called, since the model builds
    // the list from its own data and knows nothing of the controls.
    StoreControls();
    const QStringList lines = m_model.changeLines();
    // When the changes are not confirmed, the dialog stays open and the record keeps the typed
    // values. The next OK compares against those and writes just what was edited since.
    if (!ConfirmCatalogChanges(lines))
        return;
    QDialog::accept();
}

// Saves what accept() put into the record, so it belongs after a dialog that closed with OK.
bool TCurProp::Save() {
    WaitCursor wait;
    return m_model.save();
}

// The id is changed only after a successful save: a call with -1 leaves -1 on cancel or refusal
// and otherwise returns the id of the currency just saved.
bool ShowCurProp(qint64& id, qint64 bsn) {
    TCurProp dialog(id, bsn);
    // The order of the two conditions keeps a cancelled dialog from saving, as Save() is not
    // called unless the dialog was accepted.
    if (runModal(dialog) != QDialog::Accepted || !dialog.Save())
        return false;
    id = dialog.CurrencyId();
    return true;
}

#include "moc_TCurProp.cpp"
