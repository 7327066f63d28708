/*
 * Works out the derived figures of a tree report row, the month bands of a period and the keys to
 * find a row again. The calc functions read the current row's fields by name and write results
 * back into it, through helpers that read a missing field as 0 and drop a result that has no
 * field. Month indexes run from 0, field names from M1.
 */
#include "costing/treereports/model/TreeRptRules.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"

using ravel::ClientDataSet;
using ravel::Value;

namespace {

double rptNumber(const ClientDataSet& ds, const QString& name) {
    const ravel::Field* f = ds.findField(name);
    return f && !f->value().isNull() ? f->value().toDouble() : 0.0;
}

void rptSet(ClientDataSet& ds, const QString& name, const Value& v) {
    if (ravel::Field* f = ds.findField(name))
        f->setValue(v);
}

} // namespace

QVector<MonthBand> TreeRptRules::monthBands(const QDate& from, const QDate& to) {
    QVector<MonthBand> out;
    QDate month(from.year(), from.month(), 1);
    // The first day after the month of `to`. From 15.01.2024 to 10.03.2024 it is 01.04.2024, so
    // the bands 01 to 03.2024 are visible and the other 15 hidden.
    const QDate limit = QDate(to.year(), to.month(), 1).addMonths(1);
    for (int n = 0; n < MonthCount; ++n) {
        out.append({month.toString(QStringLiteral("MM.yyyy")), month <= limit.addDays(-1)});
        month = month.addMonths(1);
    }
    return out;
}

const QVector<MonthColumnKind>& TreeRptRules::monthColumnKinds() {
    static const QVector<MonthColumnKind> kinds{
        {"miAmount", QStringLiteral("Количество"), "_Amount", QStringLiteral("Кол-во"), false},
        {"miMS", QStringLiteral("Единица измерения"), "_MSName", QStringLiteral("Ед. изм"), true},
        {"miSumm", QStringLiteral("Сумма"), "_CRN_OperSum", QStringLiteral("Сумма"), false},
        {"miInv", QStringLiteral("Себестоимость"), "_InvSumm", QStringLiteral("Себестоимость"), false},
        {"miProff", QStringLiteral("Прибыль"), "_WareProff", QStringLiteral("Прибыль"), false},
        {"miRent", QStringLiteral("Рентабельность"), "_Rent", QStringLiteral("Рентабельность"), false},
    };
    return kinds;
}

QString TreeRptRules::monthField(int n, const char* suffix) {
    return QLatin1Char('M') + QString::number(n + 1) + QLatin1String(suffix);
}

void TreeRptRules::calcProfitability(ClientDataSet& ds) {
    rptSet(ds, QStringLiteral("TotalS"), Value(rptNumber(ds, "InvSumm") + rptNumber(ds, "RealWareProff")));
    // Without a projected profit Delta is Null, not 0, and redDelta then answers true.
    const ravel::Field* prj = ds.findField(QStringLiteral("Prj_WareProff"));
    rptSet(ds, QStringLiteral("Delta"),
           prj && !prj->value().isNull() ? Value(rptNumber(ds, "RealWareProff") - prj->value().toDouble())
                                         : Value());
    const double amount = rptNumber(ds, "AmountOper2");
    // A zero quantity gives Null averages instead of a division by zero.
    rptSet(ds, QStringLiteral("AvgInv"), amount != 0 ? Value(rptNumber(ds, "InvSumm") / amount) : Value());
    rptSet(ds, QStringLiteral("AvgInv_Prj"),
           amount != 0 ? Value(rptNumber(ds, "Prj_Inv") / amount) : Value());
}

void TreeRptRules::calcPeriodSum(ClientDataSet& ds) {
    double sum = 0;
    for (int n = 0; n < MonthCount; ++n)
        sum += rptNumber(ds, monthField(n, "_CRN_OperSum"));
    rptSet(ds, QStringLiteral("SSS"), Value(sum));
}

void TreeRptRules::calcShortfall(ClientDataSet& ds) {
    const ravel::Field* ctg = ds.findField(QStringLiteral("id_Ctg_Goods"));
    const bool material = ctg && !ctg->value().isNull() && ctg->value().toInt() == -1;
    const double stock = rptNumber(ds, "Avg_Amount");
    const double avg = rptNumber(ds, "AvgTotal");
    // Equal stock is no shortfall. Both results are set to Null, so no earlier figure stays in the
    // row.
    if (!material || !(stock < avg)) {
        rptSet(ds, QStringLiteral("D_Amount"), Value());
        rptSet(ds, QStringLiteral("D_Summ"), Value());
        return;
    }
    rptSet(ds, QStringLiteral("D_Amount"), Value(avg - stock));
    // Reads D_Amount back, so it must be set first: stock 4, average 10 and price 2.5 give 6 and
    // 15.
    rptSet(ds, QStringLiteral("D_Summ"), Value(rptNumber(ds, "D_Amount") * rptNumber(ds, "Avg_Price")));
}

bool TreeRptRules::redDelta(const Value& delta) {
    return delta.isNull() || delta.toDouble() < 0;
}

MovNodeKeys TreeRptRules::rememberKeys(const Value& leaf, const Value& group) {
    MovNodeKeys k;
    // A leaf wins over the group. A group of -1 counts as none and leaves both keys at their
    // defaults.
    if (!leaf.isNull())
        k.ware = leaf.toInt();
    else if (!group.isNull() && group.toInt() != -1)
        k.category = group.toInt();
    return k;
}
