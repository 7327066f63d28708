/*
 * Turns short column descriptions into the grid's own column objects. The shared columns are built
 * first, in a fixed order, and a frame's extra ones follow through the same conversion, so both
 * kinds treat field names and footers alike.
 */
#include "operations/ware/WareLineColumns.h"

#include "core/model/QuantityTotal.h"
#include "operations/model/OperTexts.h"
#include "operations/ware/model/WareTexts.h"

ravel::DataGridColumn gridColumn(const WareLineColumn& c) {
    ravel::DataGridColumn col;
    col.fieldName = QString::fromLatin1(c.field);
    col.title = c.title;
    col.readOnly = c.readOnly;
    // Numb is recognised by its field name, so renaming that field here or in the line data would
    // lose the row numbering.
    col.rowNumber = col.fieldName == u"Numb";
    if (c.sum) {
        ravel::DataGridFooterCell sum;
        sum.kind = ravel::DataGridFooterCell::Kind::Sum;
        // Amounts in different measures do not add up, so this footer also gets the measure field
        // to compare and a tip for unlike lines.
        if (col.fieldName == u"AmountOper") {
            sum.alikeField = QuantityTotal::MeasureField;
            sum.unlikeTip = QuantityTotal::TipUnlike;
        }
        col.footers = {sum};
    }
    return col;
}

QVector<ravel::DataGridColumn> wareGridColumns(std::initializer_list<WareLineColumn> more) {
    const WareLineColumn common[] = {{"Numb", WareTexts::ColNumb, true, false},
                                     {"WareName", OperTexts::LblWare, true, false},
                                     {"AmountOper", OperTexts::LblAmount, false, true},
                                     {"MeasureName", WareTexts::ColMeasure, true, false},
                                     {"PriceOper", WareTexts::ColPrice, false, false},
                                     {"SummOper2", OperTexts::LblSumm, true, true}};
    QVector<ravel::DataGridColumn> columns;
    for (const WareLineColumn& c : common)
        columns.append(gridColumn(c));
    for (const WareLineColumn& c : more)
        columns.append(gridColumn(c));
    return columns;
}
