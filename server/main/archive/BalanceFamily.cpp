/*
 * Serves the balance of a business, the operations behind its figures and the closing of its
 * period. The read providers follow one path: parameters become a business, moments and object
 * ids, a right is checked in that business, and a caller without it gets the fields with no rows.
 * The two detail providers only build posting conditions in a BalDetail; streamDetail turns these
 * into one statement over the postings and the archive rows. Closing a period is the writing
 * branch of the balance provider: it scans the postings, compares each foreign sum with its value
 * at the closing rate and enters the gaps as operations.
 */
#include "server/main/archive/BalanceFamily.h"

#include "common/Funcs.h"
#include "common/Names.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/archive/BalancePostings.h"
#include "server/main/archive/BalanceSheet.h"
#include "server/main/operations/ArcRowShape.h"
#include "server/main/operations/OperRecord.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/Figures.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/access/RightsCheck.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/SentNumber.h"

#include <cmath>
#include <map>
#include <tuple>

namespace ravel::server {

namespace {

// A missing parameter is False; a value that is not Boolean must read as a whole number, and any
// number but 0 is True.
bool balFlag(const Params& p, const char* name) {
    const Value v = paramValue(p, QString::fromLatin1(name));
    if (v.isNull() || v.isUnassigned())
        return false;
    if (v.kind() == Value::Kind::Boolean)
        return v.asBool();
    return SentNumber::whole(v, QString::fromLatin1(name)) != 0;
}

// A missing moment comes back as Null, which the statements here treat as an open bound through
// their "IS NULL OR" tests.
Value balMoment(const Params& p, const char* name, const QString& provider) {
    const Value v = paramValue(p, QString::fromLatin1(name));
    if (v.isNull() || v.isUnassigned())
        return Value();
    return arg::date(v, fault::parameter(QString::fromLatin1(name), provider));
}

// The business asked for; 0 for none (Null, -1, any special id).
qint64 balBusiness(const Params& p) {
    const Value v = paramValue(p, QStringLiteral("@id_business"));
    if (v.isNull() || v.isUnassigned())
        return 0;
    const qint64 b = SentNumber::whole(v, QStringLiteral("@id_business"));
    return b > 0 ? b : 0;
}

// A missing id reads as 0, which the detail providers take as "not narrowed to an object".
qint64 balWhole(const Params& p, const char* name) {
    const Value v = paramValue(p, QString::fromLatin1(name));
    if (v.isNull() || v.isUnassigned())
        return 0;
    return SentNumber::whole(v, QString::fromLatin1(name));
}

// Business 0, the answer of balBusiness for "none", holds no right, and the rights are not even
// looked up for it.
bool balHolds(Session& s, int func, qint64 business) {
    return business > 0 && RightsCheck::holds(s.db(), s.userId(), func, Value(business));
}

// The counterparty mode of the balance: the client negates its user id.
bool counterpartyMode(const Params& p) {
    const Value u = paramValue(p, QStringLiteral("@id_User"));
    return !u.isNull() && !u.isUnassigned() && u.toInt() < 0;
}

ProviderDef balance() {
    ProviderDef def;
    def.name = names::provider::dsBal_v2;
    // The provider counts as writing only when it closes a period. This must test the same flag as
    // the branch in open, or a closing would run as a plain read.
    def.writes = [](const Params& p) { return balFlag(p, "@ClosePeriod"); };
    def.open = [](Session& s, Params& params, RowSink& sink) {
        static const QVector<FieldDef> fields = fieldDefs(BalanceSheet::fields());
        const qint64 business = balBusiness(params);
        const Value at = balMoment(params, "@Date", names::provider::dsBal_v2);
        if (balFlag(params, "@ClosePeriod")) {
            if (business <= 0)
                throw ServerFault(QStringLiteral("Закрытие периода: не выбран бизнес"));
            // The closing runs before the fields are sent, so a refusal is thrown before the sink
            // has received anything. A successful closing answers with the fields and no rows.
            BalanceFamily::closePeriod(s, business, at);
            sink.fields(fields);
            return;
        }
        sink.fields(fields);
        BalanceSheetRequest rq;
        rq.business = business;
        rq.counterparties = counterpartyMode(params);
        // The two modes need different rights: a holder of the warehouse and account right alone
        // can open the counterparty balance but not the full one.
        if (!balHolds(s, rq.counterparties ? func::AccountsWarehouses : func::Balance, business))
            return;
        rq.at = at;
        // The counterparty mode has no start of period, so "@DateFrom" is not even read there.
        rq.from = rq.counterparties ? Value() : balMoment(params, "@DateFrom", names::provider::dsBal_v2);
        double minCA = 0;
        // A threshold that is not a number, or is not above 0, leaves the request's default in
        // place. The sum is passed on in ten-thousandths: 12.5 becomes 125000.
        if (SentNumber::floatOf(paramValue(params, QStringLiteral("@MinCA")), &minCA) ==
                SentNumber::Status::Number &&
            minCA > 0)
            rq.minCA_m4 = std::llround(minCA * 10000);
        rq.techMode = static_cast<int>(balWhole(params, "@TechMode"));
        rq.perCurrency = balFlag(params, "@CurRez");
        rq.changes = balFlag(params, "@Deltaz");
        for (const Row& row : BalanceSheet::rows(s.db(), rq))
            sink.row(row);
    };
    return def;
}

// "dsBsnData": the business's unvisaed operations and its currency's name.
ProviderDef businessData() {
    ProviderDef def;
    def.name = names::provider::dsBsnData;
    def.open = [](Session& s, Params& params, RowSink& sink) {
        static const QVector<FieldDef> fields =
            fieldDefs({{QStringLiteral("Cnt"), FieldType::Integer},
                       {QStringLiteral("NAMEMain"), FieldType::String, 255}});
        sink.fields(fields);
        const qint64 business = balBusiness(params);
        // Either of the two balance rights is enough here, since both modes of the balance can
        // show these figures.
        if (!balHolds(s, func::Balance, business) && !balHolds(s, func::AccountsWarehouses, business))
            return;
        const Value at = balMoment(params, "@Date", names::provider::dsBsnData);
        // The moment is given twice because each "?" takes its own value; a Null moment counts the
        // operations of all dates.
        const Value count = s.db().scalar(
            QStringLiteral("SELECT COUNT(*) FROM op_Oper2 WHERE id_business = ? AND CheckDate IS NULL AND "
                           "Deleted = 0 AND HidedOper = 0 AND (? IS NULL OR DateCreate <= ?)"),
            {Value(business), at, at});
        const Value name = s.db().scalar(
            QStringLiteral("SELECT c.Name FROM Bsn_Business b JOIN Crn_Currency c ON c.Id_Currency = "
                           "b.Id_Currency WHERE b.id_business = ?"),
            {Value(business)});
        sink.row({Value(count.toInt()), name});
    };
    return def;
}

// "dsRezGetList": the closings of a business within the dates.
ProviderDef closings() {
    ProviderDef def;
    def.name = names::provider::dsRezGetList;
    def.open = [](Session& s, Params& params, RowSink& sink) {
        static const QVector<FieldDef> fields =
            fieldDefs({{QStringLiteral("id_Rez"), FieldType::AutoInc},
                       {QStringLiteral("DateCreate"), FieldType::DateTime},
                       {QStringLiteral("id_business"), FieldType::Integer},
                       {QStringLiteral("Name"), FieldType::String, 50}});
        const qint64 business = balBusiness(params);
        Statement st = s.db().prepare(QStringLiteral(
            "SELECT id_Rez, DateCreate, id_business, Name FROM Bal_Rez WHERE id_business = :b AND :ok AND "
            "(:f IS NULL OR DateCreate >= :f) AND (:t IS NULL OR DateCreate <= :t) ORDER BY DateCreate, "
            "id_Rez"));
        st.bind(":b", Value(business));
        // The right is bound as a condition: without it ":ok" is 0, no closing matches, and the
        // result keeps its normal shape with no rows.
        st.bind(":ok", Value(balHolds(s, func::Balance, business) ? 1 : 0));
        st.bind(":f", balMoment(params, "@DateFrom", names::provider::dsRezGetList));
        st.bind(":t", balMoment(params, "@DateTo", names::provider::dsRezGetList));
        streamRows(st, fields, sink);
    };
    return def;
}

// The detail rows: the archive row (side 0) of every operation line with postings in `condition`, and
// "WorkSum", their share of the figure.
QVector<SqlField> balDetailFields() {
    QVector<SqlField> fields = ArcRowShape::fields();
    // "WorkSum" must stay the last field, because streamDetail selects the share right after the
    // columns of ArcRowShape.
    fields.append({QStringLiteral("WorkSum"), FieldType::Float, 0, FieldReadOnly});
    return fields;
}

struct BalDetail {
    QStringList conditions; // ORed
    // Those of the conditions whose operations count only when their share is not 0: a payment or a move
    // between own objects that nets to nothing is no rate gap and no other change.
    QStringList nonZero;
    QVector<QPair<QString, Value>> binds;

    // The same text goes into both lists, so that streamDetail can pick the rows by `conditions`
    // and mark them by `nonZero` within one pass over the postings.
    void add(const QString& condition, bool onlyNonZero = false) {
        conditions << condition;
        if (onlyNonZero)
            nonZero << condition;
    }
};

// Sums the matching postings per operation line into `s` (w is the share, nz marks a match with a
// nonZero condition) and joins the archive rows the user may see. An operation with marked lines
// stays only if those lines do not total 0: a transfer posting 500000 and -500000 is dropped,
// while one leaving 20000 is shown with "WorkSum" 2. The conditions are pasted as SQL text, so
// they may hold placeholders but no client values.
void streamDetail(Session& s, qint64 business, const Value& at, const BalDetail& d, RowSink& sink) {
    static const QVector<FieldDef> fields = fieldDefs(balDetailFields());
    if (d.conditions.isEmpty() || !balHolds(s, func::Balance, business)) {
        sink.fields(fields);
        return;
    }
    // The conditions are ORed inside one WHERE, so a posting that meets two of them is still
    // summed once. The line ids are joined with IS because an operation without lines has Null on
    // both sides, which "=" would not match.
    const QString sql =
        QStringLiteral("WITH s AS (SELECT id_Oper, id_OperWare, TOTAL(SummBsn_m4) AS w, MAX(CASE WHEN (") +
        (d.nonZero.isEmpty() ? QStringLiteral("0") : d.nonZero.join(QStringLiteral(") OR ("))) +
        QStringLiteral(") THEN 1 ELSE 0 END) AS nz FROM v_PostBal "
                       "WHERE id_business = :b AND (:t IS NULL OR DateCreate <= :t) AND ((") +
        d.conditions.join(QStringLiteral(") OR (")) + QStringLiteral(")") +
        QStringLiteral(") GROUP BY id_Oper, id_OperWare) SELECT ") +
        ArcRowShape::columns(QStringLiteral("a")) +
        QStringLiteral(", s.w / 10000.0 FROM s JOIN v_ArcRow a ON a.id_Oper = s.id_Oper AND a.is_Mirr = 0 "
                       "AND a.id_OperWare IS s.id_OperWare WHERE ") +
        ArcRowShape::visibleTo(QStringLiteral("a"), QStringLiteral(":u")) +
        (d.nonZero.isEmpty()
             ? QString()
             : QStringLiteral(" AND (s.nz = 0 OR s.id_Oper IN (SELECT id_Oper FROM s WHERE nz = 1 "
                              "GROUP BY id_Oper HAVING TOTAL(w) <> 0))")) +
        QStringLiteral(" ORDER BY a.DateCreate, a.id_Oper, a.id_OperWare");
    Statement st = s.db().prepare(sql);
    st.bind(":b", Value(business));
    st.bind(":t", at);
    st.bind(":u", Value(s.userId()));
    // Each name used in the conditions needs its value here; ":b", ":t" and ":u" are already taken
    // by the statement itself.
    for (const auto& [name, v] : d.binds)
        st.bind(name, v);
    streamRows(st, fields, sink);
}

// Articles whose operations may net to nothing. Callers pass the answer to BalDetail::add together
// with the condition of the same article.
bool netsOnly(int art) {
    return art == balart::PaymentRates || art == balart::OtherOperations;
}

// The postings of a result article in the period from :from, on the object :obj when it is given.
QString resultCondition(int art, const QString& objectSql) {
    // Goods from production are a selection of their own and not a value of the article
    // expression, so they need a separate condition. Their object is the production on either side
    // of the move, the operation's own one first, as in BalancePostings::fromProduction.
    if (art == balart::FromProduction)
        return QStringLiteral("DateCreate >= :from AND ") + BalanceSheet::fromProductionSql() +
               (objectSql.isEmpty() ? QString()
                                    : QStringLiteral(" AND COALESCE(OpMN, OpMNExt) = ") + objectSql);
    return QStringLiteral("DateCreate >= :from AND ") + BalanceSheet::articleSql() + QStringLiteral(" = ") +
           QString::number(art) +
           (objectSql.isEmpty() ? QString()
                                : QStringLiteral(" AND ") + BalanceSheet::resultObjectSql() +
                                      QStringLiteral(" = ") + objectSql);
}

// "dsBalDet": the operations of one balance row between "@DateFrom" and "@Date".
ProviderDef articleDetail() {
    ProviderDef def;
    def.name = names::provider::dsBalDet;
    def.open = [](Session& s, Params& params, RowSink& sink) {
        const QString provider = names::provider::dsBalDet;
        const qint64 business = balBusiness(params);
        const Value at = balMoment(params, "@Date", provider);
        const Value from = balMoment(params, "@DateFrom", provider);
        const int art = static_cast<int>(balWhole(params, "@OrdNum"));
        const qint64 acc = balWhole(params, "@id_Acc");
        const qint64 mn = balWhole(params, "@id_Manufact");
        const qint64 wh = balWhole(params, "@id_WareHouse");
        const qint64 ca = balWhole(params, "@id_CA");
        BalDetail d;
        // The start of the period is looked up only for a real business. Without one, NoStart
        // merely fills the placeholder, since streamDetail refuses business 0 anyway.
        d.binds.append({QStringLiteral(":from"),
                        Value(business > 0 ? BalanceSheet::periodStart(s.db(), business, at, from)
                                           : BalanceSheet::NoStart)});
        // Answers the placeholder and records its value in one step; an id of 0 gives empty text,
        // which resultCondition reads as no narrowing. Call it at most once for a request, and
        // only where the answer enters the condition, or ":obj" is bound twice or without a use.
        const auto object = [&](qint64 id) {
            if (id <= 0)
                return QString();
            d.binds.append({QStringLiteral(":obj"), Value(id)});
            return QStringLiteral(":obj");
        };
        switch (art) {
        case balart::Money:
            d.add(QStringLiteral("DateCreate >= :from AND ObjKind = 'A'") +
                  (acc > 0 ? QStringLiteral(" AND ObjId = ") + object(acc) : QString()));
            break;
        case balart::Stock:
            d.add(QStringLiteral("DateCreate >= :from AND ObjKind = 'W'") +
                  (wh > 0 ? QStringLiteral(" AND ObjId = ") + object(wh) : QString()));
            break;
        case balart::Production:
            d.add(QStringLiteral("DateCreate >= :from AND ObjKind = 'M'") +
                  (mn > 0 ? QStringLiteral(" AND ObjId = ") + object(mn) : QString()));
            break;
        // The side is decided by the counterparty's total over all its postings up to :t, not just
        // those of the period; the rows shown are still only those since :from. A total of -20000
        // makes a creditor, while exactly 0 falls to the debtors, so a counterparty is on one side
        // only.
        case balart::Debtors:
        case balart::Creditors:
            d.add(QStringLiteral("DateCreate >= :from AND ObjKind = 'C' AND ObjId IN (SELECT ObjId "
                                 "FROM v_PostBal WHERE id_business = :b AND ObjKind = 'C' AND (:t IS NULL "
                                 "OR DateCreate <= :t) GROUP BY ObjId HAVING TOTAL(SummBsn_m4) ") +
                  (art == balart::Debtors ? QStringLiteral(">= 0)") : QStringLiteral("< 0)")) +
                  (ca > 0 ? QStringLiteral(" AND ObjId = ") + object(ca) : QString()));
            break;
        // From here on the id passed must be of the sort that BalancePostings::resultObject gives
        // for the article: the account for rates on accounts and payments, the warehouse or
        // production for costs, the counterparty for the rest.
        case balart::AccountRates:
        case balart::PaymentRates:
            d.add(resultCondition(art, object(acc)), netsOnly(art));
            break;
        case balart::RawCosts:
            d.add(resultCondition(art, object(wh)), netsOnly(art));
            break;
        case balart::ProductionCosts:
        case balart::FromProduction:
            d.add(resultCondition(art, object(mn)), netsOnly(art));
            break;
        // An opening may stand on any kind of object, so the kind is compared along with the id;
        // account 5 and warehouse 5 would otherwise be mixed.
        case balart::Openings: {
            const QPair<const char*, qint64> kinds[] = {{"A", acc}, {"W", wh}, {"M", mn}, {"C", ca}};
            QString narrowed;
            for (const auto& [kind, id] : kinds)
                if (id > 0 && narrowed.isEmpty())
                    narrowed = QStringLiteral(" AND ObjKind = '%1' AND ObjId = ").arg(QLatin1String(kind)) +
                               object(id);
            d.add(resultCondition(art, QString()) + narrowed, netsOnly(art));
            break;
        }
        // These operations have no object of their own (resultObject gives 0), so the ids sent are
        // not used.
        case balart::OtherOperations:
            d.add(resultCondition(art, QString()), netsOnly(art));
            break;
        case balart::Margin:
        case balart::ServicesOffsets:
        case balart::Profit:
        case balart::OtherCosts:
        case balart::SettlementRates:
            d.add(resultCondition(art, object(ca)), netsOnly(art));
            break;
        // An unknown article adds no condition, and streamDetail then answers with the fields
        // alone.
        default:
            break;
        }
        streamDetail(s, business, at, d, sink);
    };
    return def;
}

// "dsBlnDet2": the operations of the result articles the flags name, in the production form's period.
ProviderDef categoryDetail() {
    ProviderDef def;
    def.name = names::provider::dsBlnDet2;
    def.open = [](Session& s, Params& params, RowSink& sink) {
        const qint64 business = balBusiness(params);
        const Value at = balMoment(params, "@Date", names::provider::dsBlnDet2);
        // One flag may stand for several articles, and several flags add up: "@isRawZ" with
        // "@isDown" asks for raw costs, production costs and other operations.
        static const std::pair<const char*, QVector<int>> flags[] = {
            {"@isRawZ", {balart::RawCosts, balart::ProductionCosts}},
            {"@isNotRawZ", {balart::OtherCosts}},
            {"@isCRN", {balart::AccountRates, balart::PaymentRates, balart::SettlementRates}},
            {"@isUp", {balart::Margin, balart::ServicesOffsets, balart::Profit}},
            {"@isDown", {balart::OtherOperations}},
            {"@isInFromManuf", {balart::FromProduction}},
        };
        QVector<int> arts;
        for (const auto& [flag, codes] : flags)
            if (balFlag(params, flag))
                arts.append(codes);
        // No flag set means the whole result, not an empty one.
        if (arts.isEmpty())
            arts = QVector<int>(std::begin(balart::ResultArticles), std::end(balart::ResultArticles));
        BalDetail d;
        // This form sends no start date, so periodStart is given Null and settles the start from
        // the business and the moment.
        d.binds.append({QStringLiteral(":from"),
                        Value(business > 0 ? BalanceSheet::periodStart(s.db(), business, at, Value())
                                           : BalanceSheet::NoStart)});
        const qint64 mn = balWhole(params, "@id_Manufact");
        // The production may be on either side of the move, so both columns are compared. The
        // narrowing is added to each article's condition separately because the conditions are
        // ORed later.
        const QString narrowed = mn > 0 ? QStringLiteral(" AND (OpMN = :mn OR OpMNExt = :mn)") : QString();
        if (mn > 0)
            d.binds.append({QStringLiteral(":mn"), Value(mn)});
        for (int art : arts)
            d.add(resultCondition(art, QString()) + narrowed, netsOnly(art));
        streamDetail(s, business, at, d, sink);
    };
    return def;
}

// "UN_ShowInRoot": the object is one of eight ids (the first one given); its table and key.
struct BalRootTable {
    const char* table;
    const char* key;
    const char* label;
};

// The index is a contract: entry i describes argument i of the method, for the lookup, the update
// and the references set in registerIn. Reordering the entries would send an id to another table.
constexpr BalRootTable RootTables[] = {
    {"Acc_Acc", "id_Acc", "Счет"},
    {"Obj_Group", "id_Group", "Группа счетов"},
    {"WH_WareHouse", "id_Warehouse", "Склад"},
    {"Obj_Group", "id_Group", "Группа складов"},
    {"CA_ContrAgent", "id_ContrAgent", "Контрагент"},
    {"Obj_Group", "id_Group", "Группа контрагентов"},
    {"MN_Manufact", "id_Manufact", "Производство"},
    {"Obj_Group", "id_Group", "Группа производств"},
};

// Answers the index of the first positive id, or -1 when there is none. Both the business lookup
// and the handler use it, so the right is checked on the very object that is changed.
int rootArg(const QVector<Value>& a) {
    for (int i = 0; i < 8 && i < a.size(); ++i)
        if (!a[i].isNull() && !a[i].isUnassigned() && a[i].toInt() > 0)
            return i;
    return -1;
}

// Finds the business in which the right for the object is checked. With no id given it answers
// Null; an id without a row is a fault that names the sort of object.
QVector<Value> rootBusiness(Session& s, const QVector<Value>& a) {
    const int i = rootArg(a);
    if (i < 0)
        return {Value()};
    const BalRootTable& t = RootTables[i];
    const QVector<Row> rows = s.db().query(QStringLiteral("SELECT id_business FROM %1 WHERE %2 = ?")
                                               .arg(QLatin1String(t.table), QLatin1String(t.key)),
                                           {a[i].toInt()});
    if (rows.isEmpty())
        throw ServerFault(fault::noSuchRow(QString::fromUtf8(t.label), a[i].toInt()));
    return {rows.first()[0]};
}

Value showInRoot(Session& s, QVector<Value>& a) {
    const int i = rootArg(a);
    if (i < 0)
        return Failed;
    const BalRootTable& t = RootTables[i];
    // The ninth argument is the new state; registerIn demands exactly nine, so the index exists. A
    // Null state takes the object off the first level.
    const bool on = !a[8].isNull() && !a[8].isUnassigned() && a[8].toInt() != 0;
    // The row version is raised for the object tables but not for Obj_Group, whose update sets the
    // flag alone.
    const bool versioned = QLatin1String(t.table) != QLatin1String("Obj_Group");
    s.db().execute(QStringLiteral("UPDATE %1 SET ShowInRoot = ?%3 WHERE %2 = ?")
                       .arg(QLatin1String(t.table), QLatin1String(t.key),
                            versioned ? QStringLiteral(", ver = ver + 1") : QString()),
                   {Value(on ? 1 : 0), a[i].toInt()});
    return Value(1);
}

} // namespace

// The right, the order of closings and the currency are all checked before the first insert, so a
// refused closing has written nothing. The differences are taken from the postings up to the
// moment, that moment included.
qint64 BalanceFamily::closePeriod(Session& s, qint64 business, const Value& at) {
    Database& db = s.db();
    if (!balHolds(s, func::PeriodClosing, business))
        throw ServerFault(
            QStringLiteral("Нет прав на закрытие периода в бизнесе «%1»")
                .arg(db.scalar(QStringLiteral("SELECT Name FROM Bsn_Business WHERE id_business = ?"),
                               {Value(business)})
                         .toString()));
    const qint64 moment = at.isNull() ? now() : at.toInt();
    const Value last = db.scalar(QStringLiteral("SELECT MAX(DateCreate) FROM Bal_Rez WHERE id_business = ?"),
                                 {Value(business)});
    // Only a strictly earlier moment is refused; closing again at the same moment passes. Without
    // an earlier closing `last` is Null and any moment will do.
    if (!last.isNull() && moment < last.toInt())
        throw ServerFault(
            QStringLiteral("Период уже закрыт на %1: закрыть его на более раннюю дату нельзя")
                .arg(DateTime{last.toInt()}.toQDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"))));
    const Value currency = Figures::businessCurrency(db, Value(business));
    if (currency.isNull())
        throw ServerFault(QStringLiteral("У бизнеса не задана валюта: курсовые разницы не рассчитать"));
    db.execute(
        QStringLiteral("INSERT INTO Bal_Rez (id_business, DateCreate, Name, id_User) VALUES (?, ?, ?, ?)"),
        {Value(business), Value(moment), Value(QStringLiteral("Закрытие периода")), Value(s.userId())});
    // The id must be read before another insert replaces it; the difference operations below carry
    // it in id_Rez.
    const qint64 closing = db.lastInsertId();
    const double rateMain = Figures::rateAt(db, currency, Value(business), moment).toDouble();

    // Every object's money in each other currency at the moment of the closing, from one pass over the
    // postings; each currency's rate is read once.
    std::map<std::tuple<char, qint64, qint64>, std::pair<qint64, qint64>> held; // -> (Summ, SummBsn)
    const qint64 own = currency.toInt();
    // Earlier rate differences are among these postings: they add nothing to the first sum but do
    // change the second, so a gap already entered by a former closing is not entered again.
    BalancePostings::scan(db, business, Value(moment), [&](const BalOper&, const BalPosting& p) {
        // Stock and production postings have no currency of their own, and money in the business's
        // own currency cannot drift from its value, so neither is collected.
        if ((p.kind == 'A' || p.kind == 'C') && p.currency != 0 && p.currency != own) {
            auto& h = held[{p.kind, p.obj, p.currency}];
            h.first += p.summ_m4;
            h.second += p.bsn_m4;
        }
    });
    // The main rate is the divisor below. When there is none, the closing stands without rate
    // differences.
    if (rateMain <= 0)
        return closing;
    Statement add = db.prepare(withKinds(QStringLiteral(
        "INSERT INTO op_Oper2 (id_business, OperVid, OperTypeIn, Correct, DateCreate, DateLocal, "
        "RealDataCreate, "
        "id_UserCreator, Id_CurrencyOper, PriceOper_m4, RateOper, RateMain, id_Acc, id_ContrAgent, AutoGen, "
        "OpComment, id_Rez) VALUES (?, {RateDifference}, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?)")));
    const qint64 entered = now();
    std::map<qint64, double> rates;
    for (const auto& [key, sums] : held) {
        const auto& [kind, object, cur] = key;
        auto rate = rates.find(cur);
        if (rate == rates.end())
            rate =
                rates.emplace(cur, Figures::rateAt(db, Value(cur), Value(business), moment).toDouble()).first;
        // The sum held at the closing rate, less what the postings already give it in the
        // business's currency. Holding 100 at rate 90 with a main rate of 1 gives 1000000 * 90 =
        // 90000000; if 88000000 is posted, the difference is 2000000, a gain of 200.
        const qint64 value = std::llround(static_cast<double>(sums.first) * rate->second / rateMain);
        const qint64 difference = value - sums.second;
        if (difference == 0)
            continue;
        const bool account = kind == 'A';
        // The sign goes into OperTypeIn and the amount is stored positive. Both rates are the main
        // rate, so they cancel in BalancePostings::scan and the amount counts as it is in the
        // business's currency, while the currency column keeps it with the holding it corrects.
        add.bindAll({Value(business), Value(difference > 0 ? 1 : 0), Value(moment), Value(entered),
                     Value(moment), Value(s.userId()), Value(cur), Value(std::llabs(difference)),
                     Value(rateMain), Value(rateMain), account ? Value(object) : Value(),
                     account ? Value() : Value(object),
                     Value(QStringLiteral("Курсовая разница при закрытии периода")), Value(closing)});
        add.exec();
        // The id is taken straight after the insert, before later work can insert another row.
        OperRecord::created(s, db.lastInsertId());
    }
    return closing;
}

void BalanceFamily::registerIn(ServiceRegistry& reg) {
    reg.addProvider(balance());
    reg.addProvider(businessData());
    reg.addProvider(closings());
    reg.addProvider(articleDetail());
    reg.addProvider(categoryDetail());
    // The right is checked in the business that rootBusiness finds, and a refusal answers Failed,
    // the same value the handler gives when no id was sent.
    Access root = Access::write({func::Balance}, BusinessOf::computed(rootBusiness)).refusedWith(Failed);
    for (int i = 0; i < 8; ++i)
        root =
            root.withRef(i, QString::fromLatin1(RootTables[i].table), QString::fromLatin1(RootTables[i].key),
                         QString::fromUtf8(RootTables[i].label), QStringLiteral("id_business"));
    reg.addMethod({.name = names::method::UN_ShowInRoot,
                   .minArgs = 9,
                   .maxArgs = 9,
                   .handler = showInRoot,
                   .access = root});
}

} // namespace ravel::server
