#pragma once

#include "platform/data/Value.h"

#include <QString>
#include <QVector>

namespace ravel::server {

/// The id lists clients send as text ("@LDList" and the other "...List" parameters, ",3,7," of
/// "SetUserGroups"/"SetReplBusiness", "5," of "SetMeasureBusiness") and single ids that may come as text.
/// One reading for every family, so a list means the same wherever it goes.
class IdList {
public:
    /// Splits at commas, trims, skips empty items; every item must be a whole number within 64 bits, else a
    /// ServerFault naming the item. Repeats are dropped, the first place kept. Empty text: no ids.
    static QVector<qint64> parse(const QString& text);
    /// Null is the empty list.
    static QVector<qint64> parse(const Value& list);
    /// One id given as an integer, a whole float or money, or a text holding a whole number; anything else
    /// (fractions, out of range, not a number) is a ServerFault naming what and the value.
    static qint64 wholeNumber(const Value& v, const QString& what);
};

} // namespace ravel::server
