// Printing a filled document sheet without a spreadsheet program.
//
// BM_SheetPrint/<rows>: a sheet of 1,000 and 10,000 line rows as a filled document has them (a header, six
// columns with number formats and borders, a merged pair per line, a wrapped description whose row height
// is left to fitting, a total row) read from the book in memory, laid out on A4 pages and every page drawn
// on a device that keeps nothing. "layout_ms" and "paint_ms" split the iteration; "per_row" is the whole
// per line row (target: within 1.5x between the two sizes, so pagination stays linear). The book is
// written before the timing.
#include "bench/BenchSupport.h"
#include "platform/sheet/SheetLayout.h"
#include "platform/sheet/WorkbookWriter.h"
#include "platform/sheet/XlsxPackage.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <map>

using namespace ravel;

namespace {

// Draws nothing: the time measured is the layout's and the painter's own.
class NullEngine : public QPaintEngine {
public:
    NullEngine() : QPaintEngine(AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF&, const QTextItem&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    Type type() const override { return User; }
};

class NullDevice : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return 2480;
        case PdmHeight:
            return 3508;
        case PdmWidthMM:
            return 210;
        case PdmHeightMM:
            return 297;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 300;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(m);
        }
    }

private:
    mutable NullEngine m_engine;
};

const XlsxPackage& book(int rows) {
    static QTemporaryDir dir;
    static std::map<int, XlsxPackage> books;
    auto it = books.find(rows);
    if (it != books.end())
        return it->second;
    WorkbookWriter w;
    CellFormat head;
    head.bold = true;
    head.border = true;
    head.hAlign = HAlign::Center;
    CellFormat text;
    text.border = true;
    CellFormat wrapped = text;
    wrapped.wrap = true;
    CellFormat money = text;
    money.numberFormat = QStringLiteral("#,##0.00");
    CellFormat count = text;
    count.numberFormat = QStringLiteral("0.###");
    const int fHead = w.addFormat(head), fText = w.addFormat(text), fWrap = w.addFormat(wrapped),
              fMoney = w.addFormat(money), fCount = w.addFormat(count);
    const QStringList titles{QStringLiteral("№"),        QStringLiteral("Товар"),  QStringLiteral(""),
                             QStringLiteral("Описание"), QStringLiteral("Кол-во"), QStringLiteral("Цена"),
                             QStringLiteral("Сумма")};
    for (int c = 0; c < titles.size(); ++c)
        w.setCell(1, c + 1, Value(titles[c]), fHead);
    w.merge(CellRange{1, 2, 1, 3});
    w.setColumnWidth(1, 5);
    w.setColumnWidth(2, 18);
    w.setColumnWidth(3, 6);
    w.setColumnWidth(4, 30);
    for (int c = 5; c <= 7; ++c)
        w.setColumnWidth(c, 12);
    for (int r = 0; r < rows; ++r) {
        const int row = r + 2;
        w.setCell(row, 1, Value(qint64(r + 1)), fCount);
        w.setCell(row, 2, Value(QStringLiteral("Товар номер %1").arg(r % 997)), fText);
        w.setCell(row, 3, Value(), fText);
        w.merge(CellRange{row, 2, row, 3});
        w.setCell(row, 4,
                  Value(r % 3 == 0 ? QStringLiteral("Длинное описание товара, которое переносится на "
                                                    "вторую строку ячейки")
                                   : QStringLiteral("Коротко")),
                  fWrap);
        w.setCell(row, 5, Value(1.0 + r % 17), fCount);
        w.setCell(row, 6, Value(100.25 + r % 101), fMoney);
        w.setCell(row, 7, Value((1.0 + r % 17) * (100.25 + r % 101)), fMoney);
    }
    w.setCell(rows + 2, 6, Value(QStringLiteral("Итого")), fText);
    w.setCell(rows + 2, 7, Value(1.0), fMoney);
    const QString path = dir.filePath(QStringLiteral("lines%1.xlsx").arg(rows));
    w.save(path);
    return books.emplace(rows, XlsxPackage::load(path)).first->second;
}

void BM_SheetPrint(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const XlsxPackage& pkg = book(rows);
    using Clock = std::chrono::steady_clock;
    Clock::duration layoutTime{}, paintTime{};
    int pages = 0;
    NullDevice device;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const SheetLayout layout = SheetLayout::of(pkg);
        const auto t1 = Clock::now();
        QPainter painter(&device);
        for (int p = 0; p < layout.pageCount(); ++p)
            layout.paintPage(painter, p);
        painter.end();
        const auto t2 = Clock::now();
        layoutTime += t1 - t0;
        paintTime += t2 - t1;
        pages = layout.pageCount();
    }
    const double n = static_cast<double>(state.iterations());
    const auto ms = [n](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count() / n;
    };
    state.counters["layout_ms"] = ms(layoutTime);
    state.counters["paint_ms"] = ms(paintTime);
    state.counters["pages"] = pages;
    state.counters["per_row"] =
        benchmark::Counter(static_cast<double>(rows),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_SheetPrint)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return bench::runWindowBenchmarks(argc, argv);
}
