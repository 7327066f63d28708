#pragma once

#include "platform/data/DataPacket.h"

#include <QHash>
#include <QVector>

namespace ravel::test {

/// One row of "dsInv_Rep" as a test writes it: only the fields it names, every other one empty.
using InvRepRow = QHash<QString, Value>;

/// Days and hours of a duration as the order keeps it: a date-time counted from 30.12.1899.
inline Value invDuration(int days, double hours) {
    return Value(DateTime{DateTime::fromOle(0).ms + qint64(days) * 86400000 + qint64(hours * 3600000.0)});
}

inline DataPacket invRepPacket(const QVector<InvRepRow>& rows) {
    DataPacket p;
    const auto f = [&p](const QString& name, FieldType t) { p.fields.append(FieldDef{name, t, 0, 0}); };
    f(QStringLiteral("PrjNum"), FieldType::Integer);
    f(QStringLiteral("Name"), FieldType::String);
    for (const char* n : {"Amount1", "Amount2", "Inv1", "Inv2", "Price", "Klishe_Inv1", "Klishe_Inv2"})
        f(QString::fromLatin1(n), FieldType::Float);
    for (const char* s : {"Form", "Print", "Lam", "Rez"}) {
        const QString st = QString::fromLatin1(s);
        f(QStringLiteral("Time_%1%2").arg(st, QStringLiteral("1")), FieldType::DateTime);
        f(QStringLiteral("Time_%1%2").arg(st, QStringLiteral("2")), FieldType::DateTime);
        f(QStringLiteral("Raw_%1Delta").arg(st), FieldType::Float);
    }
    f(QStringLiteral("SendFact"), FieldType::DateTime);
    f(QStringLiteral("id_Project"), FieldType::Integer);
    for (const InvRepRow& r : rows) {
        Row row(p.fields.size());
        for (int i = 0; i < p.fields.size(); ++i)
            row[i] = coerceToField(r.value(p.fields[i].name), p.fields[i].type);
        p.rows.push_back(row);
    }
    return p;
}

} // namespace ravel::test
