#pragma once

#include "server/main/service/SqlProvider.h"

namespace ravel::server {

/// The archive row: the columns every list of operation rows sends, in their order, selected from the view
/// v_ArcRow. All of them are read-only.
class ArcRowShape {
public:
    static const QVector<SqlField>& fields();
    /// "alias.col, alias.col, ..." in field order.
    static QString columns(const QString& alias);
    /// SQL condition: the operation row `alias` (any relation with id_business, id_Acc, id_ContrAgent) is
    /// open to the user bound as userParam: he sees its business, and an isPPP user its account and
    /// counterparty.
    static QString visibleTo(const QString& alias, const QString& userParam);
};

} // namespace ravel::server
