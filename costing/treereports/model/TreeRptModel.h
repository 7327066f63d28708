#pragma once

#include "costing/treereports/model/TreeRptSpec.h"
#include "platform/data/ClientDataSet.h"

#include <QDate>

class DataModule;

/// What a tree report sends: the business, the period and the stock date, and the chosen objects' id lists
/// ("7,12", Null when none).
struct TreeRptRequest {
    ravel::Value business;
    QDate from;
    QDate to;
    QDate stockDate;
    bool onlyNotZero = true;
    ravel::Value wares, wareCategories, counterparties, counterpartyGroups, warehouses, warehouseGroups;
};

/// One tree report's rows without its window: the provider's parameters as the report sends them, the
/// calculated fields and the tree's own keys.
class TreeRptModel {
public:
    TreeRptModel(DataModule& dm, TreeRptKind kind);

    const TreeRptSpec& spec() const { return m_spec; }
    /// Closes the rows and sets every parameter; opens them unless the report needs a business and has
    /// none (Null or -1). Answers whether it opened.
    bool load(const TreeRptRequest& r);
    ravel::ClientDataSet& rows() { return m_rows; }

private:
    DataModule& m_dm;
    const TreeRptSpec& m_spec;
    ravel::ClientDataSet m_rows;
};
