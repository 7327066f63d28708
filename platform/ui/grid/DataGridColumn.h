#pragma once

#include "platform/data/DataPacket.h"

#include <QColor>
#include <QString>
#include <QVector>

namespace ravel {

class Field;

enum class FilterOperator {
    None,
    Equal,
    NotEqual,
    Greater,
    Less,
    GreaterOrEqual,
    LessOrEqual,
    Like,
    NotLike,
    In,
    NotIn,
    IsNull,
    IsNotNull,
};

enum class FilterRelation { None, And, Or };

/// What a title-filter cell holds: one or two conditions joined by AND or OR. An In / NotIn operand is a
/// list of values; other operands hold one value.
struct DataGridFilter {
    FilterOperator op1 = FilterOperator::None;
    QVector<Value> operand1;
    FilterRelation relation = FilterRelation::None;
    FilterOperator op2 = FilterOperator::None;
    QVector<Value> operand2;

    bool isEmpty() const { return op1 == FilterOperator::None; }
    bool operator==(const DataGridFilter&) const = default;

    /// Reads what a user types into a filter cell: an optional operator ("=", "<>", ">", "<", ">=", "<=",
    /// "LIKE", "NOT LIKE", "IN (a, b)", "NOT IN (...)", "IS NULL", "IS NOT NULL"), then the value read as the
    /// field's type; a second condition follows " AND " or " OR ". Without an operator a text field gets
    /// LIKE, other fields "=". An empty text gives an empty filter.
    static DataGridFilter parse(const QString& text, FieldType type);
    /// The cell text that parse reads back into this filter.
    QString toText() const;
};

/// The condition of one column in the dataset filter dialect, as the grid builds its filter text:
/// "" for a column without a field or filter. `containsTag` marks a column holding several values
/// separated by ";" (its equality matches by containment).
QString filterCondition(const DataGridFilter& filter, const QString& fieldName, FieldType fieldType,
                        bool containsTag);
/// An operand in the filter dialect: numbers bare, dates 'dd.mm.yyyy', texts quoted without "%" and "'".
QString filterValueText(const Value& v);
/// F LIKE '%V%' OR F='V' OR UPPER(F) LIKE '%V%' OR UPPER(F)='V', "'" removed from V.
QString likeExpression(const QString& fieldName, const QString& value);
QString filterOperatorText(FilterOperator op);

/// One footer cell of a column.
struct DataGridFooterCell {
    enum class Kind { None, Sum, Count, Avg, Min, Max, Text, Value };
    Kind kind = Kind::None;
    QString text;          // Kind::Text
    ravel::Value value;    // Kind::Value: set by the program
    QString displayFormat; // empty: the field's display format
    /// Kind::Sum adds only figures alike in this field (a quantity's measure): rows that differ in it
    /// leave the cell blank, and its tooltip is unlikeTip with "%1" the values met, by commas.
    QString alikeField;
    QString unlikeTip;
    bool operator==(const DataGridFooterCell&) const = default;
};

/// One column of a DataGrid.
struct DataGridColumn {
    QString fieldName;
    QString title; // "group|name" draws a two-level caption; empty: the field's display label
    int width = 0; // pixels; 0: from the field's display width
    bool visible = true;
    Qt::Alignment alignment; // empty: the field's alignment
    QString displayFormat;   // empty: the field's display format
    bool readOnly = false;
    QColor color; // cell background; invalid: the grid's
    QColor fontColor;
    bool verticalTitle = false;          // the caption's last level reads upwards (narrow flag columns)
    bool rowNumber = false;              // the cells show the row's place in the grid, not the field
    int tag = 0;                         // free for the owner; ContainsTag: the cells hold "a;b;c" lists
    QVector<DataGridFooterCell> footers; // by footer row
    DataGridFilter filter;
    QColor titleColor;      // the title's text; invalid: the header's
    bool titleBold = false; // the title's last level in bold
    int cellRoom = 0;       // pixels a cell needs beside its text (a button its owner draws in it)

    static constexpr int ContainsTag = -777;
};

} // namespace ravel
