#include "server/main/archive/OpListFamily.h"

#include "common/Names.h"
#include "server/db/Database.h"
#include "server/main/archive/ArcRowFilter.h"
#include "server/main/operations/ArcRowShape.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/access/RightsCheck.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/IdList.h"
#include "server/main/service/packets/SentNumber.h"

namespace ravel::server {

namespace {

// The right that opens the operation-list reports.
constexpr int ListRight = 6;

QString listFields() {
    return ArcRowShape::columns(QStringLiteral("a"));
}

QVector<SqlField> listedFields() {
    QVector<SqlField> fields = ArcRowShape::fields();
    fields.append({QStringLiteral("id_Ctg_Goods_2"), FieldType::Integer, 0, FieldReadOnly});
    return fields;
}

QVector<SqlField> detailFields() {
    QVector<SqlField> fields = ArcRowShape::fields();
    fields.append({QStringLiteral("WorkSum"), FieldType::Float, 0, FieldReadOnly});
    return fields;
}

struct Query {
    QString extraColumns;
    QString joins;
    QString conditions;
    QVector<QPair<QString, Value>> bindings;
};

// Live rows the user sees, in the archive's order.
void streamRowsOf(Session& s, const Query& q, const QVector<FieldDef>& fields, RowSink& sink,
                  const QString& order = QString()) {
    const QString sql =
        QStringLiteral("SELECT ") + listFields() + q.extraColumns +
        QStringLiteral(" FROM v_ArcRow a JOIN v_OpLive l ON l.id_Oper = a.id_Oper") + q.joins +
        QStringLiteral(" WHERE ") + ArcRowShape::visibleTo(QStringLiteral("a"), QStringLiteral(":u")) +
        q.conditions +
        (order.isEmpty() ? QStringLiteral(" ORDER BY a.DateCreate, a.id_Oper, a.is_Mirr, a.id_OperWare")
                         : order);
    Statement st = s.db().prepare(sql);
    st.bind(":u", Value(s.userId()));
    for (const auto& [name, value] : q.bindings)
        st.bind(name, value);
    streamRows(st, fields, sink);
}

// "@LDList" is ids, nothing else: the text never reaches the SQL; the rows come in the list's order.
ProviderDef importRows() {
    ProviderDef def;
    def.name = names::provider::dsBufImp;
    def.open = [](Session& s, Params& params, RowSink& sink) {
        static const QVector<FieldDef> fields = fieldDefs(ArcRowShape::fields());
        const QVector<qint64> listed = IdList::parse(paramValue(params, QStringLiteral("@LDList")));
        if (listed.size() > MaxListedOperations)
            throw ServerFault(QStringLiteral("@LDList: не более %1 операций").arg(MaxListedOperations));
        Query q;
        if (listed.isEmpty()) {
            q.conditions = QStringLiteral(" AND 0");
            streamRowsOf(s, q, fields, sink);
            return;
        }
        QStringList values;
        for (int i = 0; i < listed.size(); ++i) {
            const QString mark = QStringLiteral(":o") + QString::number(i + 1);
            values << QStringLiteral("(%1, %2)").arg(i + 1).arg(mark);
            q.bindings.append({mark, Value(listed[i])});
        }
        // The list's order, an operation's sides and lines together.
        const QString sql = QStringLiteral("WITH listed(pos, id) AS (VALUES ") +
                            values.join(QStringLiteral(", ")) + QStringLiteral(") SELECT ") + listFields() +
                            QStringLiteral(" FROM v_ArcRow a JOIN v_OpLive l ON l.id_Oper = a.id_Oper "
                                           "JOIN listed ON listed.id = a.id_Oper WHERE ") +
                            ArcRowShape::visibleTo(QStringLiteral("a"), QStringLiteral(":u")) +
                            QStringLiteral(" ORDER BY listed.pos, a.is_Mirr, a.id_OperWare");
        Statement st = s.db().prepare(sql);
        st.bind(":u", Value(s.userId()));
        for (const auto& [name, value] : q.bindings)
            st.bind(name, value);
        streamRows(st, fields, sink);
    };
    return def;
}

bool flag(const Params& p, const char* name) {
    const Value v = paramValue(p, QString::fromLatin1(name));
    if (v.isNull())
        return false;
    if (v.kind() == Value::Kind::Boolean)
        return v.asBool();
    return SentNumber::whole(v, QString::fromLatin1(name)) != 0;
}

Value dayParam(const Params& p, const char* name) {
    const Value v = paramValue(p, QString::fromLatin1(name));
    if (v.isNull())
        return v;
    return arg::date(
        v.kind() == Value::Kind::DateTime ? v : Value(SentNumber::whole(v, QString::fromLatin1(name))),
        fault::parameter(QString::fromLatin1(name)));
}

void needListRight(Session& s, const Params& params) {
    const Value bsn = paramValue(params, QStringLiteral("@id_business"));
    const Value where = bsn.isNull() || bsn.toInt() == names::id::AllBusinesses ? Value() : bsn;
    if (!RightsCheck::holds(s.db(), s.userId(), ListRight, where))
        throw ServerFault(QStringLiteral("Нет прав на просмотр списков операций"));
}

// The lists that take a day range [from, day after the last): the archive filter reads the rest, the end is
// kept out of it (it compares inclusively).
Query dayRangeQuery(const Params& params) {
    Params rest = params;
    setParam(rest, QStringLiteral("@DateTo"), Value());
    // "All..." True: that object restricts nothing.
    const QPair<const char*, const char*> objects[] = {{"@AllRepr", "@id_Repr"},
                                                       {"@AllWH", "@id_Warehouse"},
                                                       {"@AllAcc", "@id_Acc"},
                                                       {"@AllMN", "@id_Manufact"}};
    for (const auto& [all, id] : objects)
        if (flag(params, all))
            setParam(rest, QString::fromLatin1(id), Value());
    const ArcRowFilter filter(rest);
    Query q;
    // Deleted operations have their own list.
    q.conditions = filter.sql() + QStringLiteral(" AND a.Deleted = 0");
    q.bindings = filter.bindings();
    const Value to = dayParam(params, "@DateTo");
    if (!to.isNull()) {
        q.conditions += QStringLiteral(" AND a.DateCreate < :dayAfter");
        q.bindings.append({QStringLiteral(":dayAfter"), to});
    }
    return q;
}

ProviderDef arcOld() {
    ProviderDef def;
    def.name = names::provider::dsArcOld;
    def.open = [](Session& s, Params& params, RowSink& sink) {
        static const QVector<FieldDef> fields = fieldDefs(listedFields());
        needListRight(s, params);
        const ArcRowFilter filter(params);
        Query q;
        q.extraColumns = QStringLiteral(", g.id_Ctg_Goods");
        q.joins = QStringLiteral(" LEFT JOIN PL_Goods g ON g.id_Goods = a.id_Goods");
        q.conditions = filter.sql();
        q.bindings = filter.bindings();
        streamRowsOf(s, q, fields, sink);
    };
    return def;
}

ProviderDef ownList(const QString& name, const QString& condition) {
    ProviderDef def;
    def.name = name;
    def.open = [condition](Session& s, Params& params, RowSink& sink) {
        static const QVector<FieldDef> fields = fieldDefs(ArcRowShape::fields());
        needListRight(s, params);
        Query q = dayRangeQuery(params);
        q.conditions += QStringLiteral(" AND ") + condition;
        streamRowsOf(s, q, fields, sink);
    };
    return def;
}

// One cell of a balance: the period [from, day after the last) and the categories asked for (none: all).
ProviderDef balanceDetail() {
    ProviderDef def;
    def.name = names::provider::dsBlnDetail;
    def.open = [](Session& s, Params& params, RowSink& sink) {
        static const QVector<FieldDef> fields = fieldDefs(detailFields());
        Params rest;
        for (const char* kept : {"@id_business", "@DateFrom", "@DateTo", "@id_Manufact"})
            setParam(rest, QString::fromLatin1(kept), paramValue(params, QString::fromLatin1(kept)));
        Query q = dayRangeQuery(rest);
        const QPair<const char*, const char*> categories[] = {
            {"@isRawZ", "(a.Koeff = -1 AND a.OperVid IN ({Ware}, {WareOpening}))"},
            {"@isNotRawZ", "(a.Koeff = -1 AND a.OperVid NOT IN ({Ware}, {WareOpening}))"},
            {"@isCRN", "a.OperVid = {RateDifference}"},
            {"@isUp", "a.Koeff = 1"},
            {"@isDown", "a.Koeff = -1"},
            {"@isInFromManuf",
             "(a.OperVid IN ({Ware}, {WareOpening}) AND a.OperTypeIn = 1 AND a.id_Manufact_Ext IS NOT NULL)"},
        };
        QStringList asked;
        for (const auto& [param, sql] : categories)
            if (flag(params, param))
                asked << withKinds(QString::fromLatin1(sql));
        if (!asked.isEmpty())
            q.conditions += QStringLiteral(" AND (") + asked.join(QStringLiteral(" OR ")) + QLatin1Char(')');
        q.extraColumns = QStringLiteral(", a.OperSumCalced");
        streamRowsOf(s, q, fields, sink);
    };
    return def;
}

} // namespace

void OpListFamily::registerIn(ServiceRegistry& reg) {
    reg.addProvider(importRows());
    reg.addProvider(balanceDetail());
    reg.addProvider(arcOld());
    reg.addProvider(
        ownList(names::provider::dsMinus,
                withKinds(QStringLiteral("a.OperVid IN ({Ware}, {WareOpening}) AND a.OperTotalDelta < 0"))));
    reg.addProvider(
        ownList(names::provider::dsFoget,
                QStringLiteral("(a.CheckDate IS NULL OR day_of(a.CheckDate) > day_of(a.DateCreate))")));
    // Between the business's own objects: no outside party on the other side.
    reg.addProvider(ownList(names::provider::dsSelf,
                            QStringLiteral("a.id_Repr IS NULL AND a.id_ContrAgent IS NULL AND "
                                           "(a.id_Acc_Ext IS NOT NULL OR a.id_Warehouse_Ext IS NOT NULL OR "
                                           "a.id_Manufact_Ext IS NOT NULL)")));
}

} // namespace ravel::server
