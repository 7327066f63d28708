/*
 * Holds one counterparty in three client datasets and carries it from the server to the properties
 * page and back. load fills the datasets, the setters change the main record, and check,
 * changeList and save read it from there. An id of -1 marks a counterparty not yet on the server
 * and decides where the business comes from and whether save adds or edits. Call load before the
 * setters, because it reopens the datasets they write to.
 */
#include "catalogs/counterparties/model/CounterpartyPropModel.h"

#include "catalogs/base/model/CaTexts.h"
#include "catalogs/base/model/CatalogFields.h"
#include "catalogs/counterparties/model/CaPropData.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "core/model/ServerTrans.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

#include <QRegularExpression>

using CaForm::fieldValue;
using CaForm::trimmedOrNull;
using ravel::Value;
namespace names = ravel::names;

namespace {

const QString FGroup = QStringLiteral("id_CAGroup");
const QString FGroupName = QStringLiteral("CAGroupName");
const QString FBusiness = QStringLiteral("id_business");

} // namespace

// The datasets only get their providers here; load opens them. The session is kept by reference
// and must outlive the model.
CounterpartyPropModel::CounterpartyPropModel(DataModule& session) : m_session(session) {
    cdsCAProp.setProvider(session.rsCA, names::provider::dsCAProp);
    cdsCAComment.setProvider(session.rsCA, names::provider::dsCAComment);
    cdsCAContact.setProvider(session.rsCA, names::provider::dsCAContact);
}

void CounterpartyPropModel::load(int id) {
    m_id = id;
    // Closed before the parameters change, so that the open below reads the record for the new id,
    // even when the model is loaded a second time.
    cdsCAProp.close();
    cdsCAProp.setParam(CaTexts::ParReturn, Value());
    cdsCAProp.setParam(CaTexts::ParContrAgent, Value(id));
    cdsCAProp.open();
    // A new counterparty gets its defaults as a posted record. On an empty dataset the first
    // setField appends that record and the second writes into it. m_business is not touched by
    // load, so setBusiness may be called before or after it.
    if (id == -1) {
        CaForm::setField(&cdsCAProp, QStringLiteral("Disabled"), false);
        CaForm::setField(&cdsCAProp, QStringLiteral("ShowInRoot"), false);
        cdsCAProp.post();
    }
    CaForm::reopenOwned({&cdsCAComment, &cdsCAContact}, CaTexts::ParContrAgent, id);
}

int CounterpartyPropModel::business() const {
    if (m_id != -1)
        return static_cast<int>(fieldValue(&cdsCAProp, FBusiness).toInt());
    return m_business;
}

void CounterpartyPropModel::setOwn(bool own) {
    // For an existing counterparty the request is ignored without an error, and save sends back
    // the flag the record was loaded with.
    if (m_id != -1)
        return;
    CaForm::setField(&cdsCAProp, QStringLiteral("isOwn"), own);
    cdsCAProp.post();
}

CounterpartyFields CounterpartyPropModel::fields() const {
    CounterpartyFields f;
    f.name = fieldValue(&cdsCAProp, FName).toString();
    f.showInRoot = fieldValue(&cdsCAProp, QStringLiteral("ShowInRoot")).toBool();
    f.disabled = fieldValue(&cdsCAProp, QStringLiteral("Disabled")).toBool();
    f.addr = fieldValue(&cdsCAProp, QStringLiteral("Addr")).toString();
    f.descr = fieldValue(&cdsCAProp, QStringLiteral("Descr")).toString();
    return f;
}

void CounterpartyPropModel::setFields(const CounterpartyFields& f) {
    auto put = [this](const QString& field, const Value& v) { CaForm::putChanged(&cdsCAProp, field, v); };
    put(FName, f.name);
    put(QStringLiteral("ShowInRoot"), f.showInRoot);
    put(QStringLiteral("Disabled"), f.disabled);
    put(QStringLiteral("Addr"), f.addr);
    put(QStringLiteral("Descr"), f.descr);
    // putChanged may have written nothing, so the record need not be in edit at this point. That
    // is why this is not the plain post that setOwn and setGroup use after a certain write.
    cdsCAProp.checkBrowseMode();
}

Value CounterpartyPropModel::group() const {
    return fieldValue(&cdsCAProp, FGroup);
}

QString CounterpartyPropModel::groupName() const {
    return fieldValue(&cdsCAProp, FGroupName).toString();
}

void CounterpartyPropModel::setGroup(const Value& group, const QString& name) {
    // Brings the record into a writable state first: an empty dataset gets a record, a browsed one
    // goes into edit, and one already being edited is left as it is.
    if (cdsCAProp.isEmpty())
        cdsCAProp.append();
    else if (cdsCAProp.state() == ravel::DataSetState::Browse)
        cdsCAProp.edit();
    // The id and the name are compared separately and assigned only when they differ. Both must be
    // kept in step: save sends the id, while the change list looks at the name.
    if (!(cdsCAProp.fieldByName(FGroup)->value() == group))
        cdsCAProp.fieldByName(FGroup)->setValue(group);
    if (cdsCAProp.fieldByName(FGroupName)->asString() != name)
        cdsCAProp.fieldByName(FGroupName)->setValue(name);
    cdsCAProp.post();
}

ModelCheck CounterpartyPropModel::check() {
    // The blank test comes before the server call, so a missing name costs no round trip. The trim
    // serves this test only; the name goes to the server as it was typed.
    const QString name = fieldValue(&cdsCAProp, FName).toString();
    if (name.trimmed().isEmpty())
        return ModelCheck::fail(CaTexts::CapNotAllData, CaTexts::TxtNoName, FName);
    // An existing counterparty is checked in its own business.
    QVector<Value> args{Value(business()), name, Value(m_id)};
    // An answer of -1 means the name is taken. For a new counterparty the id sent is -1 and the
    // business is the one from setBusiness.
    if (m_session.rsCA->call(names::method::UN_Check_CA_ContrAgent, args).toInt() == -1)
        return ModelCheck::fail(CaTexts::CapNameExists, TxtCANameTaken, FName);
    return ModelCheck::ok();
}

QStringList CounterpartyPropModel::changeList() {
    QStringList lines;
    struct Item {
        const char* field;
        const char* caption;
        bool values;
    };
    // Group, currency and business are compared by their name fields, not their ids, so the list
    // shows readable text. The captions are narrow literals, hence the fromUtf8 below.
    static const Item items[] = {{"Name", "Наименование", true},
                                 {"Disabled", "Заблокировать", false},
                                 {"ShowInRoot", "Отображать в первом уровне баланса", false},
                                 {"CurrencyName", "Валюта", true},
                                 {"BusinessName", "Бизнес", true},
                                 {"CAGroupName", "Группа", true},
                                 {"Addr", "адрес", false},
                                 {"Descr", "описание", false}};
    for (const Item& i : items)
        LogFieldChange(cdsCAProp, QString::fromUtf8(i.field), QString::fromUtf8(i.caption), lines, i.values,
                       QString());
    CaForm::appendPageChanges(&cdsCAComment, &cdsCAContact, lines);
    return lines;
}

bool CounterpartyPropModel::save() {
    // m_id and m_failure are passed by reference. The lambda reports a refusal by throwing, which
    // makes saveWithPages roll back and restore both the datasets and m_id, so a failed add leaves
    // the counterparty new and can be repeated.
    return CaForm::saveWithPages(
        *m_session.rsCA, &cdsCAProp, &cdsCAComment, &cdsCAContact, QStringLiteral("id_ContrAgent"), m_id,
        m_failure, [this] {
            const Value name = fieldValue(&cdsCAProp, FName);
            // The same choice as in business(), but an existing record's value is passed on
            // unconverted.
            const Value business = m_id == -1 ? Value(m_business) : fieldValue(&cdsCAProp, FBusiness);
            Value group = fieldValue(&cdsCAProp, FGroup);
            // A negative group id means no group and is sent as Null: -1 becomes Null, while 12
            // goes out as 12.
            if (!group.isNull() && group.toInt() < 0)
                group = Value();
            // Wrapping the toBool() result again makes the server receive a definite true or
            // false, even when the field is Null.
            const Value own(fieldValue(&cdsCAProp, QStringLiteral("isOwn")).toBool());
            const Value blocked(fieldValue(&cdsCAProp, QStringLiteral("Disabled")).toBool());
            const Value showInRoot(fieldValue(&cdsCAProp, QStringLiteral("ShowInRoot")).toBool());
            const Value addr = trimmedOrNull(fieldValue(&cdsCAProp, QStringLiteral("Addr")));
            const Value descr = trimmedOrNull(fieldValue(&cdsCAProp, QStringLiteral("Descr")));
            const Value currency = fieldValue(&cdsCAProp, QStringLiteral("Id_Currency"));
            if (m_id == -1) {
                // The arguments are positional. The add takes 8 values, without an id or the
                // blocked flag; the edit below takes 10, with the id in front and blocked after
                // own. A new value has to be put into its right place in both lists.
                QVector<Value> args{name, business, group, own, currency, addr, descr, showInRoot};
                const qint64 id = m_session.rsCA->call(names::method::ContrAgentAdd, args).toInt();
                if (id == -1)
                    throw ravel::Error(CaTexts::TxtPropSaveError);
                // Set before the lambda returns, because saveWithPages then stamps the comments
                // and contacts with this id.
                m_id = static_cast<int>(id);
            } else {
                QVector<Value> args{Value(m_id), name,     business, group, own,
                                    blocked,     currency, addr,     descr, showInRoot};
                // The edit succeeds only on an answer of 1, whereas the add fails only on -1, so
                // the two tests are not interchangeable.
                if (m_session.rsCA->call(names::method::ContrAgentEdit, args).toInt() != 1)
                    throw ravel::Error(CaTexts::TxtPropSaveError);
            }
        });
}

// A blank group name or clipboard text yields no item, so the menu gets from none to two. The text
// is put in quotes untrimmed, and insertItemText takes the quotes off again.
QStringList CounterpartyPropModel::insertItems(const QString& groupName, const QString& clipboard) {
    QStringList items;
    if (!groupName.trimmed().isEmpty())
        items << CaTexts::ItemInsert + QLatin1Char('"') + groupName + QLatin1Char('"');
    if (!clipboard.trimmed().isEmpty())
        items << CaTexts::ItemInsert + QLatin1Char('"') + clipboard + QLatin1Char('"');
    return items;
}

QString CounterpartyPropModel::insertItemText(const QString& caption) {
    QString t = caption.trimmed();
    t.remove(QRegularExpression(QStringLiteral("Вставить \""), QRegularExpression::CaseInsensitiveOption));
    // Only the last quote is removed, as it is the one that closed the item; quotes inside the
    // name stay. The caption Вставить "ООО "Юг"" first loses its opening part, leaving ООО "Юг"",
    // and then becomes ООО "Юг".
    const int last = t.lastIndexOf(QLatin1Char('"'));
    if (last >= 0)
        t.remove(last, 1);
    // Qt menu captions use '&' to mark the shortcut letter, which is not part of the name.
    t.remove(QLatin1Char('&'));
    return t;
}
