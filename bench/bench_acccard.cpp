// Filling the account card's grid from a result of up to 100,000 operations, with no paint, against a
// floor that formats the same cell texts into a plain table. The server's part is timed by the server's
// own benchmarks; here the rows come from a scripted connection.
//
// BM_CardFill: TAccCard_v2 loads the rows (the dataset's setData included) and lays them out.
// BM_BalanceFill: TBalance_v2 does the same for a counterparty with "По группам" on, the operations in
// pairs of one number, so that the documents fold besides the rate differences.
// BM_AdvCardFill: TAccCard_adv_v2 opened on the card's rows, laid out through the same helper.
// BM_CardFill_Floor: the same rows read from a dataset and the grid's texts of them formatted into a plain
// table as wide as the grid. BM_CardFill checks once per run that every cell of each operation's row is the
// floor's, or the program aborts.
#include "accounts/CurrencyCardGrid.h"
#include "accounts/TAccCard_adv_v2.h"
#include "accounts/TAccCard_v2.h"
#include "accounts/TBalance_v2.h"
#include "accounts/model/AccCardModel.h"
#include "bench/BenchSupport.h"
#include "platform/ui/grid/StringGrid.h"
#include "core/TDM.h"
#include "platform/data/Field.h"
#include "tests/support/CardPackets.h"
#include "tests/support/ScriptedConnection.h"

#include <QApplication>
#include <QCheckBox>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

using namespace ravel;

namespace {

// pairs: two operations in a row share a number, as the lines of one document do.
DataPacket cardBenchRows(int n, bool pairs) {
    DataPacket p;
    p.fields = test::accCardRowFields();
    const Value x;
    p.rows.append(
        {-200, x, x, x, x, x, x, x, x, "RUB", Currency::fromDouble(0), Currency::fromDouble(0), x, x, x, x});
    p.rows.append({-100, x, x, x, x, x, x, 1, x, "RUB", Currency::fromDouble(0), Currency::fromDouble(0),
                   Currency::fromDouble(0), Currency::fromDouble(0), x, x});
    p.rows.append({-100, x, x, x, x, x, x, 2, x, "USD", Currency::fromDouble(0), Currency::fromDouble(0),
                   Currency::fromDouble(0), Currency::fromDouble(0), x, x});
    const DateTime day = DateTime::fromDate(2024, 5, 2);
    for (int i = 0; i < n; ++i) {
        p.rows.append({i, 1000 + i, i % 10 == 9 ? -1 : 2, i % 2 == 0, false, day,
                       QString::number(pairs ? i / 2 : i), 1 + i % 2, Currency::fromDouble(i * 1.25), x, x, x,
                       x, x, Currency::fromDouble(i * 0.5), QStringLiteral("комментарий %1").arg(i % 97)});
    }
    return p;
}

const DataPacket& cardBenchPacket(int n, bool pairs = false) {
    static std::map<std::pair<int, bool>, DataPacket> cache;
    auto it = cache.find({n, pairs});
    if (it == cache.end())
        it = cache.emplace(std::make_pair(n, pairs), cardBenchRows(n, pairs)).first;
    return it->second;
}

void mustMatchFloor(const StringGrid& grid, int n);

void BM_CardFill(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    test::ScriptedConnection server;
    TDM dm;
    dm.rsCA = &server;
    dm.id_User = 1;
    TAccCard_v2 card;
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_Acc = 40;
    for (auto _ : state) {
        state.PauseTiming();
        server.answer(QStringLiteral("Get_AccInfos"), -1);
        server.rows(QStringLiteral("dsA2"), cardBenchPacket(n));
        state.ResumeTiming();
        card.Load(p);
    }
    mustMatchFloor(*card.findChild<StringGrid*>(), n);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_BalanceFill(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    test::ScriptedConnection server;
    TDM dm;
    dm.rsCA = &server;
    dm.id_User = 1;
    TBalance_v2 balance;
    balance.findChild<QCheckBox*>(QStringLiteral("cbGrp"))->setChecked(true);
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_ContrAgent = 12;
    for (auto _ : state) {
        state.PauseTiming();
        server.answer(QStringLiteral("CA_CAGetProp"), -1);
        server.rows(QStringLiteral("dsB2"), cardBenchPacket(n, true));
        state.ResumeTiming();
        balance.Load(p);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_AdvCardFill(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    test::ScriptedConnection server;
    TDM dm;
    dm.rsCA = &server;
    dm.id_User = 1;
    TAccCard_adv_v2 card;
    TParamBlnc p;
    InitParamBlnc(p);
    for (auto _ : state) {
        state.PauseTiming();
        server.rows(QStringLiteral("dsAccAdv"), cardBenchPacket(n));
        state.ResumeTiming();
        card.Open(p);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// The grid's cells of each operation, formatted as the card formats them, into a table of the grid's width
// reserved for every row: a vector of texts per row.
std::vector<QVector<QString>> floorTable(int n) {
    const int currencies = 2;
    const int firstPlain = acccard::CurrencyLeadCols + 2 * currencies;
    const int width = firstPlain + static_cast<int>(AccCardModel::standardColumns().size());
    const int commentCol = firstPlain;
    const int balanceCol = firstPlain + 2;
    ClientDataSet ds;
    ds.setData(cardBenchPacket(n));
    std::vector<QVector<QString>> table;
    table.reserve(static_cast<size_t>(acccard::CurrencyFixedRows + ds.recordCount()));
    Field* nnn = ds.fieldByName(QStringLiteral("NNN"));
    Field* in = ds.fieldByName(QStringLiteral("OperTypeIn"));
    Field* cur = ds.fieldByName(QStringLiteral("Id_Currency_Offer"));
    Field* date = ds.fieldByName(QStringLiteral("DateCreate"));
    Field* num = ds.fieldByName(QStringLiteral("OperNum"));
    Field* sum = ds.fieldByName(QStringLiteral("OperSum_Offer"));
    Field* rez = ds.fieldByName(QStringLiteral("TotalRez"));
    Field* comment = ds.fieldByName(QStringLiteral("OpComment"));
    for (ds.first(); !ds.eof(); ds.next()) {
        if (nnn->asInteger() < 0)
            continue;
        QVector<QString> row(width);
        row[2] = acccard::dateOf(date->value()).toString(QStringLiteral("dd.MM.yyyy"));
        row[3] = num->asString();
        Currency s = sum->asCurrency();
        s.units = std::abs(s.units);
        const int k = static_cast<int>(cur->asInteger()) - 1;
        row[acccard::CurrencyLeadCols + 2 * k + (in->asBoolean() ? 0 : 1)] = AccCardModel::amountText(s);
        row[commentCol] = comment->asString();
        row[balanceCol] = AccCardModel::amountText(rez->asCurrency());
        table.push_back(std::move(row));
    }
    return table;
}

// Checked once per run: every cell of the card's grid is the floor's, operation by operation, the empty
// ones too (the rows with a date, after the fixed rows; the opening state's lines and the heads of folded
// groups are the card's own).
void mustMatchFloor(const StringGrid& grid, int n) {
    const std::vector<QVector<QString>> table = floorTable(n);
    size_t r = 0;
    for (int row = acccard::CurrencyFixedRows; row < grid.rowCount() && r < table.size(); ++row) {
        if (grid.cell(2, row).isEmpty())
            continue;
        for (int c = 0; c < std::max<int>(grid.colCount(), static_cast<int>(table[r].size())); ++c) {
            const QString shown = grid.cell(c, row);
            const QString want = c < table[r].size() ? table[r][c] : QString();
            if (shown != want) {
                std::fprintf(stderr, "operation %zu (row %d), column %d: the card shows \"%s\", the floor \"%s\"\n",
                             r, row, c, qPrintable(shown), qPrintable(want));
                std::abort();
            }
        }
        ++r;
    }
    if (r != table.size()) {
        std::fprintf(stderr, "the card shows %zu operations, the floor %zu\n", r, table.size());
        std::abort();
    }
}

void BM_CardFill_Floor(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(floorTable(n));
    state.SetItemsProcessed(state.iterations() * n);
}

} // namespace

BENCHMARK(BM_CardFill)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BalanceFill)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdvCardFill)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardFill_Floor)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return bench::runWindowBenchmarks(argc, argv);
}
