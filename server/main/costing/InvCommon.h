#pragma once

#include "common/Funcs.h"
#include "common/Names.h"
#include "platform/data/Value.h"
#include "server/main/service/access/Access.h"

#include <QString>

// What the costing families share: the business and right of every order, the tables they keep, and the
// rule that a line list belongs to an order that may still change.
namespace ravel::server::inv {

inline constexpr int CostingFunc = func::Costing;
inline constexpr qint64 CostingBusiness = names::id::CostingBusiness;
/// The semi-finished products (plates and the like) an order buys in.
inline constexpr qint64 SemiFinishedCategory = 1437;

inline const QString ProjectTable = QStringLiteral("Inv_Project");
inline const QString ProjectKey = QStringLiteral("id_Project");

/// Every order, line and tariff belongs to the costing business, which the client never sends: the rights
/// of a costing write are those in it.
BusinessOf costingBusiness();
/// A write of the costing: right 1001 in the costing business.
Access costingWrite();

/// Refuses (a ServerFault) lines of an order that does not exist or whose fact has a visa.
void checkOrderOpen(Session& s, const Value& order);

/// The hour price of the production line aliased "l" (Inv_Lines): the costing business's tariff of its
/// section (999 + section) when one is stored, else the line's own price.
QString hourPriceSql();

/// "@Mode" of the material lines' provider asking for the operations behind a section's materials (126) or
/// behind the products (-126).
inline constexpr qint64 SectionMaterialsMode = 126;

/// The codes of a production section's manufactures ("Inv_GetMN"), 1 to 4; (0, 0) for another number.
struct SectionCodes {
    int first = 0;
    int second = 0;
};
SectionCodes sectionCodes(int section);

/// The session user sees the costing business.
bool seesCosting(Session& s);

} // namespace ravel::server::inv
