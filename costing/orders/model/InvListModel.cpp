/*
 * Keeps the list of orders for a period, tells which actions the current order allows, and sets or
 * withdraws its visas. Each change goes to the server first, then the list is closed and reopened,
 * so the rows and enabled() reflect what the server stored. The order's id is carried across the
 * reread to return to the same row.
 */
#include "costing/orders/model/InvListModel.h"

#include "common/Names.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using ravel::Value;

namespace {

const QString ListKey = QStringLiteral("id_Project");
const QString PlanVisaField = QStringLiteral("CheckDate");
const QString FactVisaField = QStringLiteral("CheckDateFact");
const QString SentOnField = QStringLiteral("SendFact");

} // namespace

InvListModel::InvListModel(ravel::ServerConnection& connection) : m_connection(connection) {
    m_rows.setProvider(&connection, ravel::names::provider::dsPrjList);
    // The number as text, so that the filter strip narrows by what the user reads.
    m_rows.addField(NumberTextField, ravel::FieldType::String, 20, ravel::FieldKind::Calculated);
    m_rows.onCalcFields = [](ravel::ClientDataSet& ds) {
        const Value n = ds.fieldByName(QStringLiteral("PrjNum"))->value();
        ds.fieldByName(NumberTextField)->setValue(n.isNull() ? Value() : Value(QString::number(n.toInt())));
    };
}

// 0 stands for no order, when the list is closed or empty; reread then does not look for a row.
qint64 InvListModel::currentOrder() const {
    return m_rows.active() && !m_rows.isEmpty() ? m_rows.fieldByName(ListKey)->asInteger() : 0;
}

void InvListModel::refresh(const QDate& from, const QDate& to) {
    // Taken before the reread, since closing the rows loses the current position.
    const qint64 current = currentOrder();
    m_rows.setParam(QStringLiteral("@DateFrom"), Value(ravel::DateTime::fromQDate(from).dayStart()));
    // The end of the day is sent so that orders of the last date count in full.
    m_rows.setParam(QStringLiteral("@DateTo"), Value(ravel::DateTime::fromQDate(to).dayEnd()));
    reread(current);
}

// The period's parameters stay as the last refresh set them.
void InvListModel::showOrder(qint64 orderId) {
    reread(orderId);
}

void InvListModel::reread(qint64 goTo) {
    m_rows.close();
    m_rows.open();
    if (goTo > 0)
        m_rows.locate(ListKey, Value(goTo));
}

bool InvListModel::isSet(int visibleRow, const QString& field) const {
    return !m_rows.valueAt(visibleRow, m_rows.fieldIndex(field)).isNull();
}

InvListModel::Enabled InvListModel::enabled() const {
    Enabled e;
    if (!m_rows.active() || m_rows.isEmpty())
        return e;
    const int row = m_rows.recNo() - 1;
    const bool plan = isSet(row, PlanVisaField);
    const bool fact = isSet(row, FactVisaField);
    e.edit = e.copy = true;
    e.visaPlan = !plan;
    e.unvisaPlan = plan;
    // The fact visa needs the plan visa first.
    e.visaFact = !fact && plan;
    // A fact visa can be withdrawn only until the order's SendFact is filled.
    e.unvisaFact = fact && !isSet(row, SentOnField);
    e.remove = e.unvisaPlan;
    return e;
}

bool InvListModel::boldAt(int visibleRow) const {
    return !isSet(visibleRow, PlanVisaField);
}

QString InvListModel::numberAt(int visibleRow) const {
    const Value n = m_rows.valueAt(visibleRow, m_rows.fieldIndex(QStringLiteral("PrjNum")));
    return n.isNull() ? QString() : QString::number(n.toInt());
}

// Setting sends the present moment as the visa's date; withdrawing sends Null.
void InvListModel::setPlanVisa(bool set) {
    const qint64 order = currentOrder();
    m_connection.call(ravel::names::method::Inv_ProjectSetCheckDate,
                      {Value(order), set ? Value(ravel::DateTime::now()) : Value()});
    reread(order);
}

void InvListModel::setFactVisa(bool set) {
    const qint64 order = currentOrder();
    m_connection.call(ravel::names::method::Inv_ProjectSetCheckDateFact,
                      {Value(order), set ? Value(ravel::DateTime::now()) : Value()});
    reread(order);
}

void InvListModel::remove() {
    const qint64 order = currentOrder();
    m_connection.call(ravel::names::method::Inv_ProjectDel, {Value(order)});
    // The order is gone, so there is no row to return to.
    reread(0);
}
