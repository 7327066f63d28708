#pragma once

#include "platform/data/Value.h"

#include <QString>
#include <QVector>
#include <memory>
#include <vector>

namespace ravel {
class Field;
class StringGrid;
} // namespace ravel

class TGridDate;

/// One currency of a string-grid report: its id, short name and the totals of its row.
class TCur_obj {
public:
    qint64 ID = 0;
    QString Name;
    ravel::Currency S1, S2, SumIN, SumOUT;
};

/// One ordinary column of a string-grid report: its place, caption, field name and visibility.
class TColObj {
public:
    int ColNum = 0;
    QString Caption;
    QString Name; // the dataset field shown; the stored layout's key part
    bool Visible = true;
    ravel::Field* Field = nullptr;
    int GridColumn = -1; // the grid column bound by the hosting window, -1: none
    TGridDate* Owner = nullptr;
};

/// The column model of a string-grid report: leading columns 0 to LastLeadCol, two columns per currency
/// (LastLeadCol + 2k + 1 and + 2), then the visible ordinary columns by column number.
class TGridDate {
public:
    TGridDate() = default;
    TGridDate(const TGridDate&) = delete;
    TGridDate& operator=(const TGridDate&) = delete;

    /// colNum -1: the number of columns + 1.
    TColObj* AddColumn(int colNum, const QString& caption, const QString& name, bool visible);
    TCur_obj* AddCurrency(qint64 id, const QString& name, ravel::Currency s1, ravel::Currency s2,
                          ravel::Currency sumIn, ravel::Currency sumOut);
    void Clear();
    void ClearCurrencies();
    void DetachColumns();
    /// Visible ordinary columns + 2 per currency.
    int ColumnCount() const;
    /// The data column of the currency's first or second column (k: the last currency with the id); -1.
    int CurrencyColIndex(qint64 id, bool first) const;
    TCur_obj* GetCurrency(int index) const { return Currencies.at(static_cast<size_t>(index)).get(); }
    int CurrencyCount() const { return static_cast<int>(Currencies.size()); }
    TColObj* VisibleColumn(int index) const { return VisibleColumns.at(index); }
    int VisibleColumnCount() const { return static_cast<int>(VisibleColumns.size()); }
    TColObj* Column(int index) const { return Columns.at(static_cast<size_t>(index)).get(); }
    int ColumnObjCount() const { return static_cast<int>(Columns.size()); }
    /// Visible of the first column of that name (compared in upper case); false when there is none.
    bool IsColumnVisible(const QString& name) const;
    /// Restores widths, order and visibility from the key; false when an error stopped it.
    bool LoadLayout(const QString& keyPath);
    /// Stores them; errors are swallowed.
    void SaveLayout(const QString& keyPath);
    /// Sorts Columns by column number and rebuilds VisibleColumns.
    void SortColumns();

    std::vector<std::unique_ptr<TCur_obj>> Currencies;
    std::vector<std::unique_ptr<TColObj>> Columns;
    QVector<TColObj*> VisibleColumns;
    QString SysCurName;
    ravel::Currency SysS1, SysS2;
    int LastLeadCol = 0;
    ravel::StringGrid* Grid = nullptr;
};
