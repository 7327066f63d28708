/*
 * Keeps the tariffs in a fixed table whose row order is the key to everything else: a row's
 * position in tariffs() is also its slot in m_values. Both load and save walk the table in that
 * order and name a tariff to the server by its code, so adding or moving a row shifts the indexes
 * callers pass to value and setValue.
 */
#include "costing/invreports/model/InvDictModel.h"

#include "common/Names.h"
#include "core/model/ServerTrans.h"
#include "platform/net/ServerConnection.h"

using ravel::Value;

const std::array<InvDictModel::Tariff, 8>& InvDictModel::tariffs() {
    static const std::array<Tariff, 8> list = {{
        {1, "cePrintPrice", QStringLiteral("Затрата на печать"), 2},
        {10, "ceSkob", QStringLiteral("Скобы"), 12},
        {11, "ceLent", QStringLiteral("Ленты"), 12},
        {1000, "ceForm", QStringLiteral("Час работы формного участка"), 2},
        {1001, "cePrint", QStringLiteral("Час работы участка печати"), 2},
        {1002, "ceLam", QStringLiteral("Час работы участка ламинирования"), 2},
        {1003, "ceDiv", QStringLiteral("Час работы участка резки"), 2},
        {-13, "ceFNR_Delta", QStringLiteral("Среднестатистическая наценка"), 2},
    }};
    return list;
}

void InvDictModel::load(qint64 business) {
    for (int i = 0; i < static_cast<int>(tariffs().size()); ++i) {
        const Value v =
            m_connection.call(ravel::names::method::GetINV_Form, {Value(business), Value(tariffs()[i].code)});
        // A Null answer overwrites the slot with 0.0, so no figure of a previously loaded business
        // lingers.
        m_values[i] = v.isNull() ? 0.0 : v.toDouble();
    }
}

void InvDictModel::save() {
    ServerTransGuard trans(&m_connection);
    for (int i = 0; i < static_cast<int>(tariffs().size()); ++i)
        m_connection.call(ravel::names::method::INV_FormEdit, {Value(tariffs()[i].code), Value(m_values[i])});
    // Reached only after all the calls have returned; an exception from one of them leaves the
    // transaction uncommitted.
    trans.Commit();
}
