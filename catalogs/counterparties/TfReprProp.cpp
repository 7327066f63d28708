#include "catalogs/counterparties/TfReprProp.h"

#include "catalogs/base/CaTexts.h"
#include "catalogs/base/CatalogWidgets.h"
#include "catalogs/counterparties/CaContactsComments.h"
#include "catalogs/counterparties/CaFormCommon.h"
#include "catalogs/counterparties/TfCntrAgentProp.h"
#include "catalogs/counterparties/uFormApi_CA.h"
#include "common/Names.h"
#include "core/Openers.h"
#include "core/model/ServerTrans.h"
#include "core/TDM.h"
#include "core/qdMyFunc.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/SocketConnection.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using CaForm::trimmedOrNull;
using ravel::Value;
namespace names = ravel::names;

TfReprProp::TfReprProp(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("fReprProp"));
    setMinimumSize(430, 407);
    cdsReprProp = new ravel::ClientDataSet(this);
    cdsReprComment = new ravel::ClientDataSet(this);
    cdsReprContact = new ravel::ClientDataSet(this);
    if (DM) {
        cdsReprProp->setProvider(DM->rsCA, names::provider::dsReprProp);
        cdsReprComment->setProvider(DM->rsCA, names::provider::dsReprComment);
        cdsReprContact->setProvider(DM->rsCA, names::provider::dsReprContact);
    }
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
    cbIsJur->addItems({TxtCaLegalPerson, TxtCaNaturalPerson});
    DBEdit1 = lineEdit(tsProp, "DBEdit1");
    Button1 = new QPushButton(QStringLiteral("<--"), tsProp);
    Button1->setObjectName(QStringLiteral("Button1"));
    DBEdit4 = lineEdit(tsProp, "DBEdit4", 30);
    DBEdit2 = lineEdit(tsProp, "DBEdit2", 30);
    DBEdit3 = lineEdit(tsProp, "DBEdit3", 30);
    cbDisabled = new QCheckBox(CaTexts::aDelete, tsProp);
    cbDisabled->setObjectName(QStringLiteral("cbDisabled"));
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

    m_bindings = {{DBEdit5, QStringLiteral("CAName")},     {DBEdit1, QStringLiteral("Name")},
                  {DBEdit4, QStringLiteral("LastName")},   {DBEdit2, QStringLiteral("FirstName")},
                  {DBEdit3, QStringLiteral("MiddleName")}, {DBEdit6, QStringLiteral("BIK")},
                  {DBEdit9, QStringLiteral("OKPO")},       {DBEdit11, QStringLiteral("INN")},
                  {DBEdit12, QStringLiteral("KPP")},       {DBEdit7, QStringLiteral("Bank")},
                  {DBEdit8, QStringLiteral("AccName")},    {DBEdit10, QStringLiteral("CorAccNAme")}};
    m_digitEdits = {DBEdit6, DBEdit8, DBEdit9, DBEdit10, DBEdit11, DBEdit12};
    for (QLineEdit* e : std::as_const(m_digitEdits))
        e->installEventFilter(this);

    connect(cbIsJur, &QComboBox::activated, this, [this] {
        PutIsJurToRecord();
        applyIsJur();
    });
    connect(BitBtn4, &QPushButton::clicked, this, &TfReprProp::chooseCounterparty);
    connect(Button1, &QPushButton::clicked, this, [this] {
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        QStringList items{CaTexts::ItemInsert + QLatin1Char('"') + DBEdit5->text() + QLatin1Char('"')};
        const QString clip = QApplication::clipboard()->text();
        if (!clip.trimmed().isEmpty())
            items << CaTexts::ItemInsert + QLatin1Char('"') + clip + QLatin1Char('"');
        for (const QString& item : items)
            menu->addAction(item, this,
                            [this, item] { DBEdit1->setText(CounterpartyPropModel::insertItemText(item)); });
        menu->popup(QCursor::pos());
    });
}

// Requisites take digits and Backspace only; a pasted text is not filtered.
bool TfReprProp::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && m_digitEdits.contains(qobject_cast<QLineEdit*>(watched))) {
        auto* e = static_cast<QKeyEvent*>(event);
        const QString t = e->text();
        if (!t.isEmpty() && e->key() != Qt::Key_Backspace &&
            !(t.size() == 1 && t[0] >= u'0' && t[0] <= u'9')) {
            QApplication::beep();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

Value TfReprProp::field(const QString& name) const {
    return CaForm::fieldValue(cdsReprProp, name);
}

Value TfReprProp::recordCounterparty() const {
    return field(QStringLiteral("id_ContrAgent"));
}

void TfReprProp::setField(const QString& name, const Value& v) {
    CaForm::setField(cdsReprProp, name, v);
}

void TfReprProp::Load(int id) {
    m_id = id;
    pcCA->setCurrentIndex(0);
    cdsReprProp->close();
    cdsReprProp->setParam(CaTexts::ParReturn, Value());
    cdsReprProp->setParam(CaTexts::ParRepr, Value(id));
    cdsReprProp->open();
    m_business = field(QStringLiteral("id_Bsn"));
    if (id == -1) {
        cbDisabled->setEnabled(false);
        setField(QStringLiteral("Disabled"), false);
        setField(QStringLiteral("isJur"), true);
        setField(QStringLiteral("NeedSend"), true);
        cdsReprProp->post();
        cbIsJur->setCurrentIndex(0);
    } else {
        cbIsJur->setCurrentIndex(field(QStringLiteral("isJur")).toBool() ? 0 : 1);
    }
    recordToWidgets();
    applyIsJur();
    CaForm::reopenOwned({cdsReprComment, cdsReprContact}, CaTexts::ParRepr, id);
    pages->updateActions();
}

void TfReprProp::applyIsJur() {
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
    for (const Binding& b : std::as_const(m_bindings))
        b.edit->setText(field(b.field).toString());
    cbDisabled->setChecked(field(QStringLiteral("Disabled")).toBool());
    cbNeedSend->setChecked(field(QStringLiteral("NeedSend")).toBool());
    mmAddr->setPlainText(field(QStringLiteral("Addr")).toString());
    mmDescr->setPlainText(field(QStringLiteral("Descr")).toString());
}

void TfReprProp::widgetsToRecord() {
    auto put = [this](const QString& name, const Value& v) { CaForm::putChanged(cdsReprProp, name, v); };
    for (const Binding& b : std::as_const(m_bindings))
        put(b.field, b.edit->text());
    put(QStringLiteral("Disabled"), cbDisabled->isChecked());
    put(QStringLiteral("NeedSend"), cbNeedSend->isChecked());
    put(QStringLiteral("Addr"), mmAddr->toPlainText());
    put(QStringLiteral("Descr"), mmDescr->toPlainText());
    cdsReprProp->checkBrowseMode();
}

void TfReprProp::SetContrAgent(const Value& counterparty) {
    m_counterparty = counterparty;
    if (m_id != -1)
        return;
    QVector<Value> args{counterparty, Value(), Value()};
    DM->rsCA->call(names::method::CA_CAGetProp, args);
    setField(QStringLiteral("id_ContrAgent"), counterparty);
    setField(QStringLiteral("CAName"), args[1]);
    cdsReprProp->post();
    DBEdit5->setText(args[1].toString());
}

void TfReprProp::chooseCounterparty() {
    if (!Openers::get().SelectCA)
        return;
    Value id = recordCounterparty();
    QString name;
    if (!Openers::get().SelectCA(id, name, Value(), m_business, -1))
        return;
    setField(QStringLiteral("id_ContrAgent"), id);
    setField(QStringLiteral("CAName"), name);
    cdsReprProp->post();
    DBEdit5->setText(name);
}

void TfReprProp::PutIsJurToRecord() {
    const bool legal = cbIsJur->currentIndex() == 0;
    if (field(QStringLiteral("isJur")).toBool() != legal || field(QStringLiteral("isJur")).isNull()) {
        setField(QStringLiteral("isJur"), legal);
        cdsReprProp->post();
    }
}

QString TfReprProp::GetDisplayName() const {
    if (field(QStringLiteral("isJur")).toBool())
        return field(QStringLiteral("Name")).toString();
    return field(QStringLiteral("LastName")).toString() + QLatin1Char(' ') +
           field(QStringLiteral("FirstName")).toString() + QLatin1Char(' ') +
           field(QStringLiteral("MiddleName")).toString() + QLatin1Char(' ');
}

bool TfReprProp::Validate() {
    widgetsToRecord();
    PutIsJurToRecord();
    if (!pnCA->isHidden() && field(QStringLiteral("CAName")).toString().trimmed().isEmpty()) {
        ravel::DialogService::error(TxtCaNoCAName, CaTexts::CapNotAllData, this);
        DBEdit5->setFocus();
        return false;
    }
    const bool legal = field(QStringLiteral("isJur")).toBool();
    const QString first = field(QStringLiteral("FirstName")).toString();
    const QString middle = field(QStringLiteral("MiddleName")).toString();
    const QString last = field(QStringLiteral("LastName")).toString();
    if (legal && field(QStringLiteral("Name")).toString().trimmed().isEmpty()) {
        ravel::DialogService::error(CaTexts::TxtNoName, CaTexts::CapNotAllData, this);
        DBEdit1->setFocus();
        return false;
    }
    if (!legal && first.trimmed().isEmpty() && middle.trimmed().isEmpty() && last.trimmed().isEmpty()) {
        ravel::DialogService::error(TxtCaNoPersonName, CaTexts::CapNotAllData, this);
        DBEdit4->setFocus();
        return false;
    }
    QString name;
    if (legal) {
        name = field(QStringLiteral("Name")).toString();
    } else {
        name = first;
        if (!name.isEmpty())
            name += QLatin1Char(' ');
        name += middle;
        if (!name.isEmpty())
            name += QLatin1Char(' ');
        name += last;
    }
    // The counterparty the record names: a new one's, or an existing one's own.
    QVector<Value> args{recordCounterparty(), name.trimmed(), Value(m_id)};
    if (DM->rsCA->call(names::method::UN_Check_CA_Repr, args).toInt() == -1) {
        ravel::DialogService::error(QStringLiteral("Представитель с таким названием у контрагента \"") +
                                        DBEdit5->text() + QStringLiteral("\" уже существует. Измените его"),
                                    CaTexts::CapNameExists, this);
        (legal ? DBEdit1 : DBEdit4)->setFocus();
        return false;
    }
    return true;
}

QStringList TfReprProp::changeList() {
    QStringList lines;
    const QString plain; // texts and flags only: no number format
    LogFieldChange(*cdsReprProp, QStringLiteral("Name"), QStringLiteral("Наименование"), lines, true, plain);
    LogFieldChange(*cdsReprProp, QStringLiteral("Disabled"), QStringLiteral("Заблокировать"), lines, false,
                   plain);
    LogFieldChange(*cdsReprProp, QStringLiteral("Addr"), QStringLiteral("адрес"), lines, false, plain);
    LogFieldChange(*cdsReprProp, QStringLiteral("Descr"), QStringLiteral("описание"), lines, false, plain);
    CaForm::appendPageChanges(cdsReprComment, cdsReprContact, lines);
    return lines;
}

bool TfReprProp::CheckAndConfirm() {
    if (!Validate())
        return false;
    PutIsJurToRecord();
    if (m_id == -1)
        return true;
    return CaForm::confirmChanges(changeList());
}

bool TfReprProp::Save() {
    ravel::WaitCursor wait;
    widgetsToRecord();
    return CaForm::saveWithPages(
        cdsReprProp, cdsReprComment, cdsReprContact, QStringLiteral("id_Repr"), m_id, m_lastError, [this] {
            const bool legal = field(QStringLiteral("isJur")).toBool();
            const Value ca = recordCounterparty();
            const Value name = legal ? field(QStringLiteral("Name")) : Value();
            const Value first = legal ? Value() : field(QStringLiteral("FirstName"));
            const Value middle = legal ? Value() : field(QStringLiteral("MiddleName"));
            const Value last = legal ? Value() : field(QStringLiteral("LastName"));
            const Value currency = field(QStringLiteral("Id_Currency"));
            const Value blocked(field(QStringLiteral("Disabled")).toBool());
            const Value addr = trimmedOrNull(field(QStringLiteral("Addr")));
            const Value descr = trimmedOrNull(field(QStringLiteral("Descr")));
            const Value send(field(QStringLiteral("NeedSend")).toBool());
            const Value business = ca.isNull() ? m_business : Value();
            auto req = [this](const char* f) { return field(QLatin1String(f)); };
            if (m_id == -1) {
                QVector<Value> args{ca,          Value(legal), name,           first,
                                    middle,      last,         currency,       blocked,
                                    addr,        descr,        business,       send,
                                    req("BIK"),  req("Bank"),  req("AccName"), req("CorAccNAme"),
                                    req("OKPO"), req("INN"),   req("KPP")};
                const qint64 id = DM->rsCA->call(names::method::ReprAdd, args).toInt();
                if (id == -1)
                    throw ravel::Error(CaTexts::TxtPropSaveError);
                m_id = static_cast<int>(id);
            } else {
                QVector<Value> args{Value(m_id), ca,          Value(legal),   name,
                                    first,       middle,      last,           currency,
                                    blocked,     addr,        descr,          send,
                                    req("BIK"),  req("Bank"), req("AccName"), req("CorAccNAme"),
                                    req("OKPO"), req("INN"),  req("KPP")};
                if (DM->rsCA->call(names::method::ReprEdit, args).toInt() != 1)
                    throw ravel::Error(CaTexts::TxtPropSaveError);
            }
        });
}
