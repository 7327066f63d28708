/*
 * Keeps the currency catalogue: currency definitions, their rates with a dated history, and the
 * web sources that rates are read from. Write handlers load the stored currency, test that the
 * session user sees it and holds the right where the change lands, and only then touch the tables.
 * A currency row carries one current rate, while Crn_Rate collects dated rows per business or,
 * with a Null business, for everyone. The read side is a set of SQL providers bound to the session
 * user, plus a history reader that runs one query per visible business. The registration at the
 * end ties handlers and providers to their names, argument counts and access rules.
 */
#include "server/main/catalogs/CurrencyCatalogFamily.h"

#include "common/Funcs.h"
#include "common/Names.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/References.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/access/RightsGuard.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/ArgValue.h"

#include <QDateTime>

namespace ravel::server {

namespace {

constexpr int CurrencyRight = func::Currencies;
// Passed to requireRight to ask for the right granted without a business. It differs from a Null
// Value, which mayChangeSource passes instead, so the two must not be swapped.
const Value NoBusiness(qint64(-1));

// A currency the session user may see: a shared one, or one of a business open to him.
const char* const VisibleCurrency =
    "(c.id_Bsn IS NULL OR EXISTS (SELECT 1 FROM v_UserBsn ub WHERE ub.id_User = :u AND "
    "ub.id_business = c.id_Bsn))";

// The rate of Value units in business :bsn: the business's latest rate row of a shared currency, else
// the currency's own rate.
const char* const RateInBusiness =
    "CASE WHEN c.Base = 1 THEN NULL ELSE COALESCE((SELECT r.Rate FROM Crn_Rate r WHERE "
    "r.Id_Currency = c.Id_Currency AND c.id_Bsn IS NULL AND r.id_business = :bsn "
    "ORDER BY r.DateAssign DESC, r.id_Rate DESC LIMIT 1), c.Rate) END";

// What the rights and rate decisions need from a stored currency. The defaults describe a missing
// row, so the other fields mean something only when found is true; seesCurrency makes that test
// for the handlers.
struct CurrencyRow {
    bool found = false;
    Value business; // Null: shared
    bool base = false;
    // The price of units pieces, not of one: rate 90 with units 100 is 0.9 for a single piece.
    // Null when the row holds no rate, as currencyEdit writes for the base currency.
    Value rate;
    qint64 units = 1;
};

CurrencyRow currencyRow(Session& s, const Value& id) {
    CurrencyRow out;
    // A Null id ends as "not found" without a query, so callers need no Null test of their own
    // before calling.
    if (id.isNull())
        return out;
    const QVector<Row> rows = s.db().query(
        QStringLiteral("SELECT id_Bsn, Base, Rate, Value FROM Crn_Currency WHERE Id_Currency = ?"),
        {id.toInt()});
    if (rows.size() != 1)
        return out;
    out.found = true;
    out.business = rows.first()[0];
    out.base = rows.first()[1].toInt() != 0;
    out.rate = rows.first()[2];
    out.units = rows.first()[3].toInt();
    return out;
}

// found is tested first because a missing row also has a Null business and would otherwise pass as
// a shared currency that everybody sees.
bool seesCurrency(Session& s, const CurrencyRow& c) {
    return c.found && (c.business.isNull() || RightsGuard::seesBusiness(s, c.business));
}

// Right 9 where the change lands: in the currency's business, or granted without a business for the
// definition of a shared one.
bool mayWriteCurrency(Session& s, const Value& business) {
    // Null, zero and negative ids all mean "no business" here, so a stored Null and a client's 0
    // lead to the same check.
    if (business.isNull() || business.toInt() <= 0)
        return RightsGuard::requireRight(s, {CurrencyRight}, NoBusiness);
    // Holding the right is not enough: the business must also be open to the user. Both tests
    // concern the business being changed, which for a shared currency's business rate is not the
    // currency's own.
    return RightsGuard::seesBusiness(s, business) && RightsGuard::requireRight(s, {CurrencyRight}, business);
}

// Writes a history row dated now. A second write for the same currency, business and moment that
// meets the unique key overwrites rate, units and user instead of failing. It leaves Crn_Currency
// alone, so callers update the current rate there themselves.
void addRate(Session& s, qint64 currency, const Value& business, const Value& rate, qint64 units) {
    Statement st = s.db().prepare(QStringLiteral(
        "INSERT INTO Crn_Rate (Id_Currency, id_business, DateAssign, Rate, Value, id_User) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (Id_Currency, id_business, DateAssign) "
        "DO UPDATE SET Rate = excluded.Rate, Value = excluded.Value, id_User = excluded.id_User"));
    // A Null business stays Null, marking the row as a shared rate; RateInBusiness and the history
    // query tell shared rows from business rows by this.
    st.bindAll(
        {currency, business.isNull() ? Value() : Value(business.toInt()), now(), rate, units, s.userId()});
    st.exec();
}

// Null passes because a currency may have no source; an id that is given must match an existing
// row.
bool validUrlId(Session& s, const Value& id) {
    return id.isNull() ||
           s.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Crn_URL WHERE Id_URL = ?"), {id.toInt()})
                   .toInt() == 1;
}

// The stored definition of a currency, compared with what a save sends.
struct Definition {
    QString name, shortName, iso, code, partName;
    bool fast = false, pay = false;
    Value url;
    qint64 units = 1;
    Value rate;
};

// Reads the same run of values for both callers: first is 0 for currencyAdd and 1 for
// currencyEdit, whose list starts with the id. Position first + 9 is skipped here because it holds
// the business, which each caller reads for itself.
Definition definitionFrom(const QVector<Value>& a, int first) {
    Definition d;
    d.name = arg::text(a[first], 30);
    d.shortName = arg::text(a[first + 1], 10);
    d.iso = arg::text(a[first + 2], 3).toUpper();
    d.code = arg::text(a[first + 3], 3);
    d.fast = a[first + 4].toBool();
    // Null units become 0 rather than the default 1, so validDefinition refuses them instead of
    // silently taking one unit.
    d.units = a[first + 5].isNull() ? 0 : a[first + 5].toInt();
    d.rate = a[first + 6].isNull() ? Value() : Value(a[first + 6].toDouble());
    d.pay = a[first + 7].toBool();
    // Zero or less counts as no source and becomes Null, which validUrlId accepts and the table
    // stores.
    d.url = a[first + 8].isNull() || a[first + 8].toInt() <= 0 ? Value() : Value(a[first + 8].toInt());
    // The part name is optional. An add with 10 values stops at index 9, so 10 > 10 is false and
    // the name stays empty; with 11 values it is read from index 10.
    if (a.size() > first + 10)
        d.partName = arg::text(a[first + 10], 50);
    return d;
}

// Name, short name and at least one unit are required of every currency. The base currency is let
// off only the rate, which must otherwise be present and above zero.
bool validDefinition(const Definition& d, bool base) {
    if (d.name.isEmpty() || d.shortName.isEmpty() || d.units < 1)
        return false;
    return base || (!d.rate.isNull() && d.rate.toDouble() > 0);
}

// (name, short name, ISO, code, fast access, units, rate, for payment, source, business[, part name]):
// the new id, -1 when refused.
Value currencyAdd(Session& s, QVector<Value>& a) {
    const Definition d = definitionFrom(a, 0);
    const Value business = a[9].isNull() || a[9].toInt() <= 0 ? Value() : Value(a[9].toInt());
    // A new currency is never the base one, hence the false: a positive rate is required. All
    // three checks come before the insert, so a refusal leaves no row behind.
    if (!validDefinition(d, false) || !validUrlId(s, d.url) || !mayWriteCurrency(s, business))
        return Value(-1);
    Statement st = s.db().prepare(QStringLiteral(
        "INSERT INTO Crn_Currency (id_Bsn, Name, ShortName, ISOCode, NumberCode, FastAccess, AvForPay, Base, "
        "Value, Rate, Id_URL, DocCurPartName) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 0, ?8, ?9, ?10, ?11)"));
    st.bindAll({business, d.name, d.shortName, d.iso, d.code, d.fast, d.pay, d.units, d.rate, d.url,
                d.partName.isEmpty() ? Value() : Value(d.partName)});
    st.exec();
    // Taken right after the insert: addRate below inserts into Crn_Rate, after which the last
    // inserted id would no longer be the currency's.
    const qint64 id = s.db().lastInsertId();
    // The row refers to itself, so this has to wait until the insert has produced the id.
    s.db().execute(QStringLiteral("UPDATE Crn_Currency SET ID_Main = Id_Currency WHERE Id_Currency = ?"),
                   {id});
    // Starts the history with the opening rate, under the currency's business or as a shared row.
    addRate(s, id, business, d.rate, d.units);
    return Value(id);
}

// (id, then the eleven values of "CurrencyAdd_2"): 1, or -1 when refused. A shared currency's definition
// needs the right without a business; its rate changed from a business is that business's rate.
Value currencyEdit(Session& s, QVector<Value>& a) {
    // Loaded before anything is judged, because the stored business and base flag decide which
    // rules apply to the values sent.
    const CurrencyRow c = currencyRow(s, a[0]);
    if (!seesCurrency(s, c))
        return Value(-1);
    const Definition d = definitionFrom(a, 1);
    if (!validDefinition(d, c.base) || !validUrlId(s, d.url))
        return Value(-1);
    const qint64 id = a[0].toInt();
    // Missing texts are read as '' because definitionFrom yields empty strings; a Null code
    // against an empty one would otherwise look like a change and demand the definition right.
    // first() relies on currencyRow having found the row.
    const Row stored = s.db()
                           .query(QStringLiteral("SELECT Name, ShortName, COALESCE(ISOCode, ''), "
                                                 "COALESCE(NumberCode, ''), FastAccess, AvForPay, Id_URL, "
                                                 "COALESCE(DocCurPartName, ''), Value FROM Crn_Currency "
                                                 "WHERE Id_Currency = ?"),
                                  {id})
                           .first();
    // Only a real difference asks for the definition right, so a user who may change just his
    // business's rate can send the whole form back unchanged. Units of the base currency are left
    // out, as they are always stored as 1.
    const bool definitionChanged = stored[0].toString() != d.name || stored[1].toString() != d.shortName ||
                                   stored[2].toString() != d.iso || stored[3].toString() != d.code ||
                                   (stored[4].toInt() != 0) != d.fast || (stored[5].toInt() != 0) != d.pay ||
                                   stored[6] != d.url || stored[7].toString() != d.partName ||
                                   (!c.base && stored[8].toInt() != d.units);
    // A missing stored rate counts as changed, and the tolerance ignores rounding noise in the
    // doubles. New units alone also count, since the same number then prices a different quantity.
    const bool rateChanged =
        !c.base &&
        (c.rate.isNull() || qAbs(c.rate.toDouble() - d.rate.toDouble()) > 1e-12 || c.units != d.units);
    // Index 10 is the business sent, one further than in currencyAdd because of the leading id. It
    // never moves the currency to another business; it only selects where a shared currency's rate
    // goes.
    const Value sentBusiness = a[10].isNull() || a[10].toInt() <= 0 ? Value() : Value(a[10].toInt());
    // Definition and rate are judged separately, and both checks precede the update. Changing a
    // shared currency's units from 1 to 100 inside business 7 sets both flags, so it needs the
    // right without a business here and the right in 7 below.
    if (definitionChanged && !mayWriteCurrency(s, c.business))
        return Value(-1);
    // The rate of a shared currency edited inside a business is that business's rate.
    const bool businessRate = rateChanged && c.business.isNull() && !sentBusiness.isNull();
    if (rateChanged && !mayWriteCurrency(s, businessRate ? sentBusiness : c.business))
        return Value(-1);
    // Runs for every accepted save, so ver rises by one even when no value differs.
    Statement st = s.db().prepare(QStringLiteral(
        "UPDATE Crn_Currency SET Name = ?2, ShortName = ?3, ISOCode = ?4, NumberCode = ?5, FastAccess = ?6, "
        "AvForPay = ?7, Id_URL = ?8, DocCurPartName = ?9, Value = ?10, Rate = ?11, ver = ver + 1 "
        "WHERE Id_Currency = ?1"));
    // The base currency keeps one unit and no rate whatever was sent. For a business rate the
    // shared rate stays: with 90 stored and 95 sent from business 7, Rate remains 90 here and
    // addRate records 95 for business 7 alone.
    st.bindAll({id, d.name, d.shortName, d.iso, d.code, d.fast, d.pay, d.url,
                d.partName.isEmpty() ? Value() : Value(d.partName),
                c.base ? Value(qint64(1)) : Value(d.units),
                c.base ? Value() : (businessRate ? c.rate : d.rate)});
    st.exec();
    if (rateChanged)
        addRate(s, id, businessRate ? sentBusiness : c.business, d.rate, d.units);
    return Value(1);
}

// (var id, var rate[, business]): 1, or -1 when refused. The third argument, sent by the rate update,
// names the business whose rate of a shared currency changes.
Value currencyEditRate(Session& s, QVector<Value>& a) {
    const CurrencyRow c = currencyRow(s, a[0]);
    // The base currency has no rate to change, and a missing, zero or negative rate is refused
    // before any right is checked.
    if (!seesCurrency(s, c) || c.base || a[1].isNull() || a[1].toDouble() <= 0)
        return Value(-1);
    // The third argument counts only for a shared currency; a currency owned by a business keeps
    // that business whatever is sent. A shared currency without a usable third argument leaves
    // business Null, which means its shared rate.
    const Value business = c.business.isNull() && a.size() > 2 && !a[2].isNull() && a[2].toInt() > 0
                               ? Value(a[2].toInt())
                               : c.business;
    if (!mayWriteCurrency(s, business))
        return Value(-1);
    const double rate = a[1].toDouble();
    // The current rate in Crn_Currency changes for the shared rate itself or for a currency owned
    // by a business. A shared currency with a named business skips this, so other businesses keep
    // their rate and only the history row below is written.
    if (business.isNull() || !c.business.isNull())
        s.db().execute(
            QStringLiteral("UPDATE Crn_Currency SET Rate = ?, ver = ver + 1 WHERE Id_Currency = ?"),
            {rate, a[0].toInt()});
    // The stored units go along unchanged: this call changes the price, not the quantity it is
    // for.
    addRate(s, a[0].toInt(), business, rate, c.units);
    return Value(1);
}

// (var id, var name, var short name, var rate): 1 with the currency's texts and its rate of Value units.
Value curByID(Session& s, QVector<Value>& a) {
    const CurrencyRow c = currencyRow(s, a[0]);
    if (!seesCurrency(s, c))
        return Value(0);
    const Row r = s.db()
                      .query(QStringLiteral("SELECT Name, ShortName FROM Crn_Currency WHERE Id_Currency = ?"),
                             {a[0].toInt()})
                      .first();
    // Results go back through the argument list, so these positions must match the caller's var
    // parameters. When the currency is not visible, they are left as they came.
    a[1] = r[0];
    a[2] = r[1];
    // Base answers 1 and a missing rate answers 0, so the caller gets a number either way. This is
    // the rate in the currency's own row; a rate recorded only for one business does not show up
    // here.
    a[3] = c.base ? Value(1.0) : (c.rate.isNull() ? Value(0.0) : Value(c.rate.toDouble()));
    return Value(1);
}

// Where a rate table is found on a page and which of its columns hold what. Table and column
// numbers count from 1; the zero defaults fail readSource's checks.
struct Source {
    QString name, url;
    qint64 table = 0, colName = 0, colIso = 0, colCode = 0, colPieces = 0, colRate = 0;
};

// The eight values from first: name, template, table, then the columns of name, ISO, code, units, rate.
bool readSource(const QVector<Value>& a, int first, Source& src) {
    src.name = arg::text(a[first], 255);
    src.url = arg::text(a[first + 1], 255);
    src.table = a[first + 2].toInt();
    src.colName = a[first + 3].toInt();
    src.colIso = a[first + 4].toInt();
    src.colCode = a[first + 5].toInt();
    src.colPieces = a[first + 6].toInt();
    src.colRate = a[first + 7].toInt();
    // Each of the five columns must be at least 1 and used once. With 1, 2, 3, 4, 4 the count of 4
    // is two, so the source is refused. src is already filled by then, so callers must go by the
    // result.
    const QList<qint64> cols{src.colName, src.colIso, src.colCode, src.colPieces, src.colRate};
    for (qint64 c : cols)
        if (c < 1 || cols.count(c) != 1)
            return false;
    return !src.name.isEmpty() && !src.url.isEmpty() && src.table >= 1;
}

// A source serves every currency that names it: changing it needs right 9 wherever it is used.
bool mayChangeSource(Session& s, qint64 id) {
    // This check stands alone for a source that no currency names, since the loop below then has
    // no rows.
    if (!RightsGuard::requireRight(s, {CurrencyRight}, Value()))
        return false;
    // DISTINCT leaves one check per business. A Null row stands for shared currencies, and
    // mayWriteCurrency turns it into the right without a business; one failure refuses the whole
    // change.
    const QVector<Row> users =
        s.db().query(QStringLiteral("SELECT DISTINCT id_Bsn FROM Crn_Currency WHERE Id_URL = ?"), {id});
    for (const Row& r : users)
        if (!mayWriteCurrency(s, r[0]))
            return false;
    return true;
}

Value urlAdd(Session& s, QVector<Value>& a) {
    Source src;
    if (!readSource(a, 0, src))
        return Value(-1);
    s.db().execute(
        QStringLiteral("INSERT INTO Crn_URL (Name, URL, UseTable, ColName, ColISO, ColCode, ColPieces, "
                       "ColRate) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {src.name, src.url, src.table, src.colName, src.colIso, src.colCode, src.colPieces, src.colRate});
    return Value(s.db().lastInsertId());
}

Value urlEdit(Session& s, QVector<Value>& a) {
    Source src;
    const qint64 id = a[0].toInt();
    // Values are checked first, then that the source exists, then the rights, stopping at the
    // first failure. The existence test matters because an unknown id has no currencies naming it,
    // and the update would change nothing yet answer 1.
    if (!readSource(a, 1, src) ||
        s.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Crn_URL WHERE Id_URL = ?"), {id}).toInt() != 1 ||
        !mayChangeSource(s, id))
        return Value(-1);
    s.db().execute(
        QStringLiteral("UPDATE Crn_URL SET Name = ?, URL = ?, UseTable = ?, ColName = ?, ColISO = ?, "
                       "ColCode = ?, ColPieces = ?, ColRate = ? WHERE Id_URL = ?"),
        {src.name, src.url, src.table, src.colName, src.colIso, src.colCode, src.colPieces, src.colRate, id});
    return Value(1);
}

// Answers 0 while a currency still names the source.
Value urlDel(Session& s, QVector<Value>& a) {
    const qint64 id = a[0].toInt();
    // Looks for rows that refer to the source before deleting, so no currency is left with an
    // Id_URL that leads nowhere.
    if (!References::to(s.db(), QStringLiteral("Crn_URL"), id).isEmpty())
        return Value(0);
    return Value(s.db().execute(QStringLiteral("DELETE FROM Crn_URL WHERE Id_URL = ?"), {id}));
}

// A provider whose SQL uses ":u" for the session user and ":name" for the parameter "@name".
ProviderDef userProvider(const QString& name, const QVector<SqlField>& fields, const QString& sql,
                         int verColumn = -1) {
    // The order of fields must follow the order of the SELECT list, because values are matched by
    // position. verColumn is the index of the row version column, or -1 when the result has none.
    ProviderDef def;
    def.name = name;
    const QVector<FieldDef> defs = fieldDefs(fields);
    // Captures by value, since the provider is opened long after this function and its arguments
    // are gone.
    def.open = [defs, sql, verColumn](Session& s, Params& params, RowSink& sink) {
        // The replacement is plain text and hits every ":u", also at the start of a longer name:
        // ":url" would turn into ":session_userrl". Parameter names in this SQL must therefore not
        // begin with a small u.
        Statement st =
            s.db().prepare(QString(sql).replace(QLatin1String(":u"), QLatin1String(":session_user")));
        bindParams(s, st, params);
        streamRowsWithVersion(st, defs, verColumn, sink);
    };
    return def;
}

// "@Id_Currency" in every visible business ("@Id_business" Null) or one; a shared currency's history in a
// business is that business's own rows and the shared rows before its first own one.
void openRateHist(Session& s, Params& params, RowSink& sink) {
    const QVector<FieldDef> defs = fieldDefs({{"Id_business", FieldType::Integer},
                                              {"BsnName", FieldType::String, 255},
                                              {"Id_Currency", FieldType::Integer},
                                              {"CrnName", FieldType::String, 255},
                                              {"DateAssign", FieldType::DateTime},
                                              {"RealRate", FieldType::Float}});
    // The field list goes out before the visibility test, so a currency that is missing or hidden
    // gives an empty result with its columns rather than none at all.
    sink.fields(defs);
    const Value currency = paramValue(params, QStringLiteral("@Id_Currency"));
    const CurrencyRow c = currencyRow(s, currency);
    if (!seesCurrency(s, c))
        return;
    const Value only = paramValue(params, QStringLiteral("@Id_business"));
    const Value from = paramValue(params, QStringLiteral("@DateFrom"));
    const Value to = paramValue(params, QStringLiteral("@DateTo"));
    const QString crnName =
        s.db()
            .scalar(QStringLiteral("SELECT Name FROM Crn_Currency WHERE Id_Currency = ?"), {currency.toInt()})
            .toString();
    // Limits the history to businesses open to the user, even when a business is named: one
    // outside this list never matches in the loop and yields no rows.
    const QVector<Row> businesses = s.db().query(
        QStringLiteral("SELECT b.id_business, b.Name FROM Bsn_Business b JOIN v_UserBsn ub ON "
                       "ub.id_business = b.id_business AND ub.id_User = ? ORDER BY b.id_business"),
        {s.userId()});
    // Gives the price of one piece: 90 for 100 units is 0.9, and Null when units are missing or
    // zero. With shared rows on days 1, 5 and 10 and a first own row on day 7, the business gets
    // days 1, 5 and 7. The start date is included, the end date is not.
    Statement st = s.db().prepare(QStringLiteral(
        "SELECT r.DateAssign, CASE WHEN r.Rate IS NULL OR r.Value IS NULL OR r.Value = 0 THEN NULL "
        "ELSE r.Rate / r.Value END FROM Crn_Rate r WHERE r.Id_Currency = :c "
        "AND (r.id_business = :b OR (:shared = 1 AND r.id_business IS NULL AND r.DateAssign < COALESCE("
        "(SELECT MIN(o.DateAssign) FROM Crn_Rate o WHERE o.Id_Currency = :c AND o.id_business = :b), :far))) "
        "AND (:from IS NULL OR r.DateAssign >= :from) AND (:to IS NULL OR r.DateAssign < :to) "
        "ORDER BY r.DateAssign, r.id_Rate"));
    for (const Row& b : businesses) {
        if (!only.isNull() && only.toInt() != b[0].toInt())
            continue;
        // A currency owned by a business has history only there, so the other businesses are
        // passed over.
        if (!c.business.isNull() && c.business.toInt() != b[0].toInt())
            continue;
        // One prepared statement serves every business, so it has to be rewound and its old values
        // cleared before the next round.
        st.reset();
        st.clearBindings();
        st.bind(":c", currency.toInt());
        st.bind(":b", b[0]);
        // True only for a shared currency; it switches on the part of the query that adds rows
        // with a Null business.
        st.bind(":shared", c.business.isNull());
        // Takes the place of the first own date when the business has no rows of its own, so that
        // all shared rows stay in its history.
        st.bind(":far", Value(std::numeric_limits<qint64>::max()));
        st.bind(":from",
                arg::date(from, fault::parameter(QStringLiteral("@DateFrom"), names::provider::dsRateHist)));
        st.bind(":to",
                arg::date(to, fault::parameter(QStringLiteral("@DateTo"), names::provider::dsRateHist)));
        while (st.step()) {
            sink.row({b[0], b[1], currency.toInt(), crnName, wireValue(st.column(0), FieldType::DateTime),
                      wireValue(st.column(1), FieldType::Float)});
        }
    }
}

} // namespace

void CurrencyCatalogFamily::registerIn(ServiceRegistry& reg) {
    const QString visible = QLatin1String(VisibleCurrency);
    const QString rateIn = QLatin1String(RateInBusiness);

    // Index 11 is LastUpdated, filled from c.ver; adding or moving a column before it means
    // changing that number too. The left join keeps currencies without a source, with Null for its
    // name and address.
    reg.addProvider(userProvider(
        names::provider::dsCurProp,
        {{"Id_Currency", FieldType::AutoInc},
         {"Name", FieldType::String, 30, 0},
         {"ShortName", FieldType::String, 10, 0},
         {"ISOCode", FieldType::String, 3, 0},
         {"NumberCode", FieldType::String, 3, 0},
         {"FastAccess", FieldType::Boolean, 0, 0},
         {"Value", FieldType::Integer, 0, 0},
         {"Rate", FieldType::Float, 0, 0},
         {"AvForPay", FieldType::Boolean, 0, 0},
         {"Id_URL", FieldType::Integer, 0, 0},
         {"Base", FieldType::Boolean, 0, 0},
         {"LastUpdated", FieldType::Bytes, 8},
         {"URLName", FieldType::String, 255, 0},
         {"URL", FieldType::String, 255, 0},
         {"ID_Main", FieldType::Integer, 0, 0},
         {"id_Bsn", FieldType::Integer, 0, 0},
         {"DocCurPartName", FieldType::String, 50, 0},
         {"Id_CurrencyUnData", FieldType::Integer, 0, 0}},
        QStringLiteral(
            "SELECT c.Id_Currency, c.Name, c.ShortName, c.ISOCode, c.NumberCode, c.FastAccess, c.Value, "
            "c.Rate, c.AvForPay, c.Id_URL, c.Base, c.ver, u.Name, u.URL, c.ID_Main, c.id_Bsn, "
            "c.DocCurPartName, NULL FROM Crn_Currency c LEFT JOIN Crn_URL u ON u.Id_URL = c.Id_URL "
            "WHERE c.Id_Currency = :Id_Currency AND ") +
            visible,
        11));

    reg.addProvider(userProvider(
        names::provider::dsURLList,
        {{"Id_URL", FieldType::AutoInc},
         {"UseTable", FieldType::Integer},
         {"Name", FieldType::String, 255},
         {"URL", FieldType::String, 255}},
        QStringLiteral("SELECT Id_URL, UseTable, Name, URL FROM Crn_URL ORDER BY Name, Id_URL")));

    // The rate column comes before the units column here, while readSource expects units before
    // rate. Values must not be passed from this row to the edit call by position.
    reg.addProvider(userProvider(
        names::provider::dsURLProp,
        {{"Id_URL", FieldType::AutoInc},
         {"Name", FieldType::String, 255},
         {"URL", FieldType::String, 255},
         {"UseTable", FieldType::Integer},
         {"ColName", FieldType::Integer},
         {"ColISO", FieldType::Integer},
         {"ColCode", FieldType::Integer},
         {"ColRate", FieldType::Integer},
         {"ColPieces", FieldType::Integer}},
        QStringLiteral(
            "SELECT Id_URL, Name, URL, UseTable, ColName, ColISO, ColCode, ColRate, ColPieces FROM Crn_URL "
            "WHERE Id_URL = :id_Url")));

    // The sources named by the currencies the business uses.
    reg.addProvider(userProvider(
        names::provider::dsUrl2,
        {{"Id_URL", FieldType::AutoInc},
         {"Name", FieldType::String, 255},
         {"URL", FieldType::String, 255},
         {"ColName", FieldType::Integer},
         {"ColISO", FieldType::Integer},
         {"ColCode", FieldType::Integer},
         {"ColRate", FieldType::Integer},
         {"ColPieces", FieldType::Integer},
         {"UseTable", FieldType::Integer}},
        QStringLiteral(
            "SELECT u.Id_URL, u.Name, u.URL, u.ColName, u.ColISO, u.ColCode, u.ColRate, u.ColPieces, "
            "u.UseTable FROM Crn_URL u WHERE EXISTS (SELECT 1 FROM Crn_Currency c WHERE "
            "c.Id_URL = u.Id_URL AND (c.id_Bsn IS NULL OR c.id_Bsn = :id_Bsn)) AND EXISTS (SELECT 1 "
            "FROM v_UserBsn ub WHERE ub.id_User = :u AND ub.id_business = :id_Bsn) ORDER BY u.Id_URL")));

    // The currencies of the business whose rate can change (the base currency's cannot).
    reg.addProvider(userProvider(
        names::provider::dsRates2,
        {{"Id_Currency", FieldType::AutoInc},
         {"Name", FieldType::String, 30},
         {"ISOCode", FieldType::String, 3},
         {"NumberCode", FieldType::String, 3},
         {"Value", FieldType::Integer},
         {"Rate", FieldType::Float},
         {"id_URL", FieldType::Integer},
         {"NewRate", FieldType::Float},
         {"ShortName", FieldType::String, 10},
         {"AvForPay", FieldType::Boolean},
         {"FastAccess", FieldType::Boolean}},
        QStringLiteral("SELECT c.Id_Currency, c.Name, c.ISOCode, c.NumberCode, c.Value, ") +
            QString(rateIn).replace(QLatin1String(":bsn"), QLatin1String(":id_Bsn")) +
            QStringLiteral(
                ", c.Id_URL, NULL, c.ShortName, c.AvForPay, c.FastAccess FROM Crn_Currency c "
                "WHERE c.Base = 0 AND (c.id_Bsn IS NULL OR c.id_Bsn = :id_Bsn) AND EXISTS (SELECT 1 "
                "FROM v_UserBsn ub WHERE ub.id_User = :u AND ub.id_business = :id_Bsn) "
                "ORDER BY c.Id_Currency")));

    // A Null filter lets both kinds through; otherwise the flag must equal the value sent.
    reg.addProvider(userProvider(
        names::provider::dsCrnNames, {{"Name", FieldType::String, 30}, {"id_Currency", FieldType::Integer}},
        QStringLiteral("SELECT c.Name, c.Id_Currency FROM Crn_Currency c WHERE ") + visible +
            QStringLiteral(
                " AND (:FastAccess IS NULL OR c.FastAccess = :FastAccess) AND (:AvForPay IS NULL OR "
                "c.AvForPay = :AvForPay) ORDER BY c.Name, c.Id_Currency")));

    // Built by hand because its rows come from one query run per business, which userProvider's
    // single statement cannot do.
    ProviderDef hist;
    hist.name = names::provider::dsRateHist;
    hist.open = openRateHist;
    reg.addProvider(hist);

    reg.addMethod({.name = names::method::CurByID,
                   .minArgs = 4,
                   .maxArgs = 4,
                   .handler = curByID,
                   .access = Access::read()});
    // The handlers keep the finer rule of mayWriteCurrency: a shared currency's definition needs the
    // function without a business, its rate in a business the function there.
    const QString source = QStringLiteral("Источник курсов");
    const QString business = QStringLiteral("Бизнес");
    // Shared by the two currency edits, which both carry the currency id at position 0. The
    // refusal value is the same -1 that the handlers return, so callers see one answer for either
    // check.
    const Access writeCurrency =
        Access::write({func::Currencies}, BusinessOf::row(0, "Crn_Currency", "Id_Currency", "id_Bsn"))
            .refusedWith(Value(-1));
    // The counts match what the handler indexes: positions 0 to 9 are always read, and the
    // eleventh value is the optional part name.
    reg.addMethod({.name = names::method::CurrencyAdd_2,
                   .minArgs = 10,
                   .maxArgs = 11,
                   .handler = currencyAdd,
                   .access = Access::write({func::Currencies}, BusinessOf::arg(9))
                                 .refusedWith(Value(-1))
                                 .withRef(8, "Crn_URL", "Id_URL", source)
                                 .withRef(9, "Bsn_Business", "id_business", business, "id_business")});
    // All 12 values are required, the id and the eleven of the add, so source and business sit at
    // 9 and 10 instead of 8 and 9.
    reg.addMethod({.name = names::method::CurrencyEdit_2,
                   .minArgs = 12,
                   .maxArgs = 12,
                   .handler = currencyEdit,
                   .access = writeCurrency.withRef(9, "Crn_URL", "Id_URL", source)
                                 .withRef(10, "Bsn_Business", "id_business", business, "id_business")});
    // The optional third value is the business, which is why the handler tests the list size
    // before reading it.
    reg.addMethod(
        {.name = names::method::CurrencyEditRate,
         .minArgs = 2,
         .maxArgs = 3,
         .handler = currencyEditRate,
         .access = writeCurrency.withRef(2, "Bsn_Business", "id_business", business, "id_business")});
    reg.addMethod({.name = names::method::Crn_URLAdd,
                   .minArgs = 8,
                   .maxArgs = 8,
                   .handler = urlAdd,
                   .access = Access::write({func::Currencies}).refusedWith(Value(-1))});
    // A source serves every currency naming it: the function is needed in each of their businesses.
    reg.addMethod({.name = names::method::Crn_URLEdit,
                   .minArgs = 9,
                   .maxArgs = 9,
                   .handler = urlEdit,
                   .access = Access::write({func::Currencies},
                                           BusinessOf::row(0, "Crn_Currency", "Id_URL", "id_Bsn").everyRow())
                                 .refusedWith(Value(-1))
                                 .withRef(0, "Crn_URL", "Id_URL", source)});
    // A refusal answers 0, the same value urlDel gives while the source is in use, so callers
    // cannot tell the two apart.
    reg.addMethod({.name = names::method::Crn_URLDel,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = urlDel,
                   .access = Access::write({func::Currencies})
                                 .refusedWith(Value(0))
                                 .withRef(0, "Crn_URL", "Id_URL", source)});
}

} // namespace ravel::server
