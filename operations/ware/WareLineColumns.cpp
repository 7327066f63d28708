#include "operations/ware/WareLineColumns.h"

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
