#pragma once

#include "platform/sheet/SheetLayout.h"

#include <QDateTime>
#include <QPainter>
#include <array>

namespace ravel {

/// Draws one page of a laid-out sheet: fills, texts with their fonts and alignment, borders; a merged block
/// as one cell, clipped where a page break cuts it. Works in points of the sheet, scaled to the device.
class SheetPainter {
public:
    SheetPainter(const SheetLayout& layout, QPainter& painter) : m_layout(layout), m_painter(painter) {}
    void paint(int page);

    /// One of the left, centre and right parts of a header or footer, its codes worked out.
    struct MarginText {
        QString text;
        QString fontName;    // empty = the book's default
        double fontSize = 0; // 0 = the book's default
        bool bold = false, italic = false, underline = false, strike = false;
    };
    /// The parts of a header or footer code: "&L", "&C" (the part before any) and "&R" texts with the page
    /// number (&P), the page count (&N), the date (&D), the time (&T) and the sheet's name (&A) put in.
    static std::array<MarginText, 3> marginTexts(const QString& code, int pageNumber, int pages,
                                                 const QString& sheetName, const QDateTime& now);

private:
    struct Block {
        SheetSpan rows, cols;
        QRectF rect; // in points of the sheet, from the page's top-left cell
    };
    const SheetLayout& m_layout;
    QPainter& m_painter;
    double m_fontScale = 1; // point sizes on the device per point of the sheet

    QRectF cellRect(const Block& b, int row, int col) const;
    QRectF areaRect(const Block& b, const CellRange& area) const;
    bool hasValue(int row, int col) const;
    void paintBlock(const Block& b);
    void paintMargin(const QString& code, int page, bool top);
    void paintText(const SheetContent::Cell& cell, const QRectF& rect, const QRectF& room);
    void paintBorders(const SheetContent::Look& look, const QRectF& rect);
    void paintEdge(const SheetContent::Edge& edge, QPointF from, QPointF to);
};

} // namespace ravel
