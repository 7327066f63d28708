/*
 * Fetches prices for a list of wares in one server query and keeps them in memory for lookup by
 * ware id. A load drops what was kept and fixes the place; a complete at the same place adds only
 * the wares still missing. Lookups never go to the server, so one of these must come first.
 */
#include "operations/ware/model/WareDefPrices.h"

#include "common/Names.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

#include <QStringList>

using namespace ravel;

bool WareDefPrices::Place::same(const Place& o) const {
    return Value::sameValue(warehouse, o.warehouse) && Value::sameValue(manufact, o.manufact) &&
           Value::sameValue(oper, o.oper);
}

void WareDefPrices::load(ServerConnection& connection, const QVector<qint64>& goods, const Place& place) {
    m_prices.clear();
    m_goods.clear();
    // Place and flag must be set before ask, which reads both.
    m_place = place;
    m_asked = !place.warehouse.isNull() || !place.manufact.isNull();
    ask(connection, goods);
}

void WareDefPrices::complete(ServerConnection& connection, const QVector<qint64>& goods, const Place& place) {
    if (!m_place.same(place) || !m_asked) {
        load(connection, goods, place);
        return;
    }
    // With 5 and 7 already asked, a call for 7 and 9 sends only 9.
    QVector<qint64> missing;
    for (qint64 g : goods)
        if (!m_goods.contains(g))
            missing << g;
    ask(connection, missing);
}

void WareDefPrices::ask(ServerConnection& connection, const QVector<qint64>& goods) {
    if (!m_asked || goods.isEmpty())
        return;
    QStringList ids;
    ids.reserve(goods.size());
    for (qint64 g : goods) {
        ids << QString::number(g);
        // Marked before the answer, so a ware the server leaves out is not asked again until the
        // next load.
        m_goods.insert(g);
    }
    ClientDataSet ds;
    ds.setProvider(&connection, names::provider::dsWareDefPrices);
    // The warehouse wins when both are set.
    if (!m_place.warehouse.isNull())
        ds.setParam(QStringLiteral("@id_Warehouse"), m_place.warehouse);
    else
        ds.setParam(QStringLiteral("@id_Manufact"), m_place.manufact);
    if (!m_place.oper.isNull())
        ds.setParam(QStringLiteral("@id_Oper"), m_place.oper);
    ds.setParam(QStringLiteral("@id_GoodsList"), Value(ids.join(QLatin1Char(','))));
    ds.open();
    const Field* id = ds.fieldByName(QStringLiteral("id_Goods"));
    const Field* price = ds.fieldByName(QStringLiteral("Price"));
    for (ds.first(); !ds.eof(); ds.next())
        m_prices.insert(id->value().toInt(), price->value());
}

bool WareDefPrices::find(qint64 goods, Value& price) const {
    if (!m_asked) {
        price = Value();
        return true;
    }
    const auto it = m_prices.constFind(goods);
    // A ware never asked for also ends here, just like a refused one.
    if (it == m_prices.constEnd())
        return false;
    price = *it;
    return true;
}
