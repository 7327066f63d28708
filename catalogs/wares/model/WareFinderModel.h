#pragma once

class DataModule;

namespace ravel {
class ClientDataSet;
}

/// The ware finder's two searches: wares by name ("dsFindGoods") and categories with their wares
/// ("dsFind_Ctg_Ware").
class WareFinderModel {
public:
    explicit WareFinderModel(DataModule& session) : m_session(session) {}

    /// Points the finder's two lists at their providers on the session's connection.
    void bind(ravel::ClientDataSet& wares, ravel::ClientDataSet& categories) const;

private:
    DataModule& m_session;
};
