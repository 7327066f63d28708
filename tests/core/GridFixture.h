#pragma once

#include "platform/data/ClientDataSet.h"
#include "platform/ui/grid/DataGrid.h"

namespace ravel::test {

/// Operations as a list window shows them: a key, a name, an amount, a date and a calculated text.
/// Rows arrive in key order 1..n; names run against the keys so that sorting moves them.
inline void fillOperations(ClientDataSet& ds, int rows = 5) {
    ds.close();
    ds.clearFields();
    ds.addField("id_Oper", FieldType::Integer);
    ds.addField("Name", FieldType::String, 50);
    ds.addField("Summ", FieldType::Float);
    ds.addField("DateOper", FieldType::DateTime);
    ds.addField("Calc", FieldType::String, 20, FieldKind::Calculated);
    ds.onCalcFields = [](ClientDataSet& d) {
        d.fieldByName("Calc")->setValue(QString(d.fieldByName("Name")->asString() + "*"));
    };
    ds.createDataSet();
    for (int i = 1; i <= rows; ++i) {
        ds.append();
        ds.fieldByName("id_Oper")->setValue(i);
        ds.fieldByName("Name")->setValue(QString(QChar('a' + rows - i)));
        ds.fieldByName("Summ")->setValue(i * 1.5);
        ds.fieldByName("DateOper")->setValue(DateTime::fromDate(2024, 1, i));
        ds.post();
    }
    ds.mergeChangeLog();
    ds.first();
}

inline DataGridColumn gridColumn(const QString& field, const QString& title = {}, int width = 0) {
    DataGridColumn c;
    c.fieldName = field;
    c.title = title;
    c.width = width;
    return c;
}

} // namespace ravel::test
