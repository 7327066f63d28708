#include "autoposting/model/ApSaveCalls.h"

#include "autoposting/model/ApTexts.h"
#include "core/model/ServerTransBatch.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Error.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

qint64 ApCallForNewId(ServerConnection* c, const QString& method, QVector<Value>& args) {
    const Value answer = c->call(method, args);
    if (!answer.isNumeric() || answer.toInt() <= 0)
        throw Error(aptext::SaveFailed);
    return answer.toInt();
}

void ApThrowBatchError(const ServerTransBatch& batch) {
    const QString text = batch.ErrorText();
    throw Error(text.isEmpty() ? aptext::SaveFailed : text);
}

void ApAskRecord(ClientDataSet& rows, ServerConnection* c, const QString& provider, const QString& param,
                 const Value& id) {
    rows.setProvider(c, provider);
    rows.setParam(param, id);
    rows.prefetch();
}

void ApOpenRecord(ClientDataSet& rows, ServerConnection* c, const QString& provider, const QString& param,
                  const Value& id, const QString& what) {
    rows.setProvider(c, provider);
    rows.setParam(param, id);
    rows.open();
    if (rows.isEmpty())
        throw Error(aptext::LoadFailed.arg(what));
}
