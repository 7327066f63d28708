/*
 * Writes cost categories, their values, operations and the names these refer to straight into a
 * database file with SQL, so that report tests start from known rows. Each writer builds a list of
 * column and value pairs and hands it to insertCostRow. The ids that come back link the rows: a
 * category's id goes to value or serves as the parent of another category, and a counterparty's id
 * goes into an operation.
 */
#include "tests/costing/categories/CostCatSeed.h"

#include "common/Names.h"
#include "server/db/Statement.h"

namespace ravel::test {

namespace {

constexpr qint64 CostBusiness = names::id::CostingBusiness;

// Makes one "?" for each pair: columns id_Cat and Name give "(id_Cat,Name) VALUES (?,?)". Values
// are bound in the same order, but table and column names go into the SQL as they stand, so they
// must be plain names from the code. The id is read right after the insert, before another one can
// replace it.
qint64 insertCostRow(server::Database& db, const QString& table, const CostCatSeed::Settings& settings) {
    QStringList columns;
    QStringList marks;
    Row row;
    for (const auto& [name, v] : settings) {
        columns << name;
        marks << QStringLiteral("?");
        row << v;
    }
    server::Statement st =
        db.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    st.bindAll(row);
    st.exec();
    return db.lastInsertId();
}

} // namespace

// Counts from midnight of a day in March 2024: hour 12 adds 12 * 3600000 = 43200000 ms.
qint64 costDay(int day, int hour) {
    return DateTime::fromDate(2024, 3, day).ms + qint64(hour) * 3600000;
}

CostCatSeed::CostCatSeed(const QString& dbPath) {
    db.open(dbPath);
}

// A parent of 0 or less is stored as Null, which makes a top-level category. The extra settings
// are added after the four fixed columns and do not replace them, so they must not name one of
// those again.
qint64 CostCatSeed::category(qint64 report, const QString& name, qint64 parent, const Settings& settings) {
    Settings all{{QStringLiteral("id_Rep"), Value(report)},
                 {QStringLiteral("Name"), Value(name)},
                 {QStringLiteral("PID"), parent > 0 ? Value(parent) : Value()},
                 {QStringLiteral("isCat"), Value(1)}};
    all.insert(all.end(), settings.begin(), settings.end());
    return insertCostRow(db, QStringLiteral("CustRep_Cat"), all);
}

void CostCatSeed::value(qint64 category, const Settings& settings) {
    Settings all{{QStringLiteral("id_Cat"), Value(category)}};
    all.insert(all.end(), settings.begin(), settings.end());
    insertCostRow(db, QStringLiteral("CustRep_Flt"), all);
}

// One moment fills both date columns, and a Null account falls back to the cash account, while the
// other Null references are stored as Null. The sum is kept in ten-thousandths: 100 becomes
// 1000000, and anything finer than four decimals is cut off, not rounded.
qint64 CostCatSeed::operation(const Oper& o) {
    const qint64 at = o.date ? o.date : costDay();
    return insertCostRow(db, QStringLiteral("op_Oper2"),
                         {{QStringLiteral("id_business"), Value(CostBusiness)},
                          {QStringLiteral("OperVid"), Value(o.kind)},
                          {QStringLiteral("OperTypeIn"), Value(o.in ? 1 : 0)},
                          {QStringLiteral("DateCreate"), Value(at)},
                          {QStringLiteral("DateLocal"), Value(at)},
                          {QStringLiteral("id_UserCreator"), Value(1)},
                          {QStringLiteral("Id_CurrencyOper"), Value(1)},
                          {QStringLiteral("PriceOper_m4"), Value(qint64(o.sum * 10000))},
                          {QStringLiteral("RateOper"), Value(o.rate)},
                          {QStringLiteral("RateMain"), Value(1.0)},
                          {QStringLiteral("id_Acc"), o.account.isNull() ? Value(CostingCash) : o.account},
                          {QStringLiteral("id_ContrAgent"), o.counterparty},
                          {QStringLiteral("Koeff"), Value(-1)},
                          {QStringLiteral("id_FormalDistrib"), o.formal},
                          {QStringLiteral("id_FuncDistrib"), o.functional},
                          {QStringLiteral("OpComment"), Value(o.comment)}});
}

// NameKey holds the name in capitals, so "Касса" gets the key "КАССА"; the three writers below
// fill it the same way.
qint64 CostCatSeed::counterparty(const QString& name) {
    return insertCostRow(db, QStringLiteral("CA_ContrAgent"),
                         {{QStringLiteral("id_business"), Value(CostBusiness)},
                          {QStringLiteral("Name"), Value(name)},
                          {QStringLiteral("NameKey"), Value(name.toUpper())}});
}

qint64 CostCatSeed::formalDistrib(const QString& name) {
    return insertCostRow(db, QStringLiteral("OP_FormalDistrib"),
                         {{QStringLiteral("id_business"), Value(CostBusiness)},
                          {QStringLiteral("Name"), Value(name)},
                          {QStringLiteral("NameKey"), Value(name.toUpper())}});
}

qint64 CostCatSeed::funcDistrib(const QString& name) {
    return insertCostRow(db, QStringLiteral("OP_FuncDistrib"),
                         {{QStringLiteral("id_business"), Value(CostBusiness)},
                          {QStringLiteral("Name"), Value(name)},
                          {QStringLiteral("NameKey"), Value(name.toUpper())}});
}

qint64 CostCatSeed::account(const QString& name) {
    return insertCostRow(db, QStringLiteral("Acc_Acc"),
                         {{QStringLiteral("id_business"), Value(CostBusiness)},
                          {QStringLiteral("Name"), Value(name)},
                          {QStringLiteral("NameKey"), Value(name.toUpper())}});
}

// Values go before the categories they point to. Both category tables are emptied whole,
// operations only for the costing business; counterparties, distributions and accounts stay.
void CostCatSeed::clear() {
    db.execute(QStringLiteral("DELETE FROM CustRep_Flt"));
    db.execute(QStringLiteral("DELETE FROM CustRep_Cat"));
    db.execute(QStringLiteral("DELETE FROM op_Oper2 WHERE id_business = ?"), {CostBusiness});
}

} // namespace ravel::test
