#pragma once

#include "platform/data/Value.h"
#include "platform/sheet/CellFormat.h"
#include "platform/sheet/CellRef.h"

#include <QString>
#include <QVector>
#include <functional>
#include <map>
#include <utility>

namespace ravel {

/// Builds a new .xlsx workbook in memory and writes it on save(). Rows and columns count from 1, as the
/// spreadsheet numbers them. Cells keep a value and a format separately, so a caller can write a block of
/// values first and border or embolden it afterwards.
class WorkbookWriter {
public:
    struct Cell {
        Value value;
        CellFormat format;
    };
    using Range = CellRange;

    WorkbookWriter(); // starts with one sheet "Лист1"
    ~WorkbookWriter();
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    /// Adds a sheet and makes it current; an empty name gives "Лист<n>".
    int addSheet(const QString& name = {});
    int sheetCount() const { return static_cast<int>(m_sheets.size()); }
    void setCurrentSheet(int index);
    int currentSheet() const { return m_current; }
    QString sheetName(int index) const;

    /// Integer, Float and Currency become numbers, DateTime a date serial ("dd.mm.yyyy" unless the cell has
    /// a number format), Boolean a logical value, String a text; Null clears the value, keeping the format.
    void setValue(int row, int col, const Value& v);
    Value value(int row, int col) const;
    /// Value and format at once; cheapest when cells come row by row, left to right.
    void setCell(int row, int col, const Value& v, const CellFormat& format);
    /// The format of a cell, created when the cell is new.
    CellFormat& format(int row, int col);
    CellFormat formatAt(int row, int col) const;
    /// Applies an edit to the format of every cell of the block.
    void formatRange(const Range& r, const std::function<void(CellFormat&)>& edit);
    /// Merges a block; the value of its top-left cell shows over the whole block.
    void merge(const Range& r);
    const QVector<Range>& merges() const;

    void setColumnWidth(int col,
                        double width); // in characters of the default font, as the spreadsheet has it
    double columnWidth(int col) const; // 0 when not set
    /// Sets the width that the column's unmerged cells need, no wider than maxWidth (0 = no cap).
    void autoFitColumn(int col, double maxWidth = 0);
    /// The same for a block of columns at once.
    void autoFitColumns(int firstCol, int lastCol, double maxWidth = 0);
    void setRowHeight(int row, double points);
    double rowHeight(int row) const; // 0 when not set

    int lastRow() const; // 0 on an empty sheet
    int lastColumn() const;

    /// Writes the workbook; throws SheetError when the file cannot be written.
    void save(const QString& path) const;

    /// Width in characters that a value needs with a font, as the writer's auto-fit estimates it.
    static double textWidth(const QString& text, const CellFormat& format);

private:
    struct Sheet {
        QString name;
        std::map<std::pair<int, int>, Cell> cells;
        QVector<Range> merges;
        std::map<int, double> widths;
        std::map<int, double> heights;
    };
    Sheet& sheet() { return m_sheets[static_cast<size_t>(m_current)]; }
    const Sheet& sheet() const { return m_sheets[static_cast<size_t>(m_current)]; }
    static QString displayText(const Cell& c);
    Cell& cellAt(int row, int col);

    std::vector<Sheet> m_sheets;
    int m_current = 0;
};

} // namespace ravel
