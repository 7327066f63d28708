#include "server/main/autoposting/ApnListFamily.h"

#include "common/AccrualAnswer.h"
#include "common/Funcs.h"
#include "common/Names.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/autoposting/ApnNames.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/access/RightsGuard.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/SentNumber.h"

#include <cmath>

namespace ravel::server {

namespace {

bool keepsAccruals(Session& s, const Value& business) {
    return business.isNumeric() && business.toInt() > 0 &&
           RightsGuard::requireRight(s, {func::WaresArchiving}, business);
}

// The business a group row belongs to, when the user keeps accrual lists there; Null otherwise, so that a
// provider reads nothing.
Value keptGroupBusiness(Session& s, const Value& group) {
    if (!group.isNumeric())
        return Value();
    const Value b = s.db().scalar(QStringLiteral("SELECT id_business FROM APN_Obj WHERE id_APN_Obj = ?"),
                                  {group.toInt()});
    return keepsAccruals(s, b) ? b : Value();
}

const QString GroupColumns = QStringLiteral(
    "g.id_APN_Obj, g.id_business, g.id_Repr, g.OperTypeIn, g.DayNum, g.Disabled, g.NAme, g.id_Acc");
const QString LineColumns = QStringLiteral(
    "l.id_APN_AccList, l.id_APN_Obj, l.id_Acc, l.ASumm_m4, l.Id_Currency, l.APrc, a.Name, c.ShortName "
    "FROM APN_AccList l LEFT JOIN Acc_Acc a ON a.id_Acc = l.id_Acc "
    "LEFT JOIN Crn_Currency c ON c.Id_Currency = l.Id_Currency");

QVector<SqlField> groupFields() {
    return {{"id_APN_Obj", FieldType::AutoInc}, {"id_business", FieldType::Integer},
            {"id_Repr", FieldType::Integer},    {"OperTypeIn", FieldType::Boolean},
            {"DayNum", FieldType::Integer},     {"Disabled", FieldType::Boolean},
            {"NAme", FieldType::String, 255},   {"id_Acc", FieldType::Integer}};
}

QVector<FieldDef> lineFields() {
    return fieldDefs({{"id_APN_AccList", FieldType::AutoInc},
                      {"id_APN_Obj", FieldType::Integer},
                      {"id_Acc", FieldType::Integer},
                      {"ASumm", FieldType::Currency},
                      {"Id_Currency", FieldType::Integer},
                      {"APrc", FieldType::Float},
                      {"AccName", FieldType::String, 50},
                      {"CRNName", FieldType::String, 10}});
}

// "dsAPN" (@id_business): the groups of a business where the user keeps accrual lists, with the day each was
// last accrued.
ProviderDef groupList() {
    ProviderDef def;
    def.name = names::provider::dsAPN;
    def.open = [](Session& s, Params& params, RowSink& sink) {
        static const QVector<FieldDef> fields = [] {
            QVector<SqlField> f = groupFields();
            f.append({"WDate", FieldType::DateTime});
            return fieldDefs(f);
        }();
        const Value business = paramValue(params, QStringLiteral("@id_business"));
        Statement st = s.db().prepare(QStringLiteral("SELECT ") + GroupColumns +
                                      QStringLiteral(", g.WDate FROM APN_Obj g WHERE g.id_business = ? "
                                                     "ORDER BY g.NAme, g.id_APN_Obj"));
        st.bindAll({keepsAccruals(s, business) ? Value(business.toInt()) : Value()});
        streamRows(st, fields, sink);
    };
    return def;
}

// "dsAPNProp" (@id_APN_Obj): one group with the name of where it accrues to (its account, else its
// representative); -1 and a group the user does not keep: no row.
ProviderDef groupProp() {
    ProviderDef def;
    def.name = names::provider::dsAPNProp;
    def.open = [](Session& s, Params& params, RowSink& sink) {
        static const QVector<FieldDef> fields = [] {
            QVector<SqlField> f = groupFields();
            f.append({"DestName", FieldType::String, 255});
            return fieldDefs(f);
        }();
        const Value group = paramValue(params, QStringLiteral("@id_APN_Obj"));
        Statement st = s.db().prepare(
            QStringLiteral("SELECT ") + GroupColumns +
            QStringLiteral(
                ", COALESCE(a.Name, r.Name) FROM APN_Obj g LEFT JOIN Acc_Acc a ON a.id_Acc = g.id_Acc "
                "LEFT JOIN CA_Repr r ON r.id_Repr = g.id_Repr WHERE g.id_APN_Obj = ?"));
        st.bindAll({keptGroupBusiness(s, group).isNull() ? Value() : Value(group.toInt())});
        streamRows(st, fields, sink);
    };
    return def;
}

// "dsAPMItem" (@id_APN_Obj): the lines of a group.
ProviderDef lineList() {
    ProviderDef def;
    def.name = names::provider::dsAPMItem;
    def.open = [](Session& s, Params& params, RowSink& sink) {
        static const QVector<FieldDef> fields = lineFields();
        const Value group = paramValue(params, QStringLiteral("@id_APN_Obj"));
        Statement st =
            s.db().prepare(QStringLiteral("SELECT ") + LineColumns +
                           QStringLiteral(" WHERE l.id_APN_Obj = ? ORDER BY a.Name, l.id_APN_AccList"));
        st.bindAll({keptGroupBusiness(s, group).isNull() ? Value() : Value(group.toInt())});
        streamRows(st, fields, sink);
    };
    return def;
}

// "dsAPNItemProp" (@id_APN_AccList): one line; -1 gives the field list for a new one.
ProviderDef lineProp() {
    ProviderDef def;
    def.name = names::provider::dsAPNItemProp;
    def.open = [](Session& s, Params& params, RowSink& sink) {
        static const QVector<FieldDef> fields = lineFields();
        const Value line = paramValue(params, QStringLiteral("@id_APN_AccList"));
        Value bound;
        if (line.isNumeric() && line.toInt() > 0 &&
            keepsAccruals(s, s.db().scalar(apn::LineBusinessSql, {line.toInt()})))
            bound = Value(line.toInt());
        Statement st = s.db().prepare(QStringLiteral("SELECT ") + LineColumns +
                                      QStringLiteral(" WHERE l.id_APN_AccList = ?"));
        st.bindAll({bound});
        streamRows(st, fields, sink);
    };
    return def;
}

// "APN_ObjEdit" (id, business, representative, account, incoming, day, name): -1 creates. The day must lie in
// 1..31 and the name must not be blank: a request without them is refused with the reason. A group keeps
// its business. Answers the id, -1 when refused.
Value groupEdit(Session& s, QVector<Value>& a) {
    const QString name = arg::text(a[6], apn::NameLength);
    qint64 day = 0;
    if (SentNumber::wholeOf(a[5], &day) != SentNumber::Status::Number || day < 1 || day > 31)
        throw ServerFault(accrualanswer::DayOutOfRange);
    if (name.isEmpty())
        throw ServerFault(accrualanswer::GroupNameBlank);
    Database& db = s.db();
    const qint64 id = a[0].toInt();
    const Value repr = arg::idOrNull(a[2]);
    const Value acc = arg::idOrNull(a[3]);
    const int incoming = a[4].isNull() ? 1 : (arg::flag(a[4]) ? 1 : 0);
    if (id > 0) {
        const Value stored =
            db.scalar(QStringLiteral("SELECT id_business FROM APN_Obj WHERE id_APN_Obj = ?"), {id});
        if (stored.isNull() || (!a[1].isNull() && stored.toInt() != a[1].toInt()))
            return Failed;
        db.execute(QStringLiteral("UPDATE APN_Obj SET NAme = ?, DayNum = ?, id_Repr = ?, id_Acc = ?, "
                                  "OperTypeIn = ? WHERE id_APN_Obj = ?"),
                   {name, day, repr, acc, incoming, id});
        return id;
    }
    db.execute(QStringLiteral("INSERT INTO APN_Obj (id_business, NAme, DayNum, id_Repr, id_Acc, OperTypeIn) "
                              "VALUES (?, ?, ?, ?, ?, ?)"),
               {a[1].toInt(), name, day, repr, acc, incoming});
    return db.lastInsertId();
}

// "APN_ObjDel" (id): the group with its lines and their record of accruals (the operations stay); 1, or -1
// when there is no such group.
Value groupDel(Session& s, QVector<Value>& a) {
    Database& db = s.db();
    const qint64 id = a[0].toInt();
    db.execute(QStringLiteral("DELETE FROM APN_Done WHERE id_APN_AccList IN "
                              "(SELECT id_APN_AccList FROM APN_AccList WHERE id_APN_Obj = ?)"),
               {id});
    db.execute(QStringLiteral("DELETE FROM APN_AccList WHERE id_APN_Obj = ?"), {id});
    db.execute(QStringLiteral("DELETE FROM APN_Obj WHERE id_APN_Obj = ?"), {id});
    return db.changes() > 0 ? Value(1) : Failed;
}

// "APN_AccListEdit" (id, group, account, sum, currency, percentage): -1 creates. A line is either a fixed sum
// in a currency (percentage Null) or a percentage (sum and currency Null); it needs an account, and stays in
// its group's business. Answers the id, -1 when refused.
Value lineEdit(Session& s, QVector<Value>& a) {
    Database& db = s.db();
    const Value group = arg::idOrNull(a[1]);
    const Value acc = arg::idOrNull(a[2]);
    if (group.isNull() || acc.isNull())
        return Failed;
    double sum = 0;
    double rate = 0;
    const bool percent = !a[5].isNull();
    if (percent) {
        if (!a[3].isNull() || !a[4].isNull() ||
            SentNumber::floatOf(a[5], &rate) != SentNumber::Status::Number || !std::isfinite(rate))
            return Failed;
    } else if (SentNumber::floatOf(a[3], &sum) != SentNumber::Status::Number || !std::isfinite(sum) ||
               arg::idOrNull(a[4]).isNull()) {
        return Failed;
    }
    const Value sumM4 = percent ? Value() : m4(Value(sum));
    const Value currency = percent ? Value() : arg::idOrNull(a[4]);
    const Value rateValue = percent ? Value(rate) : Value();
    const qint64 id = a[0].toInt();
    if (id > 0) {
        db.execute(QStringLiteral(
                       "UPDATE APN_AccList SET id_APN_Obj = ?, id_Acc = ?, ASumm_m4 = ?, Id_Currency = ?, "
                       "APrc = ? WHERE id_APN_AccList = ?"),
                   {group, acc, sumM4, currency, rateValue, id});
        return db.changes() > 0 ? Value(id) : Failed;
    }
    db.execute(QStringLiteral("INSERT INTO APN_AccList (id_APN_Obj, id_Acc, ASumm_m4, Id_Currency, APrc) "
                              "VALUES (?, ?, ?, ?, ?)"),
               {group, acc, sumM4, currency, rateValue});
    return db.lastInsertId();
}

// "APN_AccListDel" (id): the line and its record of accruals; 1, or -1 when there is no such line.
Value lineDel(Session& s, QVector<Value>& a) {
    Database& db = s.db();
    const qint64 id = a[0].toInt();
    db.execute(QStringLiteral("DELETE FROM APN_Done WHERE id_APN_AccList = ?"), {id});
    db.execute(QStringLiteral("DELETE FROM APN_AccList WHERE id_APN_AccList = ?"), {id});
    return db.changes() > 0 ? Value(1) : Failed;
}

// A line's business: the stored line's group's, and for a new line or a move the named group's, each
// checked (a line cannot move to another business's group).
QVector<Value> lineBusinesses(Session& s, const QVector<Value>& a) {
    QVector<Value> out;
    auto add = [&out](const Value& b) {
        for (const Value& o : std::as_const(out))
            if (Value::sameValue(o, b))
                return;
        out.append(b);
    };
    const Value id = arg::idOrNull(a[0]);
    if (!id.isNull())
        add(s.db().scalar(apn::LineBusinessSql, {id}));
    if (a.size() > 1 && !arg::idOrNull(a[1]).isNull())
        add(s.db().scalar(QStringLiteral("SELECT id_business FROM APN_Obj WHERE id_APN_Obj = ?"),
                          {arg::idOrNull(a[1])}));
    for (Value& b : out)
        if (b.isNull())
            b = Value(0); // no such row: a business nobody holds rights in
    return out;
}

Access groupAccess() {
    return Access::write({func::WaresArchiving}, BusinessOf::row(0, apn::GroupTable, apn::GroupKey).orArg(1))
        .refusedWith(Failed);
}

} // namespace

void ApnListFamily::registerIn(ServiceRegistry& reg) {
    reg.addProvider(groupList());
    reg.addProvider(groupProp());
    reg.addProvider(lineList());
    reg.addProvider(lineProp());
    reg.addMethod(
        {.name = names::method::APN_ObjEdit,
         .minArgs = 7,
         .maxArgs = 7,
         .handler = groupEdit,
         .access = groupAccess()
                       .withRef(1, QStringLiteral("Bsn_Business"), QStringLiteral("id_business"),
                                QStringLiteral("Бизнес"), QStringLiteral("id_business"))
                       .withRef(2, QStringLiteral("CA_Repr"), QStringLiteral("id_Repr"),
                                QStringLiteral("Представитель"), QStringLiteral("id_business"), true)
                       .withRef(3, QStringLiteral("Acc_Acc"), QStringLiteral("id_Acc"),
                                QStringLiteral("Счет"), QStringLiteral("id_business"), true)});
    reg.addMethod(
        {.name = names::method::APN_ObjDel,
         .minArgs = 1,
         .maxArgs = 1,
         .handler = groupDel,
         .access = Access::write({func::WaresArchiving}, BusinessOf::row(0, apn::GroupTable, apn::GroupKey))
                       .refusedWith(Failed)});
    reg.addMethod({.name = names::method::APN_AccListEdit,
                   .minArgs = 6,
                   .maxArgs = 6,
                   .handler = lineEdit,
                   .access = Access::write({func::WaresArchiving}, BusinessOf::computed(lineBusinesses))
                                 .refusedWith(Failed)
                                 .withRef(2, QStringLiteral("Acc_Acc"), QStringLiteral("id_Acc"),
                                          QStringLiteral("Счет"), QStringLiteral("id_business"), true)
                                 .withRef(4, QStringLiteral("Crn_Currency"), QStringLiteral("Id_Currency"),
                                          QStringLiteral("Валюта"), QStringLiteral("id_Bsn"), true)});
    reg.addMethod({.name = names::method::APN_AccListDel,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = lineDel,
                   .access = Access::write({func::WaresArchiving}, BusinessOf::computed(lineBusinesses))
                                 .refusedWith(Failed)});
}

} // namespace ravel::server
