#pragma once

#include "platform/data/Value.h"

#include <QString>
#include <QVector>

class ServerTransBatch;
namespace ravel {
class ServerConnection;
}

// The server calls the condition and template saves make the same way.

/// Calls a method that answers the id of the row it made; raises the save failure when it answers none.
qint64 ApCallForNewId(ravel::ServerConnection* c, const QString& method, QVector<ravel::Value>& args);
/// Raises the error a batch stopped on, the save failure when the server gave no text.
[[noreturn]] void ApThrowBatchError(const ServerTransBatch& batch);
