#pragma once

#include "platform/data/Value.h"

#include <QString>

class DataModule;

namespace ravel {
class ClientDataSet;
}

/// The currencies of a business as the list, the chooser and the picker read them ("dsCur2"), and one
/// currency by its id ("CurByID").
class CurrencyListModel {
public:
    explicit CurrencyListModel(DataModule& session) : m_session(session) {}

    /// Points a list at "dsCur2" on the session's connection.
    void bind(ravel::ClientDataSet& list) const;
    /// The list's filter: fast access and payment (Null: either) and the business.
    static void filter(ravel::ClientDataSet& list, const ravel::Value& fastAccess,
                       const ravel::Value& avForPay, const ravel::Value& business);
    /// The rate of one unit in the business's base currency of the list's current row (0 when no unit count
    /// is given).
    static double unitRate(ravel::ClientDataSet& list);

    /// One currency as the chooser shows it.
    struct Found {
        QString name;
        QString shortName;
        double rate = 0;
    };
    /// The currency of an id; false when the server does not know it.
    bool byId(const ravel::Value& id, Found& found) const;

private:
    DataModule& m_session;
};
