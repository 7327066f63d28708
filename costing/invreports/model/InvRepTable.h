#pragma once

#include "costing/invreports/model/InvRepTexts.h"
#include "platform/data/ClientDataSet.h"

#include <QDate>

namespace ravel {
class ServerConnection;
}

/// The plan and fact of the production orders of a period ("dsInv_Rep") with the differences the client
/// computes (plan minus fact, so that a loss is negative), the hours of the stage durations by the costing's
/// one rule, and the loss filters.
class InvRepTable {
public:
    /// withHours adds the stages' hours and their differences (the table has them, the loss report not).
    InvRepTable(ravel::ServerConnection& connection, bool withHours);

    /// Reads the orders dated in the period (whole days); order -1 or Null is every order.
    void open(const QDate& from, const QDate& to, const ravel::Value& order);
    /// Reads again as last asked, the period from and to, and goes back to the order it stood on.
    void reread(const QDate& from, const QDate& to);

    void setFilter(invrep::LossFilter filter);
    invrep::LossFilter filter() const { return m_filter; }

    /// A difference that counts as a loss: below -0.005.
    static bool isLoss(const ravel::Value& difference);
    /// The fields whose cells are marked when they hold a loss.
    const QStringList& differenceFields() const { return m_differences; }
    /// The sum of a field over the rows the filter shows, 0 when there is none.
    double sum(const QString& field) const;

    qint64 currentOrder() const;
    bool currentSentOn() const;

    ravel::ClientDataSet& rows() { return m_rows; }
    const ravel::ClientDataSet& rows() const { return m_rows; }

private:
    void declareFields();
    void calculate(ravel::ClientDataSet& ds);

    bool m_withHours;
    ravel::ClientDataSet m_rows;
    QStringList m_differences;
    invrep::LossFilter m_filter = invrep::LossFilter::All;
    int m_recNum = 0;
};
