/*
 * Answers questions about currency rates and operating days by querying the database anew on each
 * call; no state is kept between calls. Days are compared as whole day numbers, so the time of day
 * drops out before two moments are set against each other. The last closed day feeds both its date
 * form and the check for blocked moments, and dating a new operation joins the open day with that
 * check.
 */
#include "server/main/service/Figures.h"

#include "server/db/Database.h"

namespace ravel::server {

namespace {

constexpr qint64 DayMs = DateTime::MsPerDay;

qint64 dayOf(qint64 ms) {
    return DateTime{ms}.day();
}

} // namespace

// With a Null business the comparison id_business = ?3 matches nothing in SQL, so the shared rates
// alone are considered.
Value Figures::rateAt(Database& db, const Value& currency, const Value& business, qint64 ms) {
    if (currency.isNull())
        return Value();
    const QVector<Row> cur = db.query(
        QStringLiteral("SELECT Base, Rate, Value FROM Crn_Currency WHERE Id_Currency = ?"), {currency});
    if (cur.isEmpty())
        return Value();
    if (cur.first()[0].toInt() != 0)
        return Value(1.0);
    // The business's own rate wins over a shared one of the same moment or later.
    const QVector<Row> assigned = db.query(
        QStringLiteral("SELECT Rate, Value FROM Crn_Rate WHERE Id_Currency = ?1 AND DateAssign <= ?2 "
                       "AND (id_business = ?3 OR id_business IS NULL) AND Rate IS NOT NULL "
                       "ORDER BY id_business IS NULL, DateAssign DESC LIMIT 1"),
        {currency, ms, business});
    // The two rows differ in shape: the currency row has Base in front, so its rate is at index 1,
    // while an assigned rate starts at 0. In both, the units follow directly after the rate.
    const Row& r = assigned.isEmpty() ? cur.first() : assigned.first();
    const int rate = assigned.isEmpty() ? 1 : 0;
    if (r[rate].isNull())
        return Value();
    // Missing, zero or negative units count as one, which also rules out a division by zero. A
    // rate of 250 for 100 units gives 2.5.
    const double units = r[rate + 1].isNull() || r[rate + 1].toDouble() <= 0 ? 1.0 : r[rate + 1].toDouble();
    return Value(r[rate].toDouble() / units);
}

Value Figures::businessCurrency(Database& db, const Value& business) {
    return db.scalar(QStringLiteral("SELECT Id_Currency FROM Bsn_Business WHERE id_business = ?"),
                     {business});
}

Value Figures::openDay(Database& db, const Value& business) {
    const Value open = db.scalar(
        QStringLiteral("SELECT DayDate FROM DD_Day WHERE id_business = ? AND State = 1"), {business});
    return open.isNull() ? Value() : Value(DateTime{open.toInt()}.dayStart());
}

Value Figures::lastClosedDate(Database& db, const Value& business) {
    const std::optional<qint64> day = lastClosedDay(db, business);
    return day ? Value(DateTime{*day * DayMs}) : Value();
}

std::optional<qint64> Figures::lastClosedDay(Database& db, const Value& business) {
    const Value last = db.scalar(
        QStringLiteral("SELECT MAX(DayDate) FROM DD_Day WHERE id_business = ? AND State = 2"), {business});
    if (last.isNull())
        return std::nullopt;
    return dayOf(last.toInt());
}

std::optional<qint64> Figures::newOperationMoment(Database& db, const Value& business) {
    const qint64 now = DateTime::now().ms;
    const Value open = openDay(db, business);
    // The midnight of the open day plus the time elapsed since today's midnight. With day 10 open
    // (864000000) and now at 1730000000, which is day 20, the time of day is 2000000 and the
    // result 866000000.
    const qint64 moment = open.isNull() ? now : open.toDateTime().ms + (now - dayOf(now) * DayMs);
    if (blocked(db, business, moment))
        return std::nullopt;
    return moment;
}

bool Figures::blocked(Database& db, const Value& business, qint64 moment) {
    const std::optional<qint64> closed = lastClosedDay(db, business);
    // The closed day itself is included: with day 10 closed, 950399999 is blocked and 950400000,
    // the start of day 11, is not. With no closed day nothing is blocked.
    return closed && dayOf(moment) <= *closed;
}

} // namespace ravel::server
