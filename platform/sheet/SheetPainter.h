#pragma once

#include "platform/sheet/SheetLayout.h"

#include <QPainter>

namespace ravel {

/// Draws one page of a laid-out sheet: fills, texts with their fonts and alignment, borders; a merged block
/// as one cell, clipped where a page break cuts it. Works in points of the sheet, scaled to the device.
class SheetPainter {
public:
    SheetPainter(const SheetLayout& layout, QPainter& painter) : m_layout(layout), m_painter(painter) {}
    void paint(int page);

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
    void paintText(const SheetContent::Cell& cell, const QRectF& rect, const QRectF& room);
    void paintBorders(const SheetContent::Look& look, const QRectF& rect);
    void paintEdge(const SheetContent::Edge& edge, QPointF from, QPointF to);
};

} // namespace ravel
