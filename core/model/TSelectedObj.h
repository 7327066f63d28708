#pragma once

#include "platform/data/Value.h"

#include <QString>

/// The explorer's object kinds: a tree node's Kind, a choice's ObjType, and bit n of a kind set (ObjKinds).
namespace objkind {
enum Kind : quint8 {
    None = 0,
    Business = 1,
    Account = 2,
    Warehouse = 3,
    Manufacture = 4,
    Counterparty = 5,
    /// A counterparty group (the archive's object choice; picked by its own chooser, not the navigator).
    CounterpartyGroup = 6,
    /// A representative chosen in the counterparty navigator.
    Representative = 7,
    Ware = 8,
    /// A representative of the representatives' own list.
    RepresentativeList = 9,
};
/// The kind's bit in a kind set.
constexpr quint16 bit(quint8 kind) {
    return quint16(1u << kind);
}
} // namespace objkind

/// The in/out record of the universal object selector: callers set ID (Null: no preselection) and ObjType
/// (objkind), and read the choice back.
struct TSelectedObj {
    ravel::Value id_Bsn;
    QString BsnName;
    ravel::Value ID;
    int id_Ctg_Goods = 0;
    QString Name;
    quint8 ObjType = 0;
    ravel::Value CAName;
    ravel::Value id_ContrAgent;
};
