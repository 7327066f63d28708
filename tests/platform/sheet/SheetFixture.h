#pragma once

#include <QString>

namespace ravel::test {

/// What a template's author sets on a sheet beyond its cells, as the sheet's own XML: each non-empty
/// element replaces the one the writer made (or is added), and the names go to the workbook.
struct SheetExtras {
    QString sheetPr;      // "<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr>"
    QString cols;         // "<cols><col min=\"1\" max=\"1\" width=\"10.7109375\" customWidth=\"1\"/></cols>"
    QString pageMargins;  // "<pageMargins left=\"0.5\" .../>"
    QString pageSetup;    // "<pageSetup paperSize=\"9\" orientation=\"landscape\"/>"
    QString printOptions; // "<printOptions horizontalCentered=\"1\"/>"
    QString headerFooter; // "<headerFooter><oddFooter>&amp;P</oddFooter></headerFooter>"
    QString rowBreaks;    // "<rowBreaks><brk id=\"3\" man=\"1\"/></rowBreaks>"
    QString colBreaks;
    QString printArea;   // "$A$5:$C$12" on the first sheet
    QString printTitles; // "$1:$2"
};

/// Rewrites the first sheet of the workbook at path with the extras.
void addSheetExtras(const QString& path, const SheetExtras& extras);

} // namespace ravel::test
