/*
 * Builds the data packets that tests hand to a scripted server in place of real replies. A test
 * lists short row structs, and an inline function declares the columns and copies each struct into
 * a row of values. Rows carry no column names, so a value belongs to the column at the same
 * position, and the two lists must change together. An empty list still gives a packet with all
 * its columns.
 */
#pragma once

#include "platform/data/DataPacket.h"

#include <initializer_list>

namespace ravel::test {

/// One row of "dsMovGoods" as a test writes it: the keys, the name and the figures a rule reads.
struct MovGoodsRow {
    Value category;
    Value parent;
    Value ware;
    QString name;
    double amountIn = 0, sumIn = 0, amountOut = 0, sumOut = 0, amount = 0, sum = 0;
    // Left unset, these go out as default Values, whereas the plain figures above go out as 0.
    Value amountRez, sumRez, amountDelta;
};

inline DataPacket movGoodsPacket(std::initializer_list<MovGoodsRow> rows) {
    DataPacket p;
    const auto f = [](const char* name, FieldType t, int size = 0) {
        return FieldDef{QString::fromLatin1(name), t, size, 0};
    };
    p.fields = {f("id_Ctg_Goods", FieldType::Integer), f("id_BaseCtg_Goods", FieldType::Integer),
                f("id_Goods", FieldType::Integer),     f("Name", FieldType::String, 255),
                f("TotalSumOld", FieldType::Float),    f("TotalSumIn", FieldType::Float),
                f("TotalSumOut", FieldType::Float),    f("TotalSum", FieldType::Float),
                f("TotalAmountOld", FieldType::Float), f("TotalAmountIn", FieldType::Float),
                f("TotalAmountOut", FieldType::Float), f("TotalAmount", FieldType::Float),
                f("TotalAmountRez", FieldType::Float), f("TotalSumRez", FieldType::Float),
                f("AmountDelta", FieldType::Float)};
    // The columns put sums before amounts, the reverse of the struct: amountIn is the tenth value
    // because TotalAmountIn is the tenth column. Both "Old" columns are fixed at 0.
    for (const MovGoodsRow& r : rows)
        p.rows.push_back({r.category, r.parent, r.ware, Value(r.name), Value(0.0), Value(r.sumIn),
                          Value(r.sumOut), Value(r.sum), Value(0.0), Value(r.amountIn), Value(r.amountOut),
                          Value(r.amount), r.amountRez, r.sumRez, r.amountDelta});
    return p;
}

/// One row of "dsWareState": section, warehouse (Null on totals), its name, the balance, measure,
/// average price and currency.
struct WareStateRow {
    int f = 0;
    Value warehouse;
    QString whName;
    Value total;
    QString measure;
    Value avgPrice;
    QString currency;
};

inline DataPacket wareStatePacket(std::initializer_list<WareStateRow> rows) {
    DataPacket p;
    const auto f = [](const char* name, FieldType t, int size = 0) {
        return FieldDef{QString::fromLatin1(name), t, size, 0};
    };
    p.fields = {f("F", FieldType::Integer),           f("Id_Currency", FieldType::Integer),
                f("ID_Measure", FieldType::Integer),  f("MesName", FieldType::String, 50),
                f("Total", FieldType::Float),         f("AvgPrice", FieldType::Float),
                f("CrnName", FieldType::String, 30),  f("WHName", FieldType::String, 50),
                f("ID_Warehouse", FieldType::Integer)};
    // Currency id 1 and an empty measure id are the same in every row; a test can vary just their
    // names.
    for (const WareStateRow& r : rows)
        p.rows.push_back({Value(r.f), Value(1), Value(), Value(r.measure), r.total, r.avgPrice,
                          Value(r.currency), Value(r.whName), r.warehouse});
    return p;
}

} // namespace ravel::test
