#pragma once

#include "platform/ui/grid/DataGridColumn.h"

#include <QString>

// A grid column of a field under a title, everything else as the grid's defaults. Built member by member:
// a brace list would leave the other members out (-Wmissing-field-initializers).
inline ravel::DataGridColumn titledColumn(const QString& field, const QString& title) {
    ravel::DataGridColumn c;
    c.fieldName = field;
    c.title = title;
    return c;
}
