/*
 * Reads a business balance in two passes over one dataset, first for the currency names held in
 * header rows, then for the rows the tree works with. Those rows are also kept in a hash by ID, so
 * a key leads straight to its row. The period closing uses the same provider through a dataset of
 * its own, which leaves the loaded balance open. Both share setParams, and neither opens its
 * dataset without a business above 0.
 */
#include "balances/model/BalanceBsnModel.h"

#include "balances/model/BalanceRules.h"
#include "balances/model/BalanceTexts.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

namespace {

// Closes the dataset on each way out of readInfo once it is created; the returned text is built
// before the destructor runs, so the fields are still readable then.
struct CloseBsnData {
    ClientDataSet& ds;
    ~CloseBsnData() { ds.close(); }
};

bool balBusinessGiven(const Value& b) {
    return !b.isNull() && b.toInt() > 0;
}

} // namespace

BalanceBsnModel::BalanceBsnModel(DataModule& dm) : m_dm(dm) {
    cdsBal.setProvider(dm.rsCA, names::provider::dsBal_v2);
    ClientDataSet1.setProvider(dm.rsCA, names::provider::dsBal_v2);
    cdsBsnData.setProvider(dm.rsCA, names::provider::dsBsnData);
    // Header rows only name the currency columns; the tree never shows them.
    cdsBal.onFilterRecord = [](ClientDataSet& ds) {
        const Field* level = ds.findField(QStringLiteral("RowLevel"));
        return !level || level->value().isNull() || level->value().toInt() != balcode::CurrencyHeaderLevel;
    };
}

void BalanceBsnModel::setMode(int mode) {
    if (mode != 0)
        m_mode = mode;
}

QString BalanceBsnModel::readInfo(const Value& business, const Value& moment) {
    cdsBsnData.close();
    cdsBsnData.setParam(QStringLiteral("@id_business"), business);
    cdsBsnData.setParam(QStringLiteral("@Date"), moment);
    if (!balBusinessGiven(business))
        return QString();
    CloseBsnData closer{cdsBsnData};
    cdsBsnData.open();
    if (cdsBsnData.isEmpty())
        return QString();
    return baltext::InfoCurrency + cdsBsnData.findField(QStringLiteral("NAMEMain"))->value().toString() +
           baltext::InfoUnvisaed + cdsBsnData.findField(QStringLiteral("Cnt"))->value().toString();
}

void BalanceBsnModel::setParams(ClientDataSet& ds, const BalanceRequest& r, bool closing) {
    ds.setParam(QStringLiteral("@RETURN_VALUE"), Value());
    ds.setParam(QStringLiteral("@id_business"), r.business);
    // A closing sends Null for the date, whatever moment the request holds.
    ds.setParam(QStringLiteral("@Date"), closing ? Value() : r.moment);
    ds.setParam(QStringLiteral("@isDeBug"), false);
    ds.setParam(QStringLiteral("@ClosePeriod"), closing);
    ds.setParam(QStringLiteral("@CalcAll"), false);
    ds.setParam(QStringLiteral("@Save"), false);
    ds.setParam(QStringLiteral("@DateFrom"), r.from);
    ds.setParam(QStringLiteral("@MinCA"), closing ? Value() : Value(r.minCA));
    ds.setParam(QStringLiteral("@TechMode"), 0);
    ds.setParam(QStringLiteral("@Deltaz"), r.deltaz);
    // deltaz forces this on: deltaz true with curRez false still sends true.
    ds.setParam(QStringLiteral("@CurRez"), r.curRez || r.deltaz);
    if (!closing) {
        const qint64 user = m_dm.id_User.toInt();
        // The mode travels as the sign of the user id: user 7 is sent as -7 in mode -1 and as 7
        // otherwise.
        ds.setParam(QStringLiteral("@id_User"), Value(m_mode == -1 ? -user : user));
    }
}

void BalanceBsnModel::load(const BalanceRequest& request) {
    cdsBal.close();
    m_currencies.clear();
    m_rows.clear();
    setParams(cdsBal, request, false);
    if (!balBusinessGiven(request.business))
        return;
    // The header rows must be visible for this pass; with the filter on, the loop would find no
    // currency names.
    cdsBal.setFiltered(false);
    cdsBal.open();
    const int levelIdx = cdsBal.fieldIndex(QStringLiteral("RowLevel"));
    const int ordIdx = cdsBal.fieldIndex(QStringLiteral("OrdNum"));
    const int nameIdx = cdsBal.fieldIndex(QStringLiteral("RowName"));
    for (int r = 0; r < cdsBal.visibleRowCount(); ++r) {
        if (levelIdx < 0 || cdsBal.valueAt(r, levelIdx).toInt() != balcode::CurrencyHeaderLevel ||
            cdsBal.valueAt(r, levelIdx).isNull())
            continue;
        const int n = static_cast<int>(cdsBal.valueAt(r, ordIdx).toInt());
        // Numbers outside 1 to 5 are dropped: 3 is kept, 0 and 6 are not.
        if (n >= 1 && n <= balcode::MaxCurrencies)
            m_currencies.append({n, cdsBal.valueAt(r, nameIdx).toString()});
    }
    // From here visible row numbers skip the headers, so m_rows holds no header row.
    cdsBal.setFiltered(true);
    m_rows.reserve(cdsBal.visibleRowCount());
    for (int r = 0; r < cdsBal.visibleRowCount(); ++r) {
        const BalanceRow row = BalanceRow::at(cdsBal, r);
        m_rows.insert(row.id, row);
    }
}

void BalanceBsnModel::closePeriod(const BalanceRequest& request) {
    ClientDataSet1.close();
    setParams(ClientDataSet1, request, true);
    if (!balBusinessGiven(request.business))
        return;
    ClientDataSet1.open();
    ClientDataSet1.close();
}

int BalanceBsnModel::showInRoot(const BalanceRow& row, bool onTop) {
    const int object = BalanceRules::rootObject(row);
    if (object < 0)
        return 0;
    const Value ids[] = {row.acc, row.accGroup, row.wh, row.whGroup,
                         row.ca,  row.caGroup,  row.mn, row.mnGroup};
    QVector<Value> args(9);
    // rootObject's result indexes both arrays: a row with only a warehouse gives 2, so args[2]
    // carries its id and the other seven id places stay default Values.
    args[object] = ids[object];
    args[8] = onTop;
    return static_cast<int>(m_dm.rsCA->call(names::method::UN_ShowInRoot, args).toInt());
}

BalanceRow BalanceBsnModel::row(qint64 id) const {
    return m_rows.value(id);
}
