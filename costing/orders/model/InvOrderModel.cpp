#include "costing/orders/model/InvOrderModel.h"

#include "common/Names.h"
#include "core/model/ServerTrans.h"
#include "core/model/ServerTransBatch.h"
#include "costing/orders/model/CostHours.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

#include <QVarLengthArray>
#include <algorithm>
#include <cmath>

using namespace costnum;
using ravel::ClientDataSet;
using ravel::Value;

namespace {

const QString OrderKey = QStringLiteral("id_Project");
const QString TimeKey = QStringLiteral("id_TimeItem");
const QString WareKey = QStringLiteral("id_Inv_Ware");
const QString OrderParam = QStringLiteral("@id_Project");

// "@TM" of the accounting report and its rows.
constexpr int UnitCostReport = 13;
constexpr int PricesReport = 10;
constexpr int PlatesRow = 110;
constexpr int FilmRow = 120;
constexpr int ConsumedReport = 2;
constexpr int ProducedReport = 1;

// The tariffs of the fact costing.
constexpr int PrintExpenseTariff = 1;
constexpr int StaplesTariff = 10;
constexpr int TapesTariff = 11;

Value cell(const ClientDataSet& ds, int row, const QString& field) {
    const int f = ds.fieldIndex(field);
    return f < 0 ? Value() : ds.valueAt(row, f);
}

// A dataset's fields looked up by name once, then read by position row after row.
class ColumnsOf {
public:
    ColumnsOf(const ClientDataSet& ds, std::initializer_list<const char*> fields) : m_ds(ds) {
        for (const char* f : fields)
            m_at.append(ds.fieldIndex(QString::fromLatin1(f)));
    }
    Value cell(int row, int i) const { return m_at[i] < 0 ? Value() : m_ds.valueAt(row, m_at[i]); }

private:
    const ClientDataSet& m_ds;
    QVarLengthArray<int, 8> m_at;
};

void setField(ClientDataSet& ds, const QString& field, const Value& v) {
    ds.fieldByName(field)->setValue(v);
}

// The names a line shows are the server's to keep; a picked ware brings its own onto the line.
void setShownName(ClientDataSet& ds, const QString& field, const Value& v) {
    ravel::Field* f = ds.fieldByName(field);
    const bool readOnly = f->readOnly();
    f->setReadOnly(false);
    f->setValue(v);
    f->setReadOnly(readOnly);
}

void editing(ClientDataSet& ds) {
    if (ds.state() != ravel::DataSetState::Edit && ds.state() != ravel::DataSetState::Insert)
        ds.edit();
}

// Lines reloaded as new rows keep what they show (the names, the hour price), which are the server's and
// would otherwise be dropped as read-only.
void reloadAsNewLines(ClientDataSet& ds, const QString& keyField, const QStringList& shown) {
    QVector<QVector<Value>> kept;
    for (int r = 0; r < ds.visibleRowCount(); ++r) {
        QVector<Value> values;
        for (const QString& f : shown)
            values.append(ds.valueAt(r, ds.fieldIndex(f)));
        kept.append(values);
    }
    ReloadKeepingRows(ds, OrderKey, keyField);
    for (int r = 0; r < kept.size() && r < ds.visibleRowCount(); ++r) {
        ds.setRecNo(r + 1);
        ds.edit();
        for (int i = 0; i < shown.size(); ++i)
            setShownName(ds, shown[i], kept[r][i]);
        ds.post();
    }
    ds.first();
}

// The lines' figures as the pages show and take them; the fields come with each read.
void showLineFormats(ClientDataSet& ds, const QStringList& fields, const QString& format) {
    for (const QString& name : fields)
        if (ravel::Field* f = ds.findField(name)) {
            f->setDisplayFormat(format);
            f->setEditFormat(format);
        }
}

void showWareFormats(ClientDataSet& wares) {
    showLineFormats(wares, {QStringLiteral("Summ")}, QStringLiteral("#,##0.00"));
    // The quantities and the plan price with the digits they hold: they multiply into the sums as shown.
    showLineFormats(wares,
                    {QStringLiteral("AmountPlan"), QStringLiteral("PricePlan"), QStringLiteral("Amount")},
                    QStringLiteral("#,##0.00##"));
}

const QStringList TimeShownFields{QStringLiteral("LName"), QStringLiteral("Name"),
                                  QStringLiteral("TimePricePlan")};
const QStringList WareShownFields{QStringLiteral("GName"), QStringLiteral("MSName"),
                                  QStringLiteral("MNName")};

} // namespace

InvOrderModel::InvOrderModel(ravel::ServerConnection& connection) : m_connection(connection) {
    m_order.setProvider(&connection, ravel::names::provider::dsPP);
    m_times.setProvider(&connection, ravel::names::provider::dsTime);
    m_wares.setProvider(&connection, ravel::names::provider::dsInvWare);
    m_buh.setProvider(&connection, ravel::names::provider::dsBuh);
    m_buhProducts.setProvider(&connection, ravel::names::provider::dsBuh);
    orderlines::setUpTimeFields(m_times);
    orderlines::setUpWareFields(m_wares);
}

void InvOrderModel::load(qint64 orderId, bool copy) {
    m_orderId = orderId;
    // The three reads go ahead of the costing setup, in one write: the server answers them one after the
    // other while the setup's answer and each list before it are taken in here, instead of a round trip each.
    {
        const ravel::SendsTogether together(&m_connection);
        m_times.close();
        m_times.setParam(OrderParam, Value(orderId));
        m_times.prefetch();
        m_wares.close();
        m_wares.setParam(OrderParam, Value(orderId));
        m_wares.setParam(QStringLiteral("@PrjNum"), Value());
        m_wares.setParam(QStringLiteral("@id_Manufact"), Value());
        m_wares.setParam(QStringLiteral("@Mode"), Value(1));
        m_wares.prefetch();
        m_order.close();
        m_order.setParam(OrderParam, Value(orderId));
        m_order.prefetch();
    }
    try {
        m_fact.load(m_connection);
    } catch (const ravel::ConnectionError&) {
        throw; // a new connection holds no answer of the old one
    } catch (const ravel::Error&) {
        // The reads are answered by now: taken and let go, so that no later read of the same lists finds
        // these answers instead of asking the server again.
        for (ClientDataSet* ds : {&m_times, &m_wares, &m_order}) {
            try {
                ds->open();
            } catch (const ravel::Error&) {
            }
            ds->close();
        }
        throw;
    }
    m_plan.takeSetup(m_fact);
    m_times.open();
    m_wares.open();
    m_order.open();
    // An order deleted meanwhile, or of a business the user does not see, is said so, not opened as new.
    if (orderId > 0 && m_order.isEmpty())
        throw ravel::Error(TxtNoOrder.arg(orderId));
    orderrec::loadFact(m_fact, m_order);
    m_fact.chain(true);
    if (copy) {
        m_orderId = -1;
        ReloadKeepingRows(m_order, OrderKey, OrderKey);
        for (m_times.first(); !m_times.eof(); m_times.next()) {
            m_times.edit();
            setField(m_times, QStringLiteral("Val"), Value());
            m_times.post();
        }
        // Only the planned materials go to the copy, without what the original used.
        m_wares.first();
        while (!m_wares.eof()) {
            if (F(of(m_wares.fieldByName(QStringLiteral("AmountPlan"))->value())) > 0)
                m_wares.next();
            else
                m_wares.deleteRecord();
        }
        reloadAsNewLines(m_wares, WareKey, WareShownFields);
    }
    // A new order's time lines belong to no order yet: they go to the server as new rows.
    if (m_orderId <= 0)
        reloadAsNewLines(m_times, TimeKey, TimeShownFields);
    if (m_order.isEmpty()) {
        m_order.append();
        m_order.post();
    }
    m_order.first();
    showLineFormats(m_times, {QStringLiteral("TimePricePlan")}, QStringLiteral("#,##0.00"));
    showWareFormats(m_wares);
}

bool InvOrderModel::planVisaed() const {
    return !m_order.isEmpty() && !m_order.fieldByName(QStringLiteral("CheckDate"))->isNull();
}

bool InvOrderModel::factVisaed() const {
    return !m_order.isEmpty() && !m_order.fieldByName(QStringLiteral("CheckDateFact"))->isNull();
}

bool InvOrderModel::readOnly(bool holdsCostingRight) const {
    return factVisaed() || !holdsCostingRight;
}

QVector<CostTimeLine> InvOrderModel::timeLines() const {
    // The fields are found once for all the lines.
    const ColumnsOf at(m_times, {"id_Lines", "ExtID", "ValPlan", "Val"});
    QVector<CostTimeLine> out;
    out.reserve(m_times.visibleRowCount());
    for (int r = 0; r < m_times.visibleRowCount(); ++r)
        out.append({at.cell(r, 0).toInt(), at.cell(r, 1).toInt(), costhours::hoursOf(at.cell(r, 2)),
                    costhours::hoursOf(at.cell(r, 3))});
    return out;
}

QVector<CostRawLine> InvOrderModel::rawLines(bool semiOnly) {
    // Every line, whatever the page's filter shows; a filtered grid hears of it as one reset, not two.
    const bool filtered = m_wares.filtered();
    if (filtered) {
        m_wares.disableControls();
        try {
            m_wares.setFiltered(false); // posts a pending edit, which may be refused
        } catch (...) {
            m_wares.enableControls();
            throw;
        }
    }
    const ColumnsOf at(m_wares, {"id_Manufact", "PLLid_Goods", "AmountPlan", "PricePlan", "Amount", "Summ"});
    QVector<CostRawLine> out;
    out.reserve(semiOnly ? 0 : m_wares.visibleRowCount());
    for (int r = 0; r < m_wares.visibleRowCount(); ++r) {
        const bool semi = !at.cell(r, 1).isNull();
        if (semi || !semiOnly)
            out.append({at.cell(r, 0).toInt(), semi, of(at.cell(r, 2)), of(at.cell(r, 3)), of(at.cell(r, 4)),
                        of(at.cell(r, 5))});
    }
    if (filtered) {
        m_wares.setFiltered(true);
        m_wares.enableControls();
    }
    return out;
}

orderrec::HeaderCheck InvOrderModel::checkHeader() const {
    return orderrec::checkHeader(m_order.fieldByName(QStringLiteral("PrjNum"))->asString(),
                                 m_order.fieldByName(QStringLiteral("PrjDate"))->value(),
                                 m_order.fieldByName(QStringLiteral("Name"))->asString(),
                                 m_order.fieldByName(QStringLiteral("Amount1"))->value());
}

int InvOrderModel::lineWithoutPlanPrice(int after) {
    const QVector<CostRawLine> lines = rawLines();
    for (int i = after; i < lines.size(); ++i)
        if (std::fabs(F(lines[i].amountPlan)) > 0.005 && std::fabs(F(lines[i].pricePlan)) <= 0.005)
            return i + 1;
    return -1;
}

QString InvOrderModel::numberText() const {
    return m_order.isEmpty() ? QString()
                             : m_order.fieldByName(QStringLiteral("PrjNum"))->asString().trimmed();
}

Value InvOrderModel::numberParam() const {
    // A saved order is found by its id; a new one by the number typed.
    const QString number = numberText();
    return m_orderId == -1 && !number.isEmpty() ? Value(number.toLongLong()) : Value();
}

QVector<CostOperRow> InvOrderModel::operations() {
    ClientDataSet ds;
    ds.setProvider(&m_connection, ravel::names::provider::dsInvWare2);
    ds.setParam(QStringLiteral("@OPComment"), Value(numberText()));
    ds.setParam(QStringLiteral("@id_Manufact"), Value());
    ds.setParam(QStringLiteral("@Mode"), Value(0));
    ds.open();
    QVector<CostOperRow> rows;
    for (int r = 0; r < ds.visibleRowCount(); ++r)
        rows.append({cell(ds, r, QStringLiteral("id_Goods")).toInt(),
                     cell(ds, r, QStringLiteral("id_Manufact_Ext")).toInt(),
                     cell(ds, r, QStringLiteral("AmountOper")).toDouble(),
                     cell(ds, r, QStringLiteral("Name")).toString()});
    return rows;
}

void InvOrderModel::computeFact() {
    m_order.checkBrowseMode();
    m_wares.checkBrowseMode();
    BusyGuard busy(m_busy);
    auto tariff = [&](int code) {
        return of(m_connection.call(ravel::names::method::GetINV_Form,
                                    {Value(ravel::names::id::CostingBusiness), Value(code)}));
    };
    // The tariffs are read after the hours and quantities: when one cannot be, those stay computed for the
    // window to show, and the record is not touched.
    const FactHeader h = costcalc::computeFactQuantities(m_fact, timeLines(), rawLines(), operations());
    const FactTariffs tariffs{tariff(PrintExpenseTariff), tariff(StaplesTariff), tariff(TapesTariff)};
    costcalc::applyFactTariffs(m_fact, tariffs);
    editing(m_order);
    setField(m_order, QStringLiteral("Amount2"), Value(h.amount2));
    setField(m_order, QStringLiteral("Inv1"), Value(h.inv1));
    setField(m_order, QStringLiteral("Klishe_Amount"), Value(h.klisheAmount));
    setField(m_order, QStringLiteral("Inv2"), Value(h.inv2));
    setField(m_order, QStringLiteral("Klishe_Amount2"), Value(h.klisheAmount2));
    m_order.post();
    costcalc::refreshPlateCosts(m_fact, rawLines());
}

std::array<SectionLine, TInvObj::SectionCount> InvOrderModel::sectionLines() {
    std::array<SectionLine, TInvObj::SectionCount> lines;
    for (int i = 0; i < TInvObj::SectionCount; ++i) {
        QVector<Value> args{Value(i + 1), Value(costing::LineVariant), Value(), Value()};
        m_connection.call(ravel::names::method::INV_LinesPrice, args);
        lines[static_cast<size_t>(i)] = {of(args[2]), of(args[3])};
    }
    return lines;
}

void InvOrderModel::updateHourPrices() {
    const auto lines = sectionLines();
    for (size_t i = 0; i < lines.size(); ++i)
        m_fact.sections[i].hourPrice = lines[i].hourPrice;
}

void InvOrderModel::computePreliminary() {
    m_order.checkBrowseMode();
    m_wares.checkBrowseMode();
    BusyGuard busy(m_busy);
    if (!busy.alone())
        return;
    m_plan.chain(false);
    costcalc::computePreliminary(m_plan, sectionLines(), timeLines(), rawLines());
}

double InvOrderModel::reportPrice(int tm, int sOrd) {
    ClientDataSet ds;
    ds.setProvider(&m_connection, ravel::names::provider::dsBuh);
    ds.setParam(OrderParam, Value(m_orderId));
    ds.setParam(QStringLiteral("@PrjNum"), numberParam());
    ds.setParam(QStringLiteral("@TM"), Value(tm));
    ds.open();
    for (int r = 0; r < ds.visibleRowCount(); ++r) {
        if (sOrd != 0 && cell(ds, r, QStringLiteral("S_ord")).toInt() != sOrd)
            continue;
        const double amount = cell(ds, r, QStringLiteral("Amount")).toDouble();
        return amount != 0.0 ? cell(ds, r, QStringLiteral("Summ")).toDouble() / amount : 0.0;
    }
    return 0.0;
}

void InvOrderModel::reloadRawLines() {
    m_wares.cancel();
    m_wares.close();
    m_wares.setParam(OrderParam, Value(m_orderId));
    m_wares.setParam(QStringLiteral("@PrjNum"), numberParam());
    m_wares.setParam(QStringLiteral("@id_Manufact"), Value());
    m_wares.setParam(QStringLiteral("@Mode"), Value(1));
    m_wares.open();
    showWareFormats(m_wares);
}

void InvOrderModel::setWareView(qint64 manufact, orderlines::WareView view) {
    m_wares.checkBrowseMode();
    const QString text = orderlines::wareFilterText(manufact, view);
    // One new view, one reset of the grid: a filtered view takes its new text in place.
    if (text.isEmpty()) {
        m_wares.setFiltered(false);
        m_wares.setFilter(text);
        return;
    }
    if (m_wares.filtered() && m_wares.filter() == text)
        return;
    m_wares.setFilter(text);
    m_wares.setFiltered(true);
}

int InvOrderModel::lineOfWare(qint64 ware) const {
    const int f = m_wares.fieldIndex(QStringLiteral("id_Goods"));
    const int current = m_wares.state() == ravel::DataSetState::Insert ? -1 : m_wares.recNo() - 1;
    for (int r = 0; r < m_wares.visibleRowCount(); ++r)
        if (r != current && m_wares.valueAt(r, f).toInt() == ware)
            return r;
    return -1;
}

void InvOrderModel::putWare(bool replace, qint64 ware, const QString& name, int category, qint64 manufact,
                            const QString& sectionName) {
    if (replace && !m_wares.isEmpty())
        editing(m_wares);
    else
        m_wares.append();
    setShownName(m_wares, QStringLiteral("GName"), Value(name));
    setField(m_wares, QStringLiteral("id_Goods"), Value(ware));
    setField(m_wares, QStringLiteral("id_Manufact"), manufact > 0 ? Value(manufact) : Value());
    setShownName(m_wares, QStringLiteral("MNName"), Value(sectionName));
    setField(m_wares, QStringLiteral("PLLid_Goods"), category == OwnProductCategory ? Value(ware) : Value());
    QVector<Value> args{Value(ware), Value(), Value()};
    if (m_connection.call(ravel::names::method::PL_WareMeasureGet, args).toInt() == 1) {
        setField(m_wares, QStringLiteral("id_Measure"), args[1]);
        setShownName(m_wares, QStringLiteral("MSName"), args[2]);
    }
    fillPlanPrice();
    m_wares.post();
}

void InvOrderModel::fillPlanPrice() {
    if (m_wares.isEmpty() && m_wares.state() != ravel::DataSetState::Insert)
        return;
    const Value ware = m_wares.fieldByName(QStringLiteral("id_Goods"))->value();
    if (ware.isNull())
        return;
    const bool wasEditing =
        m_wares.state() == ravel::DataSetState::Edit || m_wares.state() == ravel::DataSetState::Insert;
    // The largest of the ware's default prices of the costing's price kinds; a kind the server cannot
    // price for the ware (-1) offers none.
    double price = 0;
    for (const int kind : PlanPriceKinds) {
        QVector<Value> args{ware, Value(kind), Value(), Value(), Value(0.0)};
        if (m_connection.call(ravel::names::method::PL_GetDefPriceGoods, args).toInt() != -1 &&
            !args[2].isNull())
            price = std::max(price, args[2].toDouble());
    }
    editing(m_wares);
    setField(m_wares, QStringLiteral("PricePlan"), Value(price));
    if (price < 0.005) {
        try {
            setField(m_wares, QStringLiteral("PricePlan"),
                     Value(m_connection.call(ravel::names::method::PL_LastPrice, {ware}).toDouble()));
        } catch (const ravel::Error&) {
            // A ware without a last price keeps what its default prices gave; the user types it.
        }
    }
    if (!wasEditing)
        m_wares.post();
}

InvOrderModel::ReportFigures InvOrderModel::loadReport() {
    ReportFigures r;
    r.plateCost = m_fact.sections[0].totalCost();
    r.filmCost = F(m_fact.sections[3].unitCost());
    r.platePrice = reportPrice(PricesReport, PlatesRow);
    r.filmPrice = reportPrice(PricesReport, FilmRow);
    const auto open = [this](ClientDataSet& ds, int tm) {
        ds.close();
        ds.setParam(OrderParam, Value(m_orderId));
        ds.setParam(QStringLiteral("@PrjNum"), numberParam());
        ds.setParam(QStringLiteral("@TM"), Value(tm));
        ds.open();
    };
    open(m_buh, ConsumedReport);
    open(m_buhProducts, ProducedReport);
    return r;
}

void InvOrderModel::writePlanned() {
    computePreliminary();
    editing(m_order);
    const TLineObj& planPlates = m_plan.sections[0];
    setField(m_order, QStringLiteral("KL_PRev"), Value(planPlates.totalCost()));
    setField(
        m_order, QStringLiteral("Inv_Prev"),
        value(costcalc::planUnitCost(m_plan, of(m_order.fieldByName(QStringLiteral("Amount1"))->value()))));
    for (int i = 0; i < TInvObj::SectionCount; ++i)
        setField(m_order, orderrec::sectionFields(i).planRaw,
                 value(m_plan.sections[static_cast<size_t>(i)].semiPrice));
    setField(m_order, QStringLiteral("KL_Real"), Value(m_fact.sections[0].totalCost()));
    setField(m_order, QStringLiteral("Inv_Real"), Value(F(m_fact.sections[3].unitCost())));
    setField(m_order, QStringLiteral("Price_Real"), Value(reportPrice(UnitCostReport, 0)));
    setField(m_order, QStringLiteral("KL_Price"), Value(reportPrice(PricesReport, PlatesRow)));
}

bool InvOrderModel::save(bool recalcPlan, bool automatic) {
    m_wares.checkBrowseMode();
    m_order.checkBrowseMode();
    m_refusal.clear();
    if (factVisaed() && !automatic) {
        // The order is closed: only what its record may still change (the comment) goes, and the window
        // closes whatever the server answered; refusal() tells a refused change.
        if (!ApplyDataSet(m_order, QString(), 0, false)) {
            const auto& errors = m_order.lastApplyResult().errors;
            m_refusal = errors.isEmpty() || errors.first().message.isEmpty() ? TxtOrderRefused
                                                                             : errors.first().message;
        }
        return true;
    }
    if (recalcPlan)
        writePlanned();
    editing(m_order);
    setField(m_order, QStringLiteral("id_Inv"), Value(1));
    orderrec::writeFact(m_fact, m_order);
    const TLineObj& plates = m_fact.sections[0];
    const CostNum planHours = costsum::timePlan(timeLines(), plates.lineId, costsum::AllTimes);
    setField(m_order, QStringLiteral("Klishe_Inv1"),
             value(add(CostNum(costsum::semiLines(rawLines(true), costsum::SemiFigure::FactSum)),
                       mul(plates.hourPrice, planHours))));
    m_order.post();

    // The transaction, the record and both lists go as one request instead of a round trip each: a stored
    // order's lists carry its id, a new one's take the id "Getid_Project" answers inside the request. The
    // server stops at the first refusal and rolls back what the request began; each list takes its answer
    // only once the whole is committed, so a refusal leaves the window with all it had, to be saved again.
    clearZeroDurations();
    ServerTransBatch batch(&m_connection);
    const bool stored = m_orderId > 0;
    const int record =
        m_order.changeCount() > 0 ? batch.Apply(m_order, QString(), 0) : ServerTransBatch::None;
    const int newId = stored ? ServerTransBatch::None : batch.Call(ravel::names::method::Getid_Project, {});
    const auto queue = [&](ClientDataSet& ds) {
        if (ds.changeCount() == 0)
            return int(ServerTransBatch::None);
        return stored ? batch.Apply(ds, OrderKey, m_orderId) : batch.ApplyUnder(ds, OrderKey, newId);
    };
    const int times = queue(m_times);
    const int wares = queue(m_wares);
    if (batch.Commit()) {
        if (!stored)
            m_orderId = batch.Answer(newId)->result.toInt();
        return true;
    }
    const int stopped = batch.Stopped();
    const ravel::net::Reply* answer = batch.Answer(stopped);
    if (!answer)
        throw ravel::Error(batch.ErrorText());
    if (answer->kind == ravel::net::Reply::Kind::Error)
        throw ravel::ServerError(answer->errorClass, answer->errorMessage);
    if (stopped == record) {
        m_refusal = answer->apply.errors.isEmpty() ? QString() : answer->apply.errors.first().message;
        return false;
    }
    throw ravel::Error(stopped == times   ? TxtTimesRefused
                       : stopped == wares ? TxtWaresRefused
                                          : batch.ErrorText());
}

void InvOrderModel::clearZeroDurations() {
    // A duration of nothing is kept as none.
    for (int r = 0; r < m_times.visibleRowCount(); ++r) {
        for (const QString& f : {QStringLiteral("Val"), QStringLiteral("ValPlan")}) {
            const CostNum hours = costhours::hoursOf(cell(m_times, r, f));
            if (hours && *hours == 0.0) {
                m_times.setRecNo(r + 1);
                m_times.edit();
                setField(m_times, f, Value());
                m_times.post();
            }
        }
    }
}

bool InvOrderModel::saveAndVisaAutomatically() {
    if (!save(true, true))
        return false;
    QVector<Value> args{Value(m_orderId), Value(ravel::DateTime::now())};
    return m_connection.call(ravel::names::method::Inv_ProjectSetCheckDate, args).toInt() == 1;
}

bool InvOrderModel::holdsUnsavedEdits() {
    if (isNew())
        return false;
    bool changed = false;
    for (ClientDataSet* ds : {&m_order, &m_times, &m_wares}) {
        if (!ds->active())
            continue;
        ds->checkBrowseMode();
        changed = changed || ds->changeCount() > 0;
    }
    return changed;
}

bool InvOrderModel::visa(bool factVisa) {
    return save(true, false) && setVisa(factVisa);
}

bool InvOrderModel::setVisa(bool factVisa) {
    QVector<Value> args{Value(m_orderId), Value(ravel::DateTime::now())};
    const auto method = factVisa ? ravel::names::method::Inv_ProjectSetCheckDateFact
                                 : ravel::names::method::Inv_ProjectSetCheckDate;
    return m_connection.call(method, args).toInt() == 1;
}

QVector<costcalc::GridRow> InvOrderModel::factTable() {
    costcalc::refreshPlateCosts(m_fact, rawLines());
    return costcalc::factRows(m_fact);
}

QVector<costcalc::GridRow> InvOrderModel::preliminaryTable() const {
    return costcalc::preliminaryRows(m_plan, of(m_order.fieldByName(QStringLiteral("Amount1"))->value()));
}
