// The filter strip over 200,000 archive rows: one change of the strip's value applied to the rows shown,
// from the editor's change to the grid's new rows, the current operation kept. Target: within 100 ms.
//
// BM_StripName: a counterparty's name typed (the condition reads one text column, judged once per distinct
//   name), against BM_Floor_Name, the same narrowing straight over the columns: each distinct name judged
//   once, upper-cased, then the rows whose name passes, in order.
// BM_StripAmount: an amount "from" typed, against BM_Floor_Amount, the rows whose amount is at least it.
// BM_StripDay: a day chosen, against BM_Floor_Day, the rows from its midnight to the next.
// Each iteration changes the value between two that narrow differently, so that every one is a new filter.
// The floors hold the columns as the dataset does (numbers and dates as words, each text once with an id
// per row) and are checked once to give the rows the strip shows.
#include "bench/BenchSupport.h"
#include "core/grid/TEhGridFilter.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/FlatStyle.h"
#include "platform/ui/editors/OptionalDateEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace ravel;

namespace {

constexpr int Rows = 200000;
constexpr int Names = 3000;
const QString NameTexts[] = {QStringLiteral("ров"), QStringLiteral("лен")};
const double Amounts[] = {5000.0, 9000.0};
const QDate Days[] = {QDate(2024, 3, 5), QDate(2024, 6, 17)};

QString nameOf(int i) {
    static const char* const Stems[] = {"Петров",  "Иванова", "Соколов", "Леонов",
                                        "Зеленин", "Смирнов", "Орлова"};
    return QString::fromUtf8(Stems[i % 7]) + QStringLiteral(" и партнеры ") + QString::number(i);
}

// The columns as a floor holds them.
struct Columns {
    std::vector<quint32> name; // id of the row's name
    std::vector<QString> names;
    std::vector<double> summ;
    std::vector<qint64> when; // ms
};

Columns& columns() {
    static Columns c;
    return c;
}

struct Fixture {
    QWidget host;
    ClientDataSet ds;
    DataGrid* grid = nullptr;
    TEhGridFilter* strip = nullptr;
};

Fixture& fixture() {
    static Fixture* f = [] {
        auto* fx = new Fixture;
        DataPacket p;
        p.fields = {{QStringLiteral("id_Oper"), FieldType::Integer, 0, 0},
                    {QStringLiteral("ContrAgentName"), FieldType::String, 100, 0},
                    {QStringLiteral("SummOper"), FieldType::Float, 0, 0},
                    {QStringLiteral("DateCreate"), FieldType::DateTime, 0, 0},
                    {QStringLiteral("OpComment"), FieldType::String, 200, 0}};
        p.rows.reserve(Rows);
        Columns& c = columns();
        for (int n = 0; n < Names; ++n)
            c.names.push_back(nameOf(n));
        const DateTime start = DateTime::fromDate(2024, 1, 1);
        for (int i = 0; i < Rows; ++i) {
            const int n = (i * 7919) % Names;
            const double summ = (i * 37) % 10000 + 0.25;
            const qint64 when = start.ms + qint64(i) * 157 * 1000; // a year over the rows
            p.rows.append(Row{Value(i + 1), Value(c.names[static_cast<size_t>(n)]), Value(summ),
                              Value(DateTime{when}), Value(QStringLiteral("комментарий %1").arg(i % 50))});
            c.name.push_back(static_cast<quint32>(n));
            c.summ.push_back(summ);
            c.when.push_back(when);
        }
        fx->ds.setData(std::move(p));
        fx->grid = new DataGrid(&fx->host);
        fx->grid->setKeyField(QStringLiteral("id_Oper"));
        fx->grid->setDataSet(&fx->ds);
        fx->strip = new TEhGridFilter(&fx->host);
        fx->strip->LocateField = QStringLiteral("id_Oper");
        fx->strip->SetDBGrid(fx->grid);
        fx->host.resize(1200, 700);
        fx->grid->resize(1200, 650);
        fx->host.show();
        return fx;
    }();
    return *f;
}

void choose(const QString& title) {
    for (QAction* a : fixture().strip->findChild<QMenu*>(QStringLiteral("pmColumns"))->actions())
        if (a->text() == title)
            a->trigger();
}

void fail(const char* what) {
    std::fprintf(stderr, "bench_gridfilter: %s\n", what);
    std::abort();
}

std::vector<int> floorName(const QString& typed) {
    const Columns& c = columns();
    const QString upper = typed.toUpper();
    std::vector<char> passes(c.names.size());
    for (size_t n = 0; n < c.names.size(); ++n)
        passes[n] = c.names[n].toUpper().contains(upper);
    std::vector<int> rows;
    rows.reserve(c.name.size());
    for (size_t r = 0; r < c.name.size(); ++r)
        if (passes[c.name[r]])
            rows.push_back(static_cast<int>(r));
    return rows;
}

std::vector<int> floorAmount(double from) {
    const Columns& c = columns();
    std::vector<int> rows;
    rows.reserve(c.summ.size());
    for (size_t r = 0; r < c.summ.size(); ++r)
        if (c.summ[r] >= from)
            rows.push_back(static_cast<int>(r));
    return rows;
}

std::vector<int> floorDay(const QDate& day) {
    const Columns& c = columns();
    const qint64 from = DateTime::fromQDate(day).ms;
    const qint64 to = DateTime::fromQDate(day.addDays(1)).ms;
    std::vector<int> rows;
    for (size_t r = 0; r < c.when.size(); ++r)
        if (c.when[r] >= from && c.when[r] < to)
            rows.push_back(static_cast<int>(r));
    return rows;
}

// Once per run: the floor's rows are the rows the strip shows.
void checkOnce(bool& checked, size_t floorRows) {
    if (checked)
        return;
    checked = true;
    if (static_cast<int>(floorRows) != fixture().ds.visibleRowCount())
        fail("the floor and the strip narrow to different rows");
}

void BM_StripName(benchmark::State& state) {
    Fixture& f = fixture();
    choose(QStringLiteral("ContrAgentName"));
    auto* edit = f.strip->findChild<QLineEdit*>(QStringLiteral("edText"));
    static bool checked = false;
    int i = 0;
    for (auto _ : state) {
        edit->setText(NameTexts[i++ % 2]);
        benchmark::DoNotOptimize(f.ds.visibleRowCount());
    }
    edit->setText(NameTexts[0]);
    checkOnce(checked, floorName(NameTexts[0]).size());
    state.counters["shown"] = f.ds.visibleRowCount();
}

void BM_Floor_Name(benchmark::State& state) {
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(floorName(NameTexts[i++ % 2]));
}

void BM_StripAmount(benchmark::State& state) {
    Fixture& f = fixture();
    choose(QStringLiteral("SummOper"));
    auto* ops = f.strip->findChild<QComboBox*>(QStringLiteral("cbOperator"));
    ops->setCurrentIndex(ops->findText(QStringLiteral(">=")));
    auto* edit = f.strip->findChild<QLineEdit*>(QStringLiteral("edNumber"));
    static bool checked = false;
    int i = 0;
    for (auto _ : state) {
        edit->setText(QString::number(Amounts[i++ % 2]));
        benchmark::DoNotOptimize(f.ds.visibleRowCount());
    }
    edit->setText(QString::number(Amounts[0]));
    checkOnce(checked, floorAmount(Amounts[0]).size());
    state.counters["shown"] = f.ds.visibleRowCount();
}

void BM_Floor_Amount(benchmark::State& state) {
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(floorAmount(Amounts[i++ % 2]));
}

void BM_StripDay(benchmark::State& state) {
    Fixture& f = fixture();
    choose(QStringLiteral("DateCreate"));
    auto* edit = f.strip->findChild<OptionalDateEdit*>(QStringLiteral("edDate"));
    static bool checked = false;
    int i = 0;
    for (auto _ : state) {
        edit->setOptionalDate(Days[i++ % 2]);
        benchmark::DoNotOptimize(f.ds.visibleRowCount());
    }
    edit->setOptionalDate(Days[0]);
    checkOnce(checked, floorDay(Days[0]).size());
    state.counters["shown"] = f.ds.visibleRowCount();
}

void BM_Floor_Day(benchmark::State& state) {
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(floorDay(Days[i++ % 2]));
}

} // namespace

BENCHMARK(BM_StripName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_Name)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StripAmount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_Amount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StripDay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_Day)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return bench::runWindowBenchmarks(argc, argv, [] {
        FlatStyle::install();
        fixture();
    });
}
