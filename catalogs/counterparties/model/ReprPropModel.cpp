/*
 * Holds one representative in three client datasets, from reading it to saving it with its
 * comments and contacts. load comes first, since it sets the id and business and reopens the
 * record the other methods work on. An id of -1 marks a new representative, for which defaults are
 * filled in and save adds instead of editing. The isJur flag splits the logic in two: a legal
 * person is known by Name, a natural person by the three name fields, and displayName, check and
 * save each follow that flag.
 */
#include "catalogs/counterparties/model/ReprPropModel.h"

#include "catalogs/base/model/CaTexts.h"
#include "catalogs/counterparties/model/CaPropData.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "core/model/ServerTrans.h"
#include "platform/data/Error.h"
#include "platform/net/ServerConnection.h"

using CaForm::trimmedOrNull;
using ravel::Value;
namespace names = ravel::names;

ReprPropModel::ReprPropModel(DataModule& session) : m_session(session) {
    cdsReprProp.setProvider(session.rsCA, names::provider::dsReprProp);
    cdsReprComment.setProvider(session.rsCA, names::provider::dsReprComment);
    cdsReprContact.setProvider(session.rsCA, names::provider::dsReprContact);
}

Value ReprPropModel::field(const QString& name) const {
    return CaForm::fieldValue(&cdsReprProp, name);
}

// Leaves the record in edit; the callers in this class post after their last write.
void ReprPropModel::setField(const QString& name, const Value& v) {
    CaForm::setField(&cdsReprProp, name, v);
}

// Reads the record, not m_counterparty. The two can differ, as chooseContrAgent changes only the
// record; check and save go by the record.
Value ReprPropModel::recordCounterparty() const {
    return field(QStringLiteral("id_ContrAgent"));
}

void ReprPropModel::load(int id) {
    m_id = id;
    cdsReprProp.close();
    cdsReprProp.setParam(CaTexts::ParReturn, Value());
    cdsReprProp.setParam(CaTexts::ParRepr, Value(id));
    cdsReprProp.open();
    // Taken from the record on every load, and Null when no record came back. A value given
    // through setBusiness therefore lasts only if it is set after load.
    m_business = field(QStringLiteral("id_Bsn"));
    // The defaults go into one record with a single post. isJur must have a value from the start,
    // because it decides which name fields check demands and save sends.
    if (id == -1) {
        setField(QStringLiteral("Disabled"), false);
        setField(QStringLiteral("isJur"), true);
        setField(QStringLiteral("NeedSend"), true);
        cdsReprProp.post();
    }
    CaForm::reopenOwned({&cdsReprComment, &cdsReprContact}, CaTexts::ParRepr, id);
}

QString ReprPropModel::setContrAgent(const Value& counterparty) {
    // Remembered for new and existing representatives alike, but only a new one has its record
    // changed. An existing one just answers the counterparty name it already holds.
    m_counterparty = counterparty;
    if (m_id != -1)
        return field(QStringLiteral("CAName")).toString();
    // The call fills the Null slots; the counterparty's name comes back in slot 1. The id and name
    // are then written together, since check tests and quotes the name while save sends the id.
    QVector<Value> args{counterparty, Value(), Value()};
    m_session.rsCA->call(names::method::CA_CAGetProp, args);
    setField(QStringLiteral("id_ContrAgent"), counterparty);
    setField(QStringLiteral("CAName"), args[1]);
    cdsReprProp.post();
    return args[1].toString();
}

// Unlike setContrAgent, this also changes an existing representative, takes the name from the
// caller without a server call, and leaves m_counterparty alone.
void ReprPropModel::chooseContrAgent(const Value& id, const QString& name) {
    setField(QStringLiteral("id_ContrAgent"), id);
    setField(QStringLiteral("CAName"), name);
    cdsReprProp.post();
}

void ReprPropModel::setIsJur(bool legal) {
    // A Null flag can read as false, so comparing alone would skip writing false over Null; the
    // isNull test makes sure the flag gets stored. An equal value causes no edit or post.
    if (field(QStringLiteral("isJur")).toBool() != legal || field(QStringLiteral("isJur")).isNull()) {
        setField(QStringLiteral("isJur"), legal);
        cdsReprProp.post();
    }
}

QString ReprPropModel::displayName() const {
    if (field(QStringLiteral("isJur")).toBool())
        return field(QStringLiteral("Name")).toString();
    // The order is last, first, middle, and a blank follows each part even when it is empty. L, F
    // and M give "L F M " with a trailing blank, and three empty names give three blanks, so trim
    // before testing for emptiness.
    return field(QStringLiteral("LastName")).toString() + QLatin1Char(' ') +
           field(QStringLiteral("FirstName")).toString() + QLatin1Char(' ') +
           field(QStringLiteral("MiddleName")).toString() + QLatin1Char(' ');
}

ModelCheck ReprPropModel::check(bool counterpartyAsked) {
    const QString caName = field(QStringLiteral("CAName")).toString();
    // The local checks run before the server call and the first failure is returned. With
    // counterpartyAsked false a missing counterparty name is let through.
    if (counterpartyAsked && caName.trimmed().isEmpty())
        return ModelCheck::fail(CaTexts::CapNotAllData, TxtCaNoCAName, QStringLiteral("CAName"));
    const bool legal = field(QStringLiteral("isJur")).toBool();
    const QString first = field(QStringLiteral("FirstName")).toString();
    const QString middle = field(QStringLiteral("MiddleName")).toString();
    const QString last = field(QStringLiteral("LastName")).toString();
    if (legal && field(QStringLiteral("Name")).toString().trimmed().isEmpty())
        return ModelCheck::fail(CaTexts::CapNotAllData, CaTexts::TxtNoName, QStringLiteral("Name"));
    // One of the three names is enough for a natural person. When all are blank, the failure is
    // tied to LastName.
    if (!legal && first.trimmed().isEmpty() && middle.trimmed().isEmpty() && last.trimmed().isEmpty())
        return ModelCheck::fail(CaTexts::CapNotAllData, TxtCaNoPersonName, QStringLiteral("LastName"));
    QString name;
    if (legal) {
        name = field(QStringLiteral("Name")).toString();
    } else {
        // The name compared on the server is built as first, middle, last, which is not the order
        // of displayName. A separator is added only once there is text, so an empty first name
        // with M and L gives "M L". F alone becomes "F" plus two blanks, which the trim below
        // removes.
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
    // An answer of -1 means the counterparty already has such a representative. The id sent along
    // is -1 for a new one, and the failure points to the name field that fits the kind of person.
    if (m_session.rsCA->call(names::method::UN_Check_CA_Repr, args).toInt() == -1)
        return ModelCheck::fail(CaTexts::CapNameExists,
                                QStringLiteral("Представитель с таким названием у контрагента \"") + caName +
                                    QStringLiteral("\" уже существует. Измените его"),
                                legal ? QStringLiteral("Name") : QStringLiteral("LastName"));
    return ModelCheck::ok();
}

QStringList ReprPropModel::changeList() {
    QStringList lines;
    // Passed as the last argument of the LogFieldChange calls below, where a number format would
    // go.
    const QString plain; // texts and flags only: no number format
    LogFieldChange(cdsReprProp, QStringLiteral("Name"), QStringLiteral("Наименование"), lines, true, plain);
    LogFieldChange(cdsReprProp, QStringLiteral("Disabled"), QStringLiteral("Заблокировать"), lines, false,
                   plain);
    LogFieldChange(cdsReprProp, QStringLiteral("Addr"), QStringLiteral("адрес"), lines, false, plain);
    LogFieldChange(cdsReprProp, QStringLiteral("Descr"), QStringLiteral("описание"), lines, false, plain);
    CaForm::appendPageChanges(&cdsReprComment, &cdsReprContact, lines);
    return lines;
}

bool ReprPropModel::save() {
    // m_id goes in by reference: the lambda sets it after an add, the pages are stamped with it
    // under id_Repr, and a rollback puts the old value back. Throwing is how the lambda stops the
    // save.
    return CaForm::saveWithPages(
        *m_session.rsCA, &cdsReprProp, &cdsReprComment, &cdsReprContact, QStringLiteral("id_Repr"), m_id,
        m_failure, [this] {
            const bool legal = field(QStringLiteral("isJur")).toBool();
            const Value ca = recordCounterparty();
            // Only the names of the current kind are sent and the others go as Null. If the user
            // typed a last name and then switched to a legal person, the last name stays in the
            // record but does not reach the server.
            const Value name = legal ? field(QStringLiteral("Name")) : Value();
            const Value first = legal ? Value() : field(QStringLiteral("FirstName"));
            const Value middle = legal ? Value() : field(QStringLiteral("MiddleName"));
            const Value last = legal ? Value() : field(QStringLiteral("LastName"));
            const Value currency = field(QStringLiteral("Id_Currency"));
            const Value blocked(field(QStringLiteral("Disabled")).toBool());
            const Value addr = trimmedOrNull(field(QStringLiteral("Addr")));
            const Value descr = trimmedOrNull(field(QStringLiteral("Descr")));
            const Value send(field(QStringLiteral("NeedSend")).toBool());
            // The business is sent only for a representative without a counterparty; otherwise it
            // goes as Null. Only the add uses it, as the edit has no place for it.
            const Value business = ca.isNull() ? m_business : Value();
            auto req = [this](const char* f) { return field(QLatin1String(f)); };
            if (m_id == -1) {
                // Both calls take 19 positional values, so their length does not show a mix-up.
                // The edit has the id in front and no business, which shifts the values from ca to
                // descr by one place; from send on the positions agree again.
                QVector<Value> args{ca,          Value(legal), name,           first,
                                    middle,      last,         currency,       blocked,
                                    addr,        descr,        business,       send,
                                    req("BIK"),  req("Bank"),  req("AccName"), req("CorAccNAme"),
                                    req("OKPO"), req("INN"),   req("KPP")};
                const qint64 id = m_session.rsCA->call(names::method::ReprAdd, args).toInt();
                if (id == -1)
                    throw ravel::Error(CaTexts::TxtPropSaveError);
                // The new id must be in place when the lambda ends, since the comments and
                // contacts are sent next and carry it as their owner.
                m_id = static_cast<int>(id);
            } else {
                QVector<Value> args{Value(m_id), ca,          Value(legal),   name,
                                    first,       middle,      last,           currency,
                                    blocked,     addr,        descr,          send,
                                    req("BIK"),  req("Bank"), req("AccName"), req("CorAccNAme"),
                                    req("OKPO"), req("INN"),  req("KPP")};
                // Any answer but 1 counts as a refusal here, while the add above takes only -1 as
                // one.
                if (m_session.rsCA->call(names::method::ReprEdit, args).toInt() != 1)
                    throw ravel::Error(CaTexts::TxtPropSaveError);
            }
        });
}
