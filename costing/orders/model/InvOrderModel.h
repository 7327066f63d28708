#pragma once

#include "costing/orders/model/BusyGuard.h"
#include "costing/orders/model/CostCalc.h"
#include "costing/orders/model/OrderRecord.h"
#include "costing/orders/model/TInvObj.h"
#include "platform/data/ClientDataSet.h"

#include <vector>

namespace ravel {
class ServerConnection;
}

/// One production order of the costing window without the window: its record, time and raw-material lines,
/// the fact and the preliminary models; the load (new, open, copy), the costings, the save in one server
/// transaction and the visas.
class InvOrderModel {
public:
    explicit InvOrderModel(ravel::ServerConnection& connection);

    /// Opens the order (-1: a new one) and fills the fact model from its record. A copy is a new order with
    /// the plan of the original: no visas, no fact times, only the planned materials without their fact.
    void load(qint64 orderId, bool copy);
    qint64 orderId() const { return m_orderId; }
    bool isNew() const { return m_orderId <= 0; }
    /// A fact visa, or no right 1001, leaves the order to be read only.
    bool readOnly(bool holdsCostingRight) const;
    bool planVisaed() const;
    bool factVisaed() const;

    ravel::ClientDataSet& order() { return m_order; }
    ravel::ClientDataSet& times() { return m_times; }
    ravel::ClientDataSet& wares() { return m_wares; }
    TInvObj& fact() { return m_fact; }
    TInvObj& plan() { return m_plan; }

    QVector<CostTimeLine> timeLines() const;
    QVector<CostRawLine> rawLines();

    orderrec::HeaderCheck checkHeader() const;
    /// The first line planned (above 0.005) without a plan price (at most 0.005): its record number, -1 when
    /// none. A visa asks about each such line.
    int lineWithoutPlanPrice(int after = 0);

    /// "Затраты": the fact costing from the lines and the order's operations, into the record.
    void computeFact();
    /// The preliminary costing from the plan lines with the sections' current lines and hour prices.
    void computePreliminary();

    /// Sends the record, the new order's id, the time and the raw-material lines in one server transaction;
    /// nothing stays when any of them is refused. recalcPlan also stores the planned figures (a visa, the
    /// automatic mode). True when everything was stored; a refused record gives false, refused lines an
    /// error naming them.
    bool save(bool recalcPlan, bool automatic);
    /// Saves with the planned figures and sets the visa (the plan's or the fact's); true when the server set
    /// it.
    bool visa(bool factVisa);
    /// The background mode: saves with the planned figures whatever visas the order has, then sets the plan
    /// visa, only when everything was stored.
    bool saveAndVisaAutomatically();

    inline static const QString TxtTimesRefused = QStringLiteral("Ошибка при сохранении временных затрат");
    inline static const QString TxtWaresRefused = QStringLiteral("Ошибка при сохранении сырьевых затрат");
    inline static const QString TxtNoOrder = QStringLiteral("Заказ с кодом %1 не найден");

private:
    /// A list's changes sent inside the save's transaction, taken into the dataset once it is committed.
    struct PendingApply {
        ravel::ClientDataSet* ds = nullptr;
        ravel::ChangePacket packet;
        ravel::ApplyResult result;
    };
    bool send(ravel::ClientDataSet& ds, const QString& keyField, qint64 id, std::vector<PendingApply>& sent);
    void clearZeroDurations();
    std::array<SectionLine, TInvObj::SectionCount> sectionLines();
    QVector<CostOperRow> operations();
    QString numberText() const;
    ravel::Value numberParam() const;
    void writePlanned();
    /// The accounting report's "Summ" / "Amount" of the row of "S_ord" (0: the first row) for "@TM".
    double reportPrice(int tm, int sOrd);

    ravel::ServerConnection& m_connection;
    ravel::ClientDataSet m_order;
    ravel::ClientDataSet m_times;
    ravel::ClientDataSet m_wares;
    TInvObj m_fact;
    TInvObj m_plan;
    BusyCount m_busy;
    qint64 m_orderId = -1;
};
