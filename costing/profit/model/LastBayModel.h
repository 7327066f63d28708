#pragma once

#include "core/model/TParamBlnc.h"
#include "platform/data/ClientDataSet.h"

#include <QDate>

class DataModule;

/// The last shipment to each counterparty over a period ("dsCAByDateLastBay") without its window.
class LastBayModel {
public:
    explicit LastBayModel(DataModule& dm);

    /// Sets the period's bounds and reads unless the business is Null (-1 is read too).
    void load(const ravel::Value& business, const QDate& from, const QDate& to);
    ravel::ClientDataSet& rows() { return m_rows; }
    /// The settlements of the counterparty on the day of its last shipment.
    static TParamBlnc balanceParams(const ravel::Value& counterparty, const ravel::Value& lastDate);

private:
    ravel::Value m_user;
    ravel::ClientDataSet m_rows;
};
