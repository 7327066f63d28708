/*
 * Registers the providers and methods that read and edit autoposting conditions (AP_Obj), their
 * filter rows (AP_Cond), their templates (AP_ObjItem) and the sums, fields and ware lines of a
 * template. Reads pass through keptProvider, which empties the key when the user may not see the
 * row. Method calls first meet the access rule given at registration, which finds the business
 * from the row or argument concerned, and then a handler that checks its arguments and answers
 * Failed for a bad one. Filter rows and template fields are saved as one clear call followed by
 * one add call per row, in that order.
 */
#include "server/main/autoposting/ApFamily.h"

#include "common/Funcs.h"
#include "common/Names.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/access/RightsGuard.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/ArgValue.h"
#include "server/main/service/packets/PacketRow.h"
#include "server/main/service/packets/PacketWriter.h"
#include "server/main/service/packets/SentNumber.h"

#include <charconv>
#include <cmath>

namespace ravel::server {

namespace {

// The one right that reads ask for through keepsConditions and writes through Access::write, so
// whoever can open a condition's data is also the one who can change it.
constexpr int ApFunc = func::WaresArchiving;
constexpr int CondNameLength = 50;
constexpr int CondTextLength = 1000;
constexpr int TemplateNameLength = 255;
constexpr int CondValueLength = 255;
constexpr int FormulaTextLength = 1000;
constexpr int SignLength = 3;
constexpr int ApSumCode = 5;
constexpr int ApOffsetSumCode = 11;
// Extra-data codes are stored negated, as -(base + n) with n from 1 to 15: the numbers are -257 to
// -271, the texts -513 to -527 and the dates -769 to -783.
constexpr int ApExtraNumber = 256;
constexpr int ApExtraText = 512;
constexpr int ApExtraDate = 768;
constexpr int ApExtraSlots = 15;
// These two operators are the only ones with a second value. ApOutside is also the upper limit
// condAdd accepts, so a new operator above it needs that check changed.
constexpr int ApBetween = 6;
constexpr int ApOutside = 7;

const QString CondTable = QStringLiteral("AP_Obj");
const QString CondKey = QStringLiteral("id_AP_Obj");

// Gives null when the condition does not exist, which keepsConditions takes as no right. Deleted
// is not tested, so a condition marked deleted still resolves to its business.
Value conditionBusiness(Session& s, const Value& cond) {
    return s.db().scalar(QStringLiteral("SELECT id_business FROM AP_Obj WHERE id_AP_Obj = ?"),
                         {arg::idOrNull(cond)});
}

// A template row holds no business of its own; it is that of the condition it hangs on, so a
// template whose condition row is gone gives null.
Value templateBusiness(Session& s, const Value& item) {
    return s.db().scalar(QStringLiteral("SELECT o.id_business FROM AP_ObjItem i JOIN AP_Obj o ON "
                                        "o.id_AP_Obj = i.id_AP_Obj WHERE i.id_ObjItem = ?"),
                         {arg::idOrNull(item)});
}

// Serves statements whose argument list is put together at run time. Values are bound by position,
// so args must follow the order of the question marks in sql.
void executeWith(Database& db, const QString& sql, const Row& args) {
    Statement st = db.prepare(sql);
    st.bindAll(args);
    st.exec();
}

// The null test comes first, so an unknown row never reaches the rights check, and the caller
// can't tell it from a row the user has no right to.
bool keepsConditions(Session& s, const Value& business) {
    return !business.isNull() && RightsGuard::requireRight(s, {ApFunc}, business);
}

// A provider over one condition or template: its rows only for a user holding right 10 in its business;
// anyone else (and a key of no row, -1 for a new one) gets the fields alone.
ProviderDef keptProvider(const QString& name, const QVector<SqlField>& fields, const QString& sql,
                         const QString& param, Value (*businessOf)(Session&, const Value&)) {
    ProviderDef def = sqlProvider(name, fields, sql);
    // The plain open is copied into the lambda before def.open is replaced; the wrapper therefore
    // ends in the query itself and not in a call of its own.
    def.open = [inner = def.open, param, businessOf](Session& s, Params& params, RowSink& sink) {
        if (!keepsConditions(s, businessOf(s, paramValue(params, param)))) {
            // With a null key the WHERE clause compares with NULL, which matches no row. The query
            // still runs, and that is how the client gets its field list without an error.
            for (Param& p : params)
                if (p.name.compare(param, Qt::CaseInsensitive) == 0)
                    p.value = Value();
        }
        inner(s, params, sink);
    };
    return def;
}

// The codes the condition editor writes: the two sums, the carried codes and the extra-data fields. A save
// clears only these, so rows of other codes (set by another tool) stay.
bool editorCode(qint64 code) {
    // This list has to agree with the DELETE in condClear. A code accepted here but not cleared
    // there would gain one more row with each save.
    if (code == ApSumCode || code == ApOffsetSumCode || (code >= 21 && code <= 24))
        return true;
    // For -513, n is 513, above 512 and not above 527, so the code is accepted. -512 and -528 fall
    // into the gaps between the blocks and are refused.
    const qint64 n = -code;
    for (int base : {ApExtraNumber, ApExtraText, ApExtraDate})
        if (n > base && n <= base + ApExtraSlots)
            return true;
    return false;
}

// Codes whose value has to read as a number and is stored in the form storedNumber gives. The text
// block, -513 to -527, and codes 21 to 24 are not among them.
bool numberCode(qint64 code) {
    return code == ApSumCode || code == ApOffsetSumCode ||
           (-code > ApExtraNumber && -code <= ApExtraNumber + ApExtraSlots);
}

// Shares no code with numberCode, so the order in which conditionValue asks the two does not
// matter.
bool dateCode(qint64 code) {
    return -code > ApExtraDate && -code <= ApExtraDate + ApExtraSlots;
}

// A number's stored text: QString::number(v, 'g', 15). Where v's shortest digits that read back as v are
// 15 at most and 'g' writes it without an exponent (the most a condition holds), they are placed straight,
// which is the same text: 15 digits of a double are exact, so rounding to them keeps the shortest ones.
QString storedNumber(double v) {
    // The shortest scientific form of a double takes at most 24 characters, as in
    // -2.2250738585072014e-308, so the buffer has room to spare.
    char sci[32];
    const auto [end, ec] = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific);
    if (ec != std::errc() || v == 0)
        return QString::number(v, 'g', 15);
    // Collects the digits without sign and point: 1234.5 comes as 1.2345e+03, which leaves the
    // digits 12345, n = 5 and, further down, exp = 3.
    const char* p = sci;
    const bool negative = *p == '-';
    p += negative ? 1 : 0;
    char digits[15];
    int n = 0;
    for (; p < end && *p != 'e'; ++p) {
        if (*p == '.')
            continue;
        // A sixteenth digit means the value really has to be rounded, which is left to Qt. 0.1 +
        // 0.2 comes as 3.0000000000000004e-01 and ends up as 0.3.
        if (n == 15)
            return QString::number(v, 'g', 15);
        digits[n++] = *p;
    }
    int exp = 0;
    // Here p stands on the 'e'. std::from_chars accepts a minus but not a plus, so a plus is
    // stepped over. Exponents below -4 or from 15 up are those 'g' with precision 15 writes in
    // exponent form, so they go to Qt as well.
    if (p + 2 > end || std::from_chars(p + (p[1] == '+' ? 2 : 1), end, exp).ec != std::errc() || exp < -4 ||
        exp >= 15)
        return QString::number(v, 'g', 15);
    // The longest text placed here has 21 characters: a minus, "0.", three zeros and 15 digits.
    // Widening the exponent range above would need this size looked at again.
    char16_t out[40];
    int k = 0;
    if (negative)
        out[k++] = u'-';
    if (exp < 0) {
        out[k++] = u'0';
        out[k++] = u'.';
        // One zero for each place between the point and the first digit: 0.00125 is 1.25e-03, so
        // two zeros are written and then 125.
        for (int z = -1; z > exp; --z)
            out[k++] = u'0';
        for (int i = 0; i < n; ++i)
            out[k++] = char16_t(digits[i]);
    } else {
        // The first exp + 1 places are the whole part, filled up with zeros when the digits run
        // out: 1500 has the digits 15 and exp 3, which gives 1500.
        for (int i = 0; i <= exp; ++i)
            out[k++] = i < n ? char16_t(digits[i]) : u'0';
        // Digits left over are the fraction. With 12345 and exp 3 the whole part took 1234, so
        // ".5" follows; without leftovers no point is written.
        if (n > exp + 1) {
            out[k++] = u'.';
            for (int i = exp + 1; i < n; ++i)
                out[k++] = char16_t(digits[i]);
        }
    }
    // The buffer has no terminating zero, so the length must be passed. QString copies the
    // characters, which lets out be a local array.
    return QString(reinterpret_cast<const QChar*>(out), k);
}

// A value of a condition row as the generation run compares it: a number as its shortest text with a point,
// a date as stored milliseconds, a text as sent. Status Invalid when it is none of these.
bool conditionValue(qint64 code, const Value& sent, Value* out) {
    *out = Value();
    // A null or blank value is accepted for any code and leaves *out null. Whether a row with
    // nothing in it gets stored is decided by condAdd.
    if (sent.isNull() || (sent.kind() == Value::Kind::String && sent.toString().trimmed().isEmpty()))
        return true;
    if (numberCode(code)) {
        double v = 0;
        // Infinity and NaN are refused even if they were read as numbers, since neither has a
        // digit form to store.
        if (SentNumber::floatOf(sent, &v) != SentNumber::Status::Number || !std::isfinite(v))
            return false;
        *out = storedNumber(v);
        return true;
    }
    if (dateCode(code)) {
        // Milliseconds go in as decimal text because V_Str is a text column shared by numbers,
        // dates and plain texts; the code of the row tells how to read it.
        const Value ms = arg::date(sent, QStringLiteral("Значение условия"));
        *out = ms.isNull() ? Value() : Value(QString::number(ms.toInt()));
        return true;
    }
    *out = arg::cut(sent.toString(), CondValueLength);
    return true;
}

// "AP_ObjEdit" (26 arguments, see the registration): the condition's id, or -1. The creator is the session
// user; another user's id in the seventh argument is refused, and so is a move to another business.
Value condEdit(Session& s, QVector<Value>& args) {
    // Read only: the arguments stay shared with the answer's echo of them.
    const QVector<Value>& a = args;
    // A null id means a new condition. So does a number not above zero, because the code below
    // asks only whether id > 0.
    qint64 id = -1;
    if (!a[0].isNull() && SentNumber::wholeOf(a[0], &id) != SentNumber::Status::Number)
        return Failed;
    // The creator is checked but not taken from the argument: a new row gets the session user, and
    // the update leaves id_User alone. Someone editing another user's condition has to send null
    // or their own id here.
    if (!a[6].isNull() && a[6].toInt() != s.userId())
        return Failed;
    const QString name = arg::text(a[5], CondNameLength);
    if (name.isEmpty())
        return Failed;
    Database& db = s.db();
    Value business = arg::idOrNull(a[1]);
    if (id > 0) {
        // For an existing condition the stored business counts. A null one in the call is filled
        // in from the row, a different one is refused, and a condition marked deleted is treated
        // as absent.
        const Value stored = db.scalar(
            QStringLiteral("SELECT id_business FROM AP_Obj WHERE id_AP_Obj = ? AND Deleted = 0"), {id});
        if (stored.isNull() || (!business.isNull() && stored.toInt() != business.toInt()))
            return Failed;
        business = stored;
    }
    // Only a new condition can get here without a business, as an update has just taken the stored
    // one.
    if (business.isNull())
        return Failed;
    const Value kind = arg::idOrNull(a[2]);
    // Kind is optional for a condition but must be 1, 2 or 4 if given. itemEdit uses the same set
    // and insists on a value.
    if (!kind.isNull() && kind.toInt() != 1 && kind.toInt() != 2 && kind.toInt() != 4)
        return Failed;
    const Value koeff = a[18].isNull() ? Value() : Value(a[18].toInt());
    // A coefficient is -1, 0, 1 or unset; null is kept apart from 0.
    if (!koeff.isNull() && (koeff.toInt() < -1 || koeff.toInt() > 1))
        return Failed;
    // Keeps three states: unset, 0 and 1. Turning null into 0 would make "not specified" look like
    // "no", and dsAPList shows the two differently.
    auto optFlag = [](const Value& v) { return v.isNull() ? Value() : Value(arg::flag(v) ? 1 : 0); };
    // The values must stand in the order of the columns in set, which is not quite the order of
    // the arguments: argument 6, the creator, is left out. Together they are 24 values for 24
    // columns; adding one means changing both places.
    QVector<Value> cols{business, kind,          optFlag(a[3]),       optFlag(a[4]),
                        name,     optFlag(a[7]), arg::idOrNull(a[8]), arg::idOrNull(a[9])};
    // Arguments 10 to 17 are the account, warehouse and manufacture ids, the same three for the
    // _Ext columns, then id_Repr and id_ContrAgent.
    for (int i = 10; i <= 17; ++i)
        cols << arg::idOrNull(a[i]);
    cols << koeff << arg::idOrNull(a[19]) << arg::idOrNull(a[20]);
    for (int i = 21; i <= 24; ++i)
        cols << arg::textOrNull(a[i], CondTextLength);
    cols << arg::idOrNull(a[25]);
    const QString set = QStringLiteral(
        "id_business = ?, OperVid = ?, OperTypeIn = ?, Correct = ?, Name = ?, AutoGen = ?, "
        "Id_CurrencyOper = ?, Id_CurrencySys = ?, id_Acc = ?, id_Warehouse = ?, id_Manufact = ?, "
        "id_Acc_Ext = ?, id_Warehouse_Ext = ?, id_Manufact_Ext = ?, id_Repr = ?, id_ContrAgent = ?, "
        "Koeff = ?, id_FormalDistrib = ?, id_FuncDistrib = ?, OpComment = ?, Imp_PayBasic = ?, "
        "AccInv_PayAssignment = ?, Contract = ?, id_Goods = ?");
    // The row was found above, so the update answers the id without looking at the number of
    // changed rows.
    if (id > 0) {
        executeWith(db, QStringLiteral("UPDATE AP_Obj SET ") + set + QStringLiteral(" WHERE id_AP_Obj = ?"),
                    cols + QVector<Value>{id});
        return id;
    }
    // The columns of set, in its order, then the creator and the date.
    QString columns = set;
    // Removing " = ?" turns the SET text into a bare column list. Both statements thus come from
    // one text, and their columns can't differ in number or order.
    columns.remove(QStringLiteral(" = ?"));
    // The repeated part gives 24 placeholders, each with its comma, and the text adds two for the
    // creator and the date: 26 for 26 values. The creation date is written only here, so updates
    // keep it.
    executeWith(db,
                QStringLiteral("INSERT INTO AP_Obj (%1, id_User, DateCreateAP) VALUES (%2?, ?)")
                    .arg(columns, QStringLiteral("?, ").repeated(cols.size())),
                cols + QVector<Value>{s.userId(), now()});
    return db.lastInsertId();
}

// "AP_ObjDel" (id): marks the condition deleted, so its templates stop generating; 1, or -1 for none.
Value condDel(Session& s, QVector<Value>& a) {
    // Testing Deleted = 0 makes a second deletion change no row and so answer Failed. The filter
    // rows and templates stay in their tables.
    s.db().execute(QStringLiteral("UPDATE AP_Obj SET Deleted = 1 WHERE id_AP_Obj = ? AND Deleted = 0"),
                   {arg::idOrNull(a[0])});
    return s.db().changes() > 0 ? Value(1) : Failed;
}

// "AP_CondClear" (id): the rows of the codes the editor writes; 1.
Value condClear(Session& s, QVector<Value>& args) {
    const QVector<Value>& a = args;
    // One statement over the condition's rows: the codes of editorCode, spelled in SQL.
    static const QString sql =
        QStringLiteral(
            "DELETE FROM AP_Cond WHERE id_AP_Obj = ? AND (ExtID IN (%1, %2) OR ExtID BETWEEN 21 AND 24 "
            "OR (-ExtID % 256 BETWEEN 1 AND %3 AND -ExtID / 256 BETWEEN 1 AND 3))")
            .arg(ApSumCode)
            .arg(ApOffsetSumCode)
            .arg(ApExtraSlots);
    // In the SQL, the quotient 1 to 3 stands for the bases 256, 512 and 768, and the remainder for
    // the field. Code -513 gives 2 and 1, so its row goes; -512 leaves remainder 0 and stays.
    s.db().execute(sql, {arg::idOrNull(a[0])});
    // Finding nothing to delete is no failure, so a save can begin with this call even for a
    // condition that has no rows yet.
    return Value(1);
}

// "AP_CondAdd" (id, code, operator, value, second value): one row; -1 for a code the editor does not
// write, an operator outside 0..7, or a value that is not of its code's kind (a number for the sums and the
// number fields). Only "between" and "outside" keep a second value. A stored row answers 1, so that the rows
// of a save can be sent in one batch that stops at the first refusal.
Value condAdd(Session& s, QVector<Value>& args) {
    // Read only: a batch's rows are not copied for the echo of their arguments.
    const QVector<Value>& a = args;
    qint64 code = 0;
    qint64 op = 0;
    // Unlike the operator, the code is required: anything that doesn't read as a whole number is
    // refused together with the unknown codes.
    if (SentNumber::wholeOf(a[1], &code) != SentNumber::Status::Number || !editorCode(code))
        return Failed;
    // A null operator stands for 0. The range is checked for all codes, including those for which
    // the operator is dropped just below.
    if (!a[2].isNull() &&
        (SentNumber::wholeOf(a[2], &op) != SentNumber::Status::Number || op < 0 || op > ApOutside))
        return Failed;
    // Only the two sums keep an operator; for other codes 0 is stored, whatever valid operator was
    // sent.
    const bool sum = code == ApSumCode || code == ApOffsetSumCode;
    if (!sum)
        op = 0;
    Value first;
    Value second;
    if (!conditionValue(code, a[3], &first))
        return Failed;
    // The second value is read only for operators 6 and 7. Code 5 with operator 6, "100" and "500"
    // stores both texts; with operator 2 the "500" is not even checked, so a malformed one does no
    // harm.
    if (sum && (op == ApBetween || op == ApOutside) && !conditionValue(code, a[4], &second))
        return Failed;
    // With nothing to compare no row is written, but the answer is still 1, so an empty field does
    // not stop the batch. A sum with just one of its two bounds is stored with the other null.
    if (first.isNull() && second.isNull())
        return Value(1);
    Database& db = s.db();
    db.execute(QStringLiteral("INSERT INTO AP_Cond (id_AP_Obj, ExtID, APCond, V_Str, V_Str2) "
                              "VALUES (?, ?, ?, ?, ?)"),
               {arg::idOrNull(a[0]), code, op, first, second});
    return Value(1);
}

// "AP_ObjItemEdit" (id, condition, kind, incoming, correction, name): the template's id, or -1. A new one
// goes last in its condition's order.
Value itemEdit(Session& s, QVector<Value>& a) {
    // As in condEdit, null and numbers not above zero lead to a new template.
    qint64 id = -1;
    if (!a[0].isNull() && SentNumber::wholeOf(a[0], &id) != SentNumber::Status::Number)
        return Failed;
    const Value cond = arg::idOrNull(a[1]);
    const Value kind = arg::idOrNull(a[2]);
    // A template has to state its kind and direction, which a condition may leave open. The
    // correction flag may be null and goes through arg::flag.
    if (kind.isNull() || (kind.toInt() != 1 && kind.toInt() != 2 && kind.toInt() != 4) || a[3].isNull())
        return Failed;
    Database& db = s.db();
    // The target condition must exist and not be marked deleted. A null condition id is caught
    // here too, since a comparison with NULL finds no row.
    if (db.scalar(QStringLiteral("SELECT 1 FROM AP_Obj WHERE id_AP_Obj = ? AND Deleted = 0"), {cond})
            .isNull())
        return Failed;
    // Both statements below name these five columns in the same order and append one more value:
    // the update its key, the insert the condition for its subquery.
    const QVector<Value> cols{cond, kind, Value(arg::flag(a[3]) ? 1 : 0), Value(arg::flag(a[4]) ? 1 : 0),
                              arg::text(a[5], TemplateNameLength)};
    if (id > 0) {
        // The condition is among the updated columns, so this can move a template to another
        // condition. OrdNum is not touched: the template arrives there with the number it had.
        executeWith(db,
                    QStringLiteral("UPDATE AP_ObjItem SET id_AP_Obj = ?, OperVid = ?, OperTypeIn = ?, "
                                   "Correct = ?, OpName = ? WHERE id_ObjItem = ?"),
                    cols + QVector<Value>{id});
        // No existence check was made for the template itself, so an unknown id shows up here as
        // no changed row.
        return db.changes() > 0 ? Value(id) : Failed;
    }
    // COALESCE covers a condition without templates: -1 + 1 puts the first at 0. After templates
    // at 0, 1 and 2 the next gets 3.
    executeWith(db,
                QStringLiteral("INSERT INTO AP_ObjItem (id_AP_Obj, OperVid, OperTypeIn, Correct, OpName, "
                               "OrdNum) VALUES (?, ?, ?, ?, ?, (SELECT COALESCE(MAX(OrdNum), -1) + 1 FROM "
                               "AP_ObjItem WHERE id_AP_Obj = ?))"),
                cols + QVector<Value>{cond});
    return db.lastInsertId();
}

// "AP_ObjItemDel" (id): the template with its sums, fields and ware lines; 1, or -1 for none.
Value itemDel(Session& s, QVector<Value>& a) {
    Database& db = s.db();
    const Value id = arg::idOrNull(a[0]);
    // The dependent rows go first and the template last, because the answer is read from
    // changes(), which has to speak of the AP_ObjItem row. Table names can't be bound as
    // parameters, so they are put into the text from this fixed list.
    for (const char* table : {"AP_ObjItemSumm", "AP_Oper", "AP_Goods"})
        db.execute(QStringLiteral("DELETE FROM %1 WHERE id_ObjItem = ?").arg(QLatin1String(table)), {id});
    db.execute(QStringLiteral("DELETE FROM AP_ObjItem WHERE id_ObjItem = ?"), {id});
    return db.changes() > 0 ? Value(1) : Failed;
}

// Reads a number that may be left out: null or blank gives null and counts as valid. On a bad
// value *ok becomes false and is never set back to true, so a caller starts with true, reads
// several values and tests once.
Value optNumber(const Value& v, bool* ok) {
    if (v.isNull() || (v.kind() == Value::Kind::String && v.toString().trimmed().isEmpty()))
        return Value();
    double d = 0;
    if (SentNumber::floatOf(v, &d) != SentNumber::Status::Number || !std::isfinite(d)) {
        *ok = false;
        return Value();
    }
    return d;
}

// "AP_ObjItemSummAdd" (20 arguments, see the registration): stores the template's sum or offset sum in
// place of the one it had; answers its id (also put into the first argument), or -1 for a number that is
// none or a formula kind outside the known ones.
Value summAdd(Session& s, QVector<Value>& a) {
    const Value item = arg::idOrNull(a[1]);
    if (item.isNull())
        return Failed;
    bool ok = true;
    // All numbers are read before anything is deleted, so a refused call leaves the stored sum as
    // it was.
    const Value koeff = optNumber(a[5], &ok);
    const Value addend = optNumber(a[6], &ok);
    const Value koeff2 = optNumber(a[8], &ok);
    const Value koeff3 = optNumber(a[10], &ok);
    const Value constK = optNumber(a[19], &ok);
    qint64 formType = 0;
    // A null formula kind stays 0, the first of the accepted kinds. A bad one shares the ok flag
    // with the numbers above.
    if (!a[4].isNull() && SentNumber::wholeOf(a[4], &formType) != SentNumber::Status::Number)
        ok = false;
    static const QList<qint64> FormTypes{0, 1, 2, 3, 4, 10, 20};
    if (!ok || !FormTypes.contains(formType))
        return Failed;
    const bool isSys = arg::flag(a[2]);
    Database& db = s.db();
    // A template has one row for each value of isSys. Deleting by both columns replaces only the
    // row being saved and leaves its counterpart alone.
    db.execute(QStringLiteral("DELETE FROM AP_ObjItemSumm WHERE id_ObjItem = ? AND isSys = ?"),
               {item, isSys ? 1 : 0});
    // These two keep null as null: a sign is limited to the three characters its provider field
    // has, and a whole number is not turned into 0 when unset.
    auto sign = [](const Value& v) { return arg::textOrNull(v, SignLength); };
    auto whole = [](const Value& v) { return v.isNull() ? Value() : Value(v.toInt()); };
    // Values are bound in the order of the 19 columns. The addend is the one number that goes
    // through m4, because its column Summ_B_m4 is handed out by dsAPSumm as the Currency field
    // Summ_B.
    db.execute(
        QStringLiteral("INSERT INTO AP_ObjItemSumm (id_ObjItem, isSys, Summ_Type, Summ_FormType, Summ_Koeff, "
                       "Summ_B_m4, Summ_Znak, Summ_Koeff2, Summ_Znak2, Summ_Koeff3, Summ_Znak3, inPercent, "
                       "id_Currency, Currency_Type, Summ_Formulas, Summ_UseSys, id_CnstItem, ZnakCnstItem, "
                       "K_CnstItem) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {item, isSys ? 1 : 0, whole(a[3]), formType, koeff, m4(addend), sign(a[7]), koeff2, sign(a[9]),
         koeff3, sign(a[11]), arg::flag(a[12]) ? 1 : 0, arg::idOrNull(a[13]), whole(a[14]),
         arg::textOrNull(a[15], FormulaTextLength), arg::flag(a[16]) ? 1 : 0, arg::idOrNull(a[17]),
         sign(a[18]), constK});
    // The insert makes a fresh row, so an id the client held for the replaced sum is out of date.
    // This is why the handler writes to its arguments and does not take the const view that
    // condEdit and condAdd use.
    a[0] = db.lastInsertId();
    return a[0];
}

// "AP_OperClear" (template): its fields; 1.
Value operClear(Session& s, QVector<Value>& a) {
    // Goes by template alone, unlike condClear: fields of any code are removed, so the client has
    // to send the full set again with AP_OperAdd.
    s.db().execute(QStringLiteral("DELETE FROM AP_Oper WHERE id_ObjItem = ?"), {arg::idOrNull(a[0])});
    return Value(1);
}

// "AP_OperAdd" (code, template, mode, text value, number value): one field; -1 for a code templates do
// not keep (the sums, the read-only object codes) or a number field whose value is no number. A number
// field keeps its value as a number text with a point, whatever separator it came with. A stored field
// answers 1, as a stored condition row does.
Value operAdd(Session& s, QVector<Value>& a) {
    qint64 code = 0;
    qint64 mode = 0;
    // Refuses 5, 11 to 13 and anything from 10000 up; 21, for example, passes. The other codes are
    // taken as they come, without the closed list that editorCode applies to conditions. A null
    // mode is stored as 0.
    if (SentNumber::wholeOf(a[0], &code) != SentNumber::Status::Number || code == ApSumCode ||
        (code >= ApOffsetSumCode && code <= 13) || code >= 10000 ||
        (!a[2].isNull() && SentNumber::wholeOf(a[2], &mode) != SentNumber::Status::Number))
        return Failed;
    Value text;
    if (!a[3].isNull()) {
        // The number block of the extra data, -257 to -271. numberCode would also name the two
        // sums, but those were refused above.
        const bool number = -code > ApExtraNumber && -code <= ApExtraNumber + ApExtraSlots;
        if (number) {
            QString sent = a[3].toString().trimmed();
            // A decimal comma becomes a point before parsing: "12,50" reads as 12.5 and is stored
            // as "12.5", so the same number has one text whatever the client's locale.
            sent.replace(QLatin1Char(','), QLatin1Char('.'));
            double v = 0;
            if (SentNumber::floatOf(Value(sent), &v) != SentNumber::Status::Number || !std::isfinite(v))
                return Failed;
            text = storedNumber(v);
        } else if (a[3].kind() == Value::Kind::Boolean) {
            // A boolean is written as 1 or 0, so the stored text does not depend on how a boolean
            // turns into a string.
            text = QString::number(a[3].toBool() ? 1 : 0);
        } else {
            text = arg::textOrNull(a[3], CondValueLength);
        }
    }
    bool ok = true;
    // V1 is independent of V_Str and is checked for any code. Both may be null and the field is
    // still stored, whereas condAdd skips a row without values.
    const Value number = optNumber(a[4], &ok);
    if (!ok)
        return Failed;
    Database& db = s.db();
    db.execute(QStringLiteral("INSERT INTO AP_Oper (id_ObjItem, ExtID, ParamType, V_Str, V1) "
                              "VALUES (?, ?, ?, ?, ?)"),
               {arg::idOrNull(a[1]), code, mode, text, number});
    return Value(1);
}

// "APOperSort" (template, position): its place in its condition's order; 1, or -1 for none.
Value operSort(Session& s, QVector<Value>& a) {
    qint64 pos = 0;
    if (SentNumber::wholeOf(a[1], &pos) != SentNumber::Status::Number)
        return Failed;
    // Only this template is changed; its neighbours are not renumbered, so a new order takes one
    // call for each template that moves. Equal positions are no trouble, as dsAPOIList then sorts
    // by id_ObjItem.
    s.db().execute(QStringLiteral("UPDATE AP_ObjItem SET OrdNum = ? WHERE id_ObjItem = ?"),
                   {pos, arg::idOrNull(a[0])});
    return s.db().changes() > 0 ? Value(1) : Failed;
}

// Gives the access check the business of the condition named in the call and, for a stored
// template, the one it belongs to now, so a move is judged on both ends. A new template yields
// only the first.
QVector<Value> templateAndCondition(Session& s, const QVector<Value>& a) {
    QVector<Value> out{conditionBusiness(s, a[1])};
    const Value stored = templateBusiness(s, a[0]);
    if (!stored.isNull())
        out << stored;
    return out;
}

// The index i tells where the method keeps its template id: argument 0 for deleting, clearing and
// sorting, argument 1 for adding a sum or a field.
QVector<Value> templateOf(int i, Session& s, const QVector<Value>& a) {
    return {templateBusiness(s, a[i])};
}

// Builds the one provider here that also takes edits: keptProvider supplies the reading side, and
// a packet writer over AP_Goods is attached for the changes.
ProviderDef waresProvider() {
    // The order follows the SELECT below column by column. Names would not match them up, since
    // m.Koef is handed out as RealKoef and w.Name as WareName. The last three come from joined
    // tables and are not writable.
    const QVector<SqlField> fields{{"id_AP_Goods", FieldType::AutoInc, 0, FieldKey | FieldReadOnly},
                                   {"id_ObjItem", FieldType::Integer, 0, FieldParent},
                                   {"id_Goods", FieldType::Integer, 0, 0},
                                   {"Amount_Koeff", FieldType::Float, 0, 0},
                                   {"Amount_Znak", FieldType::String, SignLength, 0},
                                   {"Amount_B", FieldType::Float, 0, 0},
                                   {"Disabled", FieldType::Boolean, 0, 0},
                                   {"id_Measure", FieldType::Integer, 0, 0},
                                   {"Summ_UseSys", FieldType::Boolean, 0, 0},
                                   {"Summ_Type", FieldType::Integer, 0, 0},
                                   {"Summ_Koeff", FieldType::Float, 0, 0},
                                   {"Summ_B", FieldType::Currency, 0, 0},
                                   {"Summ_Znak", FieldType::String, SignLength, 0},
                                   {"id_Currency", FieldType::Integer, 0, 0},
                                   {"Currency_Type", FieldType::Integer, 0, 0},
                                   {"MeasureName", FieldType::String, 50},
                                   {"RealKoef", FieldType::Float},
                                   {"WareName", FieldType::String, 255}};
    // The left joins keep a line in the list even when its measure or ware is not found; only the
    // joined names are then null.
    ProviderDef def = keptProvider(
        names::provider::dsAPGoods, fields,
        QStringLiteral("SELECT g.id_AP_Goods, g.id_ObjItem, g.id_Goods, g.Amount_Koeff, g.Amount_Znak, "
                       "g.Amount_B, g.Disabled, g.id_Measure, g.Summ_UseSys, g.Summ_Type, g.Summ_Koeff, "
                       "g.Summ_B_m4, g.Summ_Znak, g.id_Currency, g.Currency_Type, m.Name, m.Koef, w.Name "
                       "FROM AP_Goods g LEFT JOIN PL_Measure m ON m.id_Measure = g.id_Measure "
                       "LEFT JOIN PL_Goods w ON w.id_Goods = g.id_Goods WHERE g.id_ObjItem = :id_ObjItem "
                       "ORDER BY g.id_AP_Goods"),
        QStringLiteral("@id_ObjItem"), templateBusiness);
    PacketSpec spec;
    spec.table = QStringLiteral("AP_Goods");
    spec.fields = fields;
    spec.keyFields = {QStringLiteral("id_AP_Goods")};
    // The template id is the stamp that checkParent and before work with. It is left out of
    // writable, so a line's own fields can't carry it to another template.
    spec.stampField = QStringLiteral("id_ObjItem");
    spec.writable = {
        QStringLiteral("id_Goods"),     QStringLiteral("Amount_Koeff"), QStringLiteral("Amount_Znak"),
        QStringLiteral("Amount_B"),     QStringLiteral("Disabled"),     QStringLiteral("id_Measure"),
        QStringLiteral("Summ_UseSys"),  QStringLiteral("Summ_Type"),    QStringLiteral("Summ_Koeff"),
        QStringLiteral("Summ_B"),       QStringLiteral("Summ_Znak"),    QStringLiteral("id_Currency"),
        QStringLiteral("Currency_Type")};
    // Summ_B is the one writable field whose column has another name; the SELECT above reads the
    // same Summ_B_m4.
    spec.columns = {{QStringLiteral("Summ_B"), QStringLiteral("Summ_B_m4")}};
    // Asks the same question as the reading side, so whoever gets no ware lines can't write any. A
    // packet is stopped by an exception here, where the methods answer Failed.
    spec.checkParent = [](Session& s, const Value& item) {
        if (!keepsConditions(s, templateBusiness(s, item)))
            throw ServerFault(QStringLiteral("Нет прав на изменение шаблона %1").arg(item.toInt()));
    };
    // A ware of the template's business, once per template: the generation run makes one line of each.
    spec.before = [](PacketRow& row) {
        // A line being deleted is not asked for a ware, so one whose ware no longer passes the
        // check can still be removed.
        if (row.kind() == RowChange::Kind::Delete)
            return;
        // One statement per line: hundreds of lines come in one packet.
        static const QString sameBusiness = QStringLiteral(
            "SELECT 1 FROM AP_ObjItem i JOIN AP_Obj o ON o.id_AP_Obj = i.id_AP_Obj JOIN PL_Goods w ON "
            "w.id_business = o.id_business WHERE i.id_ObjItem = ? AND w.id_Goods = ?");
        // The statement joins template, condition and ware on the business, so it gives a row only
        // when all agree. A ware of another business and an id that doesn't exist both come back
        // null and are refused alike.
        const Value ware = arg::idOrNull(row.value(QStringLiteral("id_Goods")));
        if (ware.isNull() ||
            row.session().db().scalar(sameBusiness, {arg::idOrNull(row.stamp()), ware}).isNull())
            row.refuse(QStringLiteral("Товар другого бизнеса или не указан"));
        // A null flag is stored as false, so a saved line is either on or off.
        if (row.value(QStringLiteral("Disabled")).isNull())
            row.set(QStringLiteral("Disabled"), Value(false));
    };
    // The rights check inside open does not cover writing, so apply gets its access rule
    // separately.
    def.apply = packetWriter(spec);
    def.applyAccess = Access::write({ApFunc});
    return def;
}

} // namespace

void ApFamily::registerIn(ServiceRegistry& reg) {
    // These nine fields begin both the single condition (dsAPObj) and the list of a business
    // (dsAPList). Their order must stay that of condColumns.
    const QVector<SqlField> condFields{{"id_AP_Obj", FieldType::AutoInc, 0, FieldKey | FieldReadOnly},
                                       {"id_business", FieldType::Integer},
                                       {"OperVid", FieldType::Integer},
                                       {"OperTypeIn", FieldType::Boolean},
                                       {"Correct", FieldType::Boolean},
                                       {"Name", FieldType::String, CondNameLength},
                                       {"id_User", FieldType::Integer},
                                       {"DateCreateAP", FieldType::DateTime},
                                       {"Deleted", FieldType::Boolean}};
    QVector<SqlField> objFields = condFields;
    // Continues condFields in the order of the columns appended to condColumns for dsAPObj.
    // IndAuto is only read here: condEdit does not write it.
    objFields += QVector<SqlField>{{"IndAuto", FieldType::Integer},
                                   {"Id_CurrencyOper", FieldType::Integer},
                                   {"Id_CurrencySys", FieldType::Integer},
                                   {"id_Acc", FieldType::Integer},
                                   {"id_Warehouse", FieldType::Integer},
                                   {"id_Manufact", FieldType::Integer},
                                   {"id_Acc_Ext", FieldType::Integer},
                                   {"id_Warehouse_Ext", FieldType::Integer},
                                   {"id_Manufact_Ext", FieldType::Integer},
                                   {"id_Repr", FieldType::Integer},
                                   {"id_ContrAgent", FieldType::Integer},
                                   {"Koeff", FieldType::Integer},
                                   {"id_FormalDistrib", FieldType::Integer},
                                   {"id_FuncDistrib", FieldType::Integer},
                                   {"OpComment", FieldType::String, CondTextLength},
                                   {"Imp_PayBasic", FieldType::String, CondTextLength},
                                   {"AccInv_PayAssignment", FieldType::String, CondTextLength},
                                   {"Contract", FieldType::String, CondTextLength},
                                   {"AutoGen", FieldType::Boolean},
                                   {"id_Goods", FieldType::Integer}};
    // The SELECT half of condFields, left open without FROM: dsAPObj appends the rest of the row
    // and dsAPList the names to display.
    const QString condColumns = QStringLiteral(
        "SELECT c.id_AP_Obj, c.id_business, c.OperVid, c.OperTypeIn, c.Correct, c.Name, c.id_User, "
        "c.DateCreateAP, c.Deleted");
    // The query does not test Deleted, so a condition marked deleted can still be opened by its
    // id; the Deleted field tells the client.
    reg.addProvider(keptProvider(
        names::provider::dsAPObj, objFields,
        condColumns + QStringLiteral(", c.IndAuto, c.Id_CurrencyOper, c.Id_CurrencySys, c.id_Acc, "
                                     "c.id_Warehouse, c.id_Manufact, c.id_Acc_Ext, c.id_Warehouse_Ext, "
                                     "c.id_Manufact_Ext, c.id_Repr, c.id_ContrAgent, c.Koeff, "
                                     "c.id_FormalDistrib, c.id_FuncDistrib, c.OpComment, c.Imp_PayBasic, "
                                     "c.AccInv_PayAssignment, c.Contract, c.AutoGen, c.id_Goods "
                                     "FROM AP_Obj c WHERE c.id_AP_Obj = :id_AP_Obj"),
        QStringLiteral("@id_AP_Obj"), conditionBusiness));
    // Sorting by the key gives the rows back in the order in which AP_CondAdd stored them.
    reg.addProvider(keptProvider(
        names::provider::dsAPCond,
        {{"id_AP_Cond", FieldType::AutoInc, 0, FieldKey | FieldReadOnly},
         {"id_AP_Obj", FieldType::Integer},
         {"id_AP_Oper_Dic", FieldType::Integer},
         {"APCond", FieldType::Integer},
         {"V_Str", FieldType::String, CondValueLength},
         {"ExtID", FieldType::Integer},
         {"V_Str2", FieldType::String, CondValueLength}},
        QStringLiteral(
            "SELECT id_AP_Cond, id_AP_Obj, id_AP_Oper_Dic, APCond, V_Str, ExtID, V_Str2 FROM AP_Cond "
            "WHERE id_AP_Obj = :id_AP_Obj ORDER BY id_AP_Cond"),
        QStringLiteral("@id_AP_Obj"), conditionBusiness));
    // The live conditions of a business by name; a business without right 10 lists nothing.
    reg.addProvider(keptProvider(
        names::provider::dsAPList,
        condFields + QVector<SqlField>{{"OperVidName", FieldType::String, 50},
                                       {"OperType", FieldType::String, 50},
                                       {"CorrectName", FieldType::String, 3},
                                       {"CreatorFIO", FieldType::String, 152}},
        condColumns + QStringLiteral(
                          ", v.OperVidName, CASE WHEN c.OperTypeIn IS NULL THEN NULL WHEN c.OperTypeIn = 1 "
                          "THEN v.TypeNameIn ELSE v.TypeNameOut END, CASE WHEN c.Correct IS NULL THEN NULL "
                          "WHEN c.Correct = 1 THEN 'Да' ELSE 'Нет' END, u.FIO FROM AP_Obj c "
                          "LEFT JOIN op_Vid v ON v.OperVid = c.OperVid LEFT JOIN v_UserName u ON u.id_User = "
                          "c.id_User WHERE c.id_business = :id_business AND c.Deleted = 0 "
                          "ORDER BY c.Name, c.id_AP_Obj"),
        QStringLiteral("@id_business"), [](Session&, const Value& b) { return arg::idOrNull(b); }));

    // Shared by the list of a condition's templates and by the single template, which differ only
    // in their WHERE and ORDER BY and in how the business is found.
    const QVector<SqlField> itemFields{{"id_ObjItem", FieldType::AutoInc, 0, FieldKey | FieldReadOnly},
                                       {"id_AP_Obj", FieldType::Integer},
                                       {"OperVid", FieldType::Integer},
                                       {"OperTypeIn", FieldType::Boolean},
                                       {"Correct", FieldType::Boolean},
                                       {"OpName", FieldType::String, TemplateNameLength}};
    const QString itemColumns =
        QStringLiteral("SELECT id_ObjItem, id_AP_Obj, OperVid, OperTypeIn, Correct, OpName FROM AP_ObjItem ");
    // OrdNum decides the order but is not handed out as a field; the client sees it only as the
    // sequence of rows.
    reg.addProvider(keptProvider(names::provider::dsAPOIList, itemFields,
                                 itemColumns + QStringLiteral("WHERE id_AP_Obj = :id_AP_Obj "
                                                              "ORDER BY OrdNum, id_ObjItem"),
                                 QStringLiteral("@id_AP_Obj"), conditionBusiness));
    reg.addProvider(keptProvider(names::provider::dsAPOI, itemFields,
                                 itemColumns + QStringLiteral("WHERE id_ObjItem = :id_ObjItem"),
                                 QStringLiteral("@id_ObjItem"), templateBusiness));
    // Fields follow the SELECT by position, with Summ_B_m4 read into Summ_B. Since summAdd keeps
    // one row per isSys value, a template gives at most two of its rows, the one with isSys = 0
    // first.
    reg.addProvider(keptProvider(
        names::provider::dsAPSumm,
        {{"id_ObjItemSumm", FieldType::AutoInc, 0, FieldKey | FieldReadOnly},
         {"id_ObjItem", FieldType::Integer},
         {"isSys", FieldType::Boolean},
         {"Summ_Type", FieldType::Integer},
         {"Summ_FormType", FieldType::Integer},
         {"Summ_Koeff", FieldType::Float},
         {"Summ_B", FieldType::Currency},
         {"Summ_Znak", FieldType::String, SignLength},
         {"Summ_Koeff2", FieldType::Float},
         {"Summ_Znak2", FieldType::String, SignLength},
         {"Summ_Koeff3", FieldType::Float},
         {"Summ_Znak3", FieldType::String, SignLength},
         {"inPercent", FieldType::Boolean},
         {"id_Currency", FieldType::Integer},
         {"Currency_Type", FieldType::Integer},
         {"Summ_Formulas", FieldType::String, FormulaTextLength},
         {"Summ_UseSys", FieldType::Boolean},
         {"id_CnstItem", FieldType::Integer},
         {"ZnakCnstItem", FieldType::String, SignLength},
         {"K_CnstItem", FieldType::Float}},
        QStringLiteral("SELECT id_ObjItemSumm, id_ObjItem, isSys, Summ_Type, Summ_FormType, Summ_Koeff, "
                       "Summ_B_m4, Summ_Znak, Summ_Koeff2, Summ_Znak2, Summ_Koeff3, Summ_Znak3, inPercent, "
                       "id_Currency, Currency_Type, Summ_Formulas, Summ_UseSys, id_CnstItem, ZnakCnstItem, "
                       "K_CnstItem FROM AP_ObjItemSumm WHERE id_ObjItem = :id_ObjItem ORDER BY isSys"),
        QStringLiteral("@id_ObjItem"), templateBusiness));
    // Returns what operAdd stored, in the order of adding: the code in ExtID, the mode in
    // ParamType, the text in V_Str and the number in V1.
    reg.addProvider(keptProvider(
        names::provider::dsAP,
        {{"id_AP_Oper", FieldType::AutoInc, 0, FieldKey | FieldReadOnly},
         {"id_ObjItem", FieldType::Integer},
         {"id_AP_Oper_Dic", FieldType::Integer},
         {"ParamType", FieldType::Integer},
         {"V_Str", FieldType::String, CondValueLength},
         {"V1", FieldType::Float},
         {"ExtID", FieldType::Integer}},
        QStringLiteral(
            "SELECT id_AP_Oper, id_ObjItem, id_AP_Oper_Dic, ParamType, V_Str, V1, ExtID FROM AP_Oper "
            "WHERE id_ObjItem = :id_ObjItem ORDER BY id_AP_Oper"),
        QStringLiteral("@id_ObjItem"), templateBusiness));
    reg.addProvider(waresProvider());

    // The business comes from the AP_Obj row named by argument 0 or else from argument 1, which is
    // where AP_ObjEdit carries the business of a new condition. A refusal answers Failed, just as
    // the handlers do.
    const Access condWrite =
        Access::write({ApFunc}, BusinessOf::row(0, CondTable, CondKey).orArg(1)).refusedWith(Failed);
    // The references belong to AP_ObjEdit alone, so they are added to a separate rule; condWrite
    // stays without them for the three other condition methods.
    Access edit = condWrite.withRef(1, QStringLiteral("Bsn_Business"), QStringLiteral("id_business"),
                                    QStringLiteral("Бизнес"), QStringLiteral("id_business"));
    // The ids of the condition: each names a row of the condition's business (currencies may be shared).
    const struct {
        // Here arg is the position in the call of AP_ObjEdit, and column is the one that holds the
        // business in the table referred to: id_Bsn for currencies, id_business for the others.
        int arg;
        const char* table;
        const char* key;
        const char* label;
        const char* column;
    } refs[] = {{8, "Crn_Currency", "Id_Currency", "Валюта", "id_Bsn"},
                {9, "Crn_Currency", "Id_Currency", "Валюта", "id_Bsn"},
                {10, "Acc_Acc", "id_Acc", "Счет", "id_business"},
                {11, "WH_WareHouse", "id_Warehouse", "Склад", "id_business"},
                {12, "MN_Manufact", "id_Manufact", "Производство", "id_business"},
                {13, "Acc_Acc", "id_Acc", "Счет", "id_business"},
                {14, "WH_WareHouse", "id_Warehouse", "Склад", "id_business"},
                {15, "MN_Manufact", "id_Manufact", "Производство", "id_business"},
                {16, "CA_Repr", "id_Repr", "Представитель", "id_business"},
                {17, "CA_ContrAgent", "id_ContrAgent", "Контрагент", "id_business"},
                {19, "OP_FormalDistrib", "id_FormalDistrib", "Формальное распределение", "id_business"},
                {20, "OP_FuncDistrib", "id_FuncDistrib", "Функциональное распределение", "id_business"},
                {25, "PL_Goods", "id_Goods", "Товар", "id_business"}};
    // Labels hold Cyrillic text and must be read as UTF-8; table, key and column names are plain
    // ASCII, so Latin-1 is enough for them.
    for (const auto& r : refs)
        edit = edit.withRef(r.arg, QString::fromLatin1(r.table), QString::fromLatin1(r.key),
                            QString::fromUtf8(r.label), QString::fromLatin1(r.column), true);
    // Arguments: 0 id, 1 business, 2 kind, 3 incoming, 4 correction, 5 name, 6 creator, 7 AutoGen,
    // 8 and 9 currencies, 10 to 17 the object ids, 18 Koeff, 19 and 20 distributions, 21 to 24
    // texts, 25 ware. condEdit reads up to index 25 without testing the size, so minArgs must stay
    // 26.
    reg.addMethod({.name = names::method::AP_ObjEdit,
                   .minArgs = 26,
                   .maxArgs = 26,
                   .handler = condEdit,
                   .access = edit});
    reg.addMethod({.name = names::method::AP_ObjDel,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = condDel,
                   .access = condWrite});
    // Has to come before the AP_CondAdd calls of a save; sent after them, it would remove the rows
    // just added.
    reg.addMethod({.name = names::method::AP_CondClear,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = condClear,
                   .access = condWrite});
    reg.addMethod({.name = names::method::AP_CondAdd,
                   .minArgs = 5,
                   .maxArgs = 5,
                   .handler = condAdd,
                   .access = condWrite});

    // Builds the rule for methods that name a template. The index is captured by value because the
    // rule is used long after registerIn has returned.
    const auto byTemplate = [](int i) {
        return Access::write({ApFunc}, BusinessOf::computed([i](Session& s, const QVector<Value>& a) {
                                 return templateOf(i, s, a);
                             }))
            .refusedWith(Failed);
    };
    // Needs its own rule, as argument 0 may name a stored template while argument 1 names the
    // condition it is to belong to.
    reg.addMethod(
        {.name = names::method::AP_ObjItemEdit,
         .minArgs = 6,
         .maxArgs = 6,
         .handler = itemEdit,
         .access = Access::write({ApFunc}, BusinessOf::computed(templateAndCondition)).refusedWith(Failed)});
    reg.addMethod({.name = names::method::AP_ObjItemDel,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = itemDel,
                   .access = byTemplate(0)});
    // Arguments: 0 receives the id, 1 template, 2 isSys, 3 Summ_Type, 4 formula kind, 5
    // coefficient, 6 addend, 7 sign, 8 to 11 the second and third coefficients with their signs,
    // 12 percent, 13 currency, 14 Currency_Type, 15 formula text, 16 Summ_UseSys, 17 to 19 the
    // constant item, its sign and coefficient.
    reg.addMethod({.name = names::method::AP_ObjItemSummAdd,
                   .minArgs = 20,
                   .maxArgs = 20,
                   .handler = summAdd,
                   .access = byTemplate(1)
                                 .withRef(13, QStringLiteral("Crn_Currency"), QStringLiteral("Id_Currency"),
                                          QStringLiteral("Валюта"), QStringLiteral("id_Bsn"), true)
                                 .withRef(17, QStringLiteral("AP_CnstItem"), QStringLiteral("id_CnstItem"),
                                          QStringLiteral("Параметр"), QStringLiteral("id_Business"), true)});
    reg.addMethod({.name = names::method::AP_OperClear,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = operClear,
                   .access = byTemplate(0)});
    // Code and template stand the other way round than in AP_CondAdd: the code is argument 0 and
    // the template argument 1, hence byTemplate(1).
    reg.addMethod({.name = names::method::AP_OperAdd,
                   .minArgs = 5,
                   .maxArgs = 5,
                   .handler = operAdd,
                   .access = byTemplate(1)});
    reg.addMethod({.name = names::method::APOperSort,
                   .minArgs = 2,
                   .maxArgs = 2,
                   .handler = operSort,
                   .access = byTemplate(0)});
}

} // namespace ravel::server
