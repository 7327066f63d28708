#pragma once

#include "costing/orders/model/BusyGuard.h"
#include "costing/orders/model/CostCalc.h"
#include "costing/orders/model/OrderLines.h"
#include "costing/orders/model/OrderRecord.h"
#include "costing/orders/model/TInvObj.h"
#include "platform/data/ClientDataSet.h"

#include <array>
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
    /// Every material line, or only the semi-finished ones (the rest read no further).
    QVector<CostRawLine> rawLines(bool semiOnly = false);

    orderrec::HeaderCheck checkHeader() const;
    /// The first line planned (above 0.005) without a plan price (at most 0.005): its record number, -1 when
    /// none. A visa asks about each such line.
    int lineWithoutPlanPrice(int after = 0);

    /// The fact sections' hour prices as the tariffs now say.
    void updateHourPrices();
    /// "Затраты": the fact costing from the lines and the order's operations, into the record.
    void computeFact();
    /// The preliminary costing from the plan lines with the sections' current lines and hour prices.
    void computePreliminary();

    /// Reads the raw-material lines again, dropping their unsaved edits; a new order's by the number typed.
    void reloadRawLines();
    /// Narrows the raw-material lines to a section's manufacture (0 or less: all) and a view.
    void setWareView(qint64 manufact, orderlines::WareView view);
    /// The visible raw-material row other than the current one that holds the ware; -1 when none.
    int lineOfWare(qint64 ware) const;
    /// Puts the chosen ware on a new line, or on the current one when replace: the section, whether it is a
    /// semi-finished product (of category 1437), its measure and its plan price. The line is posted.
    void putWare(bool replace, qint64 ware, const QString& name, int category, qint64 manufact,
                 const QString& sectionName);
    /// The current line's plan price: the largest of the ware's default prices of the kinds PlanPriceKinds,
    /// and below 0.005 its last incoming price ("PL_LastPrice"); a refused last price leaves the former.
    void fillPlanPrice();
    /// The price kinds whose default prices a picked ware's plan price is taken from.
    static constexpr std::array<int, 3> PlanPriceKinds{33, 44, 99};

    /// The page "Отчет": the plates' and the film's cost from the fact costing, their prices from the
    /// accounting report; then the materials consumed (buh()) and the products made (buhProducts()).
    struct ReportFigures {
        double plateCost = 0;
        double filmCost = 0;
        double platePrice = 0;
        double filmPrice = 0;
    };
    ReportFigures loadReport();
    ravel::ClientDataSet& buh() { return m_buh; }
    ravel::ClientDataSet& buhProducts() { return m_buhProducts; }
    /// The number typed, as the record holds it (empty when none).
    QString numberText() const;

    /// Sends the record, the new order's id, the time and the raw-material lines in one server transaction;
    /// nothing stays when any of them is refused. recalcPlan also stores the planned figures (a visa, the
    /// automatic mode). True when everything was stored; a refused record gives false, refused lines an
    /// error naming them. An order with a fact visa sends only its record's changes and answers true
    /// whatever the server did with them, refusal() then telling a refusal.
    bool save(bool recalcPlan, bool automatic);
    /// Edits of a stored order not yet sent (its record's, its lines'), a pending edit posted first. A visa
    /// asks about them before it saves.
    bool holdsUnsavedEdits();
    /// Saves with the planned figures and sets the visa (the plan's or the fact's); true when the server set
    /// it.
    bool visa(bool factVisa);
    /// Asks the server to set the saved order's plan or fact visa now; true when it did.
    bool setVisa(bool factVisa);
    /// The server's reason for the last refused save of the record; empty when it was not refused.
    const QString& refusal() const { return m_refusal; }

    /// The fact costing's table, the plate-making section's raw cost refreshed from the semi-finished lines.
    QVector<costcalc::GridRow> factTable();
    /// The preliminary costing's table as last computed.
    QVector<costcalc::GridRow> preliminaryTable() const;
    /// The background mode: saves with the planned figures whatever visas the order has, then sets the plan
    /// visa, only when everything was stored.
    bool saveAndVisaAutomatically();

    inline static const QString TxtTimesRefused = QStringLiteral("Ошибка при сохранении временных затрат");
    inline static const QString TxtWaresRefused = QStringLiteral("Ошибка при сохранении сырьевых затрат");
    /// The category of the wares made in the house: a line of one is a semi-finished product.
    static constexpr int OwnProductCategory = 1437;
    inline static const QString TxtOrderRefused = QStringLiteral("Заказ не сохранен");
    inline static const QString TxtVisaRefused = QStringLiteral("Виза не установлена");
    inline static const QString TxtNoOrder = QStringLiteral("Заказ с кодом %1 не найден");

private:
    void clearZeroDurations();
    std::array<SectionLine, TInvObj::SectionCount> sectionLines();
    QVector<CostOperRow> operations();
    ravel::Value numberParam() const;
    void writePlanned();
    /// The accounting report's "Summ" / "Amount" of the row of "S_ord" (0: the first row) for "@TM".
    double reportPrice(int tm, int sOrd);

    ravel::ServerConnection& m_connection;
    ravel::ClientDataSet m_order;
    ravel::ClientDataSet m_times;
    ravel::ClientDataSet m_wares;
    ravel::ClientDataSet m_buh;
    ravel::ClientDataSet m_buhProducts;
    TInvObj m_fact;
    TInvObj m_plan;
    BusyCount m_busy;
    qint64 m_orderId = -1;
    QString m_refusal;
};
