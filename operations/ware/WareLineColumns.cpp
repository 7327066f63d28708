#include "operations/ware/WareLineColumns.h"

#include "operations/model/OperTexts.h"
#include "operations/ware/model/WareTexts.h"

ravel::DataGridColumn gridColumn(const WareLineColumn& c) {
    ravel::DataGridColumn col;
    col.fieldName = QString::fromLatin1(c.field);
    col.title = c.title;
    col.readOnly = c.readOnly;
    col.rowNumber = col.fieldName == u"Numb";
    if (c.sum)
        col.footers = {ravel::DataGridFooterCell{ravel::DataGridFooterCell::Kind::Sum, {}, {}, {}}};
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
