// A consignment note filled into its template and laid out in pages, at 1,000 and at 10,000 lines.
//
// BM_WBillFillPaginate/N: a saved note of N lines (read from scripted rows outside the timing) filled by
//   the documents' printer, as "Распечатать..." does: its markers, the header's fields, one row per line,
//   the pages after the first counted with their words written in and the workbook saved; then the saved
//   workbook read again and laid out in pages for the print preview.
// Target: the time per line at 10,000 lines within 1.5x of that at 1,000 (items_per_second alike), and
//   the peak memory growing by at most 2 KB a line between them (/usr/bin/time -v, each size run alone).
#include "bench/BenchSupport.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "documents/DocPrinter.h"
#include "documents/model/ConsignmentNoteModel.h"
#include "platform/sheet/SheetLayout.h"
#include "tests/support/ScriptedSession.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace ravel;

namespace {

const QString NoteTemplates = QStringLiteral(RAVEL_SOURCE_DIR "/docs_templ");

DataPacket noteHeader() {
    DataPacket p;
    p.fields = {{"id_WBill", FieldType::Integer},      {"id_business", FieldType::Integer},
                {"id_Doc_Org", FieldType::Integer},    {"id_DocCur", FieldType::Integer},
                {"Doc_Num", FieldType::String, 50},    {"Doc_Date", FieldType::DateTime},
                {"OrgName", FieldType::String, 255},   {"RC_Name", FieldType::String, 255},
                {"Payer_Name", FieldType::String, 255}};
    p.rows.append({6, 2, 5, 3, QStringLiteral("21"), DateTime::fromDate(2026, 3, 12),
                   QStringLiteral("ООО Альфа"), QStringLiteral("ООО Бета"), QStringLiteral("АО Гамма")});
    return p;
}

DataPacket noteLines(int count) {
    DataPacket p;
    p.fields = {{"id_WBillWare", FieldType::Integer}, {"id_WBill", FieldType::Integer},
                {"WareName", FieldType::String, 255}, {"MesName", FieldType::String, 255},
                {"Code", FieldType::String, 20},      {"Amount", FieldType::Float},
                {"PalaceCount", FieldType::Float},    {"Brutto", FieldType::Float},
                {"SummWare", FieldType::Currency, 2}};
    p.rows.reserve(count);
    for (int i = 1; i <= count; ++i)
        p.rows.append({i, 6, QStringLiteral("Товар номер %1").arg(i), QStringLiteral("шт"),
                       QStringLiteral("К%1").arg(i), 1.0 + i % 7, 1.0, 0.015,
                       Value(Currency::fromDouble(12.5))});
    return p;
}

DataPacket noteCurrencies() {
    DataPacket p;
    p.fields = {{"id_DocCur", FieldType::Integer},
                {"DocCurName", FieldType::String, 10},
                {"DocCurPartName", FieldType::String, 50},
                {"Def", FieldType::Boolean}};
    p.rows.append({3, QStringLiteral("руб"), QStringLiteral("коп"), true});
    return p;
}

DataPacket noteRates() {
    DataPacket p;
    p.fields = {{"Val", FieldType::String, 50}, {"DefDet", FieldType::Boolean}};
    p.rows.append({QStringLiteral("20"), true});
    return p;
}

void BM_WBillFillPaginate(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    test::ScriptedSession s(7);
    s.server.rows(names::provider::dsDoc_WBill, noteHeader());
    s.server.rows(names::provider::dsDoc_WBillWare, noteLines(count));
    s.server.rows(names::provider::dsDocCurGetList, noteCurrencies());
    s.server.rows(names::provider::dsOrgDet, noteRates());
    ConsignmentNoteModel note(s.session);
    TDocPrintParams params;
    params.id_Doc = 6;
    note.load(params, nullptr, nullptr);
    SetDocTemplateDir(NoteTemplates);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("note.xlsx"));
    int pages = 0;
    for (auto _ : state) {
        FillDocWorkbook(note, path, QDate(2026, 3, 12));
        pages = SheetLayout::ofFile(path).pageCount();
    }
    state.counters["pages"] = pages;
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_WBillFillPaginate)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::runSpecified();
    benchmark::Shutdown();
    return 0;
}
