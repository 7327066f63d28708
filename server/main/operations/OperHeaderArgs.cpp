/*
 * Turns the positional arguments of an operation add or edit into typed column values. The
 * constructor converts each argument by its entry in a kind table and throws on the first bad one,
 * so an object that exists holds checked values. Those values lie parallel to the list of column
 * names, and lookup and assignment by name go through that shared order. For an edit, rates of
 * changed currencies have to be dropped before missing rates are filled, since filling leaves any
 * non-zero rate alone. Extra data is held apart and written row by row under the operation's id.
 */
#include "server/main/operations/OperHeaderArgs.h"

#include "common/OperHeaderFields.h"
#include "server/db/Database.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/Figures.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/access/Access.h"
#include "server/main/service/connection/Session.h"

#include <cmath>

namespace ravel::server {

namespace {

// Kinds with the same storage type differ in how they treat null and range: Id turns 0 and
// negatives into null, Mark reads null as 0, and Koeff keeps null.
enum class Kind { Int, Bool, Id, Money, Rate, Text, Mark, Koeff };

// How each header argument is read, in argument order (common/OperHeaderFields.h names them).
const Kind HeaderKinds[operheader::arg::HeaderCount] = {
    Kind::Int,   Kind::Id,   Kind::Bool, Kind::Bool,  Kind::Id,   Kind::Money, Kind::Rate, Kind::Id,
    Kind::Money, Kind::Rate, Kind::Id,   Kind::Id,    Kind::Id,   Kind::Id,    Kind::Id,   Kind::Id,
    Kind::Id,    Kind::Id,   Kind::Id,   Kind::Koeff, Kind::Id,   Kind::Id,    Kind::Mark, Kind::Id,
    Kind::Id,    Kind::Text, Kind::Text, Kind::Text,  Kind::Text,
};

// The column a header argument lands in: money is kept in ten-thousandths.
QString headerColumn(int i) {
    // The result serves both as the SQL column name and as the argument name in errors, so
    // switching an argument to or from Money also renames its column.
    const QString field = operheader::Fields[i];
    return HeaderKinds[i] == Kind::Money ? field + QStringLiteral("_m4") : field;
}

struct RefInfo {
    int arg;
    const char* table;
    const char* key;
    const char* column; // nullptr: no business column
    const char* label;
};

// Positions are relative to the header; withRefs adds the offset. Arguments that share a table
// still need an entry each, because the check is attached to the argument.
const RefInfo Refs[] = {
    {operheader::arg::Id_CurrencyOper, "Crn_Currency", "Id_Currency", "id_Bsn", "Валюта"},
    {operheader::arg::Id_CurrencySys, "Crn_Currency", "Id_Currency", "id_Bsn", "Валюта"},
    {operheader::arg::id_Repr, "CA_Repr", "id_Repr", "id_business", "Представитель"},
    {operheader::arg::id_Acc, "Acc_Acc", "id_Acc", "id_business", "Счет"},
    {operheader::arg::id_Acc_Ext, "Acc_Acc", "id_Acc", "id_business", "Счет"},
    {operheader::arg::id_Warehouse, "WH_WareHouse", "id_Warehouse", "id_business", "Склад"},
    {operheader::arg::id_Warehouse_Ext, "WH_WareHouse", "id_Warehouse", "id_business", "Склад"},
    {operheader::arg::id_Manufact, "MN_Manufact", "id_Manufact", "id_business", "Производство"},
    {operheader::arg::id_Manufact_Ext, "MN_Manufact", "id_Manufact", "id_business", "Производство"},
    {operheader::arg::id_FormalDistrib, "OP_FormalDistrib", "id_FormalDistrib", "id_business",
     "Формальное распределение"},
    {operheader::arg::id_FuncDistrib, "OP_FuncDistrib", "id_FuncDistrib", "id_business",
     "Функциональное распределение"},
    {operheader::arg::Id_CurrencyInv, "Crn_Currency", "Id_Currency", "id_Bsn", "Валюта"},
    {operheader::arg::id_OperParent, "op_Oper2", "id_Oper", "id_business", "Операция"},
    {operheader::arg::id_DocType, "op_DocType", "id_DocType", nullptr, "Тип документа"},
};

// Positions are counted from 0 in the code and from 1 in the message: position 5 is reported as
// argument 6.
[[noreturn]] void wrongArg(int position, const QString& what) {
    throw ServerFault(QStringLiteral("Неверное значение аргумента %1 (%2)").arg(position + 1).arg(what));
}

Value wholeNumber(const Value& v, int position, const QString& what) {
    if (v.isNull())
        return Value();
    if (!isNumber(v))
        wrongArg(position, what);
    const double d = v.toDouble();
    // The limit 9e15 lies just under 2^53, where a double still holds each whole number exactly,
    // and it keeps the cast below in range. 12.0 passes as 12; 12.5 is refused.
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9e15)
        wrongArg(position, what);
    return Value(static_cast<qint64>(d));
}

Value converted(const Value& v, Kind kind, int position, const QString& what) {
    switch (kind) {
    case Kind::Int:
        return wholeNumber(v, position, what);
    case Kind::Bool:
        // Null becomes 0 here, so a Bool column never receives null; any other number than 0, such
        // as -1, is stored as 1.
        if (v.isNull())
            return Value(0);
        if (!isNumber(v))
            wrongArg(position, what);
        return Value(v.toDouble() != 0 ? 1 : 0);
    case Kind::Id: {
        const Value id = wholeNumber(v, position, what);
        // 0 and negative ids mean no reference, so a later null test on an Id argument catches
        // them too.
        return id.isNull() || id.toInt() <= 0 ? Value() : id;
    }
    case Kind::Money:
        if (v.isNull())
            return Value();
        // A currency value already counts ten-thousandths, so it is taken over without scaling or
        // a detour through double.
        if (v.kind() == Value::Kind::Currency)
            return Value(v.asCurrency().units);
        // Scaling multiplies by 10000, so 9e14 becomes 9e18, still under the qint64 maximum of
        // about 9.22e18.
        if (!isNumber(v) || !std::isfinite(v.toDouble()) || std::fabs(v.toDouble()) > 9e14)
            wrongArg(position, what);
        // Rounds to the nearest unit instead of truncating: 12.34567 is stored as 123457.
        return Value(static_cast<qint64>(std::llround(v.toDouble() * 10000)));
    case Kind::Rate:
        if (v.isNull())
            return Value();
        if (!isNumber(v) || !std::isfinite(v.toDouble()))
            wrongArg(position, what);
        return Value(v.toDouble());
    case Kind::Text:
        if (v.isNull())
            return Value();
        if (v.kind() == Value::Kind::Bytes)
            wrongArg(position, what);
        // Text that is too long is cut without an error.
        return Value(v.toString().left(TextLength));
    case Kind::Mark: {
        const Value m = wholeNumber(v, position, what);
        if (!m.isNull() && m.toInt() != 0 && m.toInt() != -1)
            wrongArg(position, what);
        return Value(m.isNull() ? 0 : m.toInt());
    }
    case Kind::Koeff: {
        const Value k = wholeNumber(v, position, what);
        // Accepts -1, 0, 1 or null; unlike Mark, null stays null.
        if (!k.isNull() && (k.toInt() < -1 || k.toInt() > 1))
            wrongArg(position, what);
        return k;
    }
    }
    return v;
}

// Extra data in the column's type: Dig a number, Str a text, Date a date (a float is an OLE date).
Value extraArgValue(const Value& v, int type, int position) {
    // The two empty states must stay distinct: writeExtra skips an unassigned value but deletes
    // the stored row for null.
    if (v.isUnassigned() || v.isNull())
        return v;
    const QString what = QStringLiteral("доп. данные");
    switch (type) {
    case 1:
        if (!isNumber(v) || !std::isfinite(v.toDouble()))
            wrongArg(position, what);
        return Value(v.toDouble());
    case 2:
        if (v.kind() == Value::Kind::Bytes)
            wrongArg(position, what);
        return Value(v.toString().left(ExtraTextLength));
    default:
        if (v.kind() == Value::Kind::DateTime || v.kind() == Value::Kind::Float)
            return arg::date(v, QStringLiteral("аргумент %1 (%2)").arg(position + 1).arg(what));
        wrongArg(position, what);
    }
}

// A rate of 0 counts as not given, so fillRates replaces it just like null.
bool missingRate(const Value& v) {
    return v.isNull() || v.toDouble() == 0;
}

} // namespace

OperHeaderArgs::OperHeaderArgs(Session& s, const QVector<Value>& args, int offset) {
    // The additional last slot holds VatIn, matching its place at the end of columns().
    m_values.resize(HeaderCount + 1);
    for (int i = 0; i < HeaderCount; ++i)
        m_values[i] = converted(args.value(offset + i), HeaderKinds[i], offset + i, headerColumn(i));
    if (m_values[operheader::arg::OperVid].isNull())
        wrongArg(offset, operheader::field::OperVid);
    m_kind = static_cast<int>(m_values[operheader::arg::OperVid].toInt());
    if (m_values[operheader::arg::id_business].isNull())
        throw ServerFault(fault::noBusiness());
    m_business = m_values[operheader::arg::id_business].toInt();
    // A new operation's creator is the session user (another user's id is refused); a change keeps the
    // stored creator, whoever changes it.
    if (offset == 0)
        m_values[operheader::arg::id_UserCreator] =
            Value(s.checkUserArg(args.value(operheader::arg::id_UserCreator)));
    // With 29 header and 45 extra values, VAT is at index 74 for an add. For an edit it is at 76:
    // one more for the leading argument and one for the visa date, which is skipped here.
    const int tail = offset + HeaderCount + ExtraCount + (offset > 0 ? 1 : 0);
    const Value vat = args.value(tail);
    // A missing VAT flag means 1, whereas Kind::Bool alone would turn null into 0.
    m_values[HeaderCount] =
        vat.isNull() ? Value(1) : converted(vat, Kind::Bool, tail, operheader::field::VatIn);
    m_generated =
        converted(args.value(tail + 1), Kind::Bool, tail + 1, QStringLiteral("generated")).toInt() != 0;
    m_extra.reserve(ExtraCount);
    for (int i = 0; i < ExtraCount; ++i) {
        const int position = offset + HeaderCount + i;
        // An argument beyond the end of the list reads as unassigned, so a shorter call leaves the
        // stored extra data untouched.
        m_extra.append(extraArgValue(args.value(position, Value::unassigned()),
                                     i / operheader::ExtraSlots + 1, position));
    }
}

const QStringList& OperHeaderArgs::columns() {
    static const QStringList names = [] {
        QStringList out;
        for (int i = 0; i < HeaderCount; ++i)
            out << headerColumn(i);
        // Has to stay last, since the constructor puts the VAT flag at index HeaderCount.
        out << QString(operheader::field::VatIn);
        return out;
    }();
    return names;
}

Value OperHeaderArgs::value(const QString& column) const {
    // An unknown column gives index -1, for which QVector::value returns a default Value.
    return m_values.value(columns().indexOf(column));
}

void OperHeaderArgs::set(const QString& column, const Value& v) {
    // The name must be one of columns(), as the index is used directly.
    m_values[columns().indexOf(column)] = v;
}

void OperHeaderArgs::fillRates(Database& db, qint64 moment) {
    const Value bsn(m_business);
    if (missingRate(value(QStringLiteral("RateOper"))))
        set(QStringLiteral("RateOper"),
            Figures::rateAt(db, value(QStringLiteral("Id_CurrencyOper")), bsn, moment));
    const Value sys = value(QStringLiteral("Id_CurrencySys"));
    // Without a system currency there is nothing to look up, so RateSys stays as it is.
    if (!sys.isNull() && missingRate(value(QStringLiteral("RateSys"))))
        set(QStringLiteral("RateSys"), Figures::rateAt(db, sys, bsn, moment));
}

// Compares with the stored row, so it must run before the header update overwrites the old
// currencies.
void OperHeaderArgs::dropRatesOfChangedCurrencies(Database& db, qint64 id) {
    const QVector<Row> stored = db.query(
        QStringLiteral("SELECT Id_CurrencyOper, Id_CurrencySys FROM op_Oper2 WHERE id_Oper = ?"), {id});
    if (stored.isEmpty())
        return;
    const struct {
        const char* currency;
        const char* rate;
        int column;
    } pairs[] = {{"Id_CurrencyOper", "RateOper", 0}, {"Id_CurrencySys", "RateSys", 1}};
    // If currency 1 is stored and 2 arrives, the rate becomes null and fillRates looks up the one
    // for 2. A system currency cleared to null leaves RateSys null.
    for (const auto& p : pairs)
        if (!Value::sameValue(value(QLatin1String(p.currency)), stored.first()[p.column]))
            set(QLatin1String(p.rate), Value());
}

// Works on the stored row alone, not on the values of an object.
void OperHeaderArgs::rateAtMoment(Database& db, qint64 id, qint64 moment) {
    const QVector<Row> op =
        db.query(QStringLiteral("SELECT o.id_business, o.Id_CurrencyOper, o.Id_CurrencySys, "
                                "o.Id_CurrencyInv, b.Id_Currency FROM op_Oper2 o JOIN "
                                "Bsn_Business b ON b.id_business = o.id_business "
                                "WHERE o.id_Oper = ?"),
                 {id});
    if (op.isEmpty())
        return;
    const Row& o = op.first();
    // Overwrites all four rates, including those entered by hand; RateMain comes from the currency
    // of the business.
    db.execute(QStringLiteral("UPDATE op_Oper2 SET RateOper = ?, RateSys = ?, RateInv = ?, RateMain = ? "
                              "WHERE id_Oper = ?"),
               {Figures::rateAt(db, o[1], o[0], moment), Figures::rateAt(db, o[2], o[0], moment),
                Figures::rateAt(db, o[3], o[0], moment), Figures::rateAt(db, o[4], o[0], moment), id});
}

void OperHeaderArgs::writeExtra(Database& db, qint64 id) const {
    for (int i = 0; i < ExtraCount; ++i) {
        const Value& v = m_extra[i];
        if (v.isUnassigned())
            continue;
        // Reverses the flat index: with 15 slots per type, i = 16 gives type 2, number 2.
        const int type = i / operheader::ExtraSlots + 1;
        const int num = i % operheader::ExtraSlots + 1;
        if (v.isNull()) {
            db.execute(
                QStringLiteral("DELETE FROM op_OperExtData WHERE id_Oper = ? AND Type = ? AND NumPrm = ?"),
                {id, type, num});
            continue;
        }
        // Fills the one value column that fits the type and sets the other two to null, on insert
        // and on conflict alike.
        db.execute(
            QStringLiteral("INSERT INTO op_OperExtData (id_Oper, Type, NumPrm, DigVal, StrVal, DateVal) "
                           "VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (id_Oper, Type, NumPrm) DO UPDATE "
                           "SET DigVal = ?4, StrVal = ?5, DateVal = ?6"),
            {id, type, num, type == 1 ? v : Value(), type == 2 ? v : Value(), type == 3 ? v : Value()});
    }
}

Access OperHeaderArgs::withRefs(const Access& access, int offset) {
    Access a = access;
    // Each withRef result replaces the copy, so the checks accumulate while the caller's access
    // stays unchanged. The offset must be the one given to the constructor.
    for (const RefInfo& r : Refs)
        a = a.withRef(offset + r.arg, QString::fromLatin1(r.table), QString::fromLatin1(r.key),
                      QString::fromUtf8(r.label), r.column ? QString::fromLatin1(r.column) : QString(),
                      r.column != nullptr);
    return a;
}

} // namespace ravel::server
