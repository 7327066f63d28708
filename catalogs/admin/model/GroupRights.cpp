/*
 * Maps permit rows to pairs of kind and id and opens the rights and permits of a group in a
 * business. One table links each kind to its column, and both directions of the mapping read it,
 * so a new kind needs an entry only there.
 */
#include "catalogs/admin/model/GroupRights.h"

#include "catalogs/admin/model/ObjListModel.h"
#include "common/Names.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

namespace {

// The order matters: PermitKind lets a later entry win, and LoadPermits lists the objects of one
// row in this order.
const std::pair<int, const char*> PermitFields[] = {{KindAcc, "id_Acc"},
                                                    {KindAccGroup, "id_Acc_Group"},
                                                    {KindCA, "id_ContrAgent"},
                                                    {KindCAGroup, "id_CAGroup"}};

} // namespace

QString PermitField(int kind) {
    for (const auto& [k, field] : PermitFields)
        if (k == kind)
            return QLatin1String(field);
    return QString();
}

// The loop does not stop at the first hit: a row with both id_Acc and id_CAGroup filled gives 6,
// not 2. A column absent from the data set is passed over.
int PermitKind(const ClientDataSet& permits) {
    int kind = 0;
    for (const auto& [k, field] : PermitFields) {
        Field* f = permits.findField(QLatin1String(field));
        if (f && !f->value().isNull())
            kind = k;
    }
    return kind;
}

// Reads the rows by index and leaves the list's current row where it is. A list not yet open gives
// an empty result.
QVector<QPair<int, qint64>> ListedObjects(const ObjListModel& list) {
    QVector<QPair<int, qint64>> out;
    const ClientDataSet& ds = list.mtList;
    if (!ds.active())
        return out;
    const int kind = ds.fieldIndex(QStringLiteral("IDType"));
    const int id = ds.fieldIndex(QStringLiteral("ID"));
    for (int r = 0; r < ds.visibleRowCount(); ++r)
        out.append({static_cast<int>(ds.valueAt(r, kind).toInt()), ds.valueAt(r, id).toInt()});
    return out;
}

QVector<PermitObject> LoadPermits(ServerConnection& server, ClientDataSet& permits, int group,
                                  const Value& business) {
    permits.close();
    permits.setProvider(&server, names::provider::dsPermitGetList);
    permits.setParam(QStringLiteral("@id_Group"), group);
    permits.setParam(QStringLiteral("@id_business"), business);
    permits.setParam(QStringLiteral("@CA"), true);
    permits.setParam(QStringLiteral("@ACC"), true);
    permits.open();
    QVector<PermitObject> objects;
    for (permits.first(); !permits.eof(); permits.next()) {
        // A row adds one object for each filled column, so the result can be longer than the
        // number of rows.
        for (const auto& [kind, field] : PermitFields) {
            const Value id = permits.fieldByName(QLatin1String(field))->value();
            if (!id.isNull())
                objects.append({kind, id});
        }
    }
    // The walk ended behind the last row; callers get the data set back on its first one.
    permits.first();
    return objects;
}

void OpenGroupRights(ServerConnection& server, ClientDataSet& rights, int group, const Value& business,
                     int has) {
    // The same data set is reused for other groups and businesses, so the old rows are closed
    // before the parameters change.
    rights.close();
    rights.setProvider(&server, names::provider::dsGroupRights);
    rights.setParam(QStringLiteral("@id_Group"), group);
    rights.setParam(QStringLiteral("@id_Business"), business);
    rights.setParam(QStringLiteral("@Has"), has);
    rights.open();
}
