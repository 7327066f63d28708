#pragma once

#include "platform/data/Value.h"
#include "platform/sheet/CellRef.h"
#include "platform/sheet/XlsxPackage.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace ravel {

class SheetContent;

/// An existing .xlsx opened for editing one worksheet in place: the way a document template is filled.
/// Cells keep their styles when their values change; a row can be copied and inserted with its styles,
/// merges and height, and everything below moves down. The file opened is never written; save() makes
/// a new workbook. Rows and columns count from 1.
class XlsxTemplate {
public:
    struct Font {
        QString name;
        double size = 11;
        bool bold = false;
        bool italic = false;
    };

    /// Throws SheetError when the file is missing, not a workbook or damaged.
    explicit XlsxTemplate(const QString& path);
    ~XlsxTemplate();
    XlsxTemplate(XlsxTemplate&&) noexcept;
    XlsxTemplate& operator=(XlsxTemplate&&) noexcept;

    QStringList sheetNames() const;
    /// Makes another worksheet the one worked on (the first is current after opening).
    void selectSheet(int index);
    int currentSheet() const;

    /// The first cell, row by row, whose whole text equals text (without regard to case, as the
    /// spreadsheet's own search by whole cell); nullopt when none.
    std::optional<std::pair<int, int>> findCell(const QString& text) const;
    /// The same, limited to a block of cells.
    std::optional<std::pair<int, int>> findCell(const QString& text, const CellRange& within) const;
    /// The cell's text as stored: a text, a number in its shortest form, "" for an empty cell.
    QString cellText(int row, int col) const;
    /// The cell's value: String, Float (Integer when whole), Boolean, DateTime for date-formatted
    /// numbers, Null when empty. A formula gives its last computed value.
    Value cellValue(int row, int col) const;

    void setNumber(int row, int col, double v);
    void setText(int row, int col, const QString& text);
    /// A date serial; a cell without a date format gets the style's copy with "dd.mm.yyyy".
    void setDate(int row, int col, const DateTime& d);
    void setBool(int row, int col, bool b);
    void clear(int row, int col); // removes the value, keeps the style
    /// Writes by kind: numbers and Currency as numbers, DateTime as a date, String as text, Null clears.
    void setValue(int row, int col, const Value& v);

    /// The merged block holding the cell; nullopt when it is not merged.
    std::optional<CellRange> mergedArea(int row, int col) const;
    QVector<CellRange> merges() const;
    Font cellFont(int row, int col) const;
    QString numberFormat(int row, int col) const;

    double rowHeight(int row) const; // points; the sheet's default for a row without one
    void setRowHeight(int row, double points);
    void raiseRowHeight(int row, double points); // only ever makes the row higher
    double columnWidth(int col) const;           // in characters, as stored
    double columnWidthPoints(int col) const;     // as the spreadsheet reports a cell's width
    int lastRow() const;                         // 0 for an empty sheet
    int lastColumn() const;

    /// Copies row and inserts the copy at row, so the original and all below move one row down. Cells,
    /// merges, the sheet's dimension, formulas, defined names (print areas, titles), validations and
    /// conditional formats move with them.
    void insertRowCopy(int row);

    /// Writes a new workbook; throws SheetError when it cannot be written.
    void save(const QString& path) const;
    /// The parts save() would write, without writing them: the filled book handed to the sheet printer.
    XlsxPackage package() const;
    /// The current sheet as the printer reads it from package(), taken from the sheet being filled: a sheet
    /// of many rows is neither written out nor parsed again.
    SheetContent content() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ravel
