#pragma once

#include "platform/data/Value.h"
#include "platform/sheet/CellFormat.h"
#include "platform/sheet/CellRef.h"

#include <QColor>
#include <QFont>
#include <QMarginsF>
#include <QString>
#include <QVector>
#include <vector>

namespace pugi {
class xml_node;
}

namespace ravel {

class SheetRows;
class XlsxPackage;

/// One worksheet of a workbook as a printer needs it: the cells with their looks resolved from the styles,
/// the sizes of rows and columns in points, the merges and the sheet's page setup. Rows and columns count
/// from 1.
class SheetContent {
public:
    enum class Line : quint8 {
        None,
        Hair,
        Thin,
        Medium,
        Thick,
        Double,
        Dotted,
        Dashed,
        MediumDashed,
        DashDot,
        MediumDashDot,
        DashDotDot,
        MediumDashDotDot,
        SlantDashDot
    };
    struct Edge {
        Line line = Line::None;
        QColor color; // invalid = automatic (black)
    };
    /// A cell style (one entry of the book's cell formats) with its font, fill and border resolved.
    struct Look {
        QString fontName = QStringLiteral("Calibri");
        double fontSize = 11;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool strike = false;
        QColor fontColor;
        QColor fill; // invalid = no fill
        Edge left, right, top, bottom;
        HAlign hAlign = HAlign::General;
        VAlign vAlign = VAlign::Bottom;
        bool wrap = false;
        bool shrink = false;
        int indent = 0;
        int rotation = 0;     // degrees counter-clockwise, -90..90; 255 = stacked
        QString numberFormat; // empty = General
        bool dateFormat = false;
        bool visible() const; // a fill or a border: printed even without a value
        QFont font() const;   // at its size in points
    };
    struct Cell {
        int col = 0;
        int look = 0;
        Value value; // String, Float, Boolean, DateTime; Null for a cell with a look only
    };
    struct Row {
        int row = 0;
        double height = 0; // points, the stored height or the default
        bool customHeight = false;
        bool hidden = false;
        std::vector<Cell> cells; // by column
    };
    struct PageSetup {
        bool landscape = false;
        int paperSize = 9; // the spreadsheet's paper code, 9 = A4
        int scale = 100;   // percent
        bool fitToPage = false;
        int fitToWidth = 1;                      // pages across, 0 = as many as needed
        int fitToHeight = 1;                     // pages down, 0 = as many as needed
        QMarginsF margins{0.7, 0.75, 0.7, 0.75}; // inches: left, top, right, bottom
        bool centerHorizontally = false;
        bool centerVertically = false;
        bool overThenDown = false;
        QVector<CellRange> printAreas;           // empty = the used range
        int titleFirstRow = 0, titleLastRow = 0; // rows repeated on every page; 0 = none
        int titleFirstCol = 0, titleLastCol = 0;
        QVector<int> rowBreaks; // a manual page break after each of these rows, ascending
        QVector<int> colBreaks;
        QString header, footer; // the spreadsheet's codes ("&CСтраница &P из &N"); empty = none
        double headerMargin = 0.3, footerMargin = 0.3; // inches from the paper's edge
        bool headerScales = true;                      // header and footer take the sheet's scale
        int firstPageNumber = 1;
    };

    static constexpr double CellPadding = 1.5; // points of blank each side of a cell's text

    /// Reads sheet `index` of the book; throws SheetError when the book or its parts are damaged.
    static SheetContent read(const XlsxPackage& book, int index = 0);
    /// The same with the sheet's own part given as a template being filled holds it, its worksheet element
    /// without rows and the rows as values: the whole sheet is neither written out nor parsed again.
    static SheetContent read(const XlsxPackage& book, int index, const pugi::xml_node& worksheet,
                             const SheetRows& rows);

    const std::vector<Row>& rows() const { return m_rows; }
    const Row* findRow(int row) const;
    const Cell* findCell(int row, int col) const;
    const Look& look(int index) const;
    const Look& look(const Cell& c) const { return look(c.look); }
    /// Points; 0 for a hidden column.
    double columnWidth(int col) const;
    /// Points as stored, before any fitting; 0 for a hidden row.
    double rowHeight(int row) const;
    double defaultRowHeight() const { return m_defaultRowHeight; }
    const QVector<CellRange>& merges() const { return m_merges; }
    const PageSetup& pageSetup() const { return m_setup; }
    const QString& sheetName() const { return m_sheetName; }
    /// The last row and column holding a value, a fill, a border or a merge; 0 on an empty sheet.
    int lastRow() const { return m_lastRow; }
    int lastColumn() const { return m_lastCol; }
    /// The cell's value as its number format shows it; numbers and dates by DisplayFormat's rules. A text
    /// comes without its trailing line ends (`printedText`).
    QString displayText(const Cell& c) const;
    /// A text as it prints: line ends at its end start no line of their own, so they take no room in a row
    /// grown to the text, on a page or under a cell's bottom or centre alignment.
    static QString printedText(QString text);

    /// A width in characters as stored in the book, in points (the default fonts' digit is 7 pixels).
    static double widthToPoints(double chars);

private:
    std::vector<Row> m_rows;
    std::vector<Look> m_looks;
    std::vector<double> m_widths; // [col - 1]; columns past the end take m_defaultWidth
    double m_defaultWidth = 0;
    double m_defaultRowHeight = 15;
    QVector<CellRange> m_merges;
    PageSetup m_setup;
    QString m_sheetName;
    int m_lastRow = 0;
    int m_lastCol = 0;

    friend struct SheetContentReader;
};

} // namespace ravel
