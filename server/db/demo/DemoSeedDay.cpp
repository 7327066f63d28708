#include "server/db/Database.h"
#include "server/db/Transaction.h"
#include "server/db/demo/DemoSeed.h"

#include <QDate>

namespace ravel::server {

namespace {

constexpr qint64 DemoDayMs = 86400000;

// Columns of one table holding moments of a history, and which of its rows belong to it.
struct DemoDatedRows {
    const char* table;
    QStringList columns;
    QString where;
};

// Rows that move as one: the latest moment among them lands on the day, the others keep their distance.
struct DemoHistory {
    QString last;
    QVector<DemoDatedRows> rows;
};

} // namespace

// By whole days, so that every moment keeps its time of day and every interval its length.
void DemoSeed::moveToDay(Database& db, const QDate& day) {
    const QString costing = QStringLiteral("id_business = %1").arg(CostingBusinessId);
    const QString trading = QStringLiteral("id_business <> %1").arg(CostingBusinessId);
    const QStringList operDates{"DateCreate", "DateLocal", "RealDataCreate", "CheckDate", "DateDeleted"};
    const DemoHistory histories[] = {
        // The trading businesses' operations, and what is dated beside them: their documents, the buffer
        // that holds them, the rates they were made at, the messages of their users.
        {QStringLiteral("SELECT MAX(DateCreate) FROM op_Oper2 WHERE ") + trading,
         {{"op_Oper2", operDates, trading},
          {"Doc_Doc", {"Doc_Date", "Doc_DateCreate", "DateTo"}, trading},
          {"OP_Buff", {"DateCreate"}, QStringLiteral("1")},
          {"Crn_Rate", {"DateAssign"}, QStringLiteral("1")},
          {"MSG_Msg", {"DateCreate", "DateClose"}, QStringLiteral("1")}}},
        // The costing business's payments, which its cost categories sort.
        {QStringLiteral("SELECT MAX(DateCreate) FROM op_Oper2 WHERE ") + costing,
         {{"op_Oper2", operDates, costing}}},
        // Its order, planned on the day and not yet made.
        {QStringLiteral("SELECT MAX(PrjDate) FROM Inv_Project"),
         {{"Inv_Project", {"PrjDate", "DateCreate"}, QStringLiteral("1")}}},
        // What users noted of the counterparties.
        {QStringLiteral("SELECT MAX(DateCreate) FROM CA_Comment"),
         {{"CA_Comment", {"DateCreate"}, QStringLiteral("1")}}},
    };
    const qint64 target = DateTime::fromQDate(day).ms;
    Transaction tr(db);
    for (const DemoHistory& h : histories) {
        const Value last = db.scalar(h.last);
        if (last.isNull())
            continue;
        const qint64 lastMs = last.toInt();
        const qint64 shift = target - (lastMs - ((lastMs % DemoDayMs) + DemoDayMs) % DemoDayMs);
        if (shift == 0)
            continue;
        for (const DemoDatedRows& r : h.rows) {
            QStringList sets;
            for (const QString& c : r.columns)
                sets << QStringLiteral("%1 = %1 + ?1").arg(c);
            db.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                           .arg(QLatin1String(r.table), sets.join(QStringLiteral(", ")), r.where),
                       {Value(shift)});
        }
    }
    tr.commit();
}

} // namespace ravel::server
