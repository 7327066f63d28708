#pragma once

#include "platform/data/DataPacket.h"

#include <QSet>
#include <QVector>
#include <optional>

namespace ravel::server {

class Session;

/// The warehouses, counterparties and wares a movement report covers, as the user may see them: only those
/// of the businesses where he holds the report's right (and, when a business is asked for, of that one),
/// an isPPP user's counterparties only as his permits name them. Lists are read by IdList, so a list that
/// is not all whole numbers is a server error; an empty pair of lists means every object.
class MovObjects {
public:
    /// business: Null, -1 or the all-businesses id cover every business where the user holds func.
    MovObjects(Session& s, int func, const Value& business);

    bool warehouseAllowed(qint64 id) const;
    bool counterpartyAllowed(qint64 id) const;

    /// "@IDWHList" and "@IDWHGroupList" (groups with their subgroups), ordered by name.
    QVector<qint64> warehouses(const Params& p) const;
    /// "@IDContrAgentList" and "@IDContrAgentGroupList".
    QVector<qint64> counterparties(const Params& p) const;
    /// The same from lists of other names.
    QVector<qint64> counterparties(const Params& p, const char* listParam, const char* groupParam) const;
    /// "@IDGoodsList" and "@IDGoodsGroupList" (categories with their subcategories); none: every ware.
    std::optional<QSet<qint64>> wares(const Params& p) const;

    const QSet<qint64>& businesses() const { return m_businesses; }

    /// The ids as a JSON array for json_each, one bound parameter however many they are.
    static QString jsonIds(const QVector<qint64>& ids);

private:
    QVector<qint64> objects(const Params& p, const char* listParam, const char* groupParam,
                            bool counterparties) const;
    bool allowed(const char* table, const char* key, qint64 id) const;

    Session& m_session;
    QSet<qint64> m_businesses;
    bool m_ppp = false;
};

} // namespace ravel::server
