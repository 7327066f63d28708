#pragma once

// The outside kinds of the filter's objects: the code a universe keeps in an object's ExtID when its values
// are chosen from a catalog, and by which the main window's object choice opens that catalog. The one
// table both read: the server's migration through its {outside Name} placeholder, the client's choice by
// the code.

#include <QStringView>

namespace ravel::outsidekind {

struct OutsideKind {
    const char* name;    // the migration's placeholder name
    int code;            // ExtID, the object choice's kind
    const char* chooser; // the main window's picker that opens the catalog
    int arg;             // the picker's argument: a kind set, a page or a group kind
};

inline constexpr OutsideKind All[] = {
    {"Account", 1, "SelectUnivObject", 1 << 2},     {"Warehouse", 2, "SelectUnivObject", 1 << 3},
    {"Manufacture", 3, "SelectUnivObject", 1 << 4}, {"User", 4, "ShowUsers", 0},
    {"Ware", 5, "SelectUnivObject", 1 << 8},        {"Counterparty", 9, "SelectUnivObject", 1 << 5},
    {"CounterpartyGroup", 10, "SelectCAGroup", 0},  {"FunctionalDistribution", 12, "SelectMesValue", 12},
    {"Currency", 13, "SelectMesValue", 13},         {"Representative", 14, "SelectUnivObject", 1 << 7},
    {"WareCategory", 15, "SelectWareCtg", 0},       {"AccountGroup", 19, "SelectUnGroup", 10},
    {"WarehouseGroup", 20, "SelectUnGroup", 11},    {"ManufactureGroup", 21, "SelectUnGroup", 12},
};

/// The kind of a code; nullptr for a code the choice does not know.
inline const OutsideKind* byCode(int code) {
    for (const OutsideKind& k : All)
        if (k.code == code)
            return &k;
    return nullptr;
}

/// The kind of a placeholder name; nullptr for none.
inline const OutsideKind* byName(QStringView name) {
    for (const OutsideKind& k : All)
        if (name == QLatin1StringView(k.name))
            return &k;
    return nullptr;
}

} // namespace ravel::outsidekind
