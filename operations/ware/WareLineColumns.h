#pragma once

#include "platform/ui/grid/DataGridColumn.h"

#include <QString>
#include <QVector>
#include <initializer_list>

/// A column of a ware frame's lines grid: its field, its title, whether it is read-only and summed below.
struct WareLineColumn {
    const char* field;
    const QString& title;
    bool readOnly;
    bool sum;
};

/// The grid column of it; "Numb" shows each line's place as the grid shows it.
ravel::DataGridColumn gridColumn(const WareLineColumn& c);

/// The columns both ware grids begin with (number, ware, amount, measure, price, sum), then more.
QVector<ravel::DataGridColumn> wareGridColumns(std::initializer_list<WareLineColumn> more);
