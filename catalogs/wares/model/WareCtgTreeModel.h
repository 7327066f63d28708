#pragma once

#include "platform/data/Value.h"

#include <QList>

class DataModule;
class TBsnObj;

namespace ravel {
class ClientDataSet;
}

/// The category tree's reads and its delete: the categories ("dsCtg_Goods"), the unverified wares
/// ("dsUnGoods"), the wares of a category ("dsGoods") and "PL_Ctg_GoodsDel".
class WareCtgTreeModel {
public:
    explicit WareCtgTreeModel(DataModule& session) : m_session(session) {}

    /// Points the tree's three lists at their providers on the session's connection.
    void bind(ravel::ClientDataSet& categories, ravel::ClientDataSet& unverified,
              ravel::ClientDataSet& wares) const;
    /// The businesses open to the session's user, for the tree of every business; the list owns them.
    void loadBusinesses(QList<TBsnObj*>& list) const;
    /// Deletes a category; whether the server did.
    bool removeCategory(const ravel::Value& id) const;

private:
    DataModule& m_session;
};
