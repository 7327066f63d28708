#pragma once

#include "costing/movement/model/StateGridLayout.h"
#include "platform/data/ClientDataSet.h"

#include <QDate>

class DataModule;

/// What the several-warehouse window reads without its window: the business of an opener's warehouse and
/// the goods state at a date ("dsWareState") laid out for its grid.
class MovAdvModel {
public:
    explicit MovAdvModel(DataModule& dm);

    /// The business of a warehouse by "UNSel_WHBsn"; Null when the server answers other than 1.
    ravel::Value businessOfWarehouse(const ravel::Value& warehouse);

    struct StateRequest {
        ravel::Value warehouses;
        ravel::Value warehouseGroups;
        ravel::Value wares;
        ravel::Value wareCategories;
        QDate date;
        bool byWarehouse = false;
    };
    /// Reads the state; the layout follows whatever the dataset holds, also when the read fails.
    void loadState(const StateRequest& request);
    const StateGridLayout& layout() const { return m_layout; }
    /// The grid's contents cleared: the layout of no rows.
    void clearState();
    ravel::ClientDataSet& state() { return cdsWareState; }

private:
    DataModule& m_dm;
    ravel::ClientDataSet cdsWareState;
    StateGridLayout m_layout;
};
