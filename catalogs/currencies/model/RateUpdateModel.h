#pragma once

#include "platform/data/ClientDataSet.h"

#include <QStringList>
#include <exception>
#include <memory>
#include <vector>

class DataModule;

/// One currency row of the rate update.
struct TRate {
    bool Checked = false;
    ravel::Value NewRate;     // Null: none
    ravel::Value Id_Currency; // Null: a currency the business lacks
    QString Name;
    QString ShortName;
    QString ISOCode; // upper case
    QString NumberCode;
    qint64 Units = 1;
    ravel::Value Rate;
    bool FastAccess = false;
    bool AvForPay = false;
    QStringList Texts; // the rate texts of the sources, in the order read

    /// A new rate that differs from the current one.
    bool HasNewRate() const;
};

/// The rate update of a business: its currencies ("dsRates2"), the rates their sources ("dsUrl2") publish
/// today, and the save of the ticked new rates in one server transaction.
class RateUpdateModel {
public:
    explicit RateUpdateModel(DataModule& session);

    /// Reads the currencies of the business into the rows.
    void load(const ravel::Value& business);
    /// Reads every source of the business into the rows: the rate texts of each source, the new rates of
    /// the currencies the source updates, new rows for the currencies the business lacks. An unreadable
    /// page raises ravel::Error; the sources read before it stay.
    void readRates(const ravel::Value& business);
    /// The names of the sources read, one column each.
    const QStringList& sources() const { return m_sources; }
    /// Saves the ticked new rates, adding the currencies the business lacks, in one server transaction;
    /// false, with nothing saved, on any refusal, error() saying why and failedRow() which row (-1: none).
    bool save(const ravel::Value& business);
    const QString& error() const { return m_error; }
    /// The error that stopped the save, when one did; empty when the server refused a row.
    const std::exception_ptr& failure() const { return m_failure; }
    int failedRow() const { return m_failedRow; }

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    TRate& row(int i) { return *m_rows.at(static_cast<size_t>(i)); }
    const TRate& row(int i) const { return *m_rows.at(static_cast<size_t>(i)); }
    /// The row of an ISO code, exactly as written (trimmed, any case); -1 when none.
    int rowOfISO(const QString& iso) const;
    /// Whether a ticked row holds a new rate: what there is to save.
    bool anyToSave() const;

private:
    DataModule& m_session;
    ravel::ClientDataSet m_cdsRates;
    ravel::ClientDataSet m_cdsUrl;
    std::vector<std::unique_ptr<TRate>> m_rows;
    QStringList m_sources;
    QString m_error;
    std::exception_ptr m_failure;
    int m_failedRow = -1;
};
