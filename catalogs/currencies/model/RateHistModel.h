#pragma once

#include "platform/data/Value.h"

#include <QDate>

class DataModule;

namespace ravel {
class ClientDataSet;
}

/// The rate history: every currency's name ("dsCrnNames") and the rates one currency had in each business
/// over a period ("dsRateHist").
class RateHistModel {
public:
    explicit RateHistModel(DataModule& session) : m_session(session) {}

    /// Points the two lists at their providers on the session's connection.
    void bind(ravel::ClientDataSet& currencies, ravel::ClientDataSet& history) const;
    /// Opens every currency, whatever its access and payment flags.
    void openCurrencies(ravel::ClientDataSet& currencies) const;
    /// Opens the rates of a currency in every business assigned from one day to the end of another.
    void openHistory(ravel::ClientDataSet& history, const QDate& from, const QDate& to,
                     const ravel::Value& currency) const;

private:
    DataModule& m_session;
};
