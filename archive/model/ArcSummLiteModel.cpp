/*
 * Sums archive rows on the client into per-currency tables and lists of quantities. calculate
 * walks the visible rows once, moving a single SourceRow along them, and passes each row to
 * addMoney or addGoods according to its OperVid. Both go through add, which finds or creates the
 * detail row for a group and currency. Group numbers are negative, -1 to -5, and their meaning
 * depends on the tab, as the Headings table shows. finish has to run after the last row, because
 * it gives headings only to groups that received something and then sorts the table for display.
 */
#include "archive/model/ArcSummLiteModel.h"

#include "common/OperKinds.h"

#include <algorithm>
#include <map>
#include <tuple>

using namespace ravel;

namespace {

// The source fields, looked up once per calculation (a light dataset may lack some: they read Null).
enum Src {
    OperVid,
    OperTypeIn,
    Id_CurrencyOper,
    SummOper,
    CurrencyOperShortName,
    CurrencyOperName,
    Id_CurrencyBsn,
    CurrencyBsnName,
    OperSum_OfferCalced,
    OperTotalDeltaCrn,
    OperRateDeltaCrn,
    Id_CurrencyInv,
    CRN_OperSum_Inv,
    Id_Goods,
    id_Raw,
    id_ExtRaw,
    id_Service,
    WareName,
    AmountOper,
    id_Measure,
    MeasureName,
    SrcCount
};
// Stands in the order of Src, because SourceRow pairs the two by position; a new field goes into
// both lists at the same place.
const char* const SrcNames[SrcCount] = {
    "OperVid",
    "OperTypeIn",
    "Id_CurrencyOper",
    "SummOper",
    "CurrencyOperShortName",
    "CurrencyOperName",
    "Id_CurrencyBsn",
    "CurrencyBsnName",
    "OperSum_OfferCalced",
    "OperTotalDeltaCrn",
    "OperRateDeltaCrn",
    "Id_CurrencyInv",
    "CRN_OperSum_Inv",
    "Id_Goods",
    "id_Raw",
    "id_ExtRaw",
    "id_Service",
    "WareName",
    "AmountOper",
    "id_Measure",
    "MeasureName",
};

// Reads the current row by Src instead of by name. It keeps a reference to the dataset and the
// field indexes found at construction, so the dataset must outlive it and keep its fields while it
// is used.
class SourceRow {
public:
    explicit SourceRow(const ClientDataSet& ds) : m_ds(ds) {
        for (int i = 0; i < SrcCount; ++i)
            m_index[i] = ds.fieldIndex(QString::fromLatin1(SrcNames[i]));
    }
    void at(int row) { m_row = row; }
    // A missing field has a negative index and gives a Null value, which add and addWareAmounts
    // then skip when it is the key.
    Value value(Src s) const { return m_index[s] < 0 ? Value() : m_ds.valueAt(m_row, m_index[s]); }
    bool incoming() const { return value(OperTypeIn).toBool(); }

private:
    const ClientDataSet& m_ds;
    int m_index[SrcCount] = {};
    int m_row = 0;
};

using SumRow = ArcSummLiteModel::SumRow;

// A value in its group by its key: nothing for an empty key or a zero value; the sign +1 when absolute or
// incoming, else -1.
void add(QVector<SumRow>& table, const SourceRow& r, int group, bool absolute, Src key, Src value, Src name) {
    const Value k = r.value(key);
    const Value v = r.value(value);
    // Leaving before a row is created means that a group fed only by zeros gets neither a detail
    // row nor a heading. A sum that cancels out to zero later keeps its row.
    if (k.isNull() || v.isNull() || v.toDouble() == 0)
        return;
    const qint64 id = k.toInt();
    auto it = std::find_if(table.begin(), table.end(), [&](const SumRow& s) {
        return !s.isTotal && s.totalNum == group && s.id_Currency == id;
    });
    // The currency name is taken from the first row that brings the currency into the group; later
    // rows only add to the sum.
    if (it == table.end()) {
        SumRow s;
        s.totalNum = group;
        s.id_Currency = id;
        s.currencyName = r.value(name).toString();
        table.append(s);
        // Appending may move the table's storage, so the iterator is taken again before the sum is
        // written through it.
        it = table.end() - 1;
    }
    // Absolute means that the direction is ignored, not that the value loses its own sign: a
    // stored -5 still subtracts 5.
    it->sum += v.toDouble() * (absolute || r.incoming() ? 1 : -1);
}

// The signed sum, its incoming or outgoing group, and the differences as the totals count them.
void addMoney(QVector<SumRow>& t, const SourceRow& r, Src value, Src key, Src name, bool profit, bool rates) {
    // Group -3 is the balance of -1 and -2. An incoming 200 and an outgoing 50 in one currency
    // give 200 in group -1, 50 in group -2 and 200 - 50 = 150 in group -3.
    add(t, r, -3, false, key, value, name);
    add(t, r, r.incoming() ? -1 : -2, true, key, value, name);
    if (profit)
        add(t, r, -4, true, Id_CurrencyBsn, OperTotalDeltaCrn, CurrencyBsnName);
    if (rates)
        add(t, r, -5, true, Id_CurrencyBsn, OperRateDeltaCrn, CurrencyBsnName);
}

// Warehouse and services: every group absolute, the cost and profit of outgoing rows only.
void addGoods(QVector<SumRow>& t, const SourceRow& r, Src name) {
    if (r.incoming()) {
        add(t, r, -1, true, Id_CurrencyOper, SummOper, name);
    } else {
        add(t, r, -2, true, Id_CurrencyOper, SummOper, name);
        // Group -3 is a separate figure here, read from CRN_OperSum_Inv, and not the signed
        // balance that addMoney keeps under the same number.
        add(t, r, -3, true, Id_CurrencyInv, CRN_OperSum_Inv, CurrencyBsnName);
        add(t, r, -4, true, Id_CurrencyBsn, OperTotalDeltaCrn, CurrencyBsnName);
    }
    add(t, r, -5, true, Id_CurrencyBsn, OperRateDeltaCrn, CurrencyBsnName);
}

// Where each (pass, ware, measure) stands in the wares' table: thousands of wares over many rows.
using WarePlaces = std::map<std::tuple<int, qint64, qint64>, int>;

// Adds the row's signed amount to the entry of its ware and measure: 10 incoming and 4 outgoing
// leave 6. The three keys are tried independently, so a row with two of them filled counts in two
// entries.
void addWareAmounts(QVector<ArcSummLiteModel::WareAmount>& wares, WarePlaces& places, const SourceRow& r) {
    const Src keys[] = {Id_Goods, id_Raw, id_ExtRaw};
    // Pointers to members let the one loop below fill whichever id field belongs to the pass; the
    // order must match keys.
    qint64 ArcSummLiteModel::WareAmount::*members[] = {&ArcSummLiteModel::WareAmount::id_Goods,
                                                       &ArcSummLiteModel::WareAmount::id_Raw,
                                                       &ArcSummLiteModel::WareAmount::id_ExtRaw};
    const qint64 measure = r.value(id_Measure).toInt();
    const double amount = r.value(AmountOper).toDouble() * (r.incoming() ? 1 : -1);
    for (int pass = 0; pass < 3; ++pass) {
        const Value key = r.value(keys[pass]);
        if (key.isNull())
            continue;
        const qint64 id = key.toInt();
        // The pass is part of the key because equal numbers in different id fields are different
        // wares: 7 in Id_Goods and 7 in id_Raw get separate entries. A ware counted in two
        // measures also gets two.
        const auto slot = std::make_tuple(pass, id, measure);
        const auto found = places.find(slot);
        int at = found == places.end() ? -1 : found->second;
        if (at < 0) {
            ArcSummLiteModel::WareAmount w;
            w.*members[pass] = id;
            w.wareName = r.value(WareName).toString();
            w.id_Measure = measure;
            w.measureName = r.value(MeasureName).toString();
            // The map holds positions rather than pointers, since a growing vector may move its
            // entries. Nothing may be removed from or reordered in wares while the map is in use.
            at = static_cast<int>(wares.size());
            wares.append(w);
            places.emplace(slot, at);
        }
        wares[at].amount += amount;
    }
}

// One line per Tab in the enum's order, one column per group from -1 to -5. The null entries match
// the groups that calculate switches off for offsets and rate changes through the last two
// arguments of addMoney.
const char* const Headings[ArcSummLiteModel::TabCount][5] = {
    {"Всего приходов", "Всего расходов", "Итого", "Прибыль", "Курсовые разницы операций"},
    {"Всего приходов", "Всего расходов", "Итого", "Прибыль", "Курсовые разницы операций"},
    {"Всего приходов", "Всего отгрузок", "Себестоимость", "Прибыль", "Курсовые разницы операций"},
    {"Всего приходов", "Всего расходов", "Себестоимость", "Прибыль", "Курсовые разницы операций"},
    {"Всего приходов", "Всего расходов", "Итого", "Прибыль", nullptr},
    {"Всего приходов", "Всего расходов", "Итого", nullptr, nullptr},
};

// A heading for every group that has a row, then group -1 first and the heading before its rows.
void finish(QVector<SumRow>& table, const char* const headings[5]) {
    for (int n = 1; n <= 5; ++n) {
        if (!headings[n - 1])
            continue;
        // Only detail rows are looked for, so headings already appended cannot bring a group to
        // life.
        const bool rows = std::any_of(table.begin(), table.end(),
                                      [n](const SumRow& s) { return !s.isTotal && s.totalNum == -n; });
        if (!rows)
            continue;
        SumRow h;
        h.isTotal = true;
        h.totalNum = -n;
        h.totalName = QString::fromUtf8(headings[n - 1]);
        table.append(h);
    }
    // Larger numbers come first, which puts -1 before -5. The sort is stable, so currencies within
    // a group stay in the order in which the rows first brought them.
    std::stable_sort(table.begin(), table.end(), [](const SumRow& a, const SumRow& b) {
        if (a.totalNum != b.totalNum)
            return a.totalNum > b.totalNum;
        return a.isTotal && !b.isTotal;
    });
}

} // namespace

QString ArcSummLiteModel::tabCaption(Tab tab) {
    static const char* const captions[TabCount] = {"Итоги",  "Финансы",      "Склад",
                                                   "Услуги", "Взаимозачеты", "Курсовые изменения"};
    return QString::fromUtf8(captions[tab]);
}

void ArcSummLiteModel::calculate(const ClientDataSet& ds, int kinds) {
    for (QVector<SumRow>& t : m_sums)
        t.clear();
    m_wares.clear();
    m_services.clear();
    if (!ds.active() || ds.visibleRowCount() == 0)
        return;
    namespace Kind = ravel::operkind;
    SourceRow r(ds);
    // Lives for one calculation only, as its positions refer to m_wares, which has just been
    // emptied.
    WarePlaces places;
    for (int row = 0; row < ds.visibleRowCount(); ++row) {
        r.at(row);
        const int kind = static_cast<int>(r.value(OperVid).toInt());
        // Runs for every row whatever its kind and whatever kinds asks for, in the currency of
        // Id_CurrencyBsn; the other tabs use the operation's own currency for their main sums.
        addMoney(m_sums[Totals], r, OperSum_OfferCalced, Id_CurrencyBsn, CurrencyBsnName, true, true);
        // Both the bit and the kind must match. With kinds = 3 only finance and warehouse are
        // filled beside the totals, and the other tables stay empty without headings.
        if ((kinds & KindFinance) && (kind == Kind::Finance || kind == Kind::FinanceOpening))
            addMoney(m_sums[Finance], r, SummOper, Id_CurrencyOper, CurrencyOperShortName, true, true);
        if ((kinds & KindWarehouse) && (kind == Kind::Ware || kind == Kind::WareOpening)) {
            addGoods(m_sums[Warehouse], r, CurrencyOperName);
            // Opening balances count in the sums, not in the quantities.
            if (kind == Kind::Ware)
                addWareAmounts(m_wares, places, r);
        }
        if ((kinds & KindServices) && kind == Kind::Service) {
            addGoods(m_sums[Services], r, CurrencyOperShortName);
            const Value amount = r.value(AmountOper);
            // Services are listed one entry per row, not merged by id_Service as wares are, and
            // their amount carries no sign for the direction.
            if (!r.value(id_Service).isNull() && !amount.isNull() && amount.toDouble() != 0)
                m_services.append(
                    {r.value(id_Service).toInt(), r.value(WareName).toString(), amount.toDouble()});
        }
        if ((kinds & KindOffsets) && kind == Kind::Offset)
            addMoney(m_sums[Offsets], r, SummOper, Id_CurrencyOper, CurrencyOperShortName, true, false);
        if ((kinds & KindRateChanges) && kind == Kind::RateDifference)
            addMoney(m_sums[RateChanges], r, SummOper, Id_CurrencyOper, CurrencyOperShortName, false, false);
    }
    for (int t = 0; t < TabCount; ++t)
        finish(m_sums[t], Headings[t]);
}
