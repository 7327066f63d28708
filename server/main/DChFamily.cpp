/*
 * Imports operations, their ware lines and their extra values from an export file, finding objects
 * by name because ids differ between systems. importOper creates the operation and returns its id;
 * importLine and extraValue then take that id, and importedTarget decides whether the operation
 * may still be changed. Malformed values and unknown names throw a ServerFault, while a missing
 * right or an unsuitable target is answered with a code. A ware category lookup and the list of
 * replicators complete the set.
 */
#include "server/main/DChFamily.h"

#include "common/Funcs.h"
#include "common/Names.h"
#include "common/OperRights.h"
#include "server/db/Database.h"
#include "server/main/Access.h"
#include "server/main/ArgValue.h"
#include "server/main/Figures.h"
#include "server/main/ImportedOper.h"
#include "server/main/OperRecord.h"
#include "server/main/ServerFault.h"
#include "server/main/ServiceRegistry.h"
#include "server/main/Session.h"
#include "server/main/SqlProvider.h"
#include "server/main/WareFamily.h"
#include "server/main/WareStockRule.h"

#include <cmath>

namespace ravel::server {

namespace {

// importOper reads up to a[27], so its argument count is fixed at this number.
constexpr int OperArgs = 28;
constexpr int TextLength = 1000;
constexpr int ExtraTextLength = 100;

// An absent value and an empty text both mean "no name given", which the callers tell from an
// unknown name. A number is refused instead of being converted, so 15 is not searched for as "15".
QString nameOf(const Value& v) {
    if (v.isNull() || v.isUnassigned())
        return QString();
    if (v.kind() != Value::Kind::String)
        throw ServerFault(QStringLiteral("Наименование объекта должно быть текстом"));
    return v.toString().trimmed();
}

// What byName needs to search one table. Its query also names id_business and NameKey, so a table
// listed here must have both columns.
struct Catalog {
    const char* table;
    const char* key;
    const char* label;
};

// An object of the business by its folded name; a name the business does not know fails the import with
// the name, so that nothing lands on a wrong object.
Value byName(Database& db, const Catalog& c, qint64 business, const Value& sent) {
    const QString name = nameOf(sent);
    // No name is no error: the reference stays Null. Only a name that was given and not found
    // throws.
    if (name.isEmpty())
        return Value();
    // Table and key come from the Catalog constants, as SQL cannot bind identifiers; the name
    // itself is bound. Among equal names the lowest id wins, so repeated imports choose the same
    // object.
    const Value id = db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE id_business = ? AND NameKey = fold(?) "
                                              "ORDER BY %1 LIMIT 1")
                                   .arg(QLatin1String(c.key), QLatin1String(c.table)),
                               {Value(business), Value(name)});
    if (id.isNull())
        throw ServerFault(
            QStringLiteral("%1 «%2» не найден(а) в бизнесе").arg(QString::fromUtf8(c.label), name));
    return id;
}

// Unlike byName, this accepts the full or the short name and also sees currencies without a
// business. One that belongs to the business sorts before a shared one of the same name.
Value currencyByName(Database& db, qint64 business, const Value& sent) {
    const QString name = nameOf(sent);
    if (name.isEmpty())
        return Value();
    const Value id = db.scalar(
        QStringLiteral("SELECT Id_Currency FROM Crn_Currency WHERE (id_Bsn IS NULL OR id_Bsn = ?) AND "
                       "(fold(Name) = fold(?) OR fold(ShortName) = fold(?)) "
                       "ORDER BY id_Bsn IS NULL, Id_Currency LIMIT 1"),
        {Value(business), Value(name), Value(name)});
    if (id.isNull())
        throw ServerFault(QStringLiteral("Валюта «%1» не найдена").arg(name));
    return id;
}

const Catalog Account{"Acc_Acc", "id_Acc", "Счет"};
const Catalog Warehouse{"WH_WareHouse", "id_Warehouse", "Склад"};
const Catalog Manufacture{"MN_Manufact", "id_Manufact", "Производство"};
const Catalog Representative{"CA_Repr", "id_Repr", "Представитель"};
const Catalog Counterparty{"CA_ContrAgent", "id_ContrAgent", "Контрагент"};
const Catalog Formal{"OP_FormalDistrib", "id_FormalDistrib", "Формальное распределение"};
const Catalog Functional{"OP_FuncDistrib", "id_FuncDistrib", "Функциональное распределение"};

// One operation of an export file in the business chosen for the import. The file decides neither the
// business (the argument, whose right the session checked), the creator (the session user) nor the visa
// (never set here: the visa after an import is the visa method's, with its right). A second import of
// the same sender's number answers 0.
Value importOper(Session& s, QVector<Value>& a) {
    const qint64 business = a[0].toInt();
    const Value kindNumber = ImportedOper::number(a[1], QStringLiteral("OperVid"));
    const int kind = kindNumber.isNull() ? 0 : static_cast<int>(kindNumber.toDouble());
    // The comparison catches fractions: 2.5 is cast to 2, differs from it and is refused. A
    // missing kind passes through as 0 above only to be refused here.
    if (kindNumber.isNull() || kindNumber.toDouble() != kind)
        throw ServerFault(QStringLiteral("Неверное значение поля OperVid"));
    s.checkUserArg(a[2]);
    if (!OperRecord::mayWrite(s, kind, business))
        return Value(OperRecord::Refused);
    Database& db = s.db();
    const Value replicator = ImportedOper::id(a[26], QStringLiteral("id_Replicator"));
    if (!replicator.isNull() &&
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM Rpl_Replicator WHERE id_Replicator = ?"), {replicator})
                .toInt() == 0)
        throw ServerFault(QStringLiteral("Репликатор с кодом %1 не существует").arg(replicator.toInt()));
    // The sender's number is required, since the check for a repeated import below depends on it.
    const Value key = ImportedOper::id(a[27], QStringLiteral("id_LC_Oper"));
    if (key.isNull())
        throw ServerFault(QStringLiteral("Не указан номер операции отправителя"));
    // Without a replicator the sender is this system's own export: its numbers count per business.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM op_Oper2 WHERE id_LC_Oper = ? AND id_Replicator IS ? "
                                 "AND (id_Replicator IS NOT NULL OR id_business = ?)"),
                  {key, replicator, Value(business)})
            .toInt() > 0)
        return Value(0);
    // One server moment serves DateCreate, RealDataCreate and all the rates, so that they agree
    // with each other. Without such a moment the operation is refused.
    const std::optional<qint64> moment = Figures::newOperationMoment(db, Value(business));
    if (!moment)
        return Value(OperRecord::Refused);

    QStringList columns;
    Row values;
    // Adds the column and its value together, which keeps the n-th placeholder of the insert
    // matched to the n-th column.
    auto put = [&](const char* column, const Value& v) {
        columns << QLatin1String(column);
        values << v;
    };
    const Value bsn(business);
    // Every name and number is resolved before the insert runs, so a fault from any of them leaves
    // no half-filled operation.
    const Value curOper = currencyByName(db, business, a[6]);
    const Value curSys = currencyByName(db, business, a[8]);
    const Value curBsn = Figures::businessCurrency(db, bsn);
    // Converts to whole ten-thousandths: 12.5 becomes 125000. Null stays Null, so an amount that
    // was not sent is not stored as zero.
    auto money = [](const Value& v, const QString& what) {
        const Value n = ImportedOper::number(v, what);
        return n.isNull() ? n : Value(static_cast<qint64>(std::llround(n.toDouble() * 10000)));
    };
    const Value repr = byName(db, Representative, business, a[16]);
    // A representative decides the counterparty, and the name in a[17] is then not looked up at
    // all. That name counts, and can fail the import, only when no representative was sent.
    Value counterparty =
        repr.isNull()
            ? byName(db, Counterparty, business, a[17])
            : db.scalar(QStringLiteral("SELECT id_ContrAgent FROM CA_Repr WHERE id_Repr = ?"), {repr});
    const Value koeff = ImportedOper::number(a[18], QStringLiteral("Koeff"));
    // Only -1, 0, 1 or nothing passes, so the later cast to an integer loses no fraction.
    if (!koeff.isNull() && koeff.toDouble() != -1 && koeff.toDouble() != 0 && koeff.toDouble() != 1)
        throw ServerFault(QStringLiteral("Неверное значение поля Koeff"));
    put("id_business", bsn);
    put("OperVid", Value(kind));
    put("id_UserCreator", Value(s.userId()));
    put("Correct", Value(ImportedOper::flag(a[4], QStringLiteral("Correct"))));
    put("OperTypeIn", Value(ImportedOper::flag(a[5], QStringLiteral("OperTypeIn"))));
    put("Id_CurrencyOper", curOper);
    put("PriceOper_m4", money(a[7], QStringLiteral("PriceOper")));
    put("RateOper", Figures::rateAt(db, curOper, bsn, *moment));
    put("Id_CurrencySys", curSys);
    put("SummSys_m4", money(a[9], QStringLiteral("SummSys")));
    put("RateSys", Figures::rateAt(db, curSys, bsn, *moment));
    put("id_Acc", byName(db, Account, business, a[10]));
    put("id_Acc_Ext", byName(db, Account, business, a[11]));
    put("id_Warehouse", byName(db, Warehouse, business, a[12]));
    put("id_Warehouse_Ext", byName(db, Warehouse, business, a[13]));
    put("id_Manufact", byName(db, Manufacture, business, a[14]));
    put("id_Manufact_Ext", byName(db, Manufacture, business, a[15]));
    put("id_Repr", repr);
    put("id_ContrAgent", counterparty);
    put("Koeff", koeff.isNull() ? Value() : Value(static_cast<qint64>(koeff.toDouble())));
    put("id_FormalDistrib", byName(db, Formal, business, a[19]));
    put("id_FuncDistrib", byName(db, Functional, business, a[20]));
    put("Imp_PayBasic", arg::textOrNull(a[21], TextLength));
    put("AccInv_PayAssignment", arg::textOrNull(a[22], TextLength));
    put("OpComment", arg::textOrNull(a[23], TextLength));
    put("Contract", arg::textOrNull(a[24], TextLength));
    put("id_Repr_Ex", byName(db, Representative, business, a[25]));
    put("id_Replicator", replicator);
    put("id_LC_Oper", key);
    // The invoice currency is the business's own currency, which is why RateInv and RateMain below
    // share one value.
    put("Id_CurrencyInv", curBsn);
    const Value rateMain = Figures::rateAt(db, curBsn, bsn, *moment);
    put("RateInv", rateMain);
    put("RateMain", rateMain);
    put("DateCreate", Value(*moment));
    put("DateLocal", Value(DateTime::now().ms));
    put("RealDataCreate", Value(*moment));
    put("VatIn", Value(1));
    put("AutoGen", Value(0));
    // Three columns would give "VALUES (?,?,?)". The column names are the literals passed to put;
    // whatever came from the file is bound.
    Statement st =
        db.prepare(QStringLiteral("INSERT INTO op_Oper2 (%1) VALUES (%2)")
                       .arg(columns.join(QLatin1Char(',')),
                            QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))));
    st.bindAll(values);
    st.exec();
    const qint64 id = db.lastInsertId();
    OperRecord::created(s, id);
    return Value(id);
}

// The operation an import call adds to: it exists, is of a kind the user writes and may be changed now.
std::optional<OperRecord::Head> importedTarget(Session& s, const Value& sent) {
    const Value id = ImportedOper::id(sent, QStringLiteral("id_Oper"));
    if (id.isNull())
        return std::nullopt;
    std::optional<OperRecord::Head> head = OperRecord::load(s.db(), id.toInt());
    // writable answers 0 when the change is allowed. An absent id, an unknown operation and one
    // that may not be changed look alike to the callers, which return -1 for each.
    if (!head || OperRecord::writable(s, *head) != 0)
        return std::nullopt;
    return head;
}

// A ware line by the names of the ware, its category and measure; the cost is the server's, as for a line
// sent without one.
Value importLine(Session& s, QVector<Value>& a) {
    const std::optional<OperRecord::Head> head = importedTarget(s, a[0]);
    if (!head)
        return Value(-1);
    Database& db = s.db();
    const QString ware = nameOf(a[2]);
    if (ware.isEmpty())
        throw ServerFault(QStringLiteral("Не указан товар строки"));
    // The category only orders the matches and does not filter them: a ware whose category has the
    // sent name comes first, but one of another category is still taken when nothing better
    // exists. IS yields 0 or 1 even for a ware without a category, where "=" would yield Null.
    const QVector<Row> goods =
        db.query(QStringLiteral("SELECT g.id_Goods, g.id_Measure FROM PL_Goods g "
                                "LEFT JOIN PL_ctg_Goods c ON c.id_Ctg_Goods = g.id_Ctg_Goods "
                                "WHERE g.id_business = ? AND g.NameKey = fold(?) "
                                "ORDER BY c.NameKey IS fold(?) DESC, g.id_Goods LIMIT 1"),
                 {Value(head->business), Value(ware), Value(nameOf(a[1]))});
    if (goods.isEmpty())
        throw ServerFault(QStringLiteral("Товар «%1» не найден в бизнесе").arg(ware));
    const Value goodsId = goods.first()[0];
    const QString measureName = nameOf(a[3]);
    // Without a measure name the line uses the ware's own measure. A named one must be among the
    // ware's measures in v_WareMeasure; one that exists only for other wares is refused.
    Value measure = goods.first()[1];
    if (!measureName.isEmpty()) {
        measure = db.scalar(QStringLiteral("SELECT m.id_Measure FROM v_WareMeasure w JOIN PL_Measure m ON "
                                           "m.id_Measure = w.id_Measure WHERE w.id_Goods = ? AND "
                                           "(m.NameKey = fold(?) OR fold(m.ShortName) = fold(?)) LIMIT 1"),
                            {goodsId, Value(measureName), Value(measureName)});
        if (measure.isNull())
            throw ServerFault(
                QStringLiteral("Единица измерения «%1» не подходит товару «%2»").arg(measureName, ware));
    }
    // How many of the ware's own measure make one of the line's: a box of 12 against a piece of 1
    // gives 12. A zero divisor or a missing row gives Null, which is stored as such but counts as
    // 1 in the calculations below.
    const Value koef =
        db.scalar(QStringLiteral("SELECT lm.Koef / NULLIF(wm.Koef, 0) FROM v_WareMeasure lm "
                                 "JOIN v_WareMeasure wm ON wm.id_Goods = lm.id_Goods AND wm.id_Measure = ? "
                                 "WHERE lm.id_Goods = ? AND lm.id_Measure = ?"),
                  {goods.first()[1], goodsId, measure});
    const Value amount = ImportedOper::number(a[4], QStringLiteral("AmountOper"));
    const Value price = ImportedOper::number(a[5], QStringLiteral("PriceOper"));
    const Value summ = ImportedOper::number(a[6], QStringLiteral("SummSys"));
    // The last two columns are used as a divisor and a factor. The invoice rate falls back to the
    // main rate and then to 1, the main rate to 1, so neither is Null or zero.
    const QVector<Row> op =
        db.query(QStringLiteral(
                     "SELECT OperTypeIn, id_Warehouse, id_Manufact, RateOper, "
                     "COALESCE(NULLIF(RateInv, 0), NULLIF(RateMain, 0), 1), COALESCE(NULLIF(RateMain, 0), 1) "
                     "FROM op_Oper2 WHERE id_Oper = ?"),
                 {Value(head->id)});
    const Row& o = op.first();
    const double k = koef.isNull() ? 1.0 : koef.toDouble();
    Value cost;
    if (o[0].toInt() != 0) {
        // An incoming line costs its own price, carried from the operation's rate to the invoice
        // rate: 100 at rate 2 with an invoice rate of 4 gives 50. Without a price or an operation
        // rate the cost stays Null.
        if (!price.isNull() && !o[3].isNull())
            cost = Value(price.toDouble() * o[3].toDouble() / o[4].toDouble());
    } else {
        // An outgoing line takes its cost from the stock at the operation's moment, in the
        // warehouse or, without one, the manufacture. The factor k brings the stock price to the
        // line's measure: 5 with k = 12 gives 60 when the rates are equal. Without a place or a
        // stock price the cost stays Null.
        const Value place = o[1].isNull() ? o[2] : o[1];
        if (!place.isNull()) {
            const WareStock stock =
                WareFamily::stockOf(db, goodsId.toInt(), place, head->business, head->moment);
            if (!stock.price.isNull())
                cost = Value(stock.price.toDouble() * k * o[5].toDouble() / o[4].toDouble());
        }
    }
    auto m4 = [](const Value& v) {
        return v.isNull() ? v : Value(static_cast<qint64>(std::llround(v.toDouble() * 10000)));
    };
    // The version first: a line written at a version belongs to that version's history row.
    OperRecord::record(s, head->id, QStringLiteral("lines"));
    // note stands before the insert and judge after it, on either side of the change in stock;
    // moving either across the insert would break the pair.
    WareStockRule::note(s, head->id);
    // AmountOperBaseMS is the amount in the ware's own measure: 3 boxes with k = 12 are stored as
    // 36. An absent amount leaves both amounts Null.
    db.execute(QStringLiteral("INSERT INTO op_OperWare (id_Oper, id_Goods, id_Measure, RealKoef, AmountOper, "
                              "AmountOperBaseMS, PriceOper_m4, SummSys_m4, PriceInv_m4) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {Value(head->id), goodsId, measure, koef, amount,
                amount.isNull() ? Value() : Value(amount.toDouble() * k), m4(price), m4(summ), m4(cost)});
    const qint64 line = db.lastInsertId();
    WareStockRule::judge(s, head->id);
    return Value(line);
}

// One extra value of an operation (type 1 a number, 2 a text, 3 a date), as the business defines its slots.
Value extraValue(Session& s, QVector<Value>& a) {
    const std::optional<OperRecord::Head> head = importedTarget(s, a[0]);
    if (!head)
        return Value(-1);
    const Value type = ImportedOper::id(a[1], QStringLiteral("Type"));
    const Value slot = ImportedOper::id(a[2], QStringLiteral("NumPrm"));
    // The type goes up to 3 and the slot up to 15. This check comes before the switch, whose
    // default branch treats whatever is neither 1 nor 2 as a date.
    if (type.isNull() || type.toInt() > 3 || slot.isNull() || slot.toInt() > 15)
        throw ServerFault(QStringLiteral("Неверный номер дополнительного поля"));
    // The switch fills at most one of these. The others stay Null, and the update below writes
    // them too, so no value of another sort remains in the row.
    Value dig, str, date;
    switch (type.toInt()) {
    case 1:
        dig = ImportedOper::number(a[3], QStringLiteral("DigVal"));
        break;
    case 2:
        // An absent text is allowed and clears the slot, whereas a value of another kind is
        // refused and not turned into text.
        if (!a[4].isNull() && !a[4].isUnassigned() && a[4].kind() != Value::Kind::String)
            throw ServerFault(QStringLiteral("Неверное значение поля StrVal"));
        str = arg::textOrNull(a[4], ExtraTextLength);
        break;
    default:
        date = ImportedOper::date(a[3], QStringLiteral("DateVal"));
        break;
    }
    Database& db = s.db();
    // Has to be taken before the row is touched, because changed() receives it below as the state
    // before the edit.
    const QString before = OperRecord::snapshot(db, head->id);
    // An empty value removes the slot's row instead of storing one with three Nulls. Otherwise the
    // conflict clause overwrites the existing row, so sending a slot twice keeps one row with the
    // later value.
    if (dig.isNull() && str.isNull() && date.isNull())
        db.execute(QStringLiteral("DELETE FROM op_OperExtData WHERE id_Oper = ? AND Type = ? AND NumPrm = ?"),
                   {Value(head->id), type, slot});
    else
        db.execute(
            QStringLiteral("INSERT INTO op_OperExtData (id_Oper, Type, NumPrm, DigVal, StrVal, DateVal) "
                           "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (id_Oper, Type, NumPrm) DO UPDATE SET "
                           "DigVal = excluded.DigVal, StrVal = excluded.StrVal, DateVal = excluded.DateVal"),
            {Value(head->id), type, slot, dig, str, date});
    OperRecord::changed(s, head->id, QStringLiteral("edit"), before);
    return Value(1);
}

Value wareCategory(Session& s, QVector<Value>& a) {
    const Value goods = ImportedOper::id(a[0], QStringLiteral("id_Goods"));
    if (goods.isNull())
        return Value(QString());
    // The join with v_UserBsn limits the answer to wares in the user's businesses. A ware
    // elsewhere, an unknown id and a ware without a category all give the same empty text.
    const Value name = s.db().scalar(
        QStringLiteral("SELECT c.Name FROM PL_Goods g JOIN PL_ctg_Goods c ON c.id_Ctg_Goods = g.id_Ctg_Goods "
                       "JOIN v_UserBsn ub ON ub.id_business = g.id_business AND ub.id_User = ? "
                       "WHERE g.id_Goods = ?"),
        {Value(s.userId()), goods});
    return name.isNull() ? Value(QString()) : name;
}

// A replicator is listed when it is linked to the requested business, the session's user is linked
// to that business too, and it is not disabled; a Null in Disabled counts as enabled.
ProviderDef replicators() {
    const QVector<SqlField> fields = {{"id_Replicator", FieldType::Integer}, {"Name", FieldType::String, 50}};
    ProviderDef def = sqlProvider(
        names::provider::dsRPList, fields,
        QStringLiteral(
            "SELECT r.id_Replicator, r.Name FROM Rpl_Replicator r "
            "JOIN Rpl_ReplBusiness rb ON rb.id_Replicator = r.id_Replicator "
            "JOIN v_UserBsn ub ON ub.id_business = rb.id_business AND ub.id_User = :session_user "
            "WHERE rb.id_business = :id_Business AND COALESCE(r.Disabled, 0) = 0 ORDER BY r.Name"));
    return def;
}

Access operationWrite(BusinessOf where) {
    // A refusal made from this declaration carries the code that importOper returns itself, so the
    // caller has one value to test for.
    return OperRecord::access(std::move(where)).refusedWith(Value(OperRecord::Refused));
}

} // namespace

void DChFamily::registerIn(ServiceRegistry& reg) {
    reg.addMethod({.name = names::method::DCh_Oper,
                   .minArgs = OperArgs,
                   .maxArgs = OperArgs,
                   .handler = importOper,
                   .access = operationWrite(BusinessOf::arg(0))});
    // The call carries no business of its own, so it is taken from the op_Oper2 row that the first
    // argument names. extraValue below is declared the same way, while importOper gets the
    // business directly as its first argument.
    reg.addMethod({.name = names::method::DCh_OperWare,
                   .minArgs = 7,
                   .maxArgs = 7,
                   .handler = importLine,
                   .access = operationWrite(
                       BusinessOf::row(0, QStringLiteral("op_Oper2"), QStringLiteral("id_Oper")))});
    reg.addMethod({.name = names::method::OP_OperExtDataEdit_v2,
                   .minArgs = 6,
                   .maxArgs = 6,
                   .handler = extraValue,
                   .access = operationWrite(
                       BusinessOf::row(0, QStringLiteral("op_Oper2"), QStringLiteral("id_Oper")))});
    // A read without any function named: the handler's own query restricts the result to the
    // user's businesses.
    reg.addMethod({.name = names::method::GetWateCtg,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = wareCategory,
                   .access = Access::read()});
    reg.addProvider(replicators());
}

} // namespace ravel::server
