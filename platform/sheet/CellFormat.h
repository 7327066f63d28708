#pragma once

#include <QColor>
#include <QString>

namespace ravel {

enum class HAlign { General, Left, Center, Right, Fill, Justify, CenterAcross };
enum class VAlign { Bottom, Top, Center, Justify };

/// Look of one cell of an exported workbook. Defaults are the workbook's own (Calibri 11, no border).
struct CellFormat {
    QString numberFormat; // Excel format code ("0.00", "dd.mm.yyyy"); empty = General
    QString fontName;     // empty = default font
    double fontSize = 0;  // points; 0 = default size
    bool bold = false;
    bool italic = false;
    QColor fontColor;    // invalid = automatic
    QColor fillColor;    // invalid = no fill; valid = solid fill
    bool border = false; // thin continuous line on all four sides
    HAlign hAlign = HAlign::General;
    VAlign vAlign = VAlign::Bottom;
    bool wrap = false;
    int rotation = 0; // degrees: 90 = text upwards, -90 = downwards, 270 = stacked

    bool operator==(const CellFormat&) const = default;
};

} // namespace ravel
