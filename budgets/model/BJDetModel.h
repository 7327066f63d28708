#pragma once

#include "budgets/model/BJTreeModel.h"
#include "platform/data/ClientDataSet.h"

class DataModule;

/// The operations behind one cell of a budget tree ("dsBJDet") or behind a production order's costs of a
/// section ("dsInvCalc"), each in a dataset of its own for the light archive frame to show.
class BJDetModel {
public:
    explicit BJDetModel(DataModule& session);

    ravel::ClientDataSet& rows() { return m_rows; }
    ravel::ClientDataSet& orderCosts() { return m_orderCosts; }
    void openCell(const BJDetRequest& request);
    /// The order's number and the section as the mode; every figure of the costing shows two decimals.
    void openOrderCosts(const QString& orderNumber, int mode);

private:
    ravel::ClientDataSet m_rows;
    ravel::ClientDataSet m_orderCosts;
};
