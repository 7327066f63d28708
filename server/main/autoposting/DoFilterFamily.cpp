/*
 * Takes one existing operation and streams the operations that the matching templates of its
 * business would produce from it, without storing them. The source is loaded once into Source;
 * templates are then narrowed by SQL on equal columns, by contained texts and by their condition
 * rows. Each item of a surviving template becomes a row: fields first, then sums and currencies,
 * then display names, which are looked up from the ids already in the row. Ware items are finally
 * spread over their ware lines. Field names tie these steps together, so a column must be spelled
 * alike in the field list, the code tables and the puts.
 */
#include "server/main/autoposting/DoFilterFamily.h"

#include "common/Funcs.h"
#include "common/Names.h"
#include "common/OperHeaderFields.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/autoposting/ApFormula.h"
#include "server/main/operations/OperRecord.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/Figures.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/access/RightsGuard.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/SentNumber.h"

#include <QHash>
#include <cmath>

namespace ravel::server {

namespace {

// Stored modes of template fields, sums and currencies.
enum StoredMode { AsInSource = 0, Given = 1, Blank = 2, SourceOperCurrency = 4, SourceSysCurrency = 5 };

// Condition columns that match the source's column of the same name by equality (Null: any).
const char* const MatchedColumns[] = {
    "OperVid",       "OperTypeIn",  "Correct",          "Id_CurrencyOper",  "Id_CurrencySys",  "id_Acc",
    "id_Warehouse",  "id_Manufact", "id_Acc_Ext",       "id_Warehouse_Ext", "id_Manufact_Ext", "id_Repr",
    "id_ContrAgent", "Koeff",       "id_FormalDistrib", "id_FuncDistrib"};
// Condition texts: the source's text must contain them, letters compared without regard to case.
const char* const MatchedTexts[] = {"OpComment", "Imp_PayBasic", "AccInv_PayAssignment", "Contract"};

// Parameter codes of template fields and the header column each sets.
struct FieldCode {
    // Compared with AP_Oper.ExtID; a code found neither here nor in the extra ranges is skipped
    // when a row is built.
    int code;
    const char* column;
    // Tells givenValue to keep the template's text as it is; otherwise the text must read as a
    // whole number.
    bool text;
};
constexpr FieldCode FieldCodes[] = {
    {1, "id_Acc", false},
    {2, "id_Warehouse", false},
    {6, "id_Manufact", false},
    {7, "id_Acc_Ext", false},
    {8, "id_Warehouse_Ext", false},
    {9, "id_Manufact_Ext", false},
    {3, "id_Repr", false},
    {4, "Koeff", false},
    {14, "id_FormalDistrib", false},
    {15, "id_FuncDistrib", false},
    {17, "Imp_PayBasic", true},
    {18, "AccInv_PayAssignment", true},
    {19, "Contract", true},
    {20, "OpComment", true},
};
// The extra ranges are negative and 256 apart, with n from 1 to ExtraSlots: -259 is number 3 (259
// - 256) and -513 is text 1 (513 - 512).
constexpr int ExtraNumberCode = 256; // -(256 + n): extra number n; -(512 + n): extra text n
constexpr int ExtraTextCode = 512;
// Dates follow the same scheme: -770 is date 2 (770 - 768).
constexpr int ExtraDateCode = 768;
// Sizes the Source arrays, the column lists built as Dig1, Str1 and so on, and the code ranges
// together, so raising it needs matching columns in op_OperExtRow.
constexpr int ExtraSlots = 15;
// Condition rows on the source's sums: code, operator (0 =, 1 <>, 2 <, 3 <=, 4 >, 5 >=, 6 between,
// 7 outside), first and second value.
constexpr int SumCode = 5;
constexpr int SysSumCode = 11;

// The columns read from the source, without repeats and in a fixed order, since loadSource pairs
// names and values by position. The list is built once, on first use.
const QStringList& sourceColumns() {
    static const QStringList columns = [] {
        QStringList c;
        for (const char* col : MatchedColumns)
            c << QString::fromLatin1(col);
        for (const char* col : MatchedTexts)
            c << QString::fromLatin1(col);
        // The present codes all name columns already listed above; the loop makes sure that a code
        // added with a new column gets its source value read too.
        for (const FieldCode& f : FieldCodes)
            if (!c.contains(QLatin1String(f.column)))
                c << QString::fromLatin1(f.column);
        c << QStringLiteral("id_business") << QStringLiteral("VatIn") << QStringLiteral("DateCreate")
          << QStringLiteral("Deleted");
        return c;
    }();
    return columns;
}

// The source operation as the run reads it: its header, extra values and figures.
struct Source {
    // Keyed by the exact column spelling, case included; a key that was not loaded gives a default
    // Value and no error.
    QHash<QString, Value> header;
    // Extra value n sits at index n - 1 in all three arrays, and a slot the source does not fill
    // stays Null.
    Value dig[ExtraSlots];
    Value str[ExtraSlots];
    Value dat[ExtraSlots];
    ApSourceFigures figures;
    qint64 business = 0;
    // The creation time as a stored number, used as the moment at which exchange rates are looked
    // up.
    qint64 moment = 0;
    Value operCurrency;
};

// Gives nothing for an operation that is missing or marked Deleted, so the caller has one case to
// handle. Everything later steps need from the source is read here, once per request.
std::optional<Source> loadSource(Database& db, qint64 id) {
    const QStringList& cols = sourceColumns();
    const QVector<Row> rows = db.query(
        QStringLiteral("SELECT %1 FROM v_Op WHERE id_Oper = ?").arg(cols.join(QStringLiteral(", "))), {id});
    if (rows.isEmpty())
        return std::nullopt;
    Source src;
    for (int i = 0; i < cols.size(); ++i)
        src.header.insert(cols[i], rows.first()[i]);
    if (src.header.value(QStringLiteral("Deleted")).toInt() != 0)
        return std::nullopt;
    src.business = src.header.value(QStringLiteral("id_business")).toInt();
    src.moment = src.header.value(QStringLiteral("DateCreate")).toInt();
    src.operCurrency = src.header.value(QStringLiteral("Id_CurrencyOper"));
    QStringList extra;
    for (int n = 1; n <= ExtraSlots; ++n)
        extra << QStringLiteral("Dig%1").arg(n);
    for (int n = 1; n <= ExtraSlots; ++n)
        extra << QStringLiteral("Str%1").arg(n);
    // The extension row is optional; without it the numbers and texts stay Null.
    const QVector<Row> ext = db.query(QStringLiteral("SELECT %1 FROM op_OperExtRow WHERE id_Oper = ?")
                                          .arg(extra.join(QStringLiteral(", "))),
                                      {id});
    if (!ext.isEmpty()) {
        for (int n = 0; n < ExtraSlots; ++n) {
            src.dig[n] = ext.first()[n];
            // The query lists the numbers first and the texts after them, so Str1 is column 15 and
            // Str15 is column 29.
            src.str[n] = ext.first()[ExtraSlots + n];
        }
    }
    // Dates are stored one per row, not as columns. The BETWEEN in the query keeps NumPrm - 1
    // within 0 to 14, the bounds of the array.
    for (const Row& d :
         db.query(QStringLiteral("SELECT NumPrm, DateVal FROM op_OperExtData WHERE id_Oper = ? "
                                 "AND Type = 3 AND NumPrm BETWEEN 1 AND ?"),
                  {id, ExtraSlots}))
        src.dat[d[0].toInt() - 1] = d[1];
    // An aggregate without GROUP BY gives exactly one row, so first() holds even for an operation
    // without lines; its sums are then Null.
    const QVector<Row> sums =
        db.query(QStringLiteral("SELECT SUM(SummOper_m4), SUM(LineSummSys_m4), SUM(AmountOper) "
                                "FROM v_OpLine WHERE id_Oper = ?"),
                 {id});
    const Row& s = sums.first();
    // Null is passed on as Null and not as 0, so a condition on the sum fails for a source without
    // lines instead of comparing with zero.
    src.figures.summOper = s[0].isNull() ? Value() : money(s[0].toInt());
    src.figures.summSys = s[1].isNull() ? Value() : money(s[1].toInt());
    src.figures.amount = s[2];
    return src;
}

// A blank condition text sets no condition. Otherwise it may stand anywhere in the source's text:
// "rent" is found in "March RENT, hall 2".
bool textMatches(const Value& wanted, const Value& has) {
    if (wanted.isNull() || wanted.toString().trimmed().isEmpty())
        return true;
    return folded(has.toString()).contains(folded(wanted.toString()));
}

// Keeps "no readable number" apart from 0, which callers need in order to reject a condition or
// leave a field blank.
std::optional<double> sentFloat(const Value& v) {
    double d = 0;
    return SentNumber::floatOf(v, &d) == SentNumber::Status::Number ? std::optional<double>(d) : std::nullopt;
}

// One condition row against the source; rows of codes the run does not judge pass.
bool condRowHolds(const Source& src, int code, int op, const Value& v1, const Value& v2) {
    // The code picks the source value to test, and the chain also decides how it is compared: sums
    // and extra numbers by operator, texts by equality, dates by day.
    Value has;
    bool numeric = true;
    if (code == SumCode)
        has = src.figures.summOper;
    else if (code == SysSumCode)
        has = src.figures.summSys;
    else if (code < 0 && -code > ExtraNumberCode && -code <= ExtraNumberCode + ExtraSlots)
        has = src.dig[-code - ExtraNumberCode - 1];
    else if (code < 0 && -code > ExtraTextCode && -code <= ExtraTextCode + ExtraSlots) {
        has = src.str[-code - ExtraTextCode - 1];
        numeric = false;
    } else if (code < 0 && -code > ExtraDateCode && -code <= ExtraDateCode + ExtraSlots) {
        // A date field by its day: the condition keeps the date as its milliseconds.
        const std::optional<double> day = sentFloat(v1);
        // Only n - 1 is left after the offset is taken away, so code -769 reads dat[0].
        const Value date = src.dat[-code - ExtraDateCode - 1];
        // Whole days since the epoch. Floor, unlike truncation, also puts times before 1970 in the
        // right day: -1 ms falls in day -1, not day 0.
        auto dayOf = [](double ms) { return std::floor(ms / DateTime::MsPerDay); };
        // A date row holds only when both dates exist and fall on the same day; the operator is
        // not consulted.
        return day && !date.isNull() && dayOf(static_cast<double>(date.toDateTime().ms)) == dayOf(*day);
    } else
        return true;
    // Extra texts must be equal as a whole once folded, unlike the header texts, where containing
    // the wanted text is enough.
    if (!numeric)
        return folded(has.toString()) == folded(v1.toString());
    const std::optional<double> a = sentFloat(v1);
    // A missing figure or an unreadable bound fails the row for each operator, "not equal"
    // included.
    if (!a || has.isNull())
        return false;
    const double x = has.toDouble();
    const double lo = *a;
    // Without a readable second value the range shrinks to one point: "between 100" holds just for
    // 100, and "outside 100" for anything but 100.
    const double hi = sentFloat(v2).value_or(lo);
    switch (op) {
    case 0:
        return x == lo;
    case 1:
        return x != lo;
    case 2:
        return x < lo;
    case 3:
        return x <= lo;
    case 4:
        return x > lo;
    case 5:
        return x >= lo;
    // Both bounds belong to the range: for 100 to 200, the values 100 and 200 are between, while
    // 99.99 and 200.01 are outside.
    case 6:
        return x >= lo && x <= hi;
    case 7:
        return x < lo || x > hi;
    // An unknown operator fails the row, whereas an unknown code above lets it pass.
    default:
        return false;
    }
}

// A field value given in a template ("указать"): the stored text read by the column's type.
Value givenValue(const Value& text, bool isText, bool isFloat) {
    // Unreadable numbers become Null, so a bad template text leaves the field empty instead of
    // writing 0. isText is tested first and wins over isFloat.
    if (isText)
        return text.isNull() ? Value() : Value(text.toString());
    if (isFloat) {
        const std::optional<double> d = sentFloat(text);
        return d ? Value(*d) : Value();
    }
    qint64 whole = 0;
    return SentNumber::wholeOf(text, &whole) == SentNumber::Status::Number ? Value(whole) : Value();
}

// A date as the run sends it; the database keeps extra dates as milliseconds.
Value dateOf(const Value& stored) {
    return stored.isNull() ? Value() : Value(stored.toDateTime());
}

// A date given in a template: kept, as conditions keep theirs, as the text of its milliseconds.
Value givenDate(const Value& text) {
    qint64 ms = 0;
    return SentNumber::wholeOf(text, &ms) == SentNumber::Status::Number ? Value(DateTime{ms}) : Value();
}

// The layout of a result row. Positions are found by name through the lookup in doFilter, so
// entries may be reordered there without touching the puts, but renaming one means renaming it in
// each place that fills it.
QVector<SqlField> doFilterFields() {
    QVector<SqlField> f = {
        {"id_ObjItem", FieldType::Integer},
        {"id_AP_Obj", FieldType::Integer},
        {"APName", FieldType::String, 50},
        {"OpName", FieldType::String, 255},
        {"ExtId", FieldType::Integer},
        {"ParField", FieldType::String, 255},
        {"ParName", FieldType::String, 255},
        {"OperVid", FieldType::Integer},
        {"id_business", FieldType::Integer},
        {"Correct", FieldType::Boolean},
        {"OperTypeIn", FieldType::Boolean},
        {"id_Acc", FieldType::Integer},
        {"id_Warehouse", FieldType::Integer},
        {"id_Manufact", FieldType::Integer},
        {"id_Repr", FieldType::Integer},
        {"id_Acc_Ext", FieldType::Integer},
        {"id_Warehouse_Ext", FieldType::Integer},
        {"id_Manufact_Ext", FieldType::Integer},
        {"Koeff", FieldType::Integer},
        {"id_FormalDistrib", FieldType::Integer},
        {"id_FuncDistrib", FieldType::Integer},
        {"Id_CurrencyOper", FieldType::Integer},
        {"Id_CurrencySys", FieldType::Integer},
        {"VatIn", FieldType::Boolean},
        {"ChOnRate", FieldType::Boolean},
        {"id_UserCreator", FieldType::Integer},
        {"id_UserChecker", FieldType::Integer},
        {"Imp_PayBasic", FieldType::String, 1000},
        {"AccInv_PayAssignment", FieldType::String, 1000},
        {"Contract", FieldType::String, 1000},
        {"OpComment", FieldType::String, 1000},
    };
    // These names must match the ones doFilter builds from the field codes with the same patterns.
    for (int n = 1; n <= ExtraSlots; ++n)
        f.append({QStringLiteral("Dig%1").arg(n), FieldType::Float});
    for (int n = 1; n <= ExtraSlots; ++n)
        f.append({QStringLiteral("Str%1").arg(n), FieldType::String, 100});
    for (int n = 1; n <= ExtraSlots; ++n)
        f.append({QStringLiteral("Date%1").arg(n), FieldType::DateTime});
    f += QVector<SqlField>{
        {"PriceOper", FieldType::Float},
        {"SummOper", FieldType::Float},
        {"SummSys", FieldType::Float},
        {"PriceOper_F", FieldType::Float},
        {"SummOper_F", FieldType::Float, 0, 0},
        {"SummSys_F", FieldType::Float, 0, 0},
        {"id_Goods", FieldType::Integer},
        {"id_Measure", FieldType::Integer},
        {"AmountOper", FieldType::Float},
        {"WareName", FieldType::String, 255},
        {"MeasureName", FieldType::String, 255},
        {"OperVidName", FieldType::String, 50},
        {"TypeName", FieldType::String, 50},
        {"ContrAgentName", FieldType::String, 255},
        {"SrcName", FieldType::String, 255},
        {"ReprName", FieldType::String, 255},
        {"BusinessName", FieldType::String, 50},
        {"CurrencyOperShortName", FieldType::String, 10},
        {"CurrencySysShortName", FieldType::String, 10},
        {"KoeffName", FieldType::String, 50},
        {"FormalDistribName", FieldType::String, 50},
        {"FuncDistribName", FieldType::String, 50},
        {"BusinessNum", FieldType::String, 5},
        {"Businessid_Currency", FieldType::Integer},
        {"OperCrnName", FieldType::String, 10},
        {"CurrencyBsnName", FieldType::String, 10},
    };
    return f;
}

// The display names of a generated row, all read by one statement from the ids the row holds, in the order
// of rowNamesSql's columns (the essence as the archive names it; "ReprName" the other object, whichever it
// is, as the archive's rows hold it).
const char* const NameIds[] = {
    "id_business",      "OperVid",        "OperTypeIn",   "Id_CurrencyOper",  "Id_CurrencySys",
    "id_Repr",          "id_Acc",         "id_Warehouse", "id_Manufact",      "Koeff",
    "id_FormalDistrib", "id_FuncDistrib", "id_Acc_Ext",   "id_Warehouse_Ext", "id_Manufact_Ext"};
// Entry i receives column i of rowNamesSql, so a change to the select list needs the same change
// here, in the same place.
const char* const NameFields[] = {"BusinessName",    "BusinessNum",           "Businessid_Currency",
                                  "CurrencyBsnName", "OperCrnName",           "OperVidName",
                                  "TypeName",        "CurrencyOperShortName", "CurrencySysShortName",
                                  "ReprName",        "ContrAgentName",        "SrcName",
                                  "KoeffName",       "FormalDistribName",     "FuncDistribName"};
// The ids form a one-row table k, and the lookups are left joined to it. A Null or unknown id
// therefore blanks its own name and does not lose the row. COALESCE takes the first name present,
// so a representative's name comes before that of an outside account, warehouse or manufacturer.
const QString& rowNamesSql() {
    static const QString sql = QStringLiteral(
        "SELECT b.Name, b.Num, b.Id_Currency, cb.ShortName, cb.ShortName, v.OperVidName, "
        "CASE WHEN k.typeIn = 1 THEN v.TypeNameIn ELSE v.TypeNameOut END, co.ShortName, cs.ShortName, "
        "COALESCE(r.Name, ae.Name, we.Name, me.Name), "
        "ca.Name, COALESCE(a.Name, w.Name, m.Name), "
        "CASE k.koeff WHEN 0 THEN 'Расчет с контрагентом' WHEN 1 THEN 'Прибыль' WHEN -1 THEN 'Затрата' END, "
        "fd.Name, fu.Name FROM (SELECT ? AS bsn, ? AS vid, ? AS typeIn, ? AS cur, ? AS sys, ? AS repr, "
        "? AS acc, ? AS wh, ? AS mn, ? AS koeff, ? AS formal, ? AS func, ? AS accExt, ? AS whExt, "
        "? AS mnExt) k "
        "LEFT JOIN Bsn_Business b ON b.id_business = k.bsn "
        "LEFT JOIN Crn_Currency cb ON cb.Id_Currency = b.Id_Currency "
        "LEFT JOIN op_Vid v ON v.OperVid = k.vid "
        "LEFT JOIN Crn_Currency co ON co.Id_Currency = k.cur "
        "LEFT JOIN Crn_Currency cs ON cs.Id_Currency = k.sys "
        "LEFT JOIN CA_Repr r ON r.id_Repr = k.repr "
        "LEFT JOIN CA_ContrAgent ca ON ca.id_ContrAgent = r.id_ContrAgent "
        "LEFT JOIN Acc_Acc a ON a.id_Acc = k.acc "
        "LEFT JOIN WH_WareHouse w ON w.id_Warehouse = k.wh "
        "LEFT JOIN MN_Manufact m ON m.id_Manufact = k.mn "
        "LEFT JOIN Acc_Acc ae ON ae.id_Acc = k.accExt "
        "LEFT JOIN WH_WareHouse we ON we.id_Warehouse = k.whExt "
        "LEFT JOIN MN_Manufact me ON me.id_Manufact = k.mnExt "
        "LEFT JOIN OP_FormalDistrib fd ON fd.id_FormalDistrib = k.formal "
        "LEFT JOIN OP_FuncDistrib fu ON fu.id_FuncDistrib = k.func");
    return sql;
}

// The sum of a template by its stored mode, and the currency by its currency mode.
struct TemplateSum {
    // Null when the template leaves the sum blank or has no sum row.
    Value sum;
    Value currency;
};

// Reads the item's row for the operation sum or, with sys set, the system sum. The currency is
// settled before the sum, because a converted sum needs its target currency, and it is returned
// even when the sum stays Null.
TemplateSum templateSum(Database& db, const Source& src, qint64 item, bool sys) {
    const QVector<Row> rows = db.query(
        QStringLiteral(
            "SELECT s.Summ_Type, s.Summ_FormType, s.Summ_Koeff, s.Summ_Koeff2, s.Summ_Koeff3, s.Summ_Znak, "
            "s.Summ_Znak2, s.Summ_Znak3, s.Summ_B_m4, s.inPercent, s.Summ_UseSys, s.id_CnstItem, c.Val, "
            "s.ZnakCnstItem, s.K_CnstItem, s.Currency_Type, s.id_Currency FROM AP_ObjItemSumm s "
            "LEFT JOIN AP_CnstItem c ON c.id_CnstItem = s.id_CnstItem WHERE s.id_ObjItem = ? AND s.isSys = "
            "?"),
        {item, sys ? 1 : 0});
    TemplateSum out;
    if (rows.isEmpty())
        return out;
    const Row& r = rows.first();
    const Value sourceCurrency =
        src.header.value(sys ? QStringLiteral("Id_CurrencySys") : QStringLiteral("Id_CurrencyOper"));
    switch (r[15].toInt()) {
    case AsInSource:
        // The Null test keeps an unset currency type from being taken for mode 0, "as in source".
        out.currency = r[15].isNull() ? Value() : sourceCurrency;
        break;
    case Given:
        out.currency = r[16];
        break;
    // This mode and the next name one source currency outright, whichever sum is asked for, so a
    // system sum can be given in the operation's currency.
    case SourceOperCurrency:
        out.currency = src.header.value(QStringLiteral("Id_CurrencyOper"));
        break;
    case SourceSysCurrency:
        out.currency = src.header.value(QStringLiteral("Id_CurrencySys"));
        break;
    default:
        break;
    }
    if (r[0].isNull() || r[0].toInt() == Blank)
        return out;
    // The source's total is taken over unchanged, without conversion, even if the currency mode
    // chose another currency.
    if (r[0].toInt() == AsInSource) {
        out.sum = sys ? src.figures.summSys : src.figures.summOper;
        return out;
    }
    if (r[0].toInt() != Given)
        return out;
    ApSumFormula f;
    f.kind = static_cast<int>(r[1].toInt());
    f.koeff = r[2];
    f.koeff2 = r[3];
    f.koeff3 = r[4];
    f.znak = r[5].toString().trimmed();
    f.znak2 = r[6].toString().trimmed();
    f.znak3 = r[7].toString().trimmed();
    f.b = r[8].isNull() ? Value() : money(r[8].toInt());
    f.inPercent = r[9].toInt() != 0;
    f.useSys = r[10].toInt() != 0;
    // Tells a formula that uses a constant from one that does not; the value itself comes from the
    // left join and is Null if the constant's row is not there. cnstDel refuses to delete a
    // constant still in use here.
    f.hasConstant = !r[11].isNull() && r[11].toInt() > 0;
    f.constant = r[12];
    f.znakCnst = r[13].toString().trimmed();
    f.kCnst = r[14];
    // A copy, because the converted sum depends on this template's currency while src is shared by
    // all templates of the run.
    ApSourceFigures figures = src.figures;
    if (f.kind == 20 && !figures.summOper.isNull()) {
        // The source's sum at the rates of its moment: base units per unit of each currency.
        const Value from = Figures::rateAt(db, src.operCurrency, Value(src.business), src.moment);
        const Value to = Figures::rateAt(db, out.currency, Value(src.business), src.moment);
        // With rates of 90 for the source currency and 60 for the target, 1000 becomes 1000 * 90 /
        // 60 = 1500. If either rate is missing or the target rate is 0, atRate is left as it was.
        if (!from.isNull() && !to.isNull() && to.toDouble() != 0)
            figures.atRate = Value(figures.summOper.toDouble() * from.toDouble() / to.toDouble());
    }
    out.sum = ApFormula::sum(f, figures);
    return out;
}

ProviderDef doFilter() {
    ProviderDef def;
    def.name = names::provider::dsDoFilter;
    def.open = [](Session& s, Params& params, RowSink& sink) {
        static const QVector<SqlField> sqlFields = doFilterFields();
        static const QVector<FieldDef> fields = fieldDefs(sqlFields);
        // Maps a field name to its position once, since the layout does not change between
        // requests.
        static const QHash<QString, int> at = [] {
            QHash<QString, int> h;
            for (int i = 0; i < sqlFields.size(); ++i)
                h.insert(sqlFields[i].name, i);
            return h;
        }();
        // Sent before the checks, so a refused or unknown operation still gives a result with its
        // columns and no rows.
        sink.fields(fields);
        Database& db = s.db();
        const Value sent = paramValue(params, QStringLiteral("@id_Oper"));
        // Visibility is checked before anything is loaded. The right needs the operation's
        // business, so it can only be asked after loadSource.
        if (!sent.isNumeric() || sent.toInt() <= 0 || !OperRecord::sees(s, sent.toInt()))
            return;
        const std::optional<Source> loaded = loadSource(db, sent.toInt());
        if (!loaded || !RightsGuard::requireRight(s, {func::AutoPosting, func::OperationGeneration},
                                                  Value(loaded->business)))
            return;
        const Source& src = *loaded;

        // Conditions whose set columns the source has; texts and condition rows are judged below.
        QString sql =
            QStringLiteral("SELECT c.id_AP_Obj, c.Name, c.OpComment, c.Imp_PayBasic, c.AccInv_PayAssignment, "
                           "c.Contract FROM AP_Obj c JOIN v_Op o ON o.id_Oper = :op "
                           "WHERE c.id_business = o.id_business AND c.Deleted = 0");
        // Each name must exist in both AP_Obj and v_Op. A column set in the template does not
        // match a Null in the source, because comparing with NULL is never true.
        for (const char* col : MatchedColumns)
            sql += QStringLiteral(" AND (c.%1 IS NULL OR c.%1 = o.%1)").arg(QLatin1String(col));
        // EXISTS keeps a template to one row even when several ware lines of the source carry its
        // goods; a join would repeat it.
        sql += QStringLiteral(
            " AND (c.id_Goods IS NULL OR EXISTS (SELECT 1 FROM op_OperWare w "
            "WHERE w.id_Oper = o.id_Oper AND w.id_Goods = c.id_Goods)) ORDER BY c.Name, c.id_AP_Obj");
        Statement conds = db.prepare(sql);
        conds.bind(":op", sent);
        // Matches are collected and the statement is reset before the queries per template begin;
        // the order by name and id carries through to the output.
        QVector<QPair<qint64, Value>> matched;
        while (conds.step()) {
            bool ok = true;
            // Column 2 + i of the select must be the text MatchedTexts[i], and the 4 is that
            // array's length, so the three change together.
            for (int i = 0; i < 4 && ok; ++i)
                ok = textMatches(conds.column(2 + i), src.header.value(QLatin1String(MatchedTexts[i])));
            if (ok)
                matched.append({conds.column(0).toInt(), conds.column(1)});
        }
        conds.reset();

        // Prepared once and run again for each item, which is why it is reset after every use.
        Statement names = db.prepare(rowNamesSql());
        const Row blank(sqlFields.size());
        for (const auto& [cond, condName] : std::as_const(matched)) {
            bool holds = true;
            // All condition rows must hold; a template without any passes. Once one has failed,
            // the rest are not evaluated.
            for (const Row& r : db.query(QStringLiteral("SELECT ExtID, APCond, V_Str, V_Str2 FROM AP_Cond "
                                                        "WHERE id_AP_Obj = ?"),
                                         {cond}))
                holds = holds && condRowHolds(src, static_cast<int>(r[0].toInt()),
                                              static_cast<int>(r[1].toInt()), r[2], r[3]);
            if (!holds)
                continue;
            const QVector<Row> items =
                db.query(QStringLiteral("SELECT id_ObjItem, OpName, OperVid, OperTypeIn, Correct "
                                        "FROM AP_ObjItem WHERE id_AP_Obj = ? "
                                        "ORDER BY OrdNum, id_ObjItem"),
                         {cond});
            for (const Row& item : items) {
                // Starting from an all-Null row keeps values of the previous item from showing in
                // fields this one does not set.
                Row row = blank;
                // A name missing from the field list gives position 0, so a misspelled field would
                // overwrite id_ObjItem without an error.
                auto put = [&row](const QString& field, const Value& v) { row[at.value(field)] = v; };
                const qint64 id = item[0].toInt();
                put(QStringLiteral("id_ObjItem"), id);
                put(QStringLiteral("id_AP_Obj"), cond);
                put(QStringLiteral("APName"), condName);
                put(QStringLiteral("OpName"), item[1]);
                put(QStringLiteral("OperVid"), item[2]);
                put(QStringLiteral("Correct"), Value(item[4].toInt() != 0));
                put(QStringLiteral("OperTypeIn"), Value(item[3].toInt() != 0));
                put(QStringLiteral("id_business"), src.business);
                put(QStringLiteral("VatIn"), Value(src.header.value(QStringLiteral("VatIn")).toInt() != 0));
                put(QStringLiteral("ChOnRate"), Value(false));
                put(QStringLiteral("id_UserCreator"), s.userId());
                // Rows are applied in id order, so if an item has two rows for one code, the later
                // one stands.
                for (const Row& f : db.query(QStringLiteral("SELECT ExtID, ParamType, V_Str FROM AP_Oper "
                                                            "WHERE id_ObjItem = ? ORDER BY id_AP_Oper"),
                                             {id})) {
                    const int code = static_cast<int>(f[0].toInt());
                    // A field row without a mode counts as Blank; read as a plain number it could
                    // pass for AsInSource.
                    const int mode = f[1].isNull() ? Blank : static_cast<int>(f[1].toInt());
                    QString column;
                    Value fromSource;
                    bool isText = false;
                    bool isFloat = false;
                    for (const FieldCode& fc : FieldCodes)
                        if (fc.code == code) {
                            column = QString::fromLatin1(fc.column);
                            fromSource = src.header.value(column);
                            isText = fc.text;
                        }
                    if (code < 0 && -code > ExtraNumberCode && -code <= ExtraNumberCode + ExtraSlots) {
                        const int n = -code - ExtraNumberCode;
                        column = QStringLiteral("Dig%1").arg(n);
                        fromSource = src.dig[n - 1];
                        isFloat = true;
                    } else if (code < 0 && -code > ExtraTextCode && -code <= ExtraTextCode + ExtraSlots) {
                        const int n = -code - ExtraTextCode;
                        column = QStringLiteral("Str%1").arg(n);
                        fromSource = src.str[n - 1];
                        isText = true;
                    } else if (code < 0 && -code > ExtraDateCode && -code <= ExtraDateCode + ExtraSlots) {
                        const int n = -code - ExtraDateCode;
                        // Dates are written here and skip the common put below, because givenValue
                        // does not read dates.
                        put(QStringLiteral("Date%1").arg(n), mode == AsInSource ? dateOf(src.dat[n - 1])
                                                             : mode == Given    ? givenDate(f[2])
                                                                                : Value());
                        continue;
                    }
                    // Still empty for codes that set no column, which are passed over.
                    if (column.isEmpty())
                        continue;
                    put(column, mode == AsInSource ? fromSource
                                : mode == Given    ? givenValue(f[2], isText, isFloat)
                                                   : Value());
                }
                // Both sums come after the field rows and before the names, since the name lookup
                // needs the currency ids they settle.
                const TemplateSum sum = templateSum(db, src, id, false);
                const TemplateSum sys = templateSum(db, src, id, true);
                put(QStringLiteral("SummOper"), sum.sum);
                put(QStringLiteral("SummOper_F"), sum.sum);
                put(QStringLiteral("Id_CurrencyOper"), sum.currency);
                put(QStringLiteral("SummSys"), sys.sum);
                put(QStringLiteral("SummSys_F"), sys.sum);
                put(QStringLiteral("Id_CurrencySys"), sys.currency);
                // Taken from the finished row, so each id field has to be put before this point;
                // an id set later would show without its name.
                QVector<Value> ids;
                for (const char* f : NameIds)
                    ids.append(row[at.value(QString::fromLatin1(f))]);
                names.bindAll(ids);
                if (names.step())
                    for (int i = 0; i < int(std::size(NameFields)); ++i)
                        put(QString::fromLatin1(NameFields[i]), names.column(i));
                names.reset();

                // A ware template gives a row per ware line; any other template one row.
                const QVector<Row> wares =
                    item[2].toInt() == operkind::Ware
                        ? db.query(QStringLiteral(
                                       "SELECT g.id_Goods, COALESCE(g.id_Measure, p.id_Measure), "
                                       "g.Amount_Koeff, g.Amount_B, p.Name, m.Name FROM AP_Goods g "
                                       "LEFT JOIN PL_Goods p ON p.id_Goods = g.id_Goods "
                                       "LEFT JOIN PL_Measure m ON m.id_Measure = COALESCE(g.id_Measure, "
                                       "p.id_Measure) WHERE g.id_ObjItem = ? AND g.Disabled = 0 "
                                       "ORDER BY g.id_AP_Goods"),
                                   {id})
                        : QVector<Row>{};
                // Also reached by a ware item that has no live lines; it still gives one row, with
                // the goods fields Null.
                if (wares.isEmpty()) {
                    sink.row(row);
                    continue;
                }
                for (const Row& w : wares) {
                    // Each line starts from a copy of the finished row, so header fields, sums and
                    // names are shared and only the goods fields differ.
                    Row line = row;
                    line[at.value(QStringLiteral("id_Goods"))] = w[0];
                    line[at.value(QStringLiteral("id_Measure"))] = w[1];
                    // The quantity is worked out from the source's total amount over all its
                    // lines, using this line's own coefficient and addend.
                    line[at.value(QStringLiteral("AmountOper"))] =
                        ApFormula::amount(src.figures.amount, w[2], w[3]);
                    line[at.value(QStringLiteral("WareName"))] = w[4];
                    line[at.value(QStringLiteral("MeasureName"))] = w[5];
                    sink.row(line);
                }
            }
        }
    };
    return def;
}

} // namespace

void DoFilterFamily::registerIn(ServiceRegistry& reg) {
    // No access rule is given here; the provider checks visibility and the right itself when it is
    // opened.
    reg.addProvider(doFilter());
}

} // namespace ravel::server
