#pragma once

#include "platform/data/Value.h"

#include <QHash>
#include <QSet>
#include <QVector>

namespace ravel {
class ServerConnection;
}

/// The default prices (average cost of one base unit) of many wares at one place, asked of the server
/// once ("dsWareDefPrices") instead of once per line.
class WareDefPrices {
public:
    /// Where and for what the prices are asked: a warehouse, else a manufacture; with an operation (-1 a new
    /// one) the figure its outgoing lines are costed at (that operation's day, its own lines left out),
    /// without one today's.
    struct Place {
        ravel::Value warehouse;
        ravel::Value manufact;
        ravel::Value oper;
        bool same(const Place& o) const;
    };
    /// No place asks nothing: every ware then answers Null, as DataModule::GetDefPrice does.
    void load(ravel::ServerConnection& connection, const QVector<qint64>& goods, const Place& place);
    /// As load, asking only the wares not asked at that place yet (every one at another place).
    void complete(ravel::ServerConnection& connection, const QVector<qint64>& goods, const Place& place);
    /// The price, Null where nothing ever came in; false for a ware the server refused (GetDefPrice's -1).
    bool find(qint64 goods, ravel::Value& price) const;

private:
    void ask(ravel::ServerConnection& connection, const QVector<qint64>& goods);

    bool m_asked = false;
    Place m_place;
    QSet<qint64> m_goods; // asked at m_place, answered or not
    QHash<qint64, ravel::Value> m_prices;
};
