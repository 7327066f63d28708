/*
 * Sets the parameters of the operations query from an order and a section choice, then reads it
 * afresh.
 */
#include "costing/orders/model/InvDetModel.h"

#include "common/Names.h"
#include "platform/net/ServerConnection.h"

#include <cstdlib>

using ravel::Value;

InvDetModel::InvDetModel(ravel::ServerConnection& connection) {
    m_rows.setProvider(&connection, ravel::names::provider::dsInvWare);
}

void InvDetModel::load(qint64 orderId, qint64 manufact) {
    m_rows.close();
    m_rows.setParam(QStringLiteral("@id_Project"), Value(std::llabs(orderId)));
    m_rows.setParam(QStringLiteral("@PrjNum"), Value());
    m_rows.setParam(QStringLiteral("@id_Manufact"), manufact > 0 ? Value(manufact) : Value());
    // The sign of the mode separates sections from products: manufacture 7 sends 7 and 126, 0
    // sends Null and 126, -1 sends Null and -126.
    m_rows.setParam(QStringLiteral("@Mode"), Value(manufact >= 0 ? SectionMode : -SectionMode));
    m_rows.open();
}
