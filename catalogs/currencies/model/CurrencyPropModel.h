#pragma once

#include "platform/data/ClientDataSet.h"

#include <QStringList>

class DataModule;

/// One currency of a business ("dsCurProp") with the rate sources it may be updated from ("dsURLList"):
/// the record the dialog edits, the lines of what changed, the save through "CurrencyAdd_2" or
/// "CurrencyEdit_2".
class CurrencyPropModel {
public:
    explicit CurrencyPropModel(DataModule& session) : m_session(session) {}

    /// Reads the sources and the currency; id -1 appends a new one of the business: neither fast-access nor
    /// payable, one unit.
    void load(qint64 id, qint64 business);
    ravel::ClientDataSet& record() { return m_record; }
    ravel::ClientDataSet& sources() { return m_sources; }
    qint64 id() const { return m_id; }
    /// The business's base currency: its units and rate are not its own to change.
    bool isBase() const;
    /// What the user changed in a stored currency, one line each; none for a new one.
    QStringList changeLines();
    /// Stores the record in one server transaction; false, with nothing stored, when the server refused;
    /// an error that stops it reaches the caller, nothing stored either. A new currency takes the id the
    /// server gives.
    bool save();

private:
    DataModule& m_session;
    ravel::ClientDataSet m_record;
    ravel::ClientDataSet m_sources;
    qint64 m_id = -1;
    qint64 m_business = -1;
};
