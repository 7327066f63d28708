/*
 * Lists the budgets of a business and gives one budget's item to many finance operations. A caller
 * picks a budget from budgetsOf, collects operation ids with financeOpers and hands both to
 * assign, which loads, changes and saves each operation's budget lines in turn.
 */
#include "archive/model/ArcBudgetItems.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "operations/model/OperBudgetLinesModel.h"
#include "platform/data/Field.h"

using namespace ravel;

QVector<ArcBudgetItems::Budget> ArcBudgetItems::budgetsOf(const Value& business) const {
    QVector<Budget> out;
    if (business.isNull())
        return out;
    OperBudgetLinesModel lines(*m_dm.rsCA);
    lines.Load(-1, business.toInt(), -1);
    ClientDataSet& ds = lines.cdsBJ_ByOper;
    for (ds.first(); !ds.eof(); ds.next())
        out.append(
            {ds.fieldByName("id_BJ_Obj")->value().toInt(), ds.fieldByName("BJ_Name")->value().toString()});
    return out;
}

QVector<qint64> ArcBudgetItems::financeOpers(const ClientDataSet& ds, int currentRow,
                                             const QVector<int>& selectedRows) {
    QVector<qint64> out;
    if (!ds.active())
        return out;
    const int kind = ds.fieldIndex(QStringLiteral("OperVid"));
    const int oper = ds.fieldIndex(QStringLiteral("id_Oper"));
    // The bounds test drops a current row of -1 and selections past the visible rows. With current
    // row 4 and selected rows 4 and 5, all of kind 2, row 4's id comes first and is taken once.
    auto take = [&](int row) {
        if (row < 0 || row >= ds.visibleRowCount() || ds.valueAt(row, kind).toInt() != 2)
            return;
        const qint64 id = ds.valueAt(row, oper).toInt();
        if (!out.contains(id))
            out.append(id);
    };
    take(currentRow);
    for (int row : selectedRows)
        take(row);
    return out;
}

int ArcBudgetItems::assign(const QVector<qint64>& opers, qint64 budget, const Value& item,
                           const QString& itemName) const {
    int stored = 0;
    for (qint64 id : opers) {
        // A new lines model per operation keeps one operation's lines out of the next one's Save.
        OperBudgetLinesModel lines(*m_dm.rsCA);
        lines.Load(id, 0, -1);
        if (!lines.cdsBJ_ByOper.locate(QStringLiteral("id_BJ_Obj"), Value(budget)))
            continue;
        lines.setItem(item, item.isNull() ? QString() : itemName);
        if (lines.Save(id))
            ++stored;
    }
    return stored;
}
