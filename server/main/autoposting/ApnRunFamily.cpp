#include "server/main/autoposting/ApnRunFamily.h"

#include "common/AccrualAnswer.h"
#include "common/Funcs.h"
#include "common/IdPack.h"
#include "common/Names.h"
#include "common/OperHeaderFields.h"
#include "common/OperKinds.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/autoposting/AccrualDue.h"
#include "server/main/autoposting/ApnNames.h"
#include "server/main/operations/OpSaveFamily.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/access/RightsGuard.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/SentNumber.h"

#include <QSet>
#include <cmath>

namespace ravel::server {

namespace {

qint64 dueMoment(int dayNum) {
    return DateTime::fromQDate(AccrualDue::dueDate(dayNum, DateTime::now().date())).ms;
}

QVector<FieldDef> genFields() {
    return fieldDefs({{"NAme", FieldType::String, 255},
                      {"id_APN_AccList", FieldType::AutoInc},
                      {"id_APN_Obj", FieldType::Integer},
                      {"id_Acc", FieldType::Integer},
                      {"ASumm", FieldType::Currency},
                      {"Id_Currency", FieldType::Integer},
                      {"APrc", FieldType::Float},
                      {"AccName", FieldType::String, 50},
                      {"CRNName", FieldType::String, 10},
                      {"DestName", FieldType::String, 255},
                      {"id_Repr", FieldType::Integer},
                      {"OperTypeIn", FieldType::Boolean},
                      {"id_business", FieldType::Integer},
                      {"id_AccDest", FieldType::Integer},
                      {"OperVid", FieldType::Integer}});
}

// "dsAPNGen" (@id_business, @id_APN_Obj): the lines due now, of one group (@id_APN_Obj above 0, whose
// business counts) or of every group of @id_business (-1). A group is due on the latest due date on or
// before today (AccrualDue) unless it was reported for that date; a line of a due group is listed unless it
// was accrued for that date. A business where the user lacks right 5000 lists nothing.
ProviderDef dueLines() {
    ProviderDef def;
    def.name = names::provider::dsAPNGen;
    def.open = [](Session& s, Params& params, RowSink& sink) {
        static const QVector<FieldDef> fields = genFields();
        Database& db = s.db();
        const Value groupParam = paramValue(params, QStringLiteral("@id_APN_Obj"));
        const qint64 group = groupParam.isNumeric() ? groupParam.toInt() : -1;
        Value business = group > 0 ? db.scalar(QStringLiteral("SELECT id_business FROM APN_Obj "
                                                              "WHERE id_APN_Obj = ?"),
                                               {group})
                                   : paramValue(params, QStringLiteral("@id_business"));
        if (!business.isNumeric() || business.toInt() <= 0 ||
            !RightsGuard::requireRight(s, {func::InterestAccrual}, business))
            business = Value();
        sink.fields(fields);
        if (business.isNull())
            return;
        Statement groups = db.prepare(QStringLiteral(
            "SELECT id_APN_Obj, DayNum, WDate FROM APN_Obj WHERE id_business = ? AND Disabled = 0 "
            "AND (? <= 0 OR id_APN_Obj = ?) ORDER BY NAme, id_APN_Obj"));
        groups.bindAll({business.toInt(), group, group});
        QVector<QPair<qint64, qint64>> due; // group, due date
        while (groups.step()) {
            const qint64 at = dueMoment(static_cast<int>(groups.column(1).toInt()));
            const Value last = groups.column(2);
            if (last.isNull() || last.toInt() < at)
                due.append({groups.column(0).toInt(), at});
        }
        groups.reset();
        Statement lines = db.prepare(withKinds(QStringLiteral(
            "SELECT g.NAme, l.id_APN_AccList, l.id_APN_Obj, l.id_Acc, l.ASumm_m4, l.Id_Currency, l.APrc, "
            "a.Name, c.ShortName, COALESCE(da.Name, r.Name), g.id_Repr, g.OperTypeIn, g.id_business, "
            "g.id_Acc, "
            "{FinanceOpening} FROM APN_AccList l JOIN APN_Obj g ON g.id_APN_Obj = l.id_APN_Obj "
            "LEFT JOIN Acc_Acc a ON a.id_Acc = l.id_Acc LEFT JOIN Crn_Currency c ON c.Id_Currency = "
            "l.Id_Currency "
            "LEFT JOIN Acc_Acc da ON da.id_Acc = g.id_Acc LEFT JOIN CA_Repr r ON r.id_Repr = g.id_Repr "
            "WHERE l.id_APN_Obj = ? AND l.id_Acc IS NOT NULL AND NOT EXISTS (SELECT 1 FROM APN_Done d "
            "WHERE d.id_APN_AccList = l.id_APN_AccList AND d.DueDate = ?) ORDER BY l.id_APN_AccList")));
        for (const auto& [id, at] : std::as_const(due)) {
            lines.bindAll({id, at});
            sink.rows(lines, fields, -1);
            lines.reset();
        }
    };
    return def;
}

// The header of a line's accrual as "OP_OperAdd_v2" takes it: a finance opening balance on the line's
// account, incoming, generated, without a parent (which makes it an accrual).
QVector<Value> accrualHeader(Session& s, qint64 business, const Value& currency, qint64 sumM4,
                             const Value& account) {
    namespace a = operheader::arg;
    QVector<Value> args(a::AddCount, Value());
    for (int i = a::ExtraFirst; i < a::ExtraFirst + a::ExtraCount; ++i)
        args[i] = Value::unassigned();
    args[a::OperVid] = Value(operkind::FinanceOpening);
    args[a::id_business] = Value(business);
    args[a::Correct] = Value(false);
    args[a::OperTypeIn] = Value(true);
    args[a::Id_CurrencyOper] = currency;
    args[a::PriceOper] = money(sumM4);
    args[a::RateOper] = Value(0);
    args[a::id_Acc] = account;
    args[a::Koeff] = Value(0);
    args[a::OperState] = Value(0);
    args[a::id_UserCreator] = Value(s.userId());
    args[a::OpComment] = Value(apn::AccrualComment);
    args[a::VatIn] = Value(true);
    args[a::Generated] = Value(true);
    return args;
}

// Accrues one due line in one write: its operation, the record of the line and due date, and the report of
// its group. A fixed-sum line takes its own sum and currency (base and currency are not read); a percentage
// line accrues rate × base / 100 in kopecks in the currency given. Answers the operation's id; NotDue when
// the line is not due (accrued for this due date already, by whoever, or its group switched off); Refused
// (no base or currency for a percentage line, the operation refused: the right of the kind, a closed day).
// The caller has checked right 5000 in the line's business, and the currency when currencyChecked; else it
// must be of that business or shared.
qint64 accrueOne(Session& s, const Value& line, const Value& baseArg, const Value& currencyArg,
                 bool currencyChecked) {
    Database& db = s.db();
    const QVector<Row> rows =
        db.query(QStringLiteral(
                     "SELECT g.id_APN_Obj, g.id_business, g.DayNum, g.Disabled, l.id_Acc, l.ASumm_m4, "
                     "l.Id_Currency, l.APrc FROM APN_AccList l JOIN APN_Obj g ON g.id_APN_Obj = l.id_APN_Obj "
                     "WHERE l.id_APN_AccList = ?"),
                 {line});
    if (rows.isEmpty())
        return accrualanswer::Refused;
    const Row& r = rows.first();
    if (r[3].toInt() != 0 || r[4].isNull())
        return accrualanswer::NotDue;
    const qint64 at = dueMoment(static_cast<int>(r[2].toInt()));
    if (!db.scalar(QStringLiteral("SELECT 1 FROM APN_Done WHERE id_APN_AccList = ? AND DueDate = ?"),
                   {line, at})
             .isNull())
        return accrualanswer::NotDue;
    Value currency = r[6];
    qint64 sumM4 = r[5].toInt();
    if (!r[7].isNull()) {
        double base = 0;
        currency = currencyArg;
        if (SentNumber::floatOf(baseArg, &base) != SentNumber::Status::Number || !std::isfinite(base) ||
            base <= 0 || currency.isNull())
            return accrualanswer::Refused;
        if (!currencyChecked &&
            db.scalar(QStringLiteral("SELECT 1 FROM Crn_Currency WHERE Id_Currency = ? AND (id_Bsn IS NULL "
                                     "OR id_Bsn = ?)"),
                      {currency, r[1]})
                .isNull())
            return accrualanswer::Refused;
        sumM4 = AccrualDue::percentOf(r[7].toDouble(), base);
    }
    QVector<Value> header = accrualHeader(s, r[1].toInt(), currency, sumM4, r[4]);
    const Value id = OpSaveFamily::addOperation(s, header);
    if (id.toInt() <= 0)
        return accrualanswer::Refused;
    db.execute(QStringLiteral("INSERT INTO APN_Done (id_APN_AccList, DueDate, id_Oper, DateDone, id_User) "
                              "VALUES (?, ?, ?, ?, ?)"),
               {line, at, id, now(), s.userId()});
    db.execute(
        QStringLiteral("UPDATE APN_Obj SET WDate = ? WHERE id_APN_Obj = ? AND (WDate IS NULL OR WDate < ?)"),
        {at, r[0], at});
    return id.toInt();
}

// "APN_AccListDoIt" (line, base sum, currency): one line (accrueOne); the session checked the right and
// the currency.
Value accrueLine(Session& s, QVector<Value>& a) {
    return Value(accrueOne(s, arg::idOrNull(a[0]), a[1], arg::idOrNull(a[2]), true));
}

// The three packs of "APN_AccListDoItList", of one length: the lines, the base sums in ten-thousandths and
// the currencies (0: none).
struct LinePacks {
    QList<qint64> lines;
    QList<qint64> bases;
    QList<qint64> currencies;
};

LinePacks linePacks(const QVector<Value>& a) {
    auto numbers = [](const Value& v) {
        return v.kind() == Value::Kind::Bytes ? IdPack::unpackNumbers(v.asBytes()) : std::nullopt;
    };
    const std::optional<QList<qint64>> lines =
        a[0].kind() == Value::Kind::Bytes ? IdPack::unpack(a[0].asBytes()) : std::nullopt;
    const std::optional<QList<qint64>> bases = numbers(a[1]);
    const std::optional<QList<qint64>> currencies = numbers(a[2]);
    if (!lines || !bases || !currencies || bases->size() != lines->size() ||
        currencies->size() != lines->size())
        throw ServerFault(QStringLiteral("Неверный список строк начисления"));
    return {*lines, *bases, *currencies};
}

// "APN_AccListDoItList" (lines, base sums, currencies): the lines of a run accrued in the order sent, in one
// write, each as "APN_AccListDoIt" accrues it; the first refused line ends the run, and those before it stay
// accrued. Answers a number per line (common/AccrualAnswer.h). The session checked right 5000 in every
// line's business; a currency must be of that business or shared.
Value accrueList(Session& s, QVector<Value>& a) {
    const LinePacks p = linePacks(a);
    QList<qint64> answers(p.lines.size(), accrualanswer::NotReached);
    for (qsizetype i = 0; i < p.lines.size(); ++i) {
        const Value base = p.bases[i] > 0 ? Value(double(p.bases[i]) / 10000.0) : Value();
        const Value currency = p.currencies[i] > 0 ? Value(p.currencies[i]) : Value();
        answers[i] = accrueOne(s, Value(p.lines[i]), base, currency, false);
        if (answers[i] == accrualanswer::Refused)
            break;
    }
    return IdPack::pack(answers);
}

// "APN_ObjDoIt" (group): the group was carried out for its current due date, so that its lines left out of
// a run wait for the next one. 1; 0 for a group switched off.
Value reportGroup(Session& s, QVector<Value>& a) {
    Database& db = s.db();
    const QVector<Row> rows =
        db.query(QStringLiteral("SELECT DayNum, Disabled FROM APN_Obj WHERE id_APN_Obj = ?"), {a[0].toInt()});
    if (rows.isEmpty() || rows.first()[1].toInt() != 0)
        return Value(accrualanswer::NotDue);
    const qint64 at = dueMoment(static_cast<int>(rows.first()[0].toInt()));
    db.execute(
        QStringLiteral("UPDATE APN_Obj SET WDate = ? WHERE id_APN_Obj = ? AND (WDate IS NULL OR WDate < ?)"),
        {at, a[0].toInt(), at});
    return Value(1);
}

QVector<Value> lineBusiness(Session& s, const QVector<Value>& a) {
    const Value b = s.db().scalar(apn::LineBusinessSql, {arg::idOrNull(a[0])});
    if (b.isNull())
        throw ServerFault(QStringLiteral("Строка начисления с кодом %1 не существует").arg(a[0].toInt()));
    return {b};
}

// The businesses of the lines sent: the right is needed in each. A line deleted since the run read it has
// none and is refused in its turn (those before it are accrued); a list naming no line at all is refused.
QVector<Value> listBusinesses(Session& s, const QVector<Value>& a) {
    QVector<Value> out;
    QSet<qint64> seen;
    const QList<qint64> lines = linePacks(a).lines;
    for (qint64 line : lines) {
        const Value b = s.db().scalar(apn::LineBusinessSql, {line});
        if (!b.isNull() && !seen.contains(b.toInt())) {
            seen.insert(b.toInt());
            out.append(b);
        }
    }
    if (out.isEmpty())
        throw ServerFault(QStringLiteral("Строка начисления с кодом %1 не существует")
                              .arg(lines.isEmpty() ? 0 : lines.first()));
    return out;
}

} // namespace

void ApnRunFamily::registerIn(ServiceRegistry& reg) {
    reg.addProvider(dueLines());
    reg.addMethod({.name = names::method::APN_AccListDoIt,
                   .minArgs = 3,
                   .maxArgs = 3,
                   .handler = accrueLine,
                   .access = Access::write({func::InterestAccrual}, BusinessOf::computed(lineBusiness))
                                 .refusedWith(Failed)
                                 .withRef(2, QStringLiteral("Crn_Currency"), QStringLiteral("Id_Currency"),
                                          QStringLiteral("Валюта"), QStringLiteral("id_Bsn"), true)});
    reg.addMethod({.name = names::method::APN_AccListDoItList,
                   .minArgs = 3,
                   .maxArgs = 3,
                   .handler = accrueList,
                   .access = Access::write({func::InterestAccrual}, BusinessOf::computed(listBusinesses))
                                 .refusedWith(Value(QByteArray()))});
    reg.addMethod(
        {.name = names::method::APN_ObjDoIt,
         .minArgs = 1,
         .maxArgs = 1,
         .handler = reportGroup,
         .access = Access::write({func::InterestAccrual}, BusinessOf::row(0, apn::GroupTable, apn::GroupKey))
                       .refusedWith(Failed)});
}

} // namespace ravel::server
