/*
 * Prepares and runs the server query behind a tree report. The constructor picks the provider and
 * calculated fields by report kind, and load fills the parameters that kind takes and opens the
 * rows. The calculations run record by record through onCalcFields.
 */
#include "costing/treereports/model/TreeRptModel.h"

#include "core/model/DataModule.h"
#include "costing/movement/model/MovTexts.h"
#include "costing/treereports/model/TreeRptRules.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

namespace {

Value rptDayStart(const QDate& d) {
    return Value(DateTime::fromQDate(d).dayStart());
}

// The period includes its last day: 1 to 31 March runs from the start of the 1st to the end of the
// 31st.
Value rptDayEnd(const QDate& d) {
    return Value(DateTime::fromQDate(d).dayEnd());
}

} // namespace

TreeRptModel::TreeRptModel(DataModule& dm, TreeRptKind kind) : m_dm(dm), m_spec(TreeRptSpec::of(kind)) {
    m_rows.setProvider(dm.rsCA, m_spec.provider);
    const auto calc = [this](const char* name) {
        m_rows.addField(QLatin1String(name), FieldType::Float, 0, FieldKind::Calculated);
    };
    // Only a tree keyed by the computed node key gets the extra key fields; another tree uses a
    // key field of its own.
    const bool wareTree = m_spec.keyField == movfield::NodeKey;
    if (wareTree)
        MovRules::addNodeKeys(m_rows);
    const MovTreeFields keys{QStringLiteral("id_Ctg_Goods"), QStringLiteral("id_BaseCtg_Goods"),
                             QStringLiteral("id_Goods")};
    switch (kind) {
    case TreeRptKind::InvPrft:
        for (const char* f : {"TotalS", "Delta", "AvgInv", "AvgInv_Prj"})
            calc(f);
        // The keys are captured by value, because the handler runs long after this constructor's
        // local variable is gone.
        m_rows.onCalcFields = [keys](ClientDataSet& ds) {
            TreeRptRules::calcProfitability(ds);
            MovRules::computeNodeKeys(ds, keys);
        };
        break;
    case TreeRptKind::CA_W:
    case TreeRptKind::PL_W:
        calc("SSS");
        // Both kinds share this handler, so the node keys are computed only where their fields
        // were added above.
        m_rows.onCalcFields = [keys, wareTree](ClientDataSet& ds) {
            TreeRptRules::calcPeriodSum(ds);
            if (wareTree)
                MovRules::computeNodeKeys(ds, keys);
        };
        break;
    case TreeRptKind::PL_RR:
        calc("D_Amount");
        calc("D_Summ");
        m_rows.onCalcFields = [keys](ClientDataSet& ds) {
            TreeRptRules::calcShortfall(ds);
            MovRules::computeNodeKeys(ds, keys);
        };
        break;
    case TreeRptKind::PL_VSP:
    case TreeRptKind::WHAvg:
        m_rows.onCalcFields = [keys](ClientDataSet& ds) { MovRules::computeNodeKeys(ds, keys); };
        break;
    }
}

// Returns false, with the rows closed, when a report that needs a business has none. The switch
// must set just the parameters of each kind's provider.
bool TreeRptModel::load(const TreeRptRequest& r) {
    m_rows.close();
    const auto set = [this](const char* name, const Value& v) { m_rows.setParam(QLatin1String(name), v); };
    set("@DateFrom", rptDayStart(r.from));
    set("@DateTo", rptDayEnd(r.to));
    switch (m_spec.kind) {
    case TreeRptKind::PL_VSP:
    case TreeRptKind::PL_RR:
        set("@DateWH", rptDayEnd(r.stockDate));
        break;
    case TreeRptKind::WHAvg:
        set("@id_business", r.business);
        set("@ShowNull", Value(false));
        set("@IDWHList", r.warehouses);
        set("@IDWHGroupList", r.warehouseGroups);
        set("@IDGoodsList", r.wares);
        set("@IDGoodsGroupList", r.wareCategories);
        break;
    // Serves InvPrft, PL_W and CA_W; the last also takes the counterparty lists and the user.
    default:
        set("@id_business", r.business);
        set("@id_Oper", Value());
        set("@OnlyNotZerro", Value(r.onlyNotZero));
        set("@IDGoodsList", r.wares);
        set("@IDGoodsGroupList", r.wareCategories);
        if (m_spec.kind == TreeRptKind::CA_W) {
            set("@IDCAList", r.counterparties);
            set("@IDCAGroupList", r.counterpartyGroups);
            set("@id_User", m_dm.id_User);
        }
        break;
    }
    // Null and -1 both mean no business; reports without one skip this test and open.
    if (m_spec.hasBusiness && (r.business.isNull() || r.business.toInt() == -1))
        return false;
    m_rows.open();
    return true;
}
