#pragma once

#include "platform/data/Value.h"

#include <QString>
#include <QVector>

namespace ravel::server {

/// The id lists clients send as text ("@LDList" and the other "...List" parameters, ",3,7," of
/// "SetUserGroups"/"SetReplBusiness", "5," of "SetMeasureBusiness"). One reading for every family, so a
/// list means the same wherever it goes; a single id is read by SentNumber.
class IdList {
public:
    /// Splits at commas, trims, skips empty items; every item must be a whole number (SentNumber), else a
    /// ServerFault naming the item. Repeats are dropped, the first place kept. Empty text: no ids.
    static QVector<qint64> parse(const QString& text);
    /// Null is the empty list.
    static QVector<qint64> parse(const Value& list);
};

} // namespace ravel::server
