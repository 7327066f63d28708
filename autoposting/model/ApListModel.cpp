/*
 * Opens the condition and template lists through the server connection, deletes their rows and
 * stores the template order. A list must be bound to its provider before it is opened; reopening
 * closes it first, so the new key applies to a fresh read. Deletions are separate calls with no
 * transaction around them here, while the order goes as one batch.
 */
#include "autoposting/model/ApListModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "core/model/ServerTransBatch.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

void ApListModel::bindConditions(ClientDataSet& list) const {
    list.setProvider(m_session.rsCA, names::provider::dsAPList);
}

void ApListModel::openConditions(ClientDataSet& list, qint64 business) const {
    list.close();
    list.setParam(QStringLiteral("@id_business"), business);
    list.open();
}

void ApListModel::bindTemplates(ClientDataSet& list) const {
    list.setProvider(m_session.rsCA, names::provider::dsAPOIList);
}

void ApListModel::openTemplates(ClientDataSet& list, qint64 condition) const {
    list.close();
    list.setParam(QStringLiteral("@id_AP_Obj"), condition);
    list.open();
}

int ApListModel::remove(const QString& method, const QVector<Value>& ids) const {
    int refused = 0;
    for (const Value& id : ids) {
        const Value answer = m_session.rsCA->call(method, {id});
        // Only a numeric 1 counts as deleted; a Null or text answer adds to the refusals and the
        // loop goes on.
        if (!answer.isNumeric() || answer.toInt() != 1)
            ++refused;
    }
    return refused;
}

int ApListModel::removeConditions(const QVector<Value>& ids) const {
    return remove(names::method::AP_ObjDel, ids);
}

int ApListModel::removeTemplates(const QVector<Value>& ids) const {
    return remove(names::method::AP_ObjItemDel, ids);
}

bool ApListModel::storeOrder(const QVector<Value>& ids) const {
    ServerTransBatch batch(m_session.rsCA);
    // Ids {7, 4} are sent as (7, 0) and (4, 1), each of which must answer 1.
    for (int i = 0; i < ids.size(); ++i)
        batch.Call(names::method::APOperSort, {ids[i], i}, Value(1));
    return batch.Commit();
}
