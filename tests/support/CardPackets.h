#pragma once

#include "platform/data/DataPacket.h"
#include "platform/data/Field.h"

#include <QString>
#include <initializer_list>
#include <tuple>
#include <utility>

namespace ravel::test {

/// The currency list of a card's filter ("dsCur2"): id and name.
inline DataPacket currencyNames(std::initializer_list<std::pair<qint64, QString>> currencies) {
    DataPacket p;
    p.fields = {{QStringLiteral("Id_Currency"), FieldType::Integer},
                {QStringLiteral("Name"), FieldType::String, 30}};
    for (const auto& [id, name] : currencies)
        p.rows.append({id, name});
    return p;
}

/// The names of the extra values of operations as a card reads them: kind, slot, caption, shown.
inline DataPacket extDataNames(std::initializer_list<std::tuple<int, int, QString, bool>> names) {
    DataPacket p;
    p.fields = {{QStringLiteral("Type"), FieldType::Integer},
                {QStringLiteral("NumPrm"), FieldType::Integer},
                {QStringLiteral("ParName"), FieldType::String, 60},
                {QStringLiteral("Visible"), FieldType::Boolean}};
    for (const auto& [type, slot, caption, visible] : names)
        p.rows.append({type, slot, caption, visible});
    return p;
}

/// The fields of an account card's rows ("dsA2"): the summary rows (NNN -200 and -100) and the movements.
inline QVector<FieldDef> accCardRowFields() {
    return {{QStringLiteral("NNN"), FieldType::Integer},
            {QStringLiteral("id_Oper"), FieldType::Integer},
            {QStringLiteral("OperVid"), FieldType::Integer},
            {QStringLiteral("OperTypeIn"), FieldType::Boolean},
            {QStringLiteral("is_Mirr"), FieldType::Boolean},
            {QStringLiteral("DateCreate"), FieldType::DateTime},
            {QStringLiteral("OperNum"), FieldType::String, 255},
            {QStringLiteral("Id_Currency_Offer"), FieldType::Integer},
            {QStringLiteral("OperSum_Offer"), FieldType::Currency},
            {QStringLiteral("CurrencyShortName"), FieldType::String, 10},
            {QStringLiteral("S1"), FieldType::Currency},
            {QStringLiteral("S2"), FieldType::Currency},
            {QStringLiteral("SumIN"), FieldType::Currency},
            {QStringLiteral("SumOUT"), FieldType::Currency},
            {QStringLiteral("TotalRez"), FieldType::Currency},
            {QStringLiteral("OpComment"), FieldType::String, 255}};
}

} // namespace ravel::test
