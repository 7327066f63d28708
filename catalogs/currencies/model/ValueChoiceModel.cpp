/*
 * Binds the two list datasets to their server providers and reopens either one for a given
 * business; bind has to come before the first open.
 */
#include "catalogs/currencies/model/ValueChoiceModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "platform/data/ClientDataSet.h"

using namespace ravel;

void ValueChoiceModel::bind(ClientDataSet& formal, ClientDataSet& functional) const {
    formal.setProvider(m_session.rsCA, names::provider::dsFormal);
    functional.setProvider(m_session.rsCA, names::provider::dsFunc);
}

void ValueChoiceModel::open(ClientDataSet& list, int business) {
    // The list may still be open for the previous business, so it is closed before the parameter
    // changes.
    list.close();
    list.setParam(QStringLiteral("@id_Bsn"), business);
    list.open();
}
