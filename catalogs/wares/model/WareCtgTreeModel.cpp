/*
 * Connects the category tree's three data sets to their server providers and passes its delete and
 * its business list on to the session. It holds no rows, so bind must run before the data sets are
 * opened.
 */
#include "catalogs/wares/model/WareCtgTreeModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

void WareCtgTreeModel::bind(ClientDataSet& categories, ClientDataSet& unverified,
                            ClientDataSet& wares) const {
    categories.setProvider(m_session.rsCA, names::provider::dsCtg_Goods);
    unverified.setProvider(m_session.rsCA, names::provider::dsUnGoods);
    wares.setProvider(m_session.rsCA, names::provider::dsGoods);
}

// Only an answer of 1 counts as deleted. The bound lists are not touched, so the caller has to
// reload them.
bool WareCtgTreeModel::removeCategory(const Value& id) const {
    QVector<Value> args{id};
    return m_session.rsCA->call(names::method::PL_Ctg_GoodsDel, args).toInt() == 1;
}

void WareCtgTreeModel::loadBusinesses(QList<TBsnObj*>& list) const {
    m_session.LoadBusinesses(list, m_session.id_User, ravel::Value(1));
}
