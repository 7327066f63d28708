// Opening and scrolling a data grid over up to 1,000,000 rows: the work must follow the rows on screen,
// not the rows in the dataset. Counters report the model reads per iteration.
//
// BM_DataSetLoad: setData() of the rows into a dataset, the baseline the opens are read against (an open
//   that grew with the rows would come near it).
// BM_ModelOpen: a plain table view over the dataset model, created, shown and painted once.
// BM_GridScrollPage: one page down in a shown view and its repaint.
// BM_DataGridOpen: the data grid created over a loaded dataset, shown and painted once; no footer.
// BM_DataGridFooterSum: on a grid already open, one footer sum set and computed over every row (the work
//   that does follow the rows), against BM_FooterSum_Baseline, a loop summing the same column held as a
//   floor holds it (the numbers in one vector, a byte per row for Null); the grid's sum is checked once
//   per run against the baseline's, or the program aborts.
#include "bench/BenchSupport.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/FlatStyle.h"
#include "platform/ui/grid/DataSetModel.h"

#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace ravel;

namespace {

DataPacket makeRows(int n) {
    DataPacket p;
    p.fields = {{QStringLiteral("id_Oper"), FieldType::Integer, 0, 0},
                {QStringLiteral("Name"), FieldType::String, 40, 0},
                {QStringLiteral("Summ"), FieldType::Float, 0, 0}};
    p.rows.reserve(n);
    for (int i = 0; i < n; ++i)
        p.rows.append(Row{Value(i), Value(QStringLiteral("row %1").arg(i % 977)), Value(i * 0.25)});
    return p;
}

ClientDataSet& dataSet(int n) {
    static std::map<int, std::unique_ptr<ClientDataSet>> cache;
    auto& ds = cache[n];
    if (!ds) {
        ds = std::make_unique<ClientDataSet>();
        ds->setData(makeRows(n));
    }
    return *ds;
}

class CountingModel : public DataSetModel {
public:
    mutable qint64 reads = 0;
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::DisplayRole)
            ++reads;
        return DataSetModel::data(index, role);
    }
};

void BM_DataSetLoad(benchmark::State& state) {
    const DataPacket rows = makeRows(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ClientDataSet ds;
        ds.setData(rows);
        benchmark::DoNotOptimize(ds.visibleRowCount());
    }
    state.counters["rows"] = static_cast<double>(state.range(0));
}

void BM_ModelOpen(benchmark::State& state) {
    ClientDataSet& ds = dataSet(static_cast<int>(state.range(0)));
    qint64 reads = 0;
    for (auto _ : state) {
        CountingModel model;
        model.setDataSet(&ds);
        model.setFieldColumns();
        QTableView view;
        view.resize(800, 600);
        view.setModel(&model);
        view.show();
        benchmark::DoNotOptimize(view.viewport()->grab());
        reads += model.reads;
    }
    state.counters["rows"] = static_cast<double>(state.range(0));
    state.counters["reads_per_open"] = static_cast<double>(reads) / static_cast<double>(state.iterations());
}

void BM_GridScrollPage(benchmark::State& state) {
    ClientDataSet& ds = dataSet(static_cast<int>(state.range(0)));
    CountingModel model;
    model.setDataSet(&ds);
    model.setFieldColumns();
    QTableView view;
    view.resize(800, 600);
    view.setModel(&model);
    view.show();
    view.viewport()->grab();
    QScrollBar* bar = view.verticalScrollBar();
    model.reads = 0;
    int pos = 0;
    for (auto _ : state) {
        pos = (pos + bar->pageStep()) % qMax(1, bar->maximum());
        bar->setValue(pos);
        benchmark::DoNotOptimize(view.viewport()->grab());
    }
    state.counters["rows"] = static_cast<double>(state.range(0));
    state.counters["reads_per_page"] =
        static_cast<double>(model.reads) / static_cast<double>(state.iterations());
}

void BM_DataGridOpen(benchmark::State& state) {
    ClientDataSet& ds = dataSet(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        DataGrid grid;
        grid.resize(800, 600);
        grid.setDataSet(&ds);
        grid.show();
        benchmark::DoNotOptimize(grid.grab());
    }
    state.counters["rows"] = static_cast<double>(state.range(0));
}

// The summed column as a floor holds it: the numbers in one vector, a flag per row for Null.
struct PlainColumn {
    std::vector<double> values;
    std::vector<quint8> nulls;

    explicit PlainColumn(int rows) {
        const DataPacket p = makeRows(rows);
        values.reserve(static_cast<size_t>(rows));
        nulls.reserve(static_cast<size_t>(rows));
        for (const Row& r : p.rows) {
            nulls.push_back(r[2].isNull());
            values.push_back(r[2].isNull() ? 0.0 : r[2].toDouble());
        }
    }
    double sum() const {
        double s = 0;
        for (size_t r = 0; r < values.size(); ++r)
            if (!nulls[r])
                s += values[r];
        return s;
    }
};

void BM_DataGridFooterSum(benchmark::State& state) {
    ClientDataSet& ds = dataSet(static_cast<int>(state.range(0)));
    DataGrid grid;
    grid.resize(800, 600);
    grid.setDataSet(&ds);
    grid.show();
    grid.grab();
    for (auto _ : state) {
        grid.setFooter(2, 0, {DataGridFooterCell::Kind::Sum, {}, {}, {}});
        benchmark::DoNotOptimize(grid.footerValue(2, 0));
    }
    // The grid sums what the baseline sums (the values are quarters: every partial sum is exact).
    const double want = PlainColumn(static_cast<int>(state.range(0))).sum();
    if (grid.footerValue(2, 0).toDouble() != want) {
        std::fprintf(stderr, "the footer shows %s, the baseline sums %.2f\n",
                     qPrintable(grid.footerValue(2, 0).toString()), want);
        std::abort();
    }
    state.counters["rows"] = static_cast<double>(state.range(0));
}

void BM_FooterSum_Baseline(benchmark::State& state) {
    const PlainColumn column(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(column.sum());
    state.counters["rows"] = static_cast<double>(state.range(0));
}

} // namespace

BENCHMARK(BM_DataSetLoad)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelOpen)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridScrollPage)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DataGridOpen)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataGridFooterSum)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FooterSum_Baseline)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The client's own look (AppLook): what it paints is what is timed.
    return bench::runWindowBenchmarks(argc, argv, [] { FlatStyle::install(); });
}
