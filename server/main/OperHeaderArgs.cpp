/*
 * Turns the positional arguments of an operation's save call into typed column values, stopping at
 * the first bad one with its position. From offset on come the header arguments, the extra data,
 * one more argument if offset is above zero, then VatIn and the generated flag. The constructor
 * converts them all; afterwards fillRates can supply missing rates and writeExtra stores the extra
 * data under the operation's id. m_values runs parallel to columns(), and value and set find their
 * slot by column name. withRefs describes the same arguments to the access check and needs the
 * same offset as the constructor.
 */
#include "server/main/OperHeaderArgs.h"

#include "server/db/Database.h"
#include "server/main/Access.h"
#include "server/main/FamilyCommon.h"
#include "server/main/Figures.h"
#include "server/main/ServerFault.h"
#include "server/main/Session.h"

#include <cmath>

namespace ravel::server {

namespace {

// Selects the rule in converted: what is accepted, what null becomes, and the form in which the
// value is stored.
enum class Kind { Int, Bool, Id, Money, Rate, Text, Mark, Koeff };

// The place in the Header array is the argument's position counted from offset, so inserting or
// moving an entry also shifts the numbers in Refs and the arguments callers must send.
struct ArgInfo {
    const char* column;
    Kind kind;
};

// The header arguments in their order; the column each one lands in.
const ArgInfo Header[OperHeaderArgs::HeaderCount] = {
    {"OperVid", Kind::Int},       {"id_business", Kind::Id},     {"Correct", Kind::Bool},
    {"OperTypeIn", Kind::Bool},   {"Id_CurrencyOper", Kind::Id}, {"PriceOper_m4", Kind::Money},
    {"RateOper", Kind::Rate},     {"Id_CurrencySys", Kind::Id},  {"SummSys_m4", Kind::Money},
    {"RateSys", Kind::Rate},      {"id_Repr", Kind::Id},         {"id_Acc", Kind::Id},
    {"id_Acc_Ext", Kind::Id},     {"id_Warehouse", Kind::Id},    {"id_Warehouse_Ext", Kind::Id},
    {"id_Manufact", Kind::Id},    {"id_Manufact_Ext", Kind::Id}, {"id_FormalDistrib", Kind::Id},
    {"id_FuncDistrib", Kind::Id}, {"Koeff", Kind::Koeff},        {"Id_CurrencyInv", Kind::Id},
    {"id_OperParent", Kind::Id},  {"OperState", Kind::Mark},     {"id_UserCreator", Kind::Id},
    {"id_DocType", Kind::Id},     {"Imp_PayBasic", Kind::Text},  {"AccInv_PayAssignment", Kind::Text},
    {"Contract", Kind::Text},     {"OpComment", Kind::Text},
};

struct RefInfo {
    // Zero-based index into Header; 13, for example, is id_Warehouse.
    int arg;
    const char* table;
    const char* key;
    const char* column; // nullptr: no business column
    const char* label;
};

const RefInfo Refs[] = {
    {4, "Crn_Currency", "Id_Currency", "id_Bsn", "Валюта"},
    {7, "Crn_Currency", "Id_Currency", "id_Bsn", "Валюта"},
    {10, "CA_Repr", "id_Repr", "id_business", "Представитель"},
    {11, "Acc_Acc", "id_Acc", "id_business", "Счет"},
    {12, "Acc_Acc", "id_Acc", "id_business", "Счет"},
    {13, "WH_WareHouse", "id_Warehouse", "id_business", "Склад"},
    {14, "WH_WareHouse", "id_Warehouse", "id_business", "Склад"},
    {15, "MN_Manufact", "id_Manufact", "id_business", "Производство"},
    {16, "MN_Manufact", "id_Manufact", "id_business", "Производство"},
    {17, "OP_FormalDistrib", "id_FormalDistrib", "id_business", "Формальное распределение"},
    {18, "OP_FuncDistrib", "id_FuncDistrib", "id_business", "Функциональное распределение"},
    {20, "Crn_Currency", "Id_Currency", "id_Bsn", "Валюта"},
    {21, "op_Oper2", "id_Oper", "id_business", "Операция"},
    {24, "op_DocType", "id_DocType", nullptr, "Тип документа"},
};

// Positions are zero-based in the code and one-based in the message, counted over the whole
// argument list including offset. Being noreturn, it can end a branch that would otherwise have to
// return a value, as in extraArgValue.
[[noreturn]] void wrongArg(int position, const QString& what) {
    throw ServerFault(QStringLiteral("Неверное значение аргумента %1 (%2)").arg(position + 1).arg(what));
}

Value wholeNumber(const Value& v, int position, const QString& what) {
    if (v.isNull())
        return Value();
    if (!isNumber(v))
        wrongArg(position, what);
    const double d = v.toDouble();
    // The value passes through a double, which holds whole numbers exactly up to 2^53, about
    // 9.007e15; the limit stays just below that.
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9e15)
        wrongArg(position, what);
    return Value(static_cast<qint64>(d));
}

Value converted(const Value& v, Kind kind, int position, const QString& what) {
    switch (kind) {
    case Kind::Int:
        return wholeNumber(v, position, what);
    case Kind::Bool:
        // A missing flag is stored as 0, not as null, and any nonzero number becomes 1, so -1 is
        // stored as 1.
        if (v.isNull())
            return Value(0);
        if (!isNumber(v))
            wrongArg(position, what);
        return Value(v.toDouble() != 0 ? 1 : 0);
    case Kind::Id: {
        const Value id = wholeNumber(v, position, what);
        // Zero and negative ids mean "none" and become null, so -1 is stored as null and 7 as 7.
        return id.isNull() || id.toInt() <= 0 ? Value() : id;
    }
    case Kind::Money:
        if (v.isNull())
            return Value();
        // Currency already counts in ten-thousandths, so its units are taken as they are, without
        // rounding.
        if (v.kind() == Value::Kind::Currency)
            return Value(v.asCurrency().units);
        // The limit keeps the product below in range: 9e14 times 10000 is 9e18, under the qint64
        // maximum of about 9.22e18.
        if (!isNumber(v) || !std::isfinite(v.toDouble()) || std::fabs(v.toDouble()) > 9e14)
            wrongArg(position, what);
        // Money is stored as a whole number of ten-thousandths: 12.5 becomes 125000.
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
        return Value(v.toString().left(TextLength));
    case Kind::Mark: {
        const Value m = wholeNumber(v, position, what);
        // Only 0 and -1 are accepted, and null is stored as 0.
        if (!m.isNull() && m.toInt() != 0 && m.toInt() != -1)
            wrongArg(position, what);
        return Value(m.isNull() ? 0 : m.toInt());
    }
    case Kind::Koeff: {
        const Value k = wholeNumber(v, position, what);
        // Accepts -1, 0 and 1; null stays null here, unlike for Mark.
        if (!k.isNull() && (k.toInt() < -1 || k.toInt() > 1))
            wrongArg(position, what);
        return k;
    }
    }
    return v;
}

// Extra data in the column's type: Dig a number, Str a text, Date a date (a float is an OLE date).
Value extraArgValue(const Value& v, int type, int position) {
    // The two are passed on unchanged because writeExtra treats them differently: unassigned
    // leaves the stored value alone, null deletes it.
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
        // Dates are kept as milliseconds whichever form they arrive in; whole numbers and text are
        // refused.
        if (v.kind() == Value::Kind::DateTime)
            return Value(v.asDateTime().ms);
        if (v.kind() == Value::Kind::Float && std::isfinite(v.asFloat()))
            return Value(DateTime::fromOle(v.asFloat()).ms);
        wrongArg(position, what);
    }
}

bool missingRate(const Value& v) {
    return v.isNull() || v.toDouble() == 0;
}

} // namespace

OperHeaderArgs::OperHeaderArgs(Session& s, const QVector<Value>& args, int offset) {
    // One slot more than the header arguments: the last, at index HeaderCount, holds VatIn, which
    // arrives after the extra data.
    m_values.resize(HeaderCount + 1);
    for (int i = 0; i < HeaderCount; ++i)
        m_values[i] = converted(args.value(offset + i), Header[i].kind, offset + i,
                                QString::fromLatin1(Header[i].column));
    if (m_values[0].isNull())
        wrongArg(offset, QStringLiteral("OperVid"));
    m_kind = static_cast<int>(m_values[0].toInt());
    // The Id rule has already turned zero and negative values into null, so those are refused here
    // too.
    if (m_values[1].isNull())
        throw ServerFault(QStringLiteral("Не указан бизнес"));
    m_business = m_values[1].toInt();
    // A new operation's creator is the session user (another user's id is refused); a change keeps the
    // stored creator, whoever changes it.
    if (offset == 0) {
        // The column index serves as the argument index too, which holds only because offset is 0
        // in this branch.
        const int creator = columns().indexOf(QStringLiteral("id_UserCreator"));
        m_values[creator] = Value(s.checkUserArg(args.value(creator)));
    }
    // A call with a nonzero offset has one more argument between the extra data and VatIn, which
    // is skipped here.
    const int tail = offset + HeaderCount + ExtraCount + (offset > 0 ? 1 : 0);
    const Value vat = args.value(tail);
    // An absent or null VatIn counts as 1, whereas the plain Bool rule would give 0.
    m_values[HeaderCount] =
        vat.isNull() ? Value(1) : converted(vat, Kind::Bool, tail, QStringLiteral("VatIn"));
    m_generated =
        converted(args.value(tail + 1), Kind::Bool, tail + 1, QStringLiteral("generated")).toInt() != 0;
    m_extra.reserve(ExtraCount);
    for (int i = 0; i < ExtraCount; ++i) {
        const int position = offset + HeaderCount + i;
        // A missing argument becomes unassigned rather than null, so a shorter call does not
        // delete stored extra data. Each type has 15 slots: i = 17 is type 2, a text.
        m_extra.append(extraArgValue(args.value(position, Value::unassigned()), i / 15 + 1, position));
    }
}

const QStringList& OperHeaderArgs::columns() {
    static const QStringList names = [] {
        QStringList out;
        for (const ArgInfo& a : Header)
            out << QString::fromLatin1(a.column);
        // Must stay last, to match the slot the constructor reserves for it.
        out << QStringLiteral("VatIn");
        return out;
    }();
    return names;
}

Value OperHeaderArgs::value(const QString& column) const {
    // An unknown name gives index -1 and so a default Value. The comparison is case-sensitive:
    // "Id_CurrencyOper" and "id_business" must be spelled as in Header.
    return m_values.value(columns().indexOf(column));
}

void OperHeaderArgs::set(const QString& column, const Value& v) {
    // The column must be one of columns(), as there is no fallback for index -1 here. The value is
    // stored without going through converted.
    m_values[columns().indexOf(column)] = v;
}

void OperHeaderArgs::fillRates(Database& db, qint64 moment) {
    const Value bsn(m_business);
    // A rate of zero counts as missing; a nonzero rate from the caller is kept.
    if (missingRate(value(QStringLiteral("RateOper"))))
        set(QStringLiteral("RateOper"),
            Figures::rateAt(db, value(QStringLiteral("Id_CurrencyOper")), bsn, moment));
    const Value sys = value(QStringLiteral("Id_CurrencySys"));
    // Without a system currency RateSys stays as it came, while RateOper above is looked up even
    // if its currency is null.
    if (!sys.isNull() && missingRate(value(QStringLiteral("RateSys"))))
        set(QStringLiteral("RateSys"), Figures::rateAt(db, sys, bsn, moment));
}

void OperHeaderArgs::writeExtra(Database& db, qint64 id) const {
    for (int i = 0; i < ExtraCount; ++i) {
        const Value& v = m_extra[i];
        if (v.isUnassigned())
            continue;
        // Must split the slots the way the constructor does, or values would land under the wrong
        // type: i = 17 gives type 2, number 3.
        const int type = i / 15 + 1;
        const int num = i % 15 + 1;
        if (v.isNull()) {
            db.execute(
                QStringLiteral("DELETE FROM op_OperExtData WHERE id_Oper = ? AND Type = ? AND NumPrm = ?"),
                {id, type, num});
            continue;
        }
        // Only the column of the slot's type gets a value; the other two are set to null, on
        // update as well.
        db.execute(
            QStringLiteral("INSERT INTO op_OperExtData (id_Oper, Type, NumPrm, DigVal, StrVal, DateVal) "
                           "VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (id_Oper, Type, NumPrm) DO UPDATE "
                           "SET DigVal = ?4, StrVal = ?5, DateVal = ?6"),
            {id, type, num, type == 1 ? v : Value(), type == 2 ? v : Value(), type == 3 ? v : Value()});
    }
}

Access OperHeaderArgs::withRefs(const Access& access, int offset) {
    Access a = access;
    // Each withRef returns an extended Access, so the result is assigned back and the caller's
    // object stays unchanged. A reference without a business column, such as the document type,
    // passes an empty name and false.
    for (const RefInfo& r : Refs)
        a = a.withRef(offset + r.arg, QString::fromLatin1(r.table), QString::fromLatin1(r.key),
                      QString::fromUtf8(r.label), r.column ? QString::fromLatin1(r.column) : QString(),
                      r.column != nullptr);
    return a;
}

} // namespace ravel::server
