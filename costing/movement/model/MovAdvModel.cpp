/*
 * Reads the goods state at a date into one dataset and keeps a grid layout built from it; a
 * separate server call finds the business of a warehouse. The layout is filled again after each
 * step that opens or closes the dataset here, so the two describe the same rows.
 */
#include "costing/movement/model/MovAdvModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

MovAdvModel::MovAdvModel(DataModule& dm) : m_dm(dm) {
    cdsWareState.setProvider(dm.rsCA, names::provider::dsWareState);
    m_layout = StateGridLayout::fill(cdsWareState);
}

Value MovAdvModel::businessOfWarehouse(const Value& warehouse) {
    // The call answers through its own arguments: the warehouse goes in first and the business is
    // read back from the second.
    QVector<Value> args{warehouse, Value(), Value()};
    // A refusal leaves the business unchosen rather than taking whatever came back in the argument.
    if (m_dm.rsCA->call(names::method::UNSel_WHBsn, args).toInt() != 1)
        return Value();
    return args[1];
}

void MovAdvModel::loadState(const StateRequest& r) {
    cdsWareState.close();
    cdsWareState.setParam(QStringLiteral("@ID"), Value(1));
    cdsWareState.setParam(QStringLiteral("@IDWHList"), r.warehouses);
    cdsWareState.setParam(QStringLiteral("@IDWHGroupList"), r.warehouseGroups);
    cdsWareState.setParam(QStringLiteral("@IDGoodsList"), r.wares);
    cdsWareState.setParam(QStringLiteral("@IDGoodsGroupList"), r.wareCategories);
    cdsWareState.setParam(QStringLiteral("@DateTo"), Value(DateTime::fromQDate(r.date).dayEnd()));
    cdsWareState.setParam(QStringLiteral("@ShowByWH"), Value(r.byWarehouse));
    try {
        cdsWareState.open();
    } catch (...) {
        // The dataset was closed above, so the former layout would describe rows it no longer
        // holds.
        m_layout = StateGridLayout::fill(cdsWareState);
        throw;
    }
    m_layout = StateGridLayout::fill(cdsWareState);
}

void MovAdvModel::clearState() {
    cdsWareState.close();
    m_layout = StateGridLayout::fill(cdsWareState);
}
