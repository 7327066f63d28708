#pragma once

#include "core/model/TParamBlnc.h"
#include "platform/data/Value.h"

#include <QString>

class DataModule;

/// The one-warehouse window's state without the window: which warehouse and business it shows, the text
/// of its warehouse edit, and whether its frame must be set up again for the record an opener gives.
class MovWHModel {
public:
    explicit MovWHModel(DataModule& dm) : m_dm(dm) {}

    /// Takes the opener's record: its warehouse, or the user's single warehouse with `readOneObj` (written
    /// into the record); the names and business from "GetWH" (an answer other than 1 leaves the edit empty
    /// and the record's business). True when the frame must be set up for the record.
    bool setParams(TParamBlnc& params, bool showEmpty, bool readOneObj);
    /// Another warehouse chosen in the window.
    void choose(const ravel::Value& warehouse, const ravel::Value& business, const QString& text);

    const ravel::Value& warehouse() const { return m_warehouse; }
    const ravel::Value& business() const { return m_business; }
    bool showEmpty() const { return m_showEmpty; }
    const QString& warehouseText() const { return m_text; }
    /// The record "Расширенный вариант" hands on.
    TParamBlnc advancedParams() const;

private:
    DataModule& m_dm;
    ravel::Value m_warehouse;
    ravel::Value m_business;
    bool m_showEmpty = true;
    QString m_text;
    qint64 m_frameWarehouse = 0; // 0 before the first set-up, -1 for none
};
