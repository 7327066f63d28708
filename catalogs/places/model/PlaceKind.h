#pragma once

#include <QString>

/// What the server calls one kind of place (accounts, warehouses, manufactures): its list and groups, the
/// lookup of an object's business and group, its record, its save and its delete. The list frame, the
/// group tree and the detail form of a kind all read their names from here.
struct PlaceKind {
    int groupKind = 0;         // the object-group kind of the group trees and "xxx_SetGrp"
    QString keyField;          // "id_Acc"
    QString listProvider;      // "dsGetAccs"
    bool listWithUser = false; // the list takes "@id_User"
    QString groupProvider;     // "dsAccGroup"
    QString lookupMethod;      // "UNSel_AccBsn"
    QString deleteMethod;      // "Acc_Del"
    QString recordProvider;    // "dsGetAccInfo"
    QString businessField;     // "id_Business"
    QString groupField;        // "id_Acc_Group"
    QString saveMethod;        // "Acc_Edit"
    QString nameTaken;         // the refusal of a name another object of the business has, "%1" the name

    static const PlaceKind& accounts();
    static const PlaceKind& wareHouses();
    static const PlaceKind& manufactures();
};
