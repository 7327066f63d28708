#pragma once

#include "server/main/costing/InvLines.h"

namespace ravel::server {

class ServiceRegistry;

/// Production orders of the costing: the order record and its change packet ("dsPP"), the order list
/// ("dsPrjList"), the new order's id ("Getid_Project"), the visas and the deletion, the tariffs
/// ("GetINV_Form"), the sections' manufactures and lines ("Inv_GetMN", "INV_LinesPrice") and a ware's last
/// price ("PL_LastPrice"); the lines and the fact are registered by InvLines and InvFact.
struct InvFamily {
    static void registerIn(ServiceRegistry& reg);
    /// "dsPP", one order: binds :id_Project and :session_user.
    static InvLines::Read orderRead();
    /// The statements of "GetINV_Form" (business, code), "Inv_GetMN" (code) and "INV_LinesPrice" (section,
    /// code: the line and its hour price).
    static QString tariffSql();
    static QString manufactureSql();
    static QString sectionLineSql();
};

} // namespace ravel::server
