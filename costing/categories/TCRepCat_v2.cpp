/*
 * Edits one category of the second report version in a modal dialog. What the user changes goes
 * straight into the model, through setModelField for plain fields and through the model's own
 * setters for the parent, account, counterparty and signs. showCategory works the other way, from
 * model to controls, and raises m_filling so that filling the boxes is not taken for an edit. onOk
 * checks and saves while the dialog is still open, so a failed save returns the user to the fields
 * instead of closing them.
 */
#include "costing/categories/TCRepCat_v2.h"

#include "core/Openers.h"
#include "core/TDM.h"
#include "costing/categories/TCRepCtgSelector.h"
#include "costing/categories/model/CRepTexts.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"
#include "platform/data/NumberParser.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/OkCancelRow.h"
#include "platform/ui/editors/NumberField.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ravel;
using namespace crep;

namespace {

// The kind sets of the object picker: accounts, counterparties.
constexpr int AccountKinds = 4;
constexpr int CounterpartyKinds = 32;
// Two decimals are always shown, so a plan of 12.5 gets a trailing zero.
const QString PlanFormat = QStringLiteral("0.00");

QLineEdit* catLine(QWidget* parent, const char* name, bool readOnly) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    return e;
}

QWidget* catRow(QWidget* parent, QWidget* a, QWidget* b) {
    auto* w = new QWidget(parent);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(a, 1);
    l->addWidget(b);
    return w;
}

QPushButton* dotsButton(QWidget* parent, const char* name) {
    auto* b = new QPushButton(QStringLiteral("..."), parent);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default unless told otherwise; switched off, Enter is
    // left to the dialog's default button and does not open a picker.
    b->setAutoDefault(false);
    b->setFixedWidth(32);
    return b;
}

QComboBox* signBox(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    // The order matters: the slots and showCategory take index 1 as the negated condition and
    // index 0 as the plain one.
    c->addItems({Equal, NotEqual});
    return c;
}

} // namespace

TCRepCat_v2::TCRepCat_v2(QWidget* parent) : QDialog(parent), m_model(*DM) {
    setObjectName(QStringLiteral("TCRepCat_v2"));
    setWindowTitle(CategoryCaption);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edPName = catLine(this, "edPName", true);
    BitBtn1 = dotsButton(this, "BitBtn1");
    form->addRow(QStringLiteral("Родительский раздел"), catRow(this, edPName, BitBtn1));
    DBEdit1 = catLine(this, "DBEdit1", false);
    DBEdit1->setMaxLength(255);
    form->addRow(QStringLiteral("Название"), DBEdit1);
    DBEdit2 = catLine(this, "DBEdit2", false);
    DBEdit2->setMaxLength(255);
    form->addRow(QStringLiteral("Среднемес. затрата"), DBEdit2);
    edSrcName = catLine(this, "edSrcName", true);
    BitBtn2 = dotsButton(this, "BitBtn2");
    form->addRow(QStringLiteral("Свой объект"), catRow(this, edSrcName, BitBtn2));
    edCA = catLine(this, "edCA", true);
    BitBtn3 = dotsButton(this, "BitBtn3");
    form->addRow(QStringLiteral("Контрагент"), catRow(this, edCA, BitBtn3));
    cbFormal = signBox(this, "cbFormal");
    lcFormalDistrib = new QComboBox(this);
    lcFormalDistrib->setObjectName(QStringLiteral("lcFormalDistrib"));
    form->addRow(QStringLiteral("Форм. распр."), catRow(this, lcFormalDistrib, cbFormal));
    cbFunc = signBox(this, "cbFunc");
    lcFuncDistrib = new QComboBox(this);
    lcFuncDistrib->setObjectName(QStringLiteral("lcFuncDistrib"));
    form->addRow(QStringLiteral("Функц. распр."), catRow(this, lcFuncDistrib, cbFunc));
    DBEdit3 = catLine(this, "DBEdit3", false);
    form->addRow(QStringLiteral("План"), DBEdit3);
    NumberField::attach(DBEdit3, QStringLiteral("План"));
    layout->addLayout(form);
    OkCancelRow::add(this, layout, [this] { onOk(); });
    resize(460, 320);

    connectGuarded(BitBtn1, &QPushButton::clicked, this, &TCRepCat_v2::chooseParent);
    connectGuarded(BitBtn2, &QPushButton::clicked, this, &TCRepCat_v2::chooseAccount);
    connectGuarded(BitBtn3, &QPushButton::clicked, this, &TCRepCat_v2::chooseCounterparty);
    connectGuarded(DBEdit1, &QLineEdit::textEdited, this,
                   [this](const QString& t) { setModelField(field::Name, Value(t)); });
    // Blank text is stored as null, not as an empty string. Trimming serves this test only: other
    // text is stored with its spaces.
    connectGuarded(DBEdit2, &QLineEdit::textEdited, this, [this](const QString& t) {
        setModelField(field::ExtStr, t.trimmed().isEmpty() ? Value() : Value(t));
    });
    // The plan is written once editing ends, not at each key, so half-typed numbers are not
    // parsed. Empty text clears the field to null; text that is not a number leaves the field's
    // earlier value, and onOk's check of the line deals with it.
    connectGuarded(DBEdit3, &QLineEdit::editingFinished, this, [this] {
        double plan = 0;
        const bool empty = DBEdit3->text().trimmed().isEmpty();
        if (!empty && NumberParser().readDouble(DBEdit3->text(), &plan) != NumberParser::Status::Number)
            return;
        setModelField(field::APlan, empty ? Value() : Value(plan));
    });
    // The sign boxes do not look at m_filling: when showCategory sets them, they hand the model
    // the flag that was just read from it.
    connectGuarded(cbFormal, &QComboBox::currentIndexChanged, this,
                   [this](int i) { m_model.setFormalNegated(i == 1); });
    connectGuarded(cbFunc, &QComboBox::currentIndexChanged, this,
                   [this](int i) { m_model.setFuncNegated(i == 1); });
    // currentIndexChanged also fires for changes made by code, including the clear() in
    // fillLookup. Only m_filling in setModelField keeps such a refill from overwriting the stored
    // id.
    connectGuarded(lcFormalDistrib, &QComboBox::currentIndexChanged, this, [this] {
        setModelField(field::id_FormalDistrib, Value::fromVariant(lcFormalDistrib->currentData()));
    });
    connectGuarded(lcFuncDistrib, &QComboBox::currentIndexChanged, this, [this] {
        setModelField(field::id_FuncDistrib, Value::fromVariant(lcFuncDistrib->currentData()));
    });
}

void TCRepCat_v2::setModelField(const QString& name, const Value& v) {
    if (m_filling)
        return;
    ClientDataSet& ds = m_model.category();
    // A new record is already in Insert and must stay there; edit() is called only when the
    // dataset is in neither editing state.
    if (ds.state() != DataSetState::Edit && ds.state() != DataSetState::Insert)
        ds.edit();
    ds.findField(name)->setValue(v);
}

// Refills a distribution box and selects the entry for id. Entry 0 is a blank one without data and
// stands for null. With keys 3 and 7 in the dataset, id 7 is found at index 2. An id missing from
// the dataset shows the blank entry too, but the field keeps its id because the caller has
// m_filling raised.
void TCRepCat_v2::fillLookup(QComboBox* combo, ClientDataSet& ds, const QString& key, const Value& id) {
    combo->clear();
    combo->addItem(QString(), QVariant());
    for (ds.first(); !ds.eof(); ds.next())
        combo->addItem(ds.findField(field::Name)->value().toString(),
                       QVariant(ds.findField(key)->value().toInt()));
    // Keys and id both pass through toInt(), so findData compares variants of the same type.
    const int at = id.isNull() ? 0 : combo->findData(QVariant(id.toInt()));
    combo->setCurrentIndex(at < 0 ? 0 : at);
}

void TCRepCat_v2::LoadCat(qint64 category, qint64 variant, bool isCat, qint64 parent) {
    m_model.load(category, variant, parent);
    // Only a new category takes isCat from the caller; an existing one keeps what was loaded. This
    // has to follow load(), which provides the record, and runs while m_filling is down, or the
    // value would be dropped.
    if (category < 0)
        setModelField(field::isCat, Value(isCat));
    showCategory();
}

void TCRepCat_v2::showCategory() {
    // Stays raised until both lookup boxes are refilled, since each refill changes the current
    // index several times.
    m_filling = true;
    ClientDataSet& ds = m_model.category();
    DBEdit1->setText(ds.findField(field::Name)->value().toString());
    DBEdit2->setText(ds.findField(field::ExtStr)->value().toString());
    const Value plan = ds.findField(field::APlan)->value();
    DBEdit3->setText(plan.isNull() ? QString() : DisplayFormat::formatFloat(plan.toDouble(), PlanFormat));
    edPName->setText(m_model.parentName());
    edSrcName->setText(m_model.accountName());
    edCA->setText(m_model.counterpartyName());
    cbFormal->setCurrentIndex(m_model.formalNegated() ? 1 : 0);
    cbFunc->setCurrentIndex(m_model.funcNegated() ? 1 : 0);
    fillLookup(lcFormalDistrib, m_model.formal(), field::id_FormalDistrib,
               ds.findField(field::id_FormalDistrib)->value());
    fillLookup(lcFuncDistrib, m_model.functional(), field::id_FuncDistrib,
               ds.findField(field::id_FuncDistrib)->value());
    m_filling = false;
    DBEdit1->setFocus();
}

void TCRepCat_v2::chooseParent() {
    Value parent = m_model.category().findField(field::PID)->value();
    QString name = m_model.parentName();
    // An existing category passes its own id as the one to exclude when choosing a parent; a new
    // one has no id yet and passes null.
    const Value self = m_model.categoryId() > 0 ? Value(m_model.categoryId()) : Value();
    // parent and name go in as the present choice and come back as the new one. After unhooking
    // they return as null and an empty name, and setParent receives them the same way.
    if (SelectCRepCategory(m_model.variant(), parent, name, self)) {
        m_model.setParent(parent, name);
        edPName->setText(name);
    }
}

void TCRepCat_v2::chooseAccount() {
    Openers& o = Openers::get();
    auto& pick = o.picker(MainPicker::SelectUnivObject);
    int id = static_cast<int>(m_model.category().findField(field::id_Acc)->value().toInt());
    QString name;
    // Without a registered picker the button does nothing: isSet() is tested first, and the picker
    // is called only when it holds. id carries the present account in and the chosen one out.
    if (pick.isSet() && pick(this, AccountKinds, Value(Business), id, name)) {
        m_model.setAccount(Value(id), name);
        edSrcName->setText(name);
    }
}

void TCRepCat_v2::chooseCounterparty() {
    Openers& o = Openers::get();
    auto& pick = o.picker(MainPicker::SelectUnivObject);
    const QString text = m_model.category().findField(field::F_id_ContrAgent)->value().toString();
    // The counterparty field is read as text, and an empty one is passed to the picker as -1.
    int id = text.isEmpty() ? -1 : text.toInt();
    QString name;
    if (pick.isSet() && pick(this, CounterpartyKinds, Value(Business), id, name)) {
        m_model.setCounterparty(Value(id), name);
        edCA->setText(name);
    }
}

void TCRepCat_v2::onOk() {
    // Comes before the save because an unreadable plan was never written to the field; without
    // this test the earlier plan would be saved in silence.
    if (!NumberField::check(DBEdit3))
        return;
    if (const ModelCheck c = m_model.check(); !c.passed()) {
        DialogService::error(c.text, c.caption, this);
        DBEdit1->setFocus();
        return;
    }
    try {
        if (!m_model.save()) {
            // The server refused the change: the user sees why nothing was saved and may go on editing.
            DialogService::error(SaveFailed, QString(), this);
            showCategory();
            return;
        }
    } catch (const std::exception&) {
        // An exception is reported here so that the method can go on to redraw the controls from
        // the model and keep the dialog open, as after a refused save.
        GuardedApplication::reportCurrentException(this);
        showCategory();
        return;
    }
    accept();
}

bool EditCRepCat_v2(qint64& category, qint64 variant, bool isCat, qint64 parent) {
    TCRepCat_v2 dlg(QApplication::activeWindow());
    dlg.LoadCat(category, variant, isCat, parent);
    if (runModal(dlg) != QDialog::Accepted)
        return false;
    // onOk has already saved before accepting, so only the id is fetched here, for a new category
    // the one it was given.
    category = dlg.model().categoryId();
    return true;
}

#include "moc_TCRepCat_v2.cpp"
