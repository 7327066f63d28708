/*
 * Edits one counterparty on four tabs: properties, contacts, comments and representatives. Load
 * opens the data sets for an id, where -1 means a counterparty not stored yet, and copies the
 * record to the widgets; SetBusiness, SetIsOwn and SetGroup then fill in what a new one needs.
 * Typed values stay in the widgets until widgetsToRecord or PutGroupToRecord moves them to
 * cdsCAProp, which validation, the change list and saving read. CheckAndConfirm has to come before
 * Save, because Save does not fetch the group from the selector itself.
 */
#include "catalogs/TfCntrAgentProp.h"

#include "catalogs/CaContactsComments.h"
#include "catalogs/CaFormCommon.h"
#include "catalogs/CaServerTransaction.h"
#include "catalogs/CaTexts.h"
#include "catalogs/TfCAGroupSelect.h"
#include "catalogs/TfReprList.h"
#include "core/GridLayout.h"
#include "core/RegKeyPath.h"
#include "core/TDM.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/SocketConnection.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/WaitCursor.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

using CaForm::fieldValue;
using CaForm::trimmedOrNull;
using ravel::Value;

namespace {

const QString FName = QStringLiteral("Name");
const QString FGroup = QStringLiteral("id_CAGroup");
const QString FGroupName = QStringLiteral("CAGroupName");
const QString FBusiness = QStringLiteral("id_business");

} // namespace

TfCntrAgentProp::TfCntrAgentProp(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("fCntrAgentProp"));
    setMinimumSize(430, 398);
    cdsCAProp = new ravel::ClientDataSet(this);
    cdsCAComment = new ravel::ClientDataSet(this);
    cdsCAContact = new ravel::ClientDataSet(this);
    if (DM) {
        cdsCAProp->setProvider(DM->rsCA, CaTexts::dsCAProp);
        cdsCAComment->setProvider(DM->rsCA, CaTexts::dsCAComment);
        cdsCAContact->setProvider(DM->rsCA, CaTexts::dsCAContact);
    }

    pcCA = new QTabWidget(this);
    pcCA->setObjectName(QStringLiteral("pcCA"));
    auto* tsProp = new QWidget(pcCA);
    tsProp->setObjectName(QStringLiteral("tsProp"));
    auto* tsContact = new QWidget(pcCA);
    tsContact->setObjectName(QStringLiteral("tsContact"));
    auto* tsComment = new QWidget(pcCA);
    tsComment->setObjectName(QStringLiteral("tsComment"));
    auto* tsRepr = new QWidget(pcCA);
    tsRepr->setObjectName(QStringLiteral("tsRepr"));
    pcCA->addTab(tsProp, QStringLiteral("Свойства"));
    pcCA->addTab(tsContact, QStringLiteral("Контакты"));
    pcCA->addTab(tsComment, QStringLiteral("Комментарии"));
    pcCA->addTab(tsRepr, QStringLiteral("Представители"));

    fCAGroupSelect1 = new TfCAGroupSelect(tsProp);
    fCAGroupSelect1->setObjectName(QStringLiteral("fCAGroupSelect1"));
    DBEdit1 = new QLineEdit(tsProp);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    // QLineEdit cuts text set from code at this length as well, so a clipboard text of 60
    // characters inserted by insertName keeps its first 50.
    DBEdit1->setMaxLength(50);
    Button1 = new QPushButton(QStringLiteral("<--"), tsProp);
    Button1->setObjectName(QStringLiteral("Button1"));
    pmIns = new QMenu(this);
    pmIns->setObjectName(QStringLiteral("pmIns"));
    DBCheckBox1 = new QCheckBox(QStringLiteral("Отображать в первом уровне баланса"), tsProp);
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    cbDisabled = new QCheckBox(CaTexts::aDelete, tsProp);
    cbDisabled->setObjectName(QStringLiteral("cbDisabled"));
    // Hidden here, yet still part of the data: recordToWidgets loads it and widgetsToRecord writes
    // it back, so the blocked state of a record survives a save.
    cbDisabled->setVisible(false);
    DBMemo1 = new QPlainTextEdit(tsProp);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo2 = new QPlainTextEdit(tsProp);
    DBMemo2->setObjectName(QStringLiteral("DBMemo2"));
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(DBEdit1, 1);
    nameRow->addWidget(Button1);
    auto* form = new QFormLayout(tsProp);
    form->addRow(fCAGroupSelect1);
    form->addRow(QStringLiteral("Наименование"), nameRow);
    form->addRow(DBCheckBox1);
    form->addRow(cbDisabled);
    form->addRow(QStringLiteral("Адрес"), DBMemo1);
    form->addRow(QStringLiteral("Описание"), DBMemo2);

    pages = new CaContactsComments(cdsCAContact, cdsCAComment, tsContact, tsComment, this);
    fReprList1 = new TfReprList(tsRepr);
    fReprList1->setObjectName(QStringLiteral("fReprList1"));
    auto* rl = new QVBoxLayout(tsRepr);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(fReprList1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pcCA);

    // The menu is rebuilt on each click because the clipboard may have changed. Each action keeps
    // its own copy of the item text, as it fires after this handler has returned.
    connect(Button1, &QPushButton::clicked, this, [this] {
        pmIns->clear();
        const QStringList items =
            insertItems(fieldValue(cdsCAProp, FGroupName).toString(), QGuiApplication::clipboard()->text());
        for (const QString& item : items)
            pmIns->addAction(item, this, [this, item] { insertName(item); });
        pmIns->popup(QCursor::pos());
    });
}

TfCntrAgentProp::~TfCntrAgentProp() {
    // Layouts are written only if Load has read them, so a frame that was never loaded does not
    // replace the stored columns with its defaults.
    if (!m_layoutLoaded)
        return;
    try {
        SaveGridLayout(pages->dbgContact, gridKey(QStringLiteral("dbgContact")));
        SaveGridLayout(pages->dbgComment, gridKey(QStringLiteral("dbgComment")));
    } catch (const std::exception&) {
        // Grid layouts are a convenience.
    }
}

// The host window's object name is part of the key, so the same frame keeps separate column
// layouts in different windows.
QString TfCntrAgentProp::gridKey(const QString& grid) const {
    return RegKeyPath() + QLatin1Char('\\') + window()->objectName() + QStringLiteral("\\TfCntrAgentProp") +
           grid;
}

void TfCntrAgentProp::setField(const QString& name, const Value& v) {
    CaForm::setField(cdsCAProp, name, v);
}

void TfCntrAgentProp::Load(int id) {
    // gridKey needs the host window's name, so the layouts wait until the frame sits inside
    // another window, and are read once per instance.
    if (!m_layoutLoaded && window() != this) {
        m_layoutLoaded = true;
        LoadGridLayout(pages->dbgContact, gridKey(QStringLiteral("dbgContact")));
        LoadGridLayout(pages->dbgComment, gridKey(QStringLiteral("dbgComment")));
    }
    m_loading = true;
    m_id = id;
    pcCA->setCurrentIndex(0);
    cdsCAProp->close();
    cdsCAProp->setParam(CaTexts::ParReturn, Value());
    cdsCAProp->setParam(CaTexts::ParContrAgent, Value(id));
    cdsCAProp->open();
    // For a new counterparty both flags are written as false at once, which gives the record
    // definite values. The group is not set here but by SetGroup.
    if (id == -1) {
        cbDisabled->setEnabled(false);
        setField(QStringLiteral("Disabled"), false);
        setField(QStringLiteral("ShowInRoot"), false);
        cdsCAProp->post();
    } else {
        fCAGroupSelect1->setChoice(fieldValue(cdsCAProp, FGroup),
                                   fieldValue(cdsCAProp, FGroupName).toString());
        fCAGroupSelect1->SetBusiness(static_cast<int>(fieldValue(cdsCAProp, FBusiness).toInt()));
    }
    CaForm::reopenOwned({cdsCAComment, cdsCAContact}, CaTexts::ParContrAgent, id);
    pages->updateActions();
    fReprList1->Init(Value(), Value(id), Value(0), Value(), false, true);
    recordToWidgets();
    m_loading = false;
}

void TfCntrAgentProp::SetBusiness(int business) {
    m_business = business;
}

// A stored counterparty answers with the business of its own record; m_business counts only while
// the id is -1, so SetBusiness does not move an existing one.
int TfCntrAgentProp::GetBusiness() const {
    if (m_id != -1)
        return static_cast<int>(fieldValue(cdsCAProp, FBusiness).toInt());
    return m_business;
}

// Ignored for a stored counterparty. Load must have run before, because it sets m_id and opens the
// record this writes to.
void TfCntrAgentProp::SetIsOwn(bool own) {
    if (m_id != -1)
        return;
    setField(QStringLiteral("isOwn"), own);
    cdsCAProp->post();
}

// Works for a new counterparty only and reads m_business, so SetBusiness has to be called first;
// otherwise the selector gets the group together with the earlier business.
void TfCntrAgentProp::SetGroup(const Value& group) {
    if (m_id != -1)
        return;
    fCAGroupSelect1->SetBusiness(m_business);
    fCAGroupSelect1->SetGroupId(group);
}

void TfCntrAgentProp::recordToWidgets() {
    DBEdit1->setText(fieldValue(cdsCAProp, FName).toString());
    DBCheckBox1->setChecked(fieldValue(cdsCAProp, QStringLiteral("ShowInRoot")).toBool());
    cbDisabled->setChecked(fieldValue(cdsCAProp, QStringLiteral("Disabled")).toBool());
    DBMemo1->setPlainText(fieldValue(cdsCAProp, QStringLiteral("Addr")).toString());
    DBMemo2->setPlainText(fieldValue(cdsCAProp, QStringLiteral("Descr")).toString());
}

void TfCntrAgentProp::widgetsToRecord() {
    // Only what differs is written, so an untouched field stays out of the change list.
    auto put = [this](const QString& field, const Value& v) { CaForm::putChanged(cdsCAProp, field, v); };
    put(FName, DBEdit1->text());
    put(QStringLiteral("ShowInRoot"), DBCheckBox1->isChecked());
    put(QStringLiteral("Disabled"), cbDisabled->isChecked());
    put(QStringLiteral("Addr"), DBMemo1->toPlainText());
    put(QStringLiteral("Descr"), DBMemo2->toPlainText());
    cdsCAProp->checkBrowseMode();
}

// Copies all the input to the record, group included. The group's id and name are written only
// when they differ, so an unchanged group stays out of the change list; the name is needed because
// changeList reports CAGroupName and the insert menu offers it.
void TfCntrAgentProp::PutGroupToRecord() {
    widgetsToRecord();
    if (cdsCAProp->isEmpty())
        cdsCAProp->append();
    else if (cdsCAProp->state() == ravel::DataSetState::Browse)
        cdsCAProp->edit();
    const Value group = fCAGroupSelect1->GetGroupId();
    if (!(cdsCAProp->fieldByName(FGroup)->value() == group))
        cdsCAProp->fieldByName(FGroup)->setValue(group);
    const QString name = fCAGroupSelect1->GetGroupName();
    if (cdsCAProp->fieldByName(FGroupName)->asString() != name)
        cdsCAProp->fieldByName(FGroupName)->setValue(name);
    cdsCAProp->post();
}

// Moves the widgets into the record first, so both checks see what is on screen. A name of blanks
// counts as missing; then the server is asked whether the name is taken, -1 being its refusal.
// After either message the focus goes to the name.
bool TfCntrAgentProp::Validate() {
    PutGroupToRecord();
    const QString name = fieldValue(cdsCAProp, FName).toString();
    if (name.trimmed().isEmpty()) {
        ravel::DialogService::error(CaTexts::TxtNoName, CaTexts::CapNotAllData, this);
        DBEdit1->setFocus();
        return false;
    }
    // An existing counterparty is checked in its own business.
    QVector<Value> args{Value(GetBusiness()), name, Value(m_id)};
    if (DM->rsCA->call(CaTexts::mCheckCA, args).toInt() == -1) {
        ravel::DialogService::error(
            QStringLiteral("Контрагент с таким названием уже существует. Измените его"),
            CaTexts::CapNameExists, this);
        DBEdit1->setFocus();
        return false;
    }
    return true;
}

QStringList TfCntrAgentProp::changeList() {
    QStringList lines;
    struct Item {
        const char* field;
        const char* caption;
        bool values;
    };
    // The last member goes to logFieldChange as it stands: true for name, currency, business and
    // group, false for the two flags and the long texts.
    static const Item items[] = {{"Name", "Наименование", true},
                                 {"Disabled", "Заблокировать", false},
                                 {"ShowInRoot", "Отображать в первом уровне баланса", false},
                                 {"CurrencyName", "Валюта", true},
                                 {"BusinessName", "Бизнес", true},
                                 {"CAGroupName", "Группа", true},
                                 {"Addr", "адрес", false},
                                 {"Descr", "описание", false}};
    for (const Item& i : items)
        CaServerTransaction::logFieldChange(*cdsCAProp, QString::fromUtf8(i.field),
                                            QString::fromUtf8(i.caption), lines, i.values);
    CaForm::appendPageChanges(cdsCAComment, cdsCAContact, lines);
    return lines;
}

bool TfCntrAgentProp::CheckAndConfirm() {
    if (!Validate())
        return false;
    PutGroupToRecord();
    // A new counterparty has nothing to compare with, so it passes without a question once
    // Validate accepts it.
    if (m_id == -1)
        return true;
    return CaForm::confirmChanges(changeList());
}

bool TfCntrAgentProp::Save() {
    ravel::WaitCursor wait;
    widgetsToRecord();
    return CaForm::saveWithPages(
        cdsCAProp, cdsCAComment, cdsCAContact, QStringLiteral("id_ContrAgent"), m_id, m_lastError, [this] {
            const Value name = fieldValue(cdsCAProp, FName);
            const Value business = m_id == -1 ? Value(m_business) : fieldValue(cdsCAProp, FBusiness);
            Value group = fieldValue(cdsCAProp, FGroup);
            // A negative group id is sent as Null: -1 becomes Null, while 12 stays 12. Null is
            // tested first, so it is not converted to a number.
            if (!group.isNull() && group.toInt() < 0)
                group = Value();
            const Value own(fieldValue(cdsCAProp, QStringLiteral("isOwn")).toBool());
            const Value blocked(fieldValue(cdsCAProp, QStringLiteral("Disabled")).toBool());
            const Value showInRoot(fieldValue(cdsCAProp, QStringLiteral("ShowInRoot")).toBool());
            const Value addr = trimmedOrNull(fieldValue(cdsCAProp, QStringLiteral("Addr")));
            const Value descr = trimmedOrNull(fieldValue(cdsCAProp, QStringLiteral("Descr")));
            const Value currency = fieldValue(cdsCAProp, QStringLiteral("Id_Currency"));
            // The argument order has to match the server methods. Adding sends neither an id nor
            // the blocked flag and answers with the new id, or -1 on failure; editing sends both
            // and answers 1 for success.
            if (m_id == -1) {
                QVector<Value> args{name, business, group, own, currency, addr, descr, showInRoot};
                const qint64 id = DM->rsCA->call(CaTexts::mCAAdd, args).toInt();
                if (id == -1)
                    throw ravel::Error(CaTexts::TxtPropSaveError);
                m_id = static_cast<int>(id);
            } else {
                QVector<Value> args{Value(m_id), name,     business, group, own,
                                    blocked,     currency, addr,     descr, showInRoot};
                if (DM->rsCA->call(CaTexts::mCAEdit, args).toInt() != 1)
                    throw ravel::Error(CaTexts::TxtPropSaveError);
            }
        });
}

// Offers the group name and the clipboard text, each only when it holds more than blanks, so the
// menu has up to two items. The quotes mark the bounds that insertItemText strips later.
QStringList TfCntrAgentProp::insertItems(const QString& groupName, const QString& clipboard) {
    QStringList items;
    if (!groupName.trimmed().isEmpty())
        items << CaTexts::ItemInsert + QLatin1Char('"') + groupName + QLatin1Char('"');
    if (!clipboard.trimmed().isEmpty())
        items << CaTexts::ItemInsert + QLatin1Char('"') + clipboard + QLatin1Char('"');
    return items;
}

// Recovers the bare text from a menu caption: the leading word with the opening quote goes, then
// the last quote in the string. So Вставить "a "b"" becomes a "b", the inner quotes staying
// because only the last one is removed.
QString TfCntrAgentProp::insertItemText(const QString& caption) {
    QString t = caption.trimmed();
    t.remove(QRegularExpression(QStringLiteral("Вставить \""), QRegularExpression::CaseInsensitiveOption));
    const int last = t.lastIndexOf(QLatin1Char('"'));
    if (last >= 0)
        t.remove(last, 1);
    t.remove(QLatin1Char('&'));
    return t;
}

void TfCntrAgentProp::insertName(const QString& caption) {
    DBEdit1->setText(insertItemText(caption));
    widgetsToRecord();
}
