#include "platform/sheet/SheetLayout.h"

#include "platform/sheet/SheetError.h"
#include "platform/sheet/SheetPainter.h"
#include "platform/sheet/XlsxPackage.h"
#include "platform/sheet/XlsxTemplate.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

namespace ravel {

namespace {

constexpr double kPointsPerInch = 72;
constexpr int kSheetRows = 1048576;
constexpr int kSheetCols = 16384;
constexpr double kFitSlack = 0.01; // points a row may pass its page's end by rounding alone

QPageSize sheetPaper(int code) {
    static const std::map<int, QPageSize::PageSizeId> papers = {
        {1, QPageSize::Letter},    {3, QPageSize::Tabloid}, {4, QPageSize::Ledger}, {5, QPageSize::Legal},
        {7, QPageSize::Executive}, {8, QPageSize::A3},      {9, QPageSize::A4},     {10, QPageSize::A4},
        {11, QPageSize::A5},       {12, QPageSize::JisB4},  {13, QPageSize::JisB5}, {66, QPageSize::A2},
        {70, QPageSize::A6}};
    const auto it = papers.find(code);
    return QPageSize(it == papers.end() ? QPageSize::A4 : it->second);
}

// Splits first..last into pages of at most `room` points: a page ends before the row that does not fit,
// after a manual break, or after a row taller than a page by itself. Title rows repeat on the pages that
// begin below them and take their room there.
struct SheetBandCutter {
    const std::vector<double>& tops; // [i - 1] = offset of row (column) i
    double room = 0;
    int titleFirst = 0, titleLast = 0;
    const QVector<int>* breaks = nullptr;

    double size(int first, int last) const {
        return tops[static_cast<size_t>(last)] - tops[static_cast<size_t>(first - 1)];
    }
    std::vector<std::pair<int, int>> cut(int first, int last) const {
        std::vector<std::pair<int, int>> bands;
        const double titles = titleLast > 0 ? size(titleFirst, titleLast) : 0;
        qsizetype nextBreak =
            breaks ? std::lower_bound(breaks->cbegin(), breaks->cend(), first) - breaks->cbegin() : 0;
        int start = first;
        while (start <= last) {
            const double avail = room - (titleLast > 0 && start > titleLast ? titles : 0);
            // The last row that fits, found by bisection over the running offsets.
            const double limit = tops[static_cast<size_t>(start - 1)] + avail + kFitSlack;
            const auto beyond = std::upper_bound(tops.begin() + start, tops.begin() + last + 1, limit);
            int end = std::max(start, static_cast<int>(beyond - tops.begin()) - 1);
            if (breaks) {
                while (nextBreak < breaks->size() && breaks->at(nextBreak) < start)
                    ++nextBreak;
                if (nextBreak < breaks->size() && breaks->at(nextBreak) < end)
                    end = breaks->at(nextBreak);
            }
            bands.emplace_back(start, end);
            start = end + 1;
        }
        return bands;
    }
};

} // namespace

QVector<int> SheetPage::shownRows(const SheetLayout& layout) const {
    QVector<int> out;
    for (const SheetSpan& s : rows)
        for (int r = s.first; r <= s.last; ++r)
            if (layout.rowHeight(r) > 0)
                out.append(r);
    return out;
}

QVector<int> SheetPage::shownColumns(const SheetLayout& layout) const {
    QVector<int> out;
    for (const SheetSpan& s : cols)
        for (int c = s.first; c <= s.last; ++c)
            if (layout.columnWidth(c) > 0)
                out.append(c);
    return out;
}

SheetLayout::SheetLayout(SheetContent content)
    : m_content(std::make_shared<const SheetContent>(std::move(content))) {
    const auto& merges = m_content->merges();
    for (int i = 0; i < merges.size(); ++i) {
        for (int r = merges[i].firstRow; r <= merges[i].lastRow; ++r)
            for (int c = merges[i].firstCol; c <= merges[i].lastCol; ++c)
                m_mergeAt.emplace(cellKey(r, c), i);
        m_mergesByRow.push_back(i);
        m_tallestMerge = std::max(m_tallestMerge, merges[i].lastRow - merges[i].firstRow);
    }
    std::stable_sort(m_mergesByRow.begin(), m_mergesByRow.end(),
                     [&](int a, int b) { return merges[a].firstRow < merges[b].firstRow; });
    fitRows();
    paginate();
}

// Measured as the painter lays text out: a point to a pixel, the transform scaling it to the device, so
// that a row grown to the measure holds the text on paper. Without a QGuiApplication there are no fonts to
// ask (a model's test runs without one), so an average glyph half as wide as the font is high stands in.
SheetLayout::WrappedText SheetLayout::wrappedText(const SheetContent::Look& look, const QString& given,
                                                  double width) {
    const QString text = SheetContent::printedText(given);
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        static QImage atPoints = [] {
            QImage img(1, 1, QImage::Format_RGB32);
            img.setDotsPerMeterX(qRound(kPointsPerInch / 0.0254));
            img.setDotsPerMeterY(qRound(kPointsPerInch / 0.0254));
            return img;
        }();
        const QFontMetricsF fm(look.font(), &atPoints);
        const double h = fm.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text).height();
        return {std::max(1, static_cast<int>(std::lround(h / fm.lineSpacing()))), h};
    }
    const double perLine = std::max(1.0, std::floor(width / (look.fontSize * 0.5)));
    double lines = 0;
    for (const QString& para : text.split(QLatin1Char('\n')))
        lines += std::max(1.0, std::ceil(static_cast<double>(para.size()) / perLine));
    return {static_cast<int>(lines), lines * look.fontSize * 1.2};
}

SheetLayout SheetLayout::of(const XlsxTemplate& sheet) {
    return SheetLayout(sheet.content());
}

SheetLayout SheetLayout::of(const XlsxPackage& book, int sheet) {
    return SheetLayout(SheetContent::read(book, sheet));
}

SheetLayout SheetLayout::ofFile(const QString& path, int sheet) {
    return of(XlsxPackage::load(path), sheet);
}

SheetLayout SheetLayout::withPageCount(XlsxTemplate& sheet,
                                       const std::function<void(const SheetLayout&)>& write) {
    // The count's text can wrap into more lines and push a row onto another page, which changes the
    // count again; each pass can only add so much, so the count settles within a few.
    // One layout at a time: a long sheet's cells are held once, not by the old layout and the new.
    std::optional<SheetLayout> layout(of(sheet));
    for (int pass = 0; pass < 4; ++pass) {
        const int pages = layout->pageCount(), breaks = layout->horizontalBreaks();
        write(*layout);
        layout.reset();
        layout.emplace(of(sheet));
        if (layout->pageCount() == pages && layout->horizontalBreaks() == breaks)
            break;
    }
    return std::move(*layout);
}

int SheetLayout::horizontalBreaks() const {
    std::set<std::pair<int, int>> starts; // (area, first own row) of every page
    for (const SheetPage& p : m_pages)
        starts.emplace(p.area, p.rows.last().first);
    return std::max(0, static_cast<int>(starts.size()) - 1);
}

double SheetLayout::offset(const std::vector<double>& tops, int index, double size) {
    const int known = static_cast<int>(tops.size());
    if (index <= known)
        return tops[static_cast<size_t>(std::max(1, index) - 1)];
    return tops.back() + (index - known) * size;
}

double SheetLayout::rowTop(int row) const {
    return offset(m_rowTop, row, m_content->defaultRowHeight());
}

double SheetLayout::columnLeft(int col) const {
    return offset(m_colLeft, col, m_content->columnWidth(col));
}

double SheetLayout::rowHeight(int row) const {
    return rowTop(row + 1) - rowTop(row);
}

double SheetLayout::columnWidth(int col) const {
    return col < static_cast<int>(m_colLeft.size()) ? columnLeft(col + 1) - columnLeft(col)
                                                    : m_content->columnWidth(col);
}

void SheetLayout::fitRows() {
    const SheetContent& sc = *m_content;
    const auto& setup = sc.pageSetup();
    int lastRow = std::max(sc.lastRow(), setup.titleLastRow);
    int lastCol = std::max(sc.lastColumn(), setup.titleLastCol);
    // An area of whole rows or columns ends with the used range; any other prints as drawn, blanks too.
    for (const CellRange& a : setup.printAreas) {
        lastRow = std::max(lastRow, a.lastRow < kSheetRows ? a.lastRow : std::max(sc.lastRow(), a.firstRow));
        lastCol =
            std::max(lastCol, a.lastCol < kSheetCols ? a.lastCol : std::max(sc.lastColumn(), a.firstCol));
    }
    m_colLeft.assign(static_cast<size_t>(lastCol) + 1, 0);
    for (int c = 1; c <= lastCol; ++c)
        m_colLeft[static_cast<size_t>(c)] = m_colLeft[static_cast<size_t>(c - 1)] + sc.columnWidth(c);

    std::vector<double> heights(static_cast<size_t>(lastRow), sc.defaultRowHeight());
    for (const SheetContent::Row& row : sc.rows()) {
        if (row.row > lastRow)
            break;
        double h = row.hidden ? 0 : row.height;
        // The spreadsheet sizes a row it was not told the height of to its wrapped texts.
        if (!row.hidden && !row.customHeight) {
            for (const SheetContent::Cell& cell : row.cells) {
                const SheetContent::Look& look = sc.look(cell);
                if (!look.wrap || cell.value.kind() != Value::Kind::String ||
                    m_mergeAt.count(cellKey(row.row, cell.col)))
                    continue;
                const double width = sc.columnWidth(cell.col) - 2 * SheetContent::CellPadding;
                if (width <= 0)
                    continue;
                // A line takes what a row of one line of the sheet's default font takes, in proportion.
                const WrappedText wrapped = wrappedText(look, sc.displayText(cell), width);
                const double perLine =
                    sc.defaultRowHeight() * std::max(1.0, look.fontSize / sc.look(0).fontSize);
                h = std::max({h, wrapped.lines * perLine, wrapped.height});
            }
        }
        heights[static_cast<size_t>(row.row - 1)] = h;
    }
    m_rowTop.assign(static_cast<size_t>(lastRow) + 1, 0);
    for (int r = 1; r <= lastRow; ++r)
        m_rowTop[static_cast<size_t>(r)] = m_rowTop[static_cast<size_t>(r - 1)] + heights[size_t(r - 1)];
}

QPageLayout SheetLayout::pageLayout() const {
    const auto& setup = m_content->pageSetup();
    return QPageLayout(sheetPaper(setup.paperSize),
                       setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       setup.margins * kPointsPerInch, QPageLayout::Point);
}

QRectF SheetLayout::contentRect(int page) const {
    const QPageLayout layout = pageLayout();
    const QRectF paper = layout.fullRect(QPageLayout::Point);
    const QRectF printable = paper.marginsRemoved(layout.margins(QPageLayout::Point));
    const SheetPage& p = m_pages[page];
    const QSizeF size = p.size * m_scale;
    const auto& setup = m_content->pageSetup();
    const double x = setup.centerHorizontally ? (printable.width() - size.width()) / 2 : 0;
    const double y = setup.centerVertically ? (printable.height() - size.height()) / 2 : 0;
    return QRectF(printable.topLeft() + QPointF(std::max(0.0, x), std::max(0.0, y)), size);
}

void SheetLayout::paginate() {
    const SheetContent& sc = *m_content;
    const auto& setup = sc.pageSetup();
    const int lastRow = static_cast<int>(m_rowTop.size()) - 1;
    const int lastCol = static_cast<int>(m_colLeft.size()) - 1;
    QVector<CellRange> areas;
    for (const CellRange& a : setup.printAreas)
        areas.append({a.firstRow, a.firstCol, std::min(a.lastRow, lastRow), std::min(a.lastCol, lastCol)});
    if (areas.isEmpty() && sc.lastRow() > 0)
        areas.append({1, 1, sc.lastRow(), sc.lastColumn()});
    areas.erase(std::remove_if(areas.begin(), areas.end(), [](const CellRange& a) { return !a.isValid(); }),
                areas.end());

    const QPageLayout layout = pageLayout();
    const QSizeF printable =
        layout.fullRect(QPageLayout::Point).marginsRemoved(layout.margins(QPageLayout::Point)).size();
    const bool fit = setup.fitToPage;
    // Page breaks set by hand give way to fitting to a number of pages, as in the spreadsheet.
    auto cutters = [&](double scale) {
        SheetBandCutter rows{m_rowTop, printable.height() / scale, setup.titleFirstRow, setup.titleLastRow,
                             fit ? nullptr : &setup.rowBreaks};
        SheetBandCutter cols{m_colLeft, printable.width() / scale, setup.titleFirstCol, setup.titleLastCol,
                             fit ? nullptr : &setup.colBreaks};
        if (rows.titleLast > lastRow || rows.titleFirst < 1)
            rows.titleFirst = rows.titleLast = 0;
        if (cols.titleLast > lastCol || cols.titleFirst < 1)
            cols.titleFirst = cols.titleLast = 0;
        return std::make_pair(rows, cols);
    };
    m_scale = setup.scale / 100.0;
    if (fit) {
        auto fits = [&](int percent) {
            const auto [rows, cols] = cutters(percent / 100.0);
            for (const CellRange& a : areas) {
                if (setup.fitToWidth > 0 &&
                    static_cast<int>(cols.cut(a.firstCol, a.lastCol).size()) > setup.fitToWidth)
                    return false;
                if (setup.fitToHeight > 0 &&
                    static_cast<int>(rows.cut(a.firstRow, a.lastRow).size()) > setup.fitToHeight)
                    return false;
            }
            return true;
        };
        // The spreadsheet fits in whole percents, never enlarging.
        int lo = 10, hi = 100;
        if (fits(hi)) {
            lo = hi;
        } else {
            while (hi - lo > 1) {
                const int mid = (lo + hi) / 2;
                (fits(mid) ? lo : hi) = mid;
            }
        }
        m_scale = lo / 100.0;
    }

    // Named, not bound: the lambdas below capture them, which clang 14 refuses for structured bindings.
    const auto cut = cutters(m_scale);
    const SheetBandCutter& rowCutter = cut.first;
    const SheetBandCutter& colCutter = cut.second;
    m_pages.clear();
    for (int ai = 0; ai < areas.size(); ++ai) {
        const CellRange& a = areas[ai];
        const auto rowBands = rowCutter.cut(a.firstRow, a.lastRow);
        const auto colBands = colCutter.cut(a.firstCol, a.lastCol);
        auto spans = [](const SheetBandCutter& cutter, std::pair<int, int> band, double* total) {
            QVector<SheetSpan> out;
            double pos = 0;
            if (cutter.titleLast > 0 && band.first > cutter.titleLast) {
                out.append({cutter.titleFirst, cutter.titleLast, 0});
                pos = cutter.size(cutter.titleFirst, cutter.titleLast);
            }
            out.append({band.first, band.second, pos});
            *total = pos + cutter.size(band.first, band.second);
            return out;
        };
        auto addPage = [&](std::pair<int, int> rb, std::pair<int, int> cb) {
            SheetPage p;
            double h = 0, w = 0;
            p.rows = spans(rowCutter, rb, &h);
            p.cols = spans(colCutter, cb, &w);
            p.size = QSizeF(w, h);
            p.area = ai;
            m_pages.append(p);
        };
        if (setup.overThenDown) {
            for (const auto& rb : rowBands)
                for (const auto& cb : colBands)
                    addPage(rb, cb);
        } else {
            for (const auto& cb : colBands)
                for (const auto& rb : rowBands)
                    addPage(rb, cb);
        }
    }
}

void SheetLayout::paintPage(QPainter& painter, int page) const {
    SheetPainter(*this, painter).paint(page);
}

void SheetLayout::print(QPagedPaintDevice& device, const QPageRanges& ranges) const {
    if (m_pages.isEmpty())
        throw SheetError(QStringLiteral("На листе нечего печатать"));
    QVector<int> chosen;
    for (int i = 0; i < pageCount(); ++i)
        if (ranges.isEmpty() || ranges.contains(i + 1))
            chosen.append(i);
    // Checked before the device starts: a started printer or file would give out a blank page.
    if (chosen.isEmpty())
        throw SheetError(QStringLiteral("В листе нет выбранных страниц: их %1").arg(pageCount()));
    // The margins are the layout's own: the device paints the whole paper. Size and orientation are set
    // apart, since a printer refuses a whole layout whose margins are below its own.
    const QPageLayout sheetPage = pageLayout();
    device.setPageSize(sheetPage.pageSize());
    device.setPageOrientation(sheetPage.orientation());
    device.setPageMargins(QMarginsF());
    QPainter painter;
    if (!painter.begin(&device))
        throw SheetError(QStringLiteral("Не удалось начать печать"));
    for (int i : chosen) {
        if (i != chosen.first())
            device.newPage();
        paintPage(painter, i);
    }
    painter.end();
}

void SheetLayout::writePdf(const QString& path) const {
    if (m_pages.isEmpty())
        throw SheetError(QStringLiteral("На листе нечего печатать"));
    // A file written whole or not at all: a failure halfway leaves no broken document behind.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw SheetError(QStringLiteral("Не удалось записать файл \"%1\": %2").arg(path, file.errorString()));
    {
        QPdfWriter writer(&file);
        writer.setResolution(300);
        print(writer);
    }
    if (!file.commit())
        throw SheetError(QStringLiteral("Не удалось записать файл \"%1\": %2").arg(path, file.errorString()));
}

} // namespace ravel
