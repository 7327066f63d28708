#pragma once

#include "platform/data/Value.h"

#include <QString>
#include <QVector>

class ServerTransBatch;
namespace ravel {
class ClientDataSet;
class ServerConnection;
} // namespace ravel

// The server calls the condition and template models load and save the same way.

/// Calls a method that answers the id of the row it made; raises the save failure when it answers none.
qint64 ApCallForNewId(ravel::ServerConnection* c, const QString& method, QVector<ravel::Value>& args);
/// Raises the error a batch stopped on, the save failure when the server gave no text.
[[noreturn]] void ApThrowBatchError(const ServerTransBatch& batch);
/// Sends the read of a provider's rows for the id under param without waiting (ApOpenRecord takes it).
void ApAskRecord(ravel::ClientDataSet& rows, ravel::ServerConnection* c, const QString& provider,
                 const QString& param, const ravel::Value& id);
/// Opens a provider's rows for the id under param; raises the load failure of what when there are none.
void ApOpenRecord(ravel::ClientDataSet& rows, ravel::ServerConnection* c, const QString& provider,
                  const QString& param, const ravel::Value& id, const QString& what);
