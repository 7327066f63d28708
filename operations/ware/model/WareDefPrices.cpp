#include "operations/ware/model/WareDefPrices.h"

#include "common/Names.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

#include <QStringList>

using namespace ravel;

void WareDefPrices::load(ServerConnection& connection, const QVector<qint64>& goods, const Value& warehouse) {
    m_prices.clear();
    m_asked = !warehouse.isNull();
    if (!m_asked || goods.isEmpty())
        return;
    QStringList ids;
    ids.reserve(goods.size());
    for (qint64 g : goods)
        ids << QString::number(g);
    ClientDataSet ds;
    ds.setProvider(&connection, names::provider::dsWareDefPrices);
    ds.setParam(QStringLiteral("@id_Warehouse"), warehouse);
    ds.setParam(QStringLiteral("@id_GoodsList"), Value(ids.join(QLatin1Char(','))));
    ds.open();
    const Field* id = ds.fieldByName(QStringLiteral("id_Goods"));
    const Field* price = ds.fieldByName(QStringLiteral("Price"));
    for (ds.first(); !ds.eof(); ds.next())
        m_prices.insert(id->value().toInt(), price->value().isNull() ? Value(0) : price->value());
}

bool WareDefPrices::find(qint64 goods, Value& price) const {
    if (!m_asked) {
        price = Value();
        return true;
    }
    const auto it = m_prices.constFind(goods);
    if (it == m_prices.constEnd())
        return false;
    price = *it;
    return true;
}
