/*
 * Puts the window's questions and commands to an InvRepTable built with the stage hours, and adds
 * the one server call that changes data. The current row of that table decides what is enabled and
 * which order the call concerns, so open has to come first. Rereading is left to the table, which
 * finds the order again.
 */
#include "costing/invreports/model/InvRepListModel.h"

#include "common/Names.h"
#include "platform/net/ServerConnection.h"

using ravel::Value;

InvRepListModel::InvRepListModel(ravel::ServerConnection& connection)
    : m_connection(connection), m_table(connection, true) {}

void InvRepListModel::open(qint64 order, const QDate& from, const QDate& to) {
    m_table.open(from, to, Value(order));
}

void InvRepListModel::refresh(const QDate& from, const QDate& to) {
    m_table.reread(from, to);
}

bool InvRepListModel::lossAt(int visibleRow, int fieldIndex) const {
    const ravel::ClientDataSet& ds = m_table.rows();
    // The index is tested first, since a negative one, a column without a field, must not reach
    // ds.field.
    if (fieldIndex < 0 || !m_table.differenceFields().contains(ds.field(fieldIndex)->fieldName()))
        return false;
    return InvRepTable::isLoss(ds.valueAt(visibleRow, fieldIndex));
}

InvRepListModel::Enabled InvRepListModel::enabled() const {
    Enabled e;
    const ravel::ClientDataSet& ds = m_table.rows();
    if (!ds.active() || ds.isEmpty())
        return e;
    e.edit = true;
    e.unvisa = !m_table.currentSentOn();
    return e;
}

bool InvRepListModel::unvisaFact(const QDate& from, const QDate& to) {
    const qint64 order = m_table.currentOrder();
    // Covers the empty table too, where currentOrder gives 0.
    if (order <= 0 || m_table.currentSentOn())
        return false;
    const Value answer =
        m_connection.call(ravel::names::method::Inv_ProjectSetCheckDateFact, {Value(order), Value()});
    // Reads again whatever the answer was, so a refusal also shows the row's present state.
    m_table.reread(from, to);
    return answer.toInt() == 1;
}

QString InvRepListModel::exportTitle(const QString& caption, const QDate& from, const QDate& to) {
    return caption + QStringLiteral(" ") + from.toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral("-") +
           to.toString(QStringLiteral("dd-MM-yyyy"));
}
