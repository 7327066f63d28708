/*
 * Draws one laid-out page in layers, working in points under a transform that paint() sets up.
 * paint() takes the page's spans from the layout and hands each crossing of a row span and a
 * column span to paintBlock(), then adds the header and footer in paper coordinates. paintBlock()
 * goes over the stored cells in turn for fills, merged areas, values and borders, so a later layer
 * covers an earlier one. paint() must run first, because it sets the font scale that paintText()
 * and paintMargin() multiply every font size by. The layout is only read, and each method that
 * changes the painter's transform or clip restores it.
 */
#include "platform/sheet/SheetPainter.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <functional>

namespace ravel {

namespace {

constexpr double kIndentPoints = 3 * 5.25; // one step of indent: three digits of the default font

// Line.None never gets here, since paintEdge() returns before asking for a pen; a style without a
// case of its own falls to a solid 0.75. Widths are in points of the sheet, so borders thin out
// with the page's scale.
QPen edgePen(const SheetContent::Edge& edge, double* width) {
    using L = SheetContent::Line;
    double w = 0.75;
    Qt::PenStyle style = Qt::SolidLine;
    switch (edge.line) {
    case L::Hair:
        w = 0.35;
        break;
    case L::Medium:
        w = 1.5;
        break;
    case L::Thick:
        w = 2.25;
        break;
    case L::Double:
        w = 0.5;
        break;
    case L::Dotted:
        style = Qt::DotLine;
        break;
    case L::Dashed:
        style = Qt::DashLine;
        break;
    case L::MediumDashed:
        w = 1.5;
        style = Qt::DashLine;
        break;
    case L::DashDot:
        style = Qt::DashDotLine;
        break;
    case L::MediumDashDot:
    case L::SlantDashDot:
        w = 1.5;
        style = Qt::DashDotLine;
        break;
    case L::DashDotDot:
        style = Qt::DashDotDotLine;
        break;
    case L::MediumDashDotDot:
        w = 1.5;
        style = Qt::DashDotDotLine;
        break;
    default:
        break;
    }
    *width = w;
    // Square caps carry a solid line half its width past its ends, which closes the corners where
    // two borders meet. Broken lines get flat caps, as square ones would lengthen each dash and
    // eat into the gaps.
    QPen pen(edge.color.isValid() ? edge.color : QColor(Qt::black), w, style,
             style == Qt::SolidLine ? Qt::SquareCap : Qt::FlatCap);
    return pen;
}

} // namespace

QRectF SheetPainter::cellRect(const Block& b, int row, int col) const {
    return areaRect(b, CellRange{row, col, row, col});
}

// The rectangle is measured from the block's first row and column, so an area that starts above or
// left of the block gets a position before the block's own corner. That is intended for merges cut
// by a page break: the clip in paintBlock() leaves just the part that belongs here.
QRectF SheetPainter::areaRect(const Block& b, const CellRange& a) const {
    const double x = b.rect.x() + m_layout.columnLeft(a.firstCol) - m_layout.columnLeft(b.cols.first);
    const double y = b.rect.y() + m_layout.rowTop(a.firstRow) - m_layout.rowTop(b.rows.first);
    return QRectF(x, y, m_layout.columnLeft(a.lastCol + 1) - m_layout.columnLeft(a.firstCol),
                  m_layout.rowTop(a.lastRow + 1) - m_layout.rowTop(a.firstRow));
}

// A merged cell counts as occupied even when it is empty, so a neighbour's long text stops at a
// merge instead of running across it.
bool SheetPainter::hasValue(int row, int col) const {
    const SheetContent::Cell* c = m_layout.content().findCell(row, col);
    return (c && !c->value.isNull()) || m_layout.m_mergeAt.count(SheetLayout::cellKey(row, col));
}

// page counts from 0 and must be below the layout's page count; it isn't checked here.
void SheetPainter::paint(int page) {
    const SheetPage& p = m_layout.page(page);
    const QRectF content = m_layout.contentRect(page);
    const QPaintDevice* device = m_painter.device();
    const double dpiX = device->logicalDpiX(), dpiY = device->logicalDpiY();
    // Fonts are sized by the device's resolution before the transform scales them again.
    m_fontScale = 72.0 / dpiY;
    m_painter.save();
    // The order matters: the content's corner is given in paper points, so the move comes after
    // the change from device units to points but before the sheet's own scale. Spans and cell
    // sizes are in points of the sheet and need that last scale.
    m_painter.scale(dpiX / 72.0, dpiY / 72.0);
    m_painter.translate(content.topLeft());
    m_painter.scale(m_layout.scale(), m_layout.scale());
    // With both title rows and title columns repeated there are two spans each way and so four
    // blocks: the corner, the two title strips and the page's own cells. Each is clipped by
    // itself, so text can't run from one into another.
    for (const SheetSpan& rows : p.rows) {
        for (const SheetSpan& cols : p.cols) {
            Block b{rows, cols, {}};
            b.rect = QRectF(cols.pos, rows.pos,
                            m_layout.columnLeft(cols.last + 1) - m_layout.columnLeft(cols.first),
                            m_layout.rowTop(rows.last + 1) - m_layout.rowTop(rows.first));
            paintBlock(b);
        }
    }
    // The header and footer are placed from the paper's edges, so the content's offset and scale
    // have to be gone before they are drawn.
    m_painter.restore();
    const auto& setup = m_layout.content().pageSetup();
    paintMargin(setup.header, page, true);
    paintMargin(setup.footer, page, false);
}

// Splits a header or footer code into its left, centre and right parts, replacing the field codes
// by their values. For page 2 of 5, "&LReport&RPage &P of &N" gives "Report" on the left and "Page
// 2 of 5" on the right. A part has one format for its whole text, so where codes within it
// disagree the last one holds.
std::array<SheetPainter::MarginText, 3> SheetPainter::marginTexts(const QString& code, int pageNumber,
                                                                  int pages, const QString& sheetName,
                                                                  const QDateTime& now) {
    std::array<MarginText, 3> parts;
    // Text ahead of the first section code belongs to the centre.
    MarginText* part = &parts[1];
    for (qsizetype i = 0; i < code.size(); ++i) {
        // A lone & at the very end has no code after it and is kept as text.
        if (code[i] != u'&' || i + 1 >= code.size()) {
            part->text += code[i];
            continue;
        }
        const QChar c = code[++i];
        if (c.isDigit()) {
            // Takes the whole run of digits as the size, then steps back one because the loop
            // moves on by itself: "&14Total" sets 14 and goes on at the T. A size of 0 leaves the
            // base font's size in paintMargin().
            qsizetype end = i;
            while (end < code.size() && code[end].isDigit())
                ++end;
            part->fontSize = code.mid(i, end - i).toDouble();
            i = end - 1;
            continue;
        }
        switch (c.toUpper().unicode()) {
        case u'L':
            part = &parts[0];
            break;
        case u'C':
            part = &parts[1];
            break;
        case u'R':
            part = &parts[2];
            break;
        case u'P':
            part->text += QString::number(pageNumber);
            break;
        case u'N':
            part->text += QString::number(pages);
            break;
        case u'D':
            part->text += now.toString(QStringLiteral("dd.MM.yyyy"));
            break;
        case u'T':
            part->text += now.toString(QStringLiteral("hh:mm"));
            break;
        case u'A':
            part->text += sheetName;
            break;
        case u'&':
            part->text += u'&';
            break;
        case u'B':
            part->bold = !part->bold;
            break;
        case u'I':
            part->italic = !part->italic;
            break;
        case u'U':
        case u'E':
            part->underline = !part->underline;
            break;
        case u'S':
            part->strike = !part->strike;
            break;
        case u'K':
            // The index now stands on the last of the six characters after the K, and the loop's
            // step passes it.
            i += 6; // a colour, not kept
            break;
        case u'"': {
            // &"Font,Style": "-" keeps the default font.
            const qsizetype end = code.indexOf(QLatin1Char('"'), i + 1);
            // Without a closing quote the rest of the code is taken as the font, and the loop ends
            // there.
            const QString spec = code.mid(i + 1, (end < 0 ? code.size() : end) - i - 1);
            const QString name = spec.section(QLatin1Char(','), 0, 0).trimmed();
            const QString style = spec.section(QLatin1Char(','), 1).toLower();
            if (name != QLatin1String("-"))
                part->fontName = name;
            // The style replaces whatever earlier toggles set, and a font given without a style
            // clears both flags. A toggle that follows works from this result: after "Arial,Bold"
            // a further &B turns bold off.
            part->bold =
                style.contains(QLatin1String("bold")) || style.contains(QStringLiteral("полужирный"));
            part->italic =
                style.contains(QLatin1String("italic")) || style.contains(QStringLiteral("курсив"));
            i = end < 0 ? code.size() : end;
            break;
        }
        default: // file and path names, pictures, sub- and superscript: nothing printed
            break;
        }
    }
    return parts;
}

// Expects the painter as paint() received it, with the origin at the paper's corner and no scale
// applied yet.
void SheetPainter::paintMargin(const QString& code, int page, bool top) {
    if (code.isEmpty())
        return;
    const SheetContent& sc = m_layout.content();
    const auto& setup = sc.pageSetup();
    // The page index starts at 0, so with a first page number of 1 the first page prints 1. The
    // total is the plain page count, whatever number the first page bears.
    const auto parts = marginTexts(code, page + setup.firstPageNumber, m_layout.pageCount(), sc.sheetName(),
                                   QDateTime::currentDateTime());
    const QPageLayout pageLayout = m_layout.pageLayout();
    const QRectF paper = pageLayout.fullRect(QPageLayout::Point);
    const QMarginsF margins = pageLayout.margins(QPageLayout::Point);
    // The transform below covers the resolution alone, so a header that follows the sheet's scale
    // gets it through its font size; its place on the paper stays the same.
    const double scale = setup.headerScales ? m_layout.scale() : 1;
    const QPaintDevice* device = m_painter.device();
    m_painter.save();
    m_painter.scale(device->logicalDpiX() / 72.0, device->logicalDpiY() / 72.0);
    // Header parts hang from the header margin, footer parts stand on the footer margin.
    const QRectF room =
        top ? QRectF(margins.left(), setup.headerMargin * 72,
                     paper.width() - margins.left() - margins.right(), paper.height() / 2)
            : QRectF(margins.left(), paper.height() / 2, paper.width() - margins.left() - margins.right(),
                     paper.height() / 2 - setup.footerMargin * 72);
    const int aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    const SheetContent::Look& base = sc.look(0);
    // The three parts share one rectangle and differ by alignment alone, so long ones may overlap.
    // The name and size fall back to the base look, while bold, italic, underline and strike come
    // from the codes only.
    for (size_t i = 0; i < parts.size(); ++i) {
        const MarginText& t = parts[i];
        if (t.text.trimmed().isEmpty())
            continue;
        SheetContent::Look look = base;
        if (!t.fontName.isEmpty())
            look.fontName = t.fontName;
        if (t.fontSize > 0)
            look.fontSize = t.fontSize;
        look.bold = t.bold;
        look.italic = t.italic;
        look.underline = t.underline;
        look.strike = t.strike;
        QFont font = look.font();
        font.setPointSizeF(look.fontSize * scale * m_fontScale);
        m_painter.setFont(font);
        m_painter.setPen(Qt::black);
        m_painter.drawText(room, aligns[i] | (top ? Qt::AlignTop : Qt::AlignBottom) | Qt::TextDontClip,
                           t.text);
    }
    m_painter.restore();
}

void SheetPainter::paintBlock(const Block& b) {
    const SheetContent& sc = m_layout.content();
    m_painter.save();
    m_painter.setClipRect(b.rect, Qt::IntersectClip);
    const auto& rows = sc.rows();
    // The binary searches here and below rely on rows being sorted by number and on each row's
    // cells being sorted by column. Rows and cells that the sheet doesn't store are never visited.
    const auto firstRow = std::lower_bound(rows.begin(), rows.end(), b.rows.first,
                                           [](const SheetContent::Row& r, int n) { return r.row < n; });
    auto eachCell = [&](const std::function<void(const SheetContent::Row&, const SheetContent::Cell&)>& f) {
        for (auto r = firstRow; r != rows.end() && r->row <= b.rows.last; ++r) {
            if (r->hidden)
                continue;
            const auto first = std::lower_bound(r->cells.begin(), r->cells.end(), b.cols.first,
                                                [](const SheetContent::Cell& c, int n) { return c.col < n; });
            for (auto c = first; c != r->cells.end() && c->col <= b.cols.last; ++c)
                f(*r, *c);
        }
    };
    auto merged = [&](int row, int col) {
        return m_layout.m_mergeAt.count(SheetLayout::cellKey(row, col)) != 0;
    };

    // All fills go down before any value, or the fill of a nebouring cell would cover text that
    // runs over into it.
    eachCell([&](const SheetContent::Row& r, const SheetContent::Cell& c) {
        const SheetContent::Look& look = sc.look(c);
        if (look.fill.isValid() && !merged(r.row, c.col))
            m_painter.fillRect(cellRect(b, r.row, c.col), look.fill);
    });
    // A merged block shows its first cell's fill and value over the whole block.
    // Only the merges starting at most the tallest merge's height above the block can reach into it.
    const auto& byRow = m_layout.m_mergesByRow;
    // Needs the indexes sorted by first row. If the tallest merge reaches 4 rows below its first
    // and the block starts at row 20, the search starts at row 16: a merge from row 15 ends at row
    // 19 at the latest.
    const auto from = std::lower_bound(byRow.begin(), byRow.end(), b.rows.first - m_layout.m_tallestMerge,
                                       [&](int i, int row) { return sc.merges()[i].firstRow < row; });
    for (auto it = from; it != byRow.end() && sc.merges()[*it].firstRow <= b.rows.last; ++it) {
        const CellRange& m = sc.merges()[*it];
        if (m.lastRow < b.rows.first || m.firstRow > b.rows.last || m.lastCol < b.cols.first ||
            m.firstCol > b.cols.last)
            continue;
        // The first cell may lie on another page, so it is looked up in the whole sheet. Its text
        // is set in the full area and clipped, so each page shows its own share of one continuous
        // picture.
        const SheetContent::Cell* origin = sc.findCell(m.firstRow, m.firstCol);
        if (!origin)
            continue;
        const QRectF rect = areaRect(b, m);
        if (sc.look(*origin).fill.isValid())
            m_painter.fillRect(rect, sc.look(*origin).fill);
        paintText(*origin, rect, rect);
    }
    eachCell([&](const SheetContent::Row& r, const SheetContent::Cell& c) {
        if (c.value.isNull() || merged(r.row, c.col))
            return;
        const QRectF rect = cellRect(b, r.row, c.col);
        QRectF room = rect;
        const SheetContent::Look& look = sc.look(c);
        if (look.hAlign == HAlign::CenterAcross) {
            // Centred across the empty cells to its right that are centred across too.
            int right = c.col;
            // The run stops at the block's last column, at an occupied cell, or at one not stored
            // or aligned otherwise. With A1 to C1 all centred across and only A1 filled, the room
            // is the width of the three columns.
            while (right < b.cols.last && !hasValue(r.row, right + 1)) {
                const SheetContent::Cell* next = sc.findCell(r.row, right + 1);
                if (!next || sc.look(*next).hAlign != HAlign::CenterAcross)
                    break;
                ++right;
            }
            room.setRight(cellRect(b, r.row, right).right());
        } else if (c.value.kind() == Value::Kind::String && !look.wrap && look.rotation == 0) {
            // A text that does not wrap runs on over empty neighbours, as on the screen.
            int right = c.col, left = c.col;
            while (right < b.cols.last && !hasValue(r.row, right + 1))
                ++right;
            while (left > b.cols.first && !hasValue(r.row, left - 1))
                --left;
            const HAlign h = look.hAlign;
            if (h == HAlign::Right) {
                room.setLeft(cellRect(b, r.row, left).left());
            } else if (h == HAlign::Center) {
                // Both sides grow by the smaller free width, so the text stays centred on its own
                // cell: with 40 points free on the left and 100 on the right, the room gains 40
                // each way.
                const double spare = std::min(rect.left() - cellRect(b, r.row, left).left(),
                                              cellRect(b, r.row, right).right() - rect.right());
                room.adjust(-spare, 0, spare, 0);
            } else if (h == HAlign::General || h == HAlign::Left || h == HAlign::Fill) {
                room.setRight(cellRect(b, r.row, right).right());
            }
        }
        paintText(c, rect, room);
    });
    // An edge on the block's side is drawn along its extent, half of it outside: the edges get room for the
    // widest line (a thick one, or a double's outer line), or the last column's right edge is lost.
    constexpr double EdgeRoom = 1.5;
    // The clip has to be dropped first: intersecting it with a wider rectangle could not enlarge
    // it.
    m_painter.restore();
    m_painter.save();
    m_painter.setClipRect(b.rect.adjusted(-EdgeRoom, -EdgeRoom, EdgeRoom, EdgeRoom), Qt::IntersectClip);
    eachCell([&](const SheetContent::Row& r, const SheetContent::Cell& c) {
        SheetContent::Look look = sc.look(c);
        if (!look.visible())
            return;
        // Inside a merged block only its outline is drawn, whatever its cells say.
        if (const auto it = m_layout.m_mergeAt.find(SheetLayout::cellKey(r.row, c.col));
            it != m_layout.m_mergeAt.end()) {
            // look is a copy, so clearing its edges leaves the sheet's content alone. In a merge
            // of B2 to C3, cell C2 keeps its top and right edges, and B3 its bottom and left.
            const CellRange& m = sc.merges()[it->second];
            if (r.row != m.firstRow)
                look.top = {};
            if (r.row != m.lastRow)
                look.bottom = {};
            if (c.col != m.firstCol)
                look.left = {};
            if (c.col != m.lastCol)
                look.right = {};
        }
        paintBorders(look, cellRect(b, r.row, c.col));
    });
    m_painter.restore();
}

// rect is the cell or merged area itself, room the space its text may take, which paintBlock() may
// have widened over empty neighbours. Level text is aligned within room, turned text within rect.
void SheetPainter::paintText(const SheetContent::Cell& cell, const QRectF& rect, const QRectF& room) {
    const SheetContent& sc = m_layout.content();
    QString text = sc.displayText(cell);
    if (text.isEmpty())
        return;
    const SheetContent::Look& look = sc.look(cell);
    int flags = 0;
    switch (look.hAlign) {
    case HAlign::General:
        flags = cell.value.kind() == Value::Kind::String    ? Qt::AlignLeft
                : cell.value.kind() == Value::Kind::Boolean ? Qt::AlignHCenter
                                                            : Qt::AlignRight;
        break;
    case HAlign::Center:
    case HAlign::CenterAcross:
        flags = Qt::AlignHCenter;
        break;
    case HAlign::Right:
        flags = Qt::AlignRight;
        break;
    case HAlign::Justify:
        flags = Qt::AlignJustify;
        break;
    default:
        flags = Qt::AlignLeft;
        break;
    }
    switch (look.vAlign) {
    case VAlign::Top:
    case VAlign::Justify:
        flags |= Qt::AlignTop;
        break;
    case VAlign::Center:
        flags |= Qt::AlignVCenter;
        break;
    default:
        flags |= Qt::AlignBottom;
        break;
    }
    // Justified text wraps even if the look doesn't ask for it. Other unwrapped text must stay on
    // one line, so its line ends become spaces; drawText() would break at them.
    if (look.wrap || look.hAlign == HAlign::Justify)
        flags |= Qt::TextWordWrap;
    else
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));

    const double pad = SheetContent::CellPadding;
    const double indent = look.indent * kIndentPoints;
    // The indent counts on the side the text is aligned to: two steps move left-aligned text in by
    // 31.5 points besides the padding. Centred and justified text gets none.
    QRectF inner = room.adjusted(pad + ((flags & Qt::AlignLeft) ? indent : 0), 0,
                                 -pad - ((flags & Qt::AlignRight) ? indent : 0), 0);
    QFont font = look.font();
    // The lower bound keeps the size above zero, as QFont requires.
    font.setPointSizeF(std::max(0.1, look.fontSize) * m_fontScale);
    // A figure is never cut by its column (a clipped amount reads as another amount): it is set smaller.
    const bool figure = cell.value.kind() != Value::Kind::String && cell.value.kind() != Value::Kind::Boolean;
    if ((look.shrink || figure) && !(flags & Qt::TextWordWrap)) {
        // Measured for the painter's device, the reduced font gives widths in the same points as
        // inner; screen metrics would not match. Text 80 wide in 60 points of room goes from size
        // 10 to 7.5. The check for a positive width keeps a very narrow column from giving a zero
        // or negative size.
        const double advance = QFontMetricsF(font, m_painter.device()).horizontalAdvance(text);
        if (advance > inner.width() && inner.width() > 0)
            font.setPointSizeF(font.pointSizeF() * inner.width() / advance);
    }
    m_painter.setFont(font);
    m_painter.setPen(look.fontColor.isValid() ? look.fontColor : QColor(Qt::black));
    if (look.rotation != 0 && look.rotation != 255) {
        // Turned text keeps to its own cell, centred on it.
        m_painter.save();
        m_painter.translate(rect.center());
        // QPainter turns clockwise for positive angles, so the sign is changed to make a positive
        // rotation climb to the right.
        m_painter.rotate(-look.rotation);
        const bool upright = std::abs(look.rotation) > 45;
        const QSizeF size = upright ? QSizeF(rect.height(), rect.width()) : rect.size();
        m_painter.drawText(
            QRectF(QPointF(-size.width() / 2, -size.height() / 2), size).adjusted(pad, 0, -pad, 0), flags,
            text);
        m_painter.restore();
        return;
    }
    m_painter.drawText(inner, flags, text);
}

void SheetPainter::paintBorders(const SheetContent::Look& look, const QRectF& r) {
    paintEdge(look.top, r.topLeft(), r.topRight());
    paintEdge(look.bottom, r.bottomLeft(), r.bottomRight());
    paintEdge(look.left, r.topLeft(), r.bottomLeft());
    paintEdge(look.right, r.topRight(), r.bottomRight());
}

// Expects a level or an upright line, as paintBorders() passes; a double line is shifted sideways
// according to which of the two it is.
void SheetPainter::paintEdge(const SheetContent::Edge& edge, QPointF from, QPointF to) {
    if (edge.line == SheetContent::Line::None)
        return;
    double width = 0;
    m_painter.setPen(edgePen(edge, &width));
    if (edge.line == SheetContent::Line::Double) {
        // Two thin lines either side of the cell's edge.
        const QPointF across = from.y() == to.y() ? QPointF(0, 0.75) : QPointF(0.75, 0);
        m_painter.drawLine(QLineF(from - across, to - across));
        m_painter.drawLine(QLineF(from + across, to + across));
        return;
    }
    m_painter.drawLine(QLineF(from, to));
}

} // namespace ravel
