#pragma once

class DataModule;

namespace ravel {
class ClientDataSet;
}

/// The value picker's lists of a business's distributions, the formal ("dsFormal") and the functional
/// ("dsFunc") ones.
class ValueChoiceModel {
public:
    explicit ValueChoiceModel(DataModule& session) : m_session(session) {}

    /// Points the two lists at their providers on the session's connection.
    void bind(ravel::ClientDataSet& formal, ravel::ClientDataSet& functional) const;
    /// Opens a list for a business.
    static void open(ravel::ClientDataSet& list, int business);

private:
    DataModule& m_session;
};
