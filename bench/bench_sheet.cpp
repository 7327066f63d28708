// Spreadsheet output at scale.
//
// BM_ExportEhGridToExcel: the export of a 100,000-row x 15-column data grid to a workbook file, against
//   BM_ExportFloor_libxlsxwriter, libxlsxwriter writing the same cells read from the dataset and converted
//   as they are written (fractions and money to two places, as the export writes them; the floor, target
//   within 1.5x); "x_floor" is the ratio. Checked once per run: the
//   export's cells, read back, are the floor's, or the program aborts.
// BM_FillTemplateLines: a document template filled with 1,000 and 10,000 line rows as a printed form is
//   made: the template opened, the line row repeated and filled from a dataset, the workbook saved. The
//   iteration time is the whole; "open_ms", "fill_ms" and "save_ms" split it. "per_row" is the whole per
//   line row, "fill_per_row_us" the fill's alone (target: within 1.5x between the two sizes, so the fill
//   stays linear). The dataset of lines is built before the timing.
#include "bench/BenchSupport.h"
#include "core/export/ExcelExport.h"
#include "core/export/ExcelTemplate.h"
#include "platform/data/ClientDataSet.h"
#include "platform/sheet/SpreadsheetOpener.h"
#include "platform/sheet/XlsxTemplate.h"
#include "platform/ui/grid/DataGrid.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <xlsxwriter.h>

using namespace ravel;

namespace {

constexpr int kExportRows = 100000;
constexpr int kColumns = 15;

// Five kinds of column, three of each: integers, texts, floats, currency, dates.
FieldType columnType(int c) {
    static const FieldType types[] = {FieldType::Integer, FieldType::String, FieldType::Float,
                                      FieldType::Currency, FieldType::DateTime};
    return types[c % 5];
}

Value cellValue(int row, int c) {
    switch (columnType(c)) {
    case FieldType::Integer:
        return Value(row * 7 + c);
    case FieldType::String:
        return Value(QStringLiteral("Товар %1-%2").arg(row % 5003).arg(c));
    case FieldType::Float:
        return Value(row * 0.25 + c);
    case FieldType::Currency:
        return Value(Currency{row * 12345LL + c});
    default:
        return Value(DateTime::fromDate(2024, 1 + row % 12, 1 + row % 28));
    }
}

ClientDataSet& exportDataSet() {
    static std::unique_ptr<ClientDataSet> ds;
    if (!ds) {
        DataPacket p;
        for (int c = 0; c < kColumns; ++c)
            p.fields.append({QStringLiteral("F%1").arg(c), columnType(c),
                             columnType(c) == FieldType::String ? 40 : 0, 0});
        p.rows.reserve(kExportRows);
        for (int r = 0; r < kExportRows; ++r) {
            Row row;
            for (int c = 0; c < kColumns; ++c)
                row.append(cellValue(r, c));
            p.rows.append(row);
        }
        ds = std::make_unique<ClientDataSet>();
        ds->setData(p);
    }
    return *ds;
}

QTemporaryDir& outDir() {
    static QTemporaryDir dir;
    return dir;
}

bench::FloorRuns floorRuns; // per iteration of the floor, for the exporter's ratio

void BM_ExportFloor_libxlsxwriter(benchmark::State& state) {
    ClientDataSet& ds = exportDataSet();
    const QByteArray path = QDir(outDir().path()).filePath(QStringLiteral("floor.xlsx")).toUtf8();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        lxw_workbook* wb = workbook_new(path.constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
        lxw_format* border = workbook_add_format(wb);
        format_set_border(border, LXW_BORDER_THIN);
        lxw_format* date = workbook_add_format(wb);
        format_set_border(date, LXW_BORDER_THIN);
        format_set_num_format(date, "dd.mm.yyyy");
        for (int c = 0; c < kColumns; ++c)
            worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), "Заголовок", border);
        // Each cell read from the dataset and converted as it is written, as the exporter does.
        QByteArray text;
        for (int r = 0; r < kExportRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                const Value& v = ds.valueRef(r, c);
                const auto row = static_cast<lxw_row_t>(r + 1);
                const auto col = static_cast<lxw_col_t>(c);
                if (v.kind() == Value::Kind::String) {
                    text = v.asString().toUtf8();
                    worksheet_write_string(ws, row, col, text.constData(), border);
                } else if (v.kind() == Value::Kind::DateTime) {
                    worksheet_write_number(ws, row, col, v.asDateTime().toOle(), date);
                } else if (v.kind() == Value::Kind::Integer) {
                    worksheet_write_number(ws, row, col, v.toDouble(), border);
                } else {
                    // Money and fractions as the grid shows them: to two places.
                    worksheet_write_number(ws, row, col, std::round(v.toDouble() * 100.0) / 100.0, border);
                }
            }
        workbook_close(wb);
    }
    floorRuns.add(state,
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                      static_cast<double>(state.iterations()),
                  0);
    state.counters["cells"] = static_cast<double>(kExportRows) * kColumns;
}

// The exported workbook's cells are the floor's, cell by cell (both read back by the same reader).
void mustMatchFloor(const QString& exported) {
    const XlsxTemplate got(exported);
    const XlsxTemplate want(QDir(outDir().path()).filePath(QStringLiteral("floor.xlsx")));
    // Both start their rows under one row of column titles.
    for (int r = 2; r <= kExportRows + 1; ++r)
        for (int c = 1; c <= kColumns; ++c)
            if (!(got.cellValue(r, c) == want.cellValue(r, c))) {
                std::fprintf(stderr, "row %d, column %d: the export holds %s, the floor %s\n", r, c,
                             qPrintable(got.cellText(r, c)), qPrintable(want.cellText(r, c)));
                std::abort();
            }
}

void BM_ExportEhGridToExcel(benchmark::State& state) {
    ClientDataSet& ds = exportDataSet();
    DataGrid grid;
    grid.setDataSet(&ds);
    SpreadsheetOpener::setDocumentsFolder(outDir().path());
    SpreadsheetOpener::setAvailableOverride(true);
    SpreadsheetOpener::setOpenHook([](const QString& path) { QFile::remove(path); });
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(ExportEhGridToExcel(grid, QString()));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                           static_cast<double>(state.iterations());
    state.counters["cells"] = static_cast<double>(kExportRows) * kColumns;
    if (floorRuns.wall() > 0) {
        floorRuns.ratios(state, seconds, 0);
        // Once, untimed: the export kept and compared with the floor's.
        QString kept;
        SpreadsheetOpener::setOpenHook([&kept](const QString& path) { kept = path; });
        ExportEhGridToExcel(grid, QString());
        mustMatchFloor(kept);
        QFile::remove(kept);
    }
    SpreadsheetOpener::setOpenHook({});
    SpreadsheetOpener::setAvailableOverride(std::nullopt);
    SpreadsheetOpener::setDocumentsFolder({});
}

QString templatePath() {
    return QStringLiteral(RAVEL_SOURCE_DIR "/tests/platform/sheet/data/template.xlsx");
}

void BM_FillTemplateLines(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    ClientDataSet lines;
    lines.addField(QStringLiteral("Numb"), FieldType::Integer);
    lines.addField(QStringLiteral("WareName"), FieldType::String, 200);
    lines.addField(QStringLiteral("Summ"), FieldType::Currency, 2);
    lines.createDataSet();
    for (int i = 1; i <= rows; ++i) {
        lines.append();
        lines.fieldByName(QStringLiteral("Numb"))->setValue(Value(i));
        lines.fieldByName(QStringLiteral("WareName"))->setValue(Value(QStringLiteral("Товар %1").arg(i)));
        lines.fieldByName(QStringLiteral("Summ"))->setValue(Value(Currency{i * 15000LL}));
        lines.post();
    }
    const QString out = QDir(outDir().path()).filePath(QStringLiteral("filled.xlsx"));
    using Clock = std::chrono::steady_clock;
    Clock::duration open{}, fill{}, save{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        XlsxTemplate t(templatePath());
        const auto t1 = Clock::now();
        FillTemplateLines(lines, {t, {}}, QStringLiteral("^Numb"), false);
        const auto t2 = Clock::now();
        t.save(out);
        const auto t3 = Clock::now();
        open += t1 - t0;
        fill += t2 - t1;
        save += t3 - t2;
    }
    const double n = static_cast<double>(state.iterations());
    const auto ms = [n](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count() / n;
    };
    state.counters["open_ms"] = ms(open);
    state.counters["fill_ms"] = ms(fill);
    state.counters["save_ms"] = ms(save);
    state.counters["fill_per_row_us"] = ms(fill) * 1000.0 / rows;
    state.counters["per_row"] =
        benchmark::Counter(static_cast<double>(rows),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_ExportFloor_libxlsxwriter)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportEhGridToExcel)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FillTemplateLines)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return bench::runWindowBenchmarks(argc, argv);
}
