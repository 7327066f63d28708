#pragma once

#include "platform/sheet/SheetContent.h"

#include <QPageLayout>
#include <QPageRanges>
#include <QRectF>
#include <QVector>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace ravel {

class SheetLayout;
class XlsxPackage;
class XlsxTemplate;

/// Rows (or columns) first..last of the sheet placed on a page from pos, in points of the sheet.
struct SheetSpan {
    int first = 0;
    int last = 0;
    double pos = 0;
    bool operator==(const SheetSpan&) const = default;
};

/// One printed page: the repeated title rows (columns) first when they repeat on it, then its own.
struct SheetPage {
    QVector<SheetSpan> rows;
    QVector<SheetSpan> cols;
    QSizeF size;  // of its cells, points of the sheet before scaling
    int area = 0; // which print area it belongs to

    /// The page's rows (columns) top to bottom, titles included, hidden ones left out.
    QVector<int> shownRows(const SheetLayout& layout) const;
    QVector<int> shownColumns(const SheetLayout& layout) const;
};

/// A worksheet laid out on paper as its page setup says: paper size and orientation, margins, scale or fit
/// to pages, print areas, repeated title rows and columns and manual breaks, pages down then across unless
/// the sheet orders them across first. Rows whose height the sheet leaves to the spreadsheet and that wrap
/// a text are made as tall as the text. Laying out draws nothing, so the page count is known before any
/// printing; paintPage() draws a page on any device, print() and writePdf() all of them.
class SheetLayout {
public:
    explicit SheetLayout(SheetContent content);
    /// The template's current sheet as it stands, filled or not.
    static SheetLayout of(const XlsxTemplate& sheet);
    static SheetLayout of(const XlsxPackage& book, int sheet = 0);
    /// Throws SheetError when the file is missing or not a workbook.
    static SheetLayout ofFile(const QString& path, int sheet = 0);
    /// For a sheet that prints its own page count: lays it out, lets write() put the count into the sheet
    /// (from the layout it is given) and lays it out again until the new layout counts as the one written
    /// from (a few passes at most, since a longer text can only make its row taller once more). The layout
    /// returned is the one to print.
    static SheetLayout withPageCount(XlsxTemplate& sheet,
                                     const std::function<void(const SheetLayout&)>& write);

    /// A text wrapped in a column of width points as printed in look's font: its lines and their height
    /// in points (its trailing line ends take none).
    struct WrappedText {
        int lines = 1;
        double height = 0;
    };
    static WrappedText wrappedText(const SheetContent::Look& look, const QString& text, double width);

    int pageCount() const { return static_cast<int>(m_pages.size()); }
    const SheetPage& page(int index) const { return m_pages[index]; }
    const QVector<SheetPage>& pages() const { return m_pages; }
    /// Where the rows are cut into pages, as the spreadsheet counts its horizontal page breaks: the pages
    /// down the sheet less one, whatever the pages across.
    int horizontalBreaks() const;
    /// Paper points per point of the sheet: the sheet's scale or the one fitting it to its pages.
    double scale() const { return m_scale; }
    /// Paper size and orientation, margins as the sheet sets them.
    QPageLayout pageLayout() const;
    /// Where a page's cells go on the paper, in points from its top-left corner.
    QRectF contentRect(int page) const;
    /// Points of the sheet as laid out (a fitted row at its fitted height); 0 when hidden.
    double rowHeight(int row) const;
    double columnWidth(int col) const;
    /// Points from the top of row 1 (left of column 1), as laid out.
    double rowTop(int row) const;
    double columnLeft(int col) const;
    const SheetContent& content() const { return *m_content; }

    /// Draws a page on the painter's device, the paper's top-left corner at the device's origin.
    void paintPage(QPainter& painter, int page) const;
    /// Prints the pages in ranges (all when empty) on a printer or a PDF writer.
    void print(QPagedPaintDevice& device, const QPageRanges& ranges = {}) const;
    /// Writes every page to a PDF file; throws SheetError when there is nothing to print or it cannot be
    /// written, and then leaves no file.
    void writePdf(const QString& path) const;

private:
    std::shared_ptr<const SheetContent> m_content;
    std::vector<double> m_rowTop; // [row - 1], one past the last row laid out
    std::vector<double> m_colLeft;
    QVector<SheetPage> m_pages;
    double m_scale = 1;
    std::unordered_map<qint64, int> m_mergeAt; // a merged cell's key -> its merge in content().merges()
    std::vector<int> m_mergesByRow;            // the merges' indexes by first row
    int m_tallestMerge = 0;                    // rows below its first that a merge reaches, at most

    friend class SheetPainter;
    static qint64 cellKey(int row, int col) { return (qint64(row) << 16) | col; }
    void fitRows();
    void paginate();
    static double offset(const std::vector<double>& tops, int index, double size);
};

} // namespace ravel
