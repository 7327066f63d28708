/*
 * Gives the finder's two data sets the connection and provider they need before a search can open
 * them.
 */
#include "catalogs/wares/model/WareFinderModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "platform/data/ClientDataSet.h"

using namespace ravel;

void WareFinderModel::bind(ClientDataSet& wares, ClientDataSet& categories) const {
    wares.setProvider(m_session.rsCA, names::provider::dsFindGoods);
    categories.setProvider(m_session.rsCA, names::provider::dsFind_Ctg_Ware);
}
