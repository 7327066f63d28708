#pragma once

#include "platform/data/Value.h"
#include "platform/sheet/CellFormat.h"
#include "platform/sheet/CellRef.h"

#include <QString>
#include <QVector>
#include <deque>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

namespace ravel {

/// Builds a new .xlsx workbook in memory and writes it on save(). Rows and columns count from 1, as the
/// spreadsheet numbers them. Cells keep a value and a format separately, so a caller can write a block of
/// values first and border or embolden it afterwards.
class WorkbookWriter {
public:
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
    /// The same with a format from addFormat(): no comparison of formats per cell.
    void setCell(int row, int col, const Value& v, int formatIndex);
    /// A shared format for setCell(); equal formats give the same index.
    int addFormat(const CellFormat& format);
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

    /// How the current sheet prints: its orientation, its scale or fitting to pages, and the block printed.
    struct PageSetup {
        bool landscape = false;
        int scale = 100;     // percent, when not fitted
        bool fit = false;    // fitted to fitToWidth pages across and fitToHeight down
        int fitToWidth = 1;  // 0 = as many as needed
        int fitToHeight = 0; // 0 = as many as needed
        CellRange printArea; // invalid: the used range
        // Rows printed again atop every page after their own; 0 = none.
        int titleFirstRow = 0, titleLastRow = 0;
    };
    void setPageSetup(const PageSetup& setup);

    int lastRow() const; // 0 on an empty sheet
    int lastColumn() const;

    /// Writes the workbook; throws SheetError when the file cannot be written.
    void save(const QString& path) const;

    /// Width in characters that a value needs with a font, as the writer's auto-fit estimates it.
    static double textWidth(const QString& text, const CellFormat& format);

private:
    struct Cell {
        Value value;
        int format = 0; // index into m_formats
    };
    struct FormatEntry {
        CellFormat format;
        bool shared = true; // false: owned by the one cell format() handed it out for
    };
    struct Sheet {
        QString name;
        std::vector<std::vector<Cell>> rows; // [row - 1][col - 1]; a row is as long as its last cell
        QVector<Range> merges;
        std::map<int, double> widths;
        std::map<int, double> heights;
        PageSetup page;
    };
    Sheet& sheet() { return m_sheets[static_cast<size_t>(m_current)]; }
    const Sheet& sheet() const { return m_sheets[static_cast<size_t>(m_current)]; }
    static QString displayText(const Value& v, const CellFormat& format);
    static qsizetype displayLength(const Value& v, const CellFormat& format);
    const Cell* findCell(int row, int col) const;
    Cell& cellAt(int row, int col);
    void assignFormat(Cell& c, const CellFormat& format);

    std::vector<Sheet> m_sheets;
    int m_current = 0;
    // Shared formats are interned, so a sheet of a hundred thousand rows keeps a handful of looks. A deque
    // keeps the references format() hands out valid.
    std::deque<FormatEntry> m_formats;
    std::unordered_multimap<size_t, int> m_formatIndex; // hash of a shared format -> index
    int m_lastFormat = 0;
};

} // namespace ravel
