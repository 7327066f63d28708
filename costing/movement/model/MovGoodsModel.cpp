/*
 * Keeps two datasets in step: a warehouse's goods tree and the operations of the ware focused in
 * it. Loading the tree closes the operations and forgets the focus; each later focus change
 * restarts a single-shot timer, and its timeout reads the operations. Both reads take the period
 * from the same two dates, widened to whole days. A signal tells listeners whenever the operations
 * may have changed.
 */
#include "costing/movement/model/MovGoodsModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "costing/movement/model/MovTexts.h"
#include "platform/data/Field.h"

using namespace ravel;

namespace {

Value movDayStart(const QDate& d) {
    return Value(DateTime::fromQDate(d).dayStart());
}

Value movDayEnd(const QDate& d) {
    return Value(DateTime::fromQDate(d).dayEnd());
}

} // namespace

MovGoodsModel::MovGoodsModel(DataModule& dm, QObject* parent) : QObject(parent) {
    cdsMovGoods.setProvider(dm.rsCA, names::provider::dsMovGoods);
    cdsArcWare.setProvider(dm.rsCA, names::provider::dsArcWare);
    cdsMovGoods.addField(movfield::DeltaRez, FieldType::Float, 0, FieldKind::Calculated);
    MovRules::addNodeKeys(cdsMovGoods);
    cdsMovGoods.onCalcFields = [](ClientDataSet& ds) {
        ds.findField(movfield::DeltaRez)
            ->setValue(MovRules::deltaRez(ds.findField(movfield::TotalAmountRez)->value(),
                                          ds.findField(movfield::TotalSumRez)->value()));
        MovRules::computeNodeKeys(ds,
                                  {movfield::id_Ctg_Goods, movfield::id_BaseCtg_Goods, movfield::id_Goods});
    };
    // The filter looks at the ticked boxes when a record is tested, so new boxes take effect only
    // once the rows are filtered anew.
    cdsMovGoods.onFilterRecord = [this](ClientDataSet& ds) {
        return !MovRules::hidden(ds, m_filters, MovRules::Zero::BelowHalfCent);
    };
    m_timer.setSingleShot(true);
    m_timer.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        try {
            loadWareOpers();
        } catch (...) {
            Q_EMIT wareOpersFailed(std::current_exception());
        }
    });
    const QDate today = QDate::currentDate();
    // Yesterday to today: widened by the day bounds, this covers two whole days.
    m_from = today.addDays(-1);
    m_to = today;
}

void MovGoodsModel::setPeriod(const QDate& from, const QDate& to) {
    m_from = from;
    m_to = to;
}

void MovGoodsModel::load(const Value& warehouse, const Value& business, bool showEmpty) {
    cdsArcWare.close();
    m_warehouse = warehouse;
    m_business = business;
    m_showEmpty = showEmpty;
    // The timer is not stopped here. With the focus forgotten, a timeout left from the old tree
    // finds no row and reads nothing, instead of reading the old ware for the new warehouse.
    m_focusedRow = false;
    m_focusedWare = Value();
    cdsMovGoods.close();
    cdsMovGoods.setParam(QStringLiteral("@ID_Warehouse"), warehouse);
    cdsMovGoods.setParam(QStringLiteral("@ShowNull"), Value(showEmpty));
    cdsMovGoods.setParam(QStringLiteral("@DateFrom"), movDayStart(m_from));
    cdsMovGoods.setParam(QStringLiteral("@DateTo"), movDayEnd(m_to));
    if (!warehouse.isNull())
        cdsMovGoods.open();
    Q_EMIT opersChanged();
}

void MovGoodsModel::setFilters(const MovFilters& filters) {
    m_filters = filters;
    // Switching on or off alone leaves the rows where they were; a change of boxes under filtering must
    // be read again too.
    cdsMovGoods.setFiltered(false);
    cdsMovGoods.setFiltered(filters.any());
}

void MovGoodsModel::focusChanged(bool hasRow, const Value& ware) {
    m_focusedRow = hasRow;
    m_focusedWare = ware;
    // Starting a running timer begins its interval again: with 500 ms, changes at 0, 200 and 400
    // ms give one read at 900 ms.
    m_timer.start();
}

void MovGoodsModel::loadWareOpers() {
    // A direct call takes the place of the pending one; otherwise the timer would read the same
    // operations a second time.
    m_timer.stop();
    cdsArcWare.close();
    if (m_focusedRow && !m_focusedWare.isNull()) {
        // Visaed or not, as the tree counts them: every figure's operations can be found here.
        cdsArcWare.setParam(QStringLiteral("@HasViza"), Value());
        cdsArcWare.setParam(QStringLiteral("@ID_Warehouse"), m_warehouse);
        cdsArcWare.setParam(QStringLiteral("@DateFrom"), movDayStart(m_from));
        cdsArcWare.setParam(QStringLiteral("@DateTo"), movDayEnd(m_to));
        cdsArcWare.setParam(QStringLiteral("@id_Goods"), m_focusedWare);
        try {
            cdsArcWare.open();
        } catch (...) {
            // The old operations are already closed, so listeners must hear of it even though the
            // read failed.
            Q_EMIT opersChanged();
            throw;
        }
    }
    Q_EMIT opersChanged();
}

#include "moc_MovGoodsModel.cpp"
