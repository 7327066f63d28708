/*
 * Edits one representative: the form fields here, the contacts and comments on pages that work on
 * the model's datasets. Load fills the model and copies the record into the widgets; Validate and
 * Save copy the widgets back before the model checks or stores anything. The line edits travel
 * both ways through one table of bindings, the other fields by hand. The legal-person choice goes
 * its own way through PutIsJurToRecord, which Save does not call, so CheckAndConfirm or Validate
 * belongs before Save.
 */
#include "catalogs/counterparties/TfReprProp.h"

#include "catalogs/base/CatalogWidgets.h"
#include "catalogs/base/ConfirmChanges.h"
#include "catalogs/base/model/CaTexts.h"
#include "catalogs/counterparties/CaContactsComments.h"
#include "catalogs/counterparties/CaFormCommon.h"
#include "catalogs/counterparties/TfCntrAgentProp.h"
#include "catalogs/counterparties/uFormApi_CA.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/qdMyFunc.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/editors/DigitsOnly.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using ravel::connectGuarded;
using ravel::Value;

TfReprProp::TfReprProp(QWidget* parent) : QWidget(parent), m_model(*DM) {
    setObjectName(QStringLiteral("fReprProp"));
    setMinimumSize(430, 407);
    // These three point at members of m_model, which owns them; they must not be deleted here.
    cdsReprProp = &m_model.cdsReprProp;
    cdsReprComment = &m_model.cdsReprComment;
    cdsReprContact = &m_model.cdsReprContact;
    pcCA = new QTabWidget(this);
    pcCA->setObjectName(QStringLiteral("pcCA"));
    auto* tsProp = new QWidget(pcCA);
    auto* tsContact = new QWidget(pcCA);
    auto* tsComment = new QWidget(pcCA);
    pcCA->addTab(tsProp, QStringLiteral("Свойства"));
    pcCA->addTab(tsContact, QStringLiteral("Контакты"));
    pcCA->addTab(tsComment, QStringLiteral("Комментарии"));

    pnCA = new QWidget(tsProp);
    pnCA->setObjectName(QStringLiteral("pnCA"));
    DBEdit5 = lineEdit(pnCA, "DBEdit5", 50);
    BitBtn4 = new QPushButton(QStringLiteral("..."), pnCA);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    QFont bold = BitBtn4->font();
    bold.setBold(true);
    BitBtn4->setFont(bold);
    auto* cal = new QHBoxLayout(pnCA);
    cal->setContentsMargins(0, 0, 0, 0);
    cal->addWidget(new QLabel(QStringLiteral("Контрагент"), pnCA));
    cal->addWidget(DBEdit5, 1);
    cal->addWidget(BitBtn4);

    cbIsJur = new QComboBox(tsProp);
    cbIsJur->setObjectName(QStringLiteral("cbIsJur"));
    // The order matters: index 0 is the legal person and 1 the natural person, and Load,
    // applyIsJur and PutIsJurToRecord all count on it.
    cbIsJur->addItems({TxtCaLegalPerson, TxtCaNaturalPerson});
    DBEdit1 = lineEdit(tsProp, "DBEdit1");
    Button1 = new QPushButton(QStringLiteral("<--"), tsProp);
    Button1->setObjectName(QStringLiteral("Button1"));
    DBEdit4 = lineEdit(tsProp, "DBEdit4", 30);
    DBEdit2 = lineEdit(tsProp, "DBEdit2", 30);
    DBEdit3 = lineEdit(tsProp, "DBEdit3", 30);
    cbDisabled = new QCheckBox(CaTexts::aDelete, tsProp);
    cbDisabled->setObjectName(QStringLiteral("cbDisabled"));
    // Hidden, yet still filled from the record and written back with the other fields, so a loaded
    // Disabled value survives the round trip.
    cbDisabled->setVisible(false);
    cbNeedSend = new QCheckBox(QStringLiteral("Передавать в удаленные базы"), tsProp);
    cbNeedSend->setObjectName(QStringLiteral("cbNeedSend"));
    DBEdit6 = lineEdit(tsProp, "DBEdit6", 9);
    DBEdit9 = lineEdit(tsProp, "DBEdit9", 50);
    DBEdit11 = lineEdit(tsProp, "DBEdit11", 12);
    DBEdit12 = lineEdit(tsProp, "DBEdit12", 10);
    DBEdit7 = lineEdit(tsProp, "DBEdit7");
    DBEdit8 = lineEdit(tsProp, "DBEdit8");
    DBEdit10 = lineEdit(tsProp, "DBEdit10");
    mmAddr = new QPlainTextEdit(tsProp);
    mmAddr->setObjectName(QStringLiteral("mmAddr"));
    mmDescr = new QPlainTextEdit(tsProp);
    mmDescr->setObjectName(QStringLiteral("mmDescr"));

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(DBEdit1, 1);
    nameRow->addWidget(Button1);
    auto* form = new QFormLayout(tsProp);
    form->addRow(pnCA);
    form->addRow(QStringLiteral("Тип"), cbIsJur);
    form->addRow(QStringLiteral("Название"), nameRow);
    form->addRow(QStringLiteral("Фамилия"), DBEdit4);
    form->addRow(QStringLiteral("Имя"), DBEdit2);
    form->addRow(QStringLiteral("Отчество"), DBEdit3);
    form->addRow(cbDisabled);
    form->addRow(cbNeedSend);
    form->addRow(QStringLiteral("БИК"), DBEdit6);
    form->addRow(QStringLiteral("ОКПО"), DBEdit9);
    form->addRow(QStringLiteral("ИНН"), DBEdit11);
    form->addRow(QStringLiteral("КПП"), DBEdit12);
    form->addRow(QStringLiteral("Банк"), DBEdit7);
    form->addRow(QStringLiteral("Рас. счет"), DBEdit8);
    form->addRow(QStringLiteral("Кор. счет"), DBEdit10);
    form->addRow(QStringLiteral("Адрес"), mmAddr);
    form->addRow(QStringLiteral("Описание"), mmDescr);

    pages = new CaContactsComments(cdsReprContact, cdsReprComment, tsContact, tsComment, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pcCA);

    // recordToWidgets and widgetsToRecord both walk this table, so a new line edit needs only an
    // entry here to be loaded and stored.
    m_bindings = {{DBEdit5, QStringLiteral("CAName")},     {DBEdit1, QStringLiteral("Name")},
                  {DBEdit4, QStringLiteral("LastName")},   {DBEdit2, QStringLiteral("FirstName")},
                  {DBEdit3, QStringLiteral("MiddleName")}, {DBEdit6, QStringLiteral("BIK")},
                  {DBEdit9, QStringLiteral("OKPO")},       {DBEdit11, QStringLiteral("INN")},
                  {DBEdit12, QStringLiteral("KPP")},       {DBEdit7, QStringLiteral("Bank")},
                  {DBEdit8, QStringLiteral("AccName")},    {DBEdit10, QStringLiteral("CorAccNAme")}};
    // Requisites are numbers of a fixed kind: digits alone, typed or pasted.
    m_digitEdits = {DBEdit6, DBEdit8, DBEdit9, DBEdit10, DBEdit11, DBEdit12};
    // Runs after the rows are added, because the caption of the form row is what names the edit to
    // DigitsOnly. An edit without a label of its own in the form would be skipped.
    for (QLineEdit* e : std::as_const(m_digitEdits))
        if (auto* label = qobject_cast<QLabel*>(form->labelForField(e)))
            ravel::DigitsOnly::attach(e, label->text());

    // The activated signal comes only from a choice by the user. The setCurrentIndex calls in Load
    // do not raise it, so loading a record does not mark it as changed.
    connectGuarded(cbIsJur, &QComboBox::activated, this, [this] {
        PutIsJurToRecord();
        applyIsJur();
    });
    connectGuarded(BitBtn4, &QPushButton::clicked, this, &TfReprProp::chooseCounterparty);
    connectGuarded(Button1, &QPushButton::clicked, this, [this] {
        auto* menu = new QMenu(this);
        // popup returns at once, so the menu must outlive this handler; it deletes itself when it
        // closes, and each click builds a fresh one.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        QStringList items{CaTexts::ItemInsert + QLatin1Char('"') + DBEdit5->text() + QLatin1Char('"')};
        // The clipboard is read at the click, and a blank one adds no item. With "Alfa" as
        // counterparty and "Beta" in the clipboard the menu offers both, each in quotes after the
        // same prefix.
        const QString clip = QApplication::clipboard()->text();
        if (!clip.trimmed().isEmpty())
            items << CaTexts::ItemInsert + QLatin1Char('"') + clip + QLatin1Char('"');
        // Each action keeps its own copy of the caption, and insertItemText derives the new name
        // from that caption.
        for (const QString& item : items)
            menu->addAction(item, this,
                            [this, item] { DBEdit1->setText(CounterpartyPropModel::insertItemText(item)); });
        menu->popup(QCursor::pos());
    });
}

void TfReprProp::Load(int id) {
    pcCA->setCurrentIndex(0);
    m_model.load(id);
    // A new record starts as a legal person; an existing one takes the choice from isJur, where
    // true gives index 0.
    if (id == -1) {
        cbDisabled->setEnabled(false);
        cbIsJur->setCurrentIndex(0);
    } else {
        cbIsJur->setCurrentIndex(field(QStringLiteral("isJur")).toBool() ? 0 : 1);
    }
    recordToWidgets();
    // Comes after the index is set, since it reads the combo box and not the record.
    applyIsJur();
    pages->updateActions();
}

void TfReprProp::applyIsJur() {
    // Only one side accepts input at a time: the single name for a legal person, the three name
    // parts for a natural one. widgetsToRecord reads the disabled edits as well, so whatever text
    // they hold is still stored.
    const bool legal = cbIsJur->currentIndex() == 0;
    if (legal) {
        EnableControlTree(DBEdit1);
        for (QLineEdit* e : {DBEdit4, DBEdit2, DBEdit3})
            DisableControlTree(e);
    } else {
        DisableControlTree(DBEdit1);
        for (QLineEdit* e : {DBEdit4, DBEdit2, DBEdit3})
            EnableControlTree(e);
    }
}

void TfReprProp::recordToWidgets() {
    for (const auto& [edit, name] : std::as_const(m_bindings))
        edit->setText(field(name).toString());
    cbDisabled->setChecked(field(QStringLiteral("Disabled")).toBool());
    cbNeedSend->setChecked(field(QStringLiteral("NeedSend")).toBool());
    mmAddr->setPlainText(field(QStringLiteral("Addr")).toString());
    mmDescr->setPlainText(field(QStringLiteral("Descr")).toString());
}

void TfReprProp::widgetsToRecord() {
    // putChanged leaves untouched fields alone. A MiddleName that is null in the record shows as
    // an empty edit, and writing that empty text back would otherwise count as a change.
    auto put = [this](const QString& name, const Value& v) { CaForm::putChanged(cdsReprProp, name, v); };
    for (const auto& [edit, name] : std::as_const(m_bindings))
        put(name, edit->text());
    put(QStringLiteral("Disabled"), cbDisabled->isChecked());
    put(QStringLiteral("NeedSend"), cbNeedSend->isChecked());
    put(QStringLiteral("Addr"), mmAddr->toPlainText());
    put(QStringLiteral("Descr"), mmDescr->toPlainText());
    // Ends the pending edit, so that the model's check, change list and save see the values just
    // written.
    cdsReprProp->checkBrowseMode();
}

void TfReprProp::SetContrAgent(const Value& counterparty) {
    const QString name = m_model.setContrAgent(counterparty);
    // For an existing record the edit keeps the name that was loaded.
    if (m_model.isNew())
        DBEdit5->setText(name);
}

void TfReprProp::chooseCounterparty() {
    // The selector is an optional hook; while none is set the button does nothing.
    if (!Openers::get().SelectCA)
        return;
    // Goes in as the record's present counterparty and comes back as the chosen one. The model is
    // touched only after the selector returns true, so a cancelled choice changes nothing.
    Value id = recordCounterparty();
    QString name;
    if (!Openers::get().SelectCA(id, name, Value(), m_model.business(), -1))
        return;
    m_model.chooseContrAgent(id, name);
    // DBEdit5 is bound to CAName. With the old text left in it, the next widgetsToRecord would
    // store the former name beside the new counterparty.
    DBEdit5->setText(name);
}

void TfReprProp::focusName() {
    DBEdit1->setFocus();
}

void TfReprProp::PutIsJurToRecord() {
    m_model.setIsJur(cbIsJur->currentIndex() == 0);
}

QString TfReprProp::GetDisplayName() const {
    return m_model.displayName();
}

bool TfReprProp::Validate() {
    // The model checks the record, not the widgets, so both copies must come before the check.
    widgetsToRecord();
    PutIsJurToRecord();
    // isHidden is true only when the panel itself was hidden. isVisible would also be false while
    // another tab is in front, and the check would then get the wrong answer.
    const ModelCheck c = m_model.check(!pnCA->isHidden());
    if (c.passed())
        return true;
    ravel::DialogService::error(c.text, c.caption, this);
    const QHash<QString, QLineEdit*> controls{{QStringLiteral("CAName"), DBEdit5},
                                              {QStringLiteral("Name"), DBEdit1},
                                              {QStringLiteral("LastName"), DBEdit4}};
    // A field outside this table yields a null pointer, and the focus stays where it is.
    if (QLineEdit* e = controls.value(c.field))
        e->setFocus();
    return false;
}

QStringList TfReprProp::changeList() {
    // Compares what the record holds, so text still only in the widgets is not listed;
    // CheckAndConfirm gets them copied first through Validate.
    return m_model.changeList();
}
bool TfReprProp::CheckAndConfirm() {
    if (!Validate())
        return false;
    PutIsJurToRecord();
    // A new record has no stored values to compare with, so nothing is asked.
    if (m_model.isNew())
        return true;
    return ConfirmCatalogChanges(changeList());
}

bool TfReprProp::Save() {
    // Cleared first, so a refusal by the digit check below does not show the error of an earlier
    // save.
    m_failure = nullptr;
    // The first edit that fails ends the save before the record or the server is touched.
    for (QLineEdit* digits : std::as_const(m_digitEdits))
        if (!ravel::DigitsOnly::check(digits))
            return false;
    ravel::WaitCursor wait;
    // Copied again, as the user may have typed since the last Validate.
    widgetsToRecord();
    const bool saved = m_model.save();
    m_failure = m_model.failure();
    return saved;
}

#include "moc_TfReprProp.cpp"
