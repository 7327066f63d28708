#pragma once

#include "platform/data/Value.h"

#include <QHash>
#include <QVector>

namespace ravel {
class ServerConnection;
}

/// The default prices (average cost of one base unit) of many wares at one warehouse, asked of the server
/// once ("dsWareDefPrices") instead of once per line.
class WareDefPrices {
public:
    /// A Null warehouse asks nothing: every ware then answers 0, as DataModule::GetDefPrice does.
    void load(ravel::ServerConnection& connection, const QVector<qint64>& goods,
              const ravel::Value& warehouse);
    /// The price, 0 where nothing ever came in; false for a ware the server refused (GetDefPrice's -1).
    bool find(qint64 goods, ravel::Value& price) const;

private:
    bool m_asked = false;
    QHash<qint64, ravel::Value> m_prices;
};
