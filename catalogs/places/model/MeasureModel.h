#pragma once

#include "platform/data/Value.h"

#include <QString>

class DataModule;

namespace ravel {
class ClientDataSet;
} // namespace ravel

/// One measure as its detail dialog shows and sends it.
struct MeasureRecord {
    ravel::Value id = -1; // -1: a new one
    QString name;
    QString shortName;
    QString baseName;
    ravel::Value baseMeasure; // Null: none
    ravel::Value business = -1;
    double koef = 1;
    bool disabled = false;
    QString okei;
};

/// The measures: the list of a business (base or derived), the chooser's list, one measure's record, its
/// save ("SetMeasureDetail", then its business through "SetMeasureBusiness") and its delete.
class MeasureModel {
public:
    explicit MeasureModel(DataModule& session) : m_session(session) {}

    /// Points the catalog frame's list at "dsMeasures".
    void bindList(ravel::ClientDataSet& list) const;
    /// Opens the measures of a business derived from base (names::id::BaseMeasures: the base ones).
    void openList(ravel::ClientDataSet& list, const ravel::Value& business, int base) const;
    /// Points the chooser's list at "dsMeasureGetList".
    void bindChoice(ravel::ClientDataSet& list) const;
    /// Opens the measures the chooser offers for a business.
    void openChoice(ravel::ClientDataSet& list, int business) const;

    /// Fills the record of an existing id from the server; false when it holds none. A record stored
    /// without a business keeps the opener's.
    bool load(MeasureRecord& record) const;
    /// Saves the record, ties it to its business and takes the id the server gives; false, with the record
    /// untouched and nothing tied, when the server refuses.
    bool save(MeasureRecord& record) const;
    /// Deletes a measure; false when the server keeps it (wares still use it).
    bool remove(const ravel::Value& id) const;

private:
    DataModule& m_session;
};
