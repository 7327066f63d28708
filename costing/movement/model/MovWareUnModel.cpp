/*
 * Serves three kinds of movement view from five datasets, with the mode deciding which tree and
 * which operations dataset is in use. The owner calls init first, then load for the tree and
 * loadOpers for a ware in it. Both reads call the owner's list functions afresh, so they follow
 * its current selection, and both use the period last set. Filters are applied to both tree
 * datasets, whichever is in use.
 */
#include "costing/movement/model/MovWareUnModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "costing/movement/model/MovTexts.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

QString MovWareUnModel::counterpartyName(DataModule& dm, const Value& id) {
    QVector<Value> args{id};
    return dm.rsCA->call(names::method::GetCAName, args).toString();
}

MovWareUnModel::MovWareUnModel(DataModule& dm) {
    cdsMov.setProvider(dm.rsCA, names::provider::dsWare_Mov);
    cdsCAWare_Mov.setProvider(dm.rsCA, names::provider::dsCAWare_Mov);
    cdsUnArcWare.setProvider(dm.rsCA, names::provider::dsUnArcWare);
    cdsUnArcWare_CA.setProvider(dm.rsCA, names::provider::dsUnArcWare_CA);
    cdsWareCASmp.setProvider(dm.rsCA, names::provider::dsWareCASmp);
    for (ClientDataSet* tree : {&cdsMov, &cdsCAWare_Mov}) {
        MovRules::addNodeKeys(*tree);
        tree->onCalcFields = [](ClientDataSet& ds) {
            MovRules::computeNodeKeys(ds, {movfield::id_Ctg, movfield::id_BaseCtg, movfield::id_Ware});
        };
        tree->onFilterRecord = [this](ClientDataSet& ds) {
            return !MovRules::hidden(ds, m_filters, MovRules::Zero::Exact);
        };
    }
    const QDate today = QDate::currentDate();
    m_from = today.addDays(-1);
    m_to = today;
}

void MovWareUnModel::init(int mode, const Value& business, const Lists& lists) {
    // All five are closed because rows() and opers() reach only the current mode's pair; after a
    // change of mode the former pair could otherwise stay open.
    for (ClientDataSet* ds : {&cdsMov, &cdsCAWare_Mov, &cdsUnArcWare, &cdsUnArcWare_CA, &cdsWareCASmp})
        ds->close();
    m_mode = mode;
    m_business = business;
    m_lists = lists;
    m_initialised = true;
}

void MovWareUnModel::setPeriod(const QDate& from, const QDate& to) {
    m_from = from;
    m_to = to;
}

ClientDataSet& MovWareUnModel::rows() {
    return counterpartyMode() ? cdsCAWare_Mov : cdsMov;
}

ClientDataSet& MovWareUnModel::opers() {
    // The higher bound must be tested first, since mode 201 also passes counterpartyMode(). Mode
    // 150 gives cdsUnArcWare_CA and 201 gives cdsWareCASmp, while both share one tree dataset.
    return m_mode >= CounterpartyMode ? cdsWareCASmp : counterpartyMode() ? cdsUnArcWare_CA : cdsUnArcWare;
}

const ClientDataSet& MovWareUnModel::opers() const {
    // The cast only reuses the choice above, which returns a reference and changes nothing.
    return const_cast<MovWareUnModel*>(this)->opers();
}

void MovWareUnModel::closeOpers() {
    opers().close();
}

void MovWareUnModel::load() {
    // Closing comes before the read, so a failed open cannot leave operations of the former tree
    // on show.
    closeOpers();
    ClientDataSet& ds = rows();
    ds.close();
    ds.setParam(QStringLiteral("@ID"), Value(m_mode));
    ds.setParam(QStringLiteral("@id_business"), m_business);
    if (counterpartyMode()) {
        ds.setParam(QStringLiteral("@IDContrAgentList"), ask(m_lists.counterparties));
        ds.setParam(QStringLiteral("@IDContrAgentGroupList"), ask(m_lists.counterpartyGroups));
    } else {
        ds.setParam(QStringLiteral("@IDWHList"), ask(m_lists.warehouses));
        ds.setParam(QStringLiteral("@IDWHGroupList"), ask(m_lists.warehouseGroups));
    }
    ds.setParam(QStringLiteral("@IDGoodsList"), ask(m_lists.wares));
    ds.setParam(QStringLiteral("@IDGoodsGroupList"), ask(m_lists.wareCategories));
    ds.setParam(QStringLiteral("@ShowNull"), Value(true));
    ds.setParam(QStringLiteral("@DateFrom"), Value(DateTime::fromQDate(m_from).dayStart()));
    ds.setParam(QStringLiteral("@DateTo"), Value(DateTime::fromQDate(m_to).dayEnd()));
    ds.open();
}

void MovWareUnModel::loadOpers(const Value& ware) {
    ClientDataSet& ds = opers();
    // Closed before the ware is checked, so a category row also clears the previous ware's
    // operations.
    ds.close();
    if (ware.isNull())
        return;
    if (m_mode >= CounterpartyMode) {
        // The one counterparty comes as decimal text; the parameter is its id.
        bool ok = false;
        // "17" gives 17; text that is not a single number, such as "17,18", fails to convert and
        // Null is sent.
        const qint64 id = ask(m_lists.counterparties).toString().toLongLong(&ok);
        ds.setParam(QStringLiteral("@ID_ContrAgent"), ok ? Value(id) : Value());
    } else if (counterpartyMode()) {
        ds.setParam(QStringLiteral("@IDContrAgentList"), ask(m_lists.counterparties));
        ds.setParam(QStringLiteral("@IDContrAgentGroupList"), ask(m_lists.counterpartyGroups));
    } else {
        ds.setParam(QStringLiteral("@IDWHList"), ask(m_lists.warehouses));
        ds.setParam(QStringLiteral("@IDWHGroupList"), ask(m_lists.warehouseGroups));
    }
    ds.setParam(QStringLiteral("@HasViza"), Value());
    // The period is taken as it stands now, so after setPeriod the operations can cover other
    // dates than a tree not yet read again.
    ds.setParam(QStringLiteral("@DateFrom"), Value(DateTime::fromQDate(m_from).dayStart()));
    ds.setParam(QStringLiteral("@DateTo"), Value(DateTime::fromQDate(m_to).dayEnd()));
    ds.setParam(QStringLiteral("@id_Goods"), ware);
    ds.open();
}

void MovWareUnModel::setFilters(const MovFilters& filters) {
    m_filters = filters;
    for (ClientDataSet* ds : {&cdsMov, &cdsCAWare_Mov}) {
        // Switched off first so that a change of boxes while filtering is already on still tests
        // the rows again.
        ds->setFiltered(false);
        ds->setFiltered(filters.any());
    }
}
