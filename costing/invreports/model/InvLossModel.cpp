/*
 * Opens the period's rows through InvRepTable once and sums them under two filters in turn, so one
 * read serves both figures and an order losing on both counts in each.
 */
#include "costing/invreports/model/InvLossModel.h"

#include "platform/data/DisplayFormat.h"

InvLossModel::InvLossModel(ravel::ServerConnection& connection) : m_table(connection, false) {}

InvLossModel::Sums InvLossModel::calculate(const QDate& from, const QDate& to) {
    // The report is never kept to one order: the order id goes empty.
    m_table.setFilter(invrep::LossFilter::All);
    m_table.open(from, to, ravel::Value());
    Sums s;
    m_table.setFilter(invrep::LossFilter::Film);
    s.film = m_table.sum(invrep::CostDeltaQtyField);
    m_table.setFilter(invrep::LossFilter::Cliche);
    s.cliche = m_table.sum(invrep::ClicheDeltaField);
    // Closing must follow the sums, because InvRepTable::sum answers 0 on closed rows.
    m_table.rows().close();
    s.total = s.film + s.cliche;
    return s;
}

QString InvLossModel::text(double sum) {
    return ravel::DisplayFormat::formatFloat(sum, invrep::FigureFormat);
}
