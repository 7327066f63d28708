/*
 * Moves a business's operations into numbered archive runs, lists and deletes what was archived,
 * and puts operations back from packed archive records. The state behind it all is in op_Oper2: a
 * row with id_Arc set is archived, and OrdNum is its number within the business's archive.
 * Archiving writes both columns, while the counting, listing and deletion select by them. A
 * restore goes the other way: it inserts a new live header and keeps the former id in id_old_Oper.
 * The header must be restored before its ware lines, because each line is accepted only when
 * id_old_Oper of the target matches the operation it names.
 */
#include "server/main/archive/ArcOperFamily.h"

#include "common/Funcs.h"
#include "common/Names.h"
#include "common/OperHeaderFields.h"
#include "server/db/Database.h"
#include "server/main/archive/ImportedOper.h"
#include "server/main/operations/LineMeasure.h"
#include "server/main/operations/OperRecord.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/Figures.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/access/Access.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/ArgValue.h"
#include "server/main/service/packets/PackedRecordReader.h"

#include <cmath>

namespace ravel::server {

namespace {

// The restore's answer for an operation whose original is already in the business.
constexpr int RestoredBefore = -13;

// The handlers that change data share this right; they differ only in how the business is found,
// by an argument or by a row the call names.
Access archivingIn(BusinessOf where) {
    return Access::write({func::WaresArchiving}, std::move(where));
}

// One run: the business's live operations created before the day (pending revisions and deleted ones stay
// live), numbered on after the business's last archive number in the order of their dates.
Value archive(Session& s, QVector<Value>& a) {
    const qint64 business = a[0].toInt();
    // An omitted date must not pass as zero or as today, since it decides which operations leave
    // the live lists.
    if (a[1].isNull() || a[1].isUnassigned())
        throw ServerFault(QStringLiteral("Не указана дата архивации"));
    // The time of day is cut off and the query compares with "<", so the given day itself stays
    // live: for 15 March 14:30 the bound is 15 March 00:00, and an operation of 14 March 23:59 is
    // the last kind to go.
    const qint64 before =
        DateTime{arg::date(a[1], fault::argument(2, names::method::Arc_OperAdd)).toInt()}.dayStart().ms;
    Database& db = s.db();
    // Zero when nothing is archived yet, so the first number is 1. The maximum is taken over rows
    // that still exist: once the run with the highest numbers is deleted, the next run gives those
    // numbers out again.
    const Value base = db.scalar(QStringLiteral("SELECT COALESCE(MAX(OrdNum), 0) FROM op_Oper2 "
                                                "WHERE id_business = ? AND id_Arc IS NOT NULL"),
                                 {Value(business)});
    // The run's row comes before the operations are touched, because its generated id is what gets
    // written into their id_Arc.
    db.execute(QStringLiteral("INSERT INTO Arc_Run (id_business, DateCreateArc, ArcDate, id_User) "
                              "VALUES (?, ?, ?, ?)"),
               {Value(business), Value(DateTime::now().ms), Value(before), Value(s.userId())});
    const qint64 run = db.lastInsertId();
    // ROW_NUMBER starts at 1 and is added to the base: with base 40, three operations become 41,
    // 42 and 43. Equal dates are ordered by id_Oper, which keeps the numbering definite. The test
    // for a null id_Arc keeps operations of earlier runs from being moved and renumbered.
    const int moved = db.execute(
        QStringLiteral(
            "UPDATE op_Oper2 SET id_Arc = ?, OrdNum = ? + n.rn FROM "
            "(SELECT id_Oper, ROW_NUMBER() OVER (ORDER BY DateCreate, id_Oper) AS rn FROM op_Oper2 "
            " WHERE id_business = ? AND id_Arc IS NULL AND HidedOper = 0 AND Deleted = 0 "
            " AND DateCreate < ?) n WHERE op_Oper2.id_Oper = n.id_Oper"),
        {Value(run), base, Value(business), Value(before)});
    // Nothing was old enough: the run's row is taken back so that the run list shows no empty run,
    // and the answer is 0 instead of a run id.
    if (moved == 0) {
        db.execute(QStringLiteral("DELETE FROM Arc_Run WHERE id_Arc = ?"), {Value(run)});
        return Value(0);
    }
    return Value(run);
}

// Deletes the operations of one run (or, without a run, of every run of the business) with everything
// that hangs on them; live operations that named one as parent lose the parent.
Value clear(Session& s, QVector<Value>& a) {
    const qint64 business = a[0].toInt();
    // The run is an optional argument, so it is read with value(1), which yields a default Value
    // when the vector has only one element; a[1] would go out of range there.
    const Value run = ImportedOper::id(a.value(1), QStringLiteral("id_Arc"));
    Database& db = s.db();
    // The deletion below is bound to the business as well, so a run of another business would
    // remove nothing. This check turns that case into an error instead of an answer of success.
    if (!run.isNull() &&
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM Arc_Run WHERE id_Arc = ? AND id_business = ?"),
                  {run, Value(business)})
                .toInt() == 0)
        throw ServerFault(QStringLiteral("Архив с кодом %1 не найден в бизнесе").arg(run.toInt()));
    // The temporary table lives as long as the connection, so a later call finds it already there,
    // with the ids of the previous call in it. It has to be emptied before it is filled.
    db.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS tmp_ArcDel (id_Oper INTEGER PRIMARY KEY)"));
    db.exec(QStringLiteral("DELETE FROM tmp_ArcDel"));
    // The run is bound twice: when it is null the first test is true for every row and all runs of
    // the business are taken, otherwise the second test picks the one run.
    db.execute(QStringLiteral("INSERT INTO tmp_ArcDel SELECT id_Oper FROM op_Oper2 WHERE id_business = ? "
                              "AND id_Arc IS NOT NULL AND (? IS NULL OR id_Arc = ?)"),
               {Value(business), run, run});
    // Rows that point to a collected operation through id_OperEdit go with it, whether archived or
    // not, as they would otherwise refer to a deleted row. Ids already in the set hit the primary
    // key and are ignored.
    db.exec(QStringLiteral("INSERT OR IGNORE INTO tmp_ArcDel SELECT id_Oper FROM op_Oper2 "
                           "WHERE id_OperEdit IN (SELECT id_Oper FROM tmp_ArcDel)"));
    // Every statement from here to the deletion of the headers uses this one set, so the temporary
    // table must not change in between.
    const QString inSet = QStringLiteral(" IN (SELECT id_Oper FROM tmp_ArcDel)");
    // Only children that survive need the update; those inside the set are deleted together with
    // their parent.
    db.exec(QStringLiteral("UPDATE op_Oper2 SET id_OperParent = NULL WHERE id_OperParent") + inSet +
            QStringLiteral(" AND id_Oper NOT") + inSet);
    // Documents outlive the operation: they lose the link but are not deleted, unlike the rows of
    // the tables below.
    db.exec(QStringLiteral("UPDATE Doc_Doc SET id_Oper = NULL WHERE id_Oper") + inSet);
    // The history first: lines deleted after it leave no history of theirs behind.
    for (const char* table : {"op_OperHist", "op_OperWare", "op_OperExtData", "OP_BuffItem", "BJ_OperRel"})
        db.exec(QStringLiteral("DELETE FROM %1 WHERE id_Oper").arg(QLatin1String(table)) + inSet);
    // The headers go after the rows that refer to them by id_Oper.
    db.exec(QStringLiteral("DELETE FROM op_Oper2 WHERE id_Oper") + inSet);
    db.execute(QStringLiteral("DELETE FROM Arc_Run WHERE id_business = ? AND (? IS NULL OR id_Arc = ?)"),
               {Value(business), run, run});
    return Value(1);
}

// The first archive number and how many numbers follow from it to the last one (runs deleted in between
// leave gaps, so a range of numbers may hold fewer operations).
Value countArchived(Session& s, QVector<Value>& a) {
    const QVector<Row> r = s.db().query(QStringLiteral("SELECT MIN(OrdNum), MAX(OrdNum) FROM op_Oper2 "
                                                       "WHERE id_business = ? AND id_Arc IS NOT NULL"),
                                        {Value(a[0].toInt())});
    // MIN and MAX over no rows still return one row, with nulls in it, so an empty archive is
    // recognised by the null value and not by the number of rows. Both answers are then 0.
    const bool any = !r.isEmpty() && !r.first()[0].isNull();
    const qint64 first = any ? r.first()[0].toInt() : 0;
    // Both ends count: numbers 5 to 12 give 12 - 5 + 1 = 8.
    const qint64 count = any ? r.first()[1].toInt() - first + 1 : 0;
    // The two figures go back through the argument vector, which is why the method is registered
    // with exactly three arguments; the return value only says that the call succeeded.
    a[1] = Value(first);
    a[2] = Value(count);
    return Value(true);
}

// Describes how one id of an archive record is looked up before it is stored. The strings are put
// into SQL as identifiers, so they must be constants of the program and never come from a request.
struct RefCheck {
    // Serves both as the field name in the record and as the column name in op_Oper2, so the two
    // must be the same.
    const char* member;
    const char* table;
    const char* key;
    const char* column; // the business column; shared rows (Null there) pass
    // Used in the error text shown to the user; a UTF-8 literal, hence fromUtf8 where it is read.
    const char* label;
};

// Each entry is also a column of the restored header, so adding one here both checks and stores
// it. The code after the loop finds id_Repr and id_Warehouse by name among the stored columns, so
// these two entries must stay. id_Replicator has no business column and is checked for existence
// only.
const RefCheck RestoredRefs[] = {
    {"Id_CurrencyOper", "Crn_Currency", "Id_Currency", "id_Bsn", "Валюта"},
    {"Id_CurrencySys", "Crn_Currency", "Id_Currency", "id_Bsn", "Валюта"},
    {"Id_CurrencyInv", "Crn_Currency", "Id_Currency", "id_Bsn", "Валюта"},
    {"id_Acc", "Acc_Acc", "id_Acc", "id_business", "Счет"},
    {"id_Acc_Ext", "Acc_Acc", "id_Acc", "id_business", "Счет"},
    {"id_Warehouse", "WH_WareHouse", "id_Warehouse", "id_business", "Склад"},
    {"id_Warehouse_Ext", "WH_WareHouse", "id_Warehouse", "id_business", "Склад"},
    {"id_Manufact", "MN_Manufact", "id_Manufact", "id_business", "Производство"},
    {"id_Manufact_Ext", "MN_Manufact", "id_Manufact", "id_business", "Производство"},
    {"id_Repr", "CA_Repr", "id_Repr", "id_business", "Представитель"},
    {"id_FormalDistrib", "OP_FormalDistrib", "id_FormalDistrib", "id_business", "Формальное распределение"},
    {"id_FuncDistrib", "OP_FuncDistrib", "id_FuncDistrib", "id_business", "Функциональное распределение"},
    {"id_Replicator", "Rpl_Replicator", "id_Replicator", nullptr, "Репликатор"},
};

// An id of the file must name a row of the business the operation goes to (or a shared one).
Value checkedRef(Database& db, const RefCheck& ref, const Value& id, qint64 business) {
    // A reference left empty in the record is allowed and is stored as null.
    if (id.isNull())
        return id;
    // A table without a business column selects a constant 0, so the query still returns one row
    // when the id exists and none when it does not. The id itself is bound as a parameter.
    const QString sql =
        ref.column ? QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                         .arg(QLatin1String(ref.column), QLatin1String(ref.table), QLatin1String(ref.key))
                   : QStringLiteral("SELECT 0 FROM %1 WHERE %2 = ?")
                         .arg(QLatin1String(ref.table), QLatin1String(ref.key));
    const QVector<Row> r = db.query(sql, {id});
    if (r.isEmpty())
        throw ServerFault(fault::noSuchRow(QString::fromUtf8(ref.label), id.toInt()));
    // With target business 7, a row of business 7 or with a null business passes, and a row of
    // business 8 is refused.
    if (ref.column && !r.first()[0].isNull() && r.first()[0].toInt() != business)
        throw ServerFault(fault::rowOfOtherBusiness(QString::fromUtf8(ref.label), id.toInt()));
    return id;
}

// Null and unassigned both become null, any other kind that is not a string is reported as a wrong
// field, and the size is handed on as the limit for the text.
Value archivedText(const Value& v, int size, const QString& what) {
    if (v.isNull() || v.isUnassigned())
        return Value();
    if (v.kind() != Value::Kind::String)
        ImportedOper::wrongField(what);
    return arg::textOrNull(v, size);
}

// Restores one archived operation into the business chosen for the restore. The record's business, creator
// and visa are not taken: the creator is the session user, the visa stays only with his visa right; every
// id must lie in the target business.
Value restore(Session& s, QVector<Value>& a) {
    const PackedValues r = unpackArcOper(a[0]);
    // A field that the record lacks reads as null, so the checks below treat a missing field and
    // an empty one alike.
    auto m = [&r](const char* name) {
        const auto it = r.find(QLatin1String(name));
        return it == r.end() ? Value() : it->second;
    };
    const qint64 business = a[5].toInt();
    Database& db = s.db();
    const Value original = ImportedOper::id(m("id_Oper"), QStringLiteral("id_Oper"));
    if (original.isNull())
        throw ServerFault(QStringLiteral("В записи архива нет кода операции"));
    const Value kindNumber = ImportedOper::number(m("OperVid"), QStringLiteral("OperVid"));
    const int kind = kindNumber.isNull() ? 0 : static_cast<int>(kindNumber.toDouble());
    // The kind must be present and whole: 7 passes, while 7.5 is cut to 7, no longer equals the
    // original number and is reported.
    if (kindNumber.isNull() || kindNumber.toDouble() != kind)
        ImportedOper::wrongField(QStringLiteral("OperVid"));
    // The original counts as present under its own id or as the id_old_Oper of an earlier restore.
    // The test stands before the checks of references, so repeating a file gets this answer even
    // if a currency or warehouse it names has since gone.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM op_Oper2 WHERE id_business = ? AND "
                                 "(id_Oper = ? OR id_old_Oper = ?)"),
                  {Value(business), original, original})
            .toInt() > 0)
        return RestoredBefore;
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM op_Vid WHERE OperVid = ?"), {Value(kind)}).toInt() ==
        0)
        throw ServerFault(QStringLiteral("Неизвестный вид операции %1").arg(kind));
    const Value created = ImportedOper::date(m("DateCreate"), QStringLiteral("DateCreate"));
    if (created.isNull())
        throw ServerFault(QStringLiteral("В записи архива нет даты операции"));

    // Names and values grow side by side through put, so an index found in columns is valid in
    // values. Adding to only one of them would shift every later value into the wrong column.
    QStringList columns;
    Row values;
    auto put = [&](const char* column, const Value& v) {
        columns << QLatin1String(column);
        values << v;
    };
    put("id_business", Value(business));
    put("OperVid", Value(kind));
    // The link to the former id: the duplicate check above, the search for a parent and the
    // restore of ware lines all depend on it.
    put("id_old_Oper", original);
    put("DateCreate", created);
    const Value local = ImportedOper::date(m("DateLocal"), QStringLiteral("DateLocal"));
    // The creation date stands in for a local or first date that the record does not have.
    put("DateLocal", local.isNull() ? created : local);
    const Value first = ImportedOper::date(m("RealDataCreate"), QStringLiteral("RealDataCreate"));
    put("RealDataCreate", first.isNull() ? created : first);
    put("id_UserCreator", Value(s.userId()));
    put("id_LC_Oper", ImportedOper::id(m("id_LC_Oper"), QStringLiteral("id_LC_Oper")));
    const bool typeIn = ImportedOper::flag(m("OperTypeIn"), QStringLiteral("OperTypeIn")) != 0;
    put("Correct", Value(ImportedOper::flag(m("Correct"), QStringLiteral("Correct"))));
    put("OperTypeIn", Value(typeIn ? 1 : 0));
    for (const RefCheck& ref : RestoredRefs)
        put(ref.member,
            checkedRef(db, ref, ImportedOper::id(m(ref.member), QLatin1String(ref.member)), business));
    // Money is stored as a whole number of ten-thousandths: 12.5 becomes 125000, and 12.34567 is
    // rounded to 123457. Null stays null instead of turning into zero.
    auto money = [&](const char* name) {
        const Value v = ImportedOper::number(m(name), QLatin1String(name));
        return v.isNull() ? v : Value(static_cast<qint64>(std::llround(v.toDouble() * 10000)));
    };
    put("PriceOper_m4", money("PriceOper"));
    put("SummSys_m4", money("SummSys"));
    for (const char* rate : {"RateOper", "RateSys", "RateInv", "RateMain"})
        put(rate, ImportedOper::number(m(rate), QLatin1String(rate)));
    const Value koeff = ImportedOper::number(m("Koeff"), QStringLiteral("Koeff"));
    // The sign factor may only be -1, 0, 1 or absent; checking it first means that the cast to a
    // whole number below loses nothing.
    if (!koeff.isNull() && koeff.toDouble() != -1 && koeff.toDouble() != 0 && koeff.toDouble() != 1)
        ImportedOper::wrongField(QStringLiteral("Koeff"));
    put("Koeff", koeff.isNull() ? Value() : Value(static_cast<qint64>(koeff.toDouble())));
    put("VatIn", Value(ImportedOper::flag(m("VatIn"), QStringLiteral("VatIn"))));
    put("AutoGen", Value(ImportedOper::flag(m("AutoGen"), QStringLiteral("AutoGen"))));
    // Taken from the stored values, so it is the id that has already passed the business check.
    // The contractor is then read from this representative's row and not from the record, which
    // keeps the two consistent.
    const Value repr = values[columns.indexOf(QStringLiteral("id_Repr"))];
    put("id_ContrAgent",
        repr.isNull()
            ? Value()
            : db.scalar(QStringLiteral("SELECT id_ContrAgent FROM CA_Repr WHERE id_Repr = ?"), {repr}));
    // A parent restored before keeps the link; one that is not here (yet) is left out.
    const Value parent = ImportedOper::id(m("id_OperParent"), QStringLiteral("id_OperParent"));
    // The record names the parent by its former id, so id_old_Oper is searched along with id_Oper;
    // if several rows match, the lowest id is used. Because only rows already present are found,
    // parents should be restored before their children.
    put("id_OperParent",
        parent.isNull()
            ? Value()
            : db.scalar(QStringLiteral("SELECT id_Oper FROM op_Oper2 WHERE id_business = ? AND "
                                       "(id_old_Oper = ? OR id_Oper = ?) ORDER BY id_Oper LIMIT 1"),
                        {Value(business), parent, parent}));
    // Needs the kind, the direction and the checked representative and warehouse, so it comes
    // after the references. The date and the checker are taken from one result and stored
    // together.
    const ImportedOper::Visa visa = ImportedOper::visa(
        s, business, kind, typeIn, repr, values[columns.indexOf(QStringLiteral("id_Warehouse"))],
        ImportedOper::date(m("CheckDate"), QStringLiteral("CheckDate")));
    put("CheckDate", visa.checkDate);
    put("id_UserChecker", visa.checker);
    // The document texts come as separate arguments, from a[1] on, in the order of DocumentTexts.
    // As a[5] is the business, that list can hold at most four entries, and a change of its order
    // changes which argument goes to which column.
    int sent = 1;
    for (const QLatin1StringView text : operheader::DocumentTexts)
        put(text.data(), archivedText(a[sent++], TextLength, text));
    // A record without a main rate gets the rate of the business's currency at the operation's
    // creation date, not at the day of the restore.
    if (values[columns.indexOf(QStringLiteral("RateMain"))].isNull())
        values[columns.indexOf(QStringLiteral("RateMain"))] = Figures::rateAt(
            db, Figures::businessCurrency(db, Value(business)), Value(business), created.toInt());

    // The header goes in first, as its new id is needed by the extra rows below and, through the
    // return value, by the later calls that restore lines.
    const qint64 id = OperRecord::insertHeader(db, columns, values);
    Statement ext = db.prepare(QStringLiteral(
        "INSERT INTO op_OperExtData (id_Oper, Type, NumPrm, DigVal, StrVal) VALUES (?,?,?,?,?)"));
    // Numbers are stored as type 1 in DigVal and texts as type 2 in StrVal, with the slot number
    // in NumPrm: Str3 becomes (id, 2, 3, null, text). An empty slot gets no row. The statement is
    // prepared once, so it must be reset after each run before it is bound again.
    for (int n = 1; n <= operheader::ExtraSlots; ++n) {
        const QString dig = QStringLiteral("Dig%1").arg(n);
        const QString str = QStringLiteral("Str%1").arg(n);
        const Value d = ImportedOper::number(m(dig.toLatin1().constData()), dig);
        // The temporary byte array lives until the end of the full expression, so the pointer
        // stays valid during the lookup; it must not be stored in a variable of its own.
        const Value t = archivedText(m(str.toLatin1().constData()), ExtraTextLength, str);
        if (!d.isNull()) {
            ext.bindAll({Value(id), Value(1), Value(n), d, Value()});
            ext.exec();
            ext.reset();
        }
        if (!t.isNull()) {
            ext.bindAll({Value(id), Value(2), Value(n), Value(), t});
            ext.exec();
            ext.reset();
        }
    }
    // Called once the header and its extra values are both in place; the ware lines are not there
    // yet at this point.
    OperRecord::created(s, id);
    return id;
}

// One ware line of an operation restored by this file: the line names the original operation, the second
// argument the restored one, which must be that operation's restore.
Value restoreLine(Session& s, QVector<Value>& a) {
    const PackedValues r = unpackArcOperWare(a[0]);
    auto m = [&r](const char* name) {
        const auto it = r.find(QLatin1String(name));
        return it == r.end() ? Value() : it->second;
    };
    Database& db = s.db();
    const Value target = ImportedOper::id(a[1], QStringLiteral("id_Oper"));
    const QVector<Row> op =
        db.query(QStringLiteral("SELECT id_business, id_old_Oper FROM op_Oper2 WHERE id_Oper = ?"), {target});
    // Operation 120 restored as 900 takes a line that names 120 with 900 as the target. An
    // operation that was not restored has a null id_old_Oper and is refused, so lines cannot be
    // added to ordinary operations this way.
    if (op.isEmpty() || op.first()[1].isNull() || op.first()[1].toInt() != m("id_Oper").toInt())
        throw ServerFault(QStringLiteral("Строка архива не принадлежит восстановленной операции"));
    const Value goods = ImportedOper::id(m("id_Goods"), QStringLiteral("id_Goods"));
    if (goods.isNull())
        throw ServerFault(QStringLiteral("В строке архива не указан товар"));
    const Value owner =
        db.scalar(QStringLiteral("SELECT id_business FROM PL_Goods WHERE id_Goods = ?"), {goods});
    // Stricter than the header's references: a ware without a business is refused here just like a
    // missing one, because both give null.
    if (owner.isNull() || owner.toInt() != op.first()[0].toInt())
        throw ServerFault(QStringLiteral("Товар с кодом %1 не найден в бизнесе").arg(goods.toInt()));
    const Value measure = ImportedOper::id(m("id_Measure"), QStringLiteral("id_Measure"));
    // The line's measure against the ware's, as every line is stored.
    const Value koef = LineMeasure::koef(db, goods, measure);
    // A null coefficient is not an error in itself. The call fails only if the measure does not
    // exist at all; an existing measure without a coefficient is stored with RealKoef null.
    if (!measure.isNull() && koef.isNull() &&
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM PL_Measure WHERE id_Measure = ?"), {measure})
                .toInt() == 0)
        throw ServerFault(OperRecord::noSuchMeasure(measure.toInt()));
    const Value amount = ImportedOper::number(m("AmountOper"), QStringLiteral("AmountOper"));
    auto money = [&](const char* name) {
        const Value v = ImportedOper::number(m(name), QLatin1String(name));
        return v.isNull() ? v : Value(static_cast<qint64>(std::llround(v.toDouble() * 10000)));
    };
    // The base amount is the amount times the coefficient: 3 units with coefficient 12 give 36.
    // Without a coefficient the factor is 1, so 3 stays 3, and a null amount leaves the base
    // amount null.
    db.execute(
        QStringLiteral("INSERT INTO op_OperWare (id_Oper, id_Goods, id_Measure, RealKoef, AmountOper, "
                       "AmountOperBaseMS, PriceOper_m4, SummSys_m4, PriceInv_m4) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {target, goods, measure, koef, amount,
         amount.isNull() ? Value() : Value(amount.toDouble() * (koef.isNull() ? 1.0 : koef.toDouble())),
         money("PriceOper"), money("SummSys"), money("PriceInv")});
    return Value(db.lastInsertId());
}

ProviderDef runList() {
    const QVector<SqlField> fields = {
        {"id_Arc", FieldType::Integer},   {"DateCreateArc", FieldType::DateTime},
        {"id_User", FieldType::Integer},  {"id_business", FieldType::Integer},
        {"ArcDate", FieldType::DateTime}, {"FIO", FieldType::String, 152}};
    // The left join keeps a run in the list, with an empty name, when its user has no row in
    // v_UserName.
    ProviderDef def = sqlProvider(
        names::provider::dsArc_OPList, fields,
        QStringLiteral("SELECT r.id_Arc, r.DateCreateArc, r.id_User, r.id_business, r.ArcDate, u.FIO "
                       "FROM Arc_Run r LEFT JOIN v_UserName u ON u.id_User = r.id_User "
                       "WHERE r.id_business = :id_business ORDER BY r.DateCreateArc, r.id_Arc"));
    def.openAccess = Access::read({func::WaresArchiving}, BusinessOf::param(QStringLiteral("@id_business")));
    return def;
}

// All numbers come before all texts, the same order in which archivedRows appends the matching
// fields; the two must be changed together.
QString archivedExtraColumns() {
    QStringList out;
    for (int n = 1; n <= operheader::ExtraSlots; ++n)
        out << QStringLiteral("e.Dig%1").arg(n);
    for (int n = 1; n <= operheader::ExtraSlots; ++n)
        out << QStringLiteral("e.Str%1").arg(n);
    return out.join(QStringLiteral(", "));
}

// The archived operations of a business by archive number (both bounds -1: all), one row per ware line
// and one for an operation without lines; what the archive files hold and the restore reads back.
ProviderDef archivedRows() {
    using T = FieldType;
    // The select list contains expressions without names, so fields and columns correspond by
    // position. A field added here needs its column at the same place in the query.
    QVector<SqlField> fields = {
        {"id_Oper", T::Integer},
        {"id_OperParent", T::Integer},
        {"id_Arc", T::Integer},
        {"DateCreate", T::DateTime},
        {"RealDataCreate", T::DateTime},
        {"id_LC_Oper", T::Integer},
        {"OperVid", T::Integer},
        {"id_Replicator", T::Integer},
        {"id_UserCreator", T::Integer},
        {"id_business", T::Integer},
        {"DateLocal", T::DateTime},
        {"Correct", T::Boolean},
        {"OperTypeIn", T::Boolean},
        {"Id_CurrencyOper", T::Integer},
        {"PriceOper", T::Float},
        {"RateOper", T::Float},
        {"Id_CurrencySys", T::Integer},
        {"SummSys", T::Float},
        {"RateSys", T::Float},
        {"id_Acc", T::Integer},
        {"id_Warehouse", T::Integer},
        {"id_Manufact", T::Integer},
        {"id_Repr", T::Integer},
        {"id_Acc_Ext", T::Integer},
        {"id_Warehouse_Ext", T::Integer},
        {"id_Manufact_Ext", T::Integer},
        {"id_FormalDistrib", T::Integer},
        {"id_FuncDistrib", T::Integer},
        {"id_UserChecker", T::Integer},
        {"CheckDate", T::DateTime},
        {"Koeff", T::Integer},
        {"Id_CurrencyInv", T::Integer},
        {"RateInv", T::Float},
        {"OrdNum", T::Integer},
        {"RateMain", T::Float},
        {"VatIn", T::Boolean},
        {"AutoGen", T::Boolean},
        {"Imp_PayBasic", T::String, 1000},
        {"AccInv_PayAssignment", T::String, 1000},
        {"Contract", T::String, 1000},
        {"OpComment", T::String, 1000},
        {"id_OperWare", T::Integer},
        {"id_Goods", T::Integer},
        {"id_Measure", T::Integer},
        {"AmountOper", T::Float},
        {"PriceInv", T::Float},
    };
    for (int n = 1; n <= operheader::ExtraSlots; ++n)
        fields.append({QStringLiteral("Dig%1").arg(n), T::Float});
    for (int n = 1; n <= operheader::ExtraSlots; ++n)
        fields.append({QStringLiteral("Str%1").arg(n), T::String, ExtraTextLength});
    // Price and sum come from the ware line where there is one and from the header otherwise,
    // scaled back from ten-thousandths. Only the lower bound decides about the range: null or -1
    // there returns the whole archive, while 41 and 43 return the numbers 41 to 43 inclusive. The
    // sorting keeps the lines of one operation together.
    ProviderDef def = sqlProvider(
        names::provider::dsOldOperList, fields,
        QStringLiteral(
            "SELECT o.id_Oper, o.id_OperParent, o.id_Arc, o.DateCreate, o.RealDataCreate, o.id_LC_Oper, "
            "o.OperVid, o.id_Replicator, o.id_UserCreator, o.id_business, o.DateLocal, o.Correct, "
            "o.OperTypeIn, o.Id_CurrencyOper, "
            "CASE WHEN w.id_OperWare IS NULL THEN o.PriceOper_m4 ELSE w.PriceOper_m4 END / 10000.0, "
            "o.RateOper, o.Id_CurrencySys, "
            "CASE WHEN w.id_OperWare IS NULL THEN o.SummSys_m4 ELSE w.SummSys_m4 END / 10000.0, "
            "o.RateSys, o.id_Acc, o.id_Warehouse, o.id_Manufact, o.id_Repr, o.id_Acc_Ext, "
            "o.id_Warehouse_Ext, "
            "o.id_Manufact_Ext, o.id_FormalDistrib, o.id_FuncDistrib, o.id_UserChecker, o.CheckDate, "
            "o.Koeff, "
            "o.Id_CurrencyInv, o.RateInv, o.OrdNum, o.RateMain, o.VatIn, o.AutoGen, o.Imp_PayBasic, "
            "o.AccInv_PayAssignment, o.Contract, o.OpComment, w.id_OperWare, w.id_Goods, w.id_Measure, "
            "w.AmountOper, w.PriceInv_m4 / 10000.0, ") +
            archivedExtraColumns() +
            QStringLiteral(
                " FROM op_Oper2 o LEFT JOIN op_OperWare w ON w.id_Oper = o.id_Oper "
                "LEFT JOIN op_OperExtRow e ON e.id_Oper = o.id_Oper "
                "WHERE o.id_business = :id_business AND o.id_Arc IS NOT NULL "
                "AND (COALESCE(:id_OP_Arc1, -1) = -1 OR o.OrdNum BETWEEN :id_OP_Arc1 AND :id_OP_Arc2) "
                "ORDER BY o.OrdNum, o.id_Oper, w.id_OperWare"));
    def.openAccess = Access::read({func::WaresArchiving}, BusinessOf::param(QStringLiteral("@id_business")));
    return def;
}

} // namespace

void ArcOperFamily::registerIn(ServiceRegistry& reg) {
    reg.addMethod({.name = names::method::Arc_OperAdd,
                   .minArgs = 3,
                   .maxArgs = 3,
                   .handler = archive,
                   .access = archivingIn(BusinessOf::arg(0))});
    reg.addMethod({.name = names::method::Arc_OperClear,
                   .minArgs = 1,
                   .maxArgs = 2,
                   .handler = clear,
                   .access = archivingIn(BusinessOf::arg(0))});
    // Needs only the reading form of the right, since it changes nothing in the database.
    reg.addMethod({.name = names::method::Arc_OldOperCount,
                   .minArgs = 3,
                   .maxArgs = 3,
                   .handler = countArchived,
                   .access = Access::read({func::WaresArchiving}, BusinessOf::arg(0))});
    // The business is the sixth argument, the same one the handler restores into, so the right is
    // checked exactly where the rows will go. A refusal is answered with Failed.
    reg.addMethod({.name = names::method::Arc_OP_OperAdd,
                   .minArgs = 6,
                   .maxArgs = 6,
                   .handler = restore,
                   .access = archivingIn(BusinessOf::arg(5)).refusedWith(Failed)});
    // The call carries no business, so it is taken from the op_Oper2 row named by the second
    // argument; the handler reads the business from that same row when it checks the ware.
    reg.addMethod(
        {.name = names::method::Arc_OP_OperWareAdd,
         .minArgs = 2,
         .maxArgs = 2,
         .handler = restoreLine,
         .access = archivingIn(BusinessOf::row(1, QStringLiteral("op_Oper2"), QStringLiteral("id_Oper")))
                       .refusedWith(Failed)});
    reg.addProvider(runList());
    reg.addProvider(archivedRows());
}

} // namespace ravel::server
