#pragma once

#include <QString>

/// The tree reports of shipments, materials and stock.
enum class TreeRptKind { InvPrft, CA_W, PL_W, PL_VSP, PL_RR, WHAvg };

/// What one tree report is: its window's names, provider, tree keys and the keys a row is found again by.
struct TreeRptSpec {
    TreeRptKind kind;
    const char* className; // the window class: its registry key
    const char* formName;  // the form name: the key of its own values
    QString caption;
    QString provider;
    QString keyField; // the tree's key and parent fields
    QString parentField;
    QString leafField;  // the keys of re-reading: the row's ware or counterparty
    QString groupField; // and its category or group (counted on group rows only)
    bool monthly;       // month bands built from the period
    bool hasBusiness;

    static const TreeRptSpec& of(TreeRptKind kind);
};
