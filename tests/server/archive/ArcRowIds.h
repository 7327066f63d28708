#pragma once

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"

#include <QList>
#include <QPair>
#include <QStringList>

namespace ravel::test {

/// The archive rows a provider answers, as their operations ("/m" after a mirror row), sorted: what a case
/// compares does not hang on the order the rows come in.
inline QStringList arcRowIds(SocketConnection& c, const QString& provider,
                             const QList<QPair<QString, Value>>& params) {
    ClientDataSet ds;
    ds.setProvider(&c, provider);
    for (const auto& [name, v] : params)
        ds.setParam(name, v);
    ds.open();
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next())
        out << QString::number(ds.fieldByName("id_Oper")->asInteger()) +
                   (ds.fieldByName("is_Mirr")->asBoolean() ? QStringLiteral("/m") : QString());
    out.sort();
    return out;
}

} // namespace ravel::test
