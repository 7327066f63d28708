#pragma once

#include <QString>
#include <QStringView>

namespace ravel {

/// A1-style references; rows and columns count from 1.
namespace CellRef {
QString columnName(int col);                     // 1 -> "A", 28 -> "AB"
QString make(int row, int col);                  // (12, 28) -> "AB12"
bool parse(QStringView ref, int* row, int* col); // "AB12" or "$AB$12"; false on anything else
} // namespace CellRef

/// A rectangular block of cells, inclusive.
struct CellRange {
    int firstRow = 0, firstCol = 0, lastRow = 0, lastCol = 0;

    bool isValid() const {
        return firstRow > 0 && firstCol > 0 && lastRow >= firstRow && lastCol >= firstCol;
    }
    bool contains(int row, int col) const {
        return row >= firstRow && row <= lastRow && col >= firstCol && col <= lastCol;
    }
    QString toString() const;                 // "A1:C2", or "A1" for one cell
    static CellRange parse(QStringView text); // invalid range on bad text
    bool operator==(const CellRange&) const = default;
};

} // namespace ravel
