/*
 * Gives a tree node its caption from its kind when the node's data is built, so that creators need
 * not repeat the texts.
 */
#include "catalogs/explorer/model/TEObj.h"

#include "core/model/TSelectedObj.h"

QString KindNodeText(quint8 kind) {
    switch (kind) {
    case objkind::Account:
        return QStringLiteral("Счета");
    case objkind::Warehouse:
        return QStringLiteral("Склады");
    case objkind::Manufacture:
        return QStringLiteral("Производство");
    case objkind::Counterparty:
        return QStringLiteral("Контрагенты");
    case objkind::Ware:
        return QStringLiteral("Товар");
    case objkind::RepresentativeList:
        return QStringLiteral("Представители");
    default:
        return {};
    }
}

// A kind that KindNodeText does not list, such as 1, leaves Text empty for the creator to fill
// through the public field.
TEObj::TEObj(quint8 kind, ravel::Value id) : Kind(kind), ID(std::move(id)), Text(KindNodeText(kind)) {}
