#pragma once

#include "core/model/TLBItem.h"
#include "platform/data/Value.h"

#include <QString>
#include <QVector>

namespace ravel {
class ServerConnection;
}

/// The membership rows of a detail provider ("Id", "CallType" 2 the record's, 3 every candidate) as items.
QVector<TLBItem> AdminMembers(ravel::ServerConnection& server, const QString& provider,
                              const ravel::Value& id, int callType, const QString& idField);
/// A write method's answer counts as done when it is neither Null nor negative.
inline bool AdminAnswerDone(const ravel::Value& answer) {
    return !answer.isNull() && answer.toInt() >= 0;
}
