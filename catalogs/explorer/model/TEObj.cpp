#include "catalogs/explorer/model/TEObj.h"

QString KindNodeText(quint8 kind) {
    switch (kind) {
    case 2:
        return QStringLiteral("Счета");
    case 3:
        return QStringLiteral("Склады");
    case 4:
        return QStringLiteral("Производство");
    case 5:
        return QStringLiteral("Контрагенты");
    case 8:
        return QStringLiteral("Товар");
    case 9:
        return QStringLiteral("Представители");
    default:
        return {};
    }
}

TEObj::TEObj(quint8 kind, ravel::Value id) : Kind(kind), ID(std::move(id)), Text(KindNodeText(kind)) {}
