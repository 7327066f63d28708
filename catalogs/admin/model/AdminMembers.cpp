/*
 * Opens a detail provider for one record and call type and turns its rows into items of id and
 * name, in row order. The caller names the id column, and no rows give an empty vector.
 */
#include "catalogs/admin/model/AdminMembers.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

QVector<TLBItem> AdminMembers(ServerConnection& server, const QString& provider, const Value& id,
                              int callType, const QString& idField) {
    ClientDataSet ds;
    ds.setProvider(&server, provider);
    ds.setParam(QStringLiteral("Id"), id);
    ds.setParam(QStringLiteral("CallType"), callType);
    ds.open();
    QVector<TLBItem> items;
    for (ds.first(); !ds.eof(); ds.next())
        items.append({static_cast<int>(ds.fieldByName(idField)->value().toInt()),
                      ds.fieldByName(QStringLiteral("Name"))->value().toString()});
    return items;
}
