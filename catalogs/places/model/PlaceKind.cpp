/*
 * Describes the three kinds of place as constant tables of provider names, method names, field
 * names and the message for a taken name. The shared models and trees read these tables instead of
 * branching on the kind. Each table is built on the first call of its function and lives until the
 * program ends, so models may keep a plain reference to it.
 */
#include "catalogs/places/model/PlaceKind.h"

#include "common/Names.h"

namespace names = ravel::names;

// Accounts are the only kind of the three with the flag set to true, which makes GroupedListModel
// send the user along with the list request.
const PlaceKind& PlaceKind::accounts() {
    // The values are matched to members by position, so a new member of PlaceKind has to be given
    // its place in all three tables.
    static const PlaceKind kind{0,
                                QStringLiteral("id_Acc"),
                                names::provider::dsGetAccs,
                                true,
                                names::provider::dsAccGroup,
                                names::method::UNSel_AccBsn,
                                names::method::Acc_Del,
                                names::provider::dsGetAccInfo,
                                QStringLiteral("id_Business"),
                                QStringLiteral("id_Acc_Group"),
                                names::method::Acc_Edit,
                                QStringLiteral("Счет «%1» в этом бизнесе уже существует. Измените название")};
    return kind;
}

// The warehouse tree, list and detail form all start from this one table, so a changed provider or
// method name reaches each of them.
const PlaceKind& PlaceKind::wareHouses() {
    static const PlaceKind kind{
        3,
        QStringLiteral("id_Warehouse"),
        names::provider::dsGetWH,
        false,
        names::provider::dsWHGroup,
        names::method::UNSel_WHBsn,
        names::method::WH_Del,
        names::provider::dsGetWareHouse,
        QStringLiteral("id_Business"),
        QStringLiteral("id_Warehouse_Group"),
        names::method::WH_Edit,
        QStringLiteral("Склад «%1» в этом бизнесе уже существует. Измените название")};
    return kind;
}

const PlaceKind& PlaceKind::manufactures() {
    // The business field is spelled "Id_Business" here and "id_Business" in the other two tables.
    // The %1 in the message marks the place for the name that is already taken.
    static const PlaceKind kind{2,
                                QStringLiteral("id_Manufact"),
                                names::provider::dsManufacts,
                                false,
                                names::provider::dsMNGroup,
                                names::method::UNSel_ManufBsn,
                                names::method::MN_Del,
                                names::provider::dsGetManufact,
                                QStringLiteral("Id_Business"),
                                QStringLiteral("id_Manufact_Group"),
                                names::method::MN_Edit,
                                QStringLiteral("Производство «%1» в этом бизнесе уже существует. Измените "
                                               "название")};
    return kind;
}
