/*
 * Binds the representatives' list and chooser to their separate server providers and passes
 * deletions on to CaForm::callForEach, keeping nothing but a reference to the session, which must
 * outlive the model.
 */
#include "catalogs/counterparties/model/ReprListModel.h"

#include "catalogs/counterparties/model/CaPropData.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "platform/data/ClientDataSet.h"

using ravel::Value;
namespace names = ravel::names;

ReprListModel::ReprListModel(DataModule& session) : m_session(session) {}

void ReprListModel::bindList(ravel::ClientDataSet& list) const {
    list.setProvider(m_session.rsCA, names::provider::dsPepr);
}

void ReprListModel::bindSelector(ravel::ClientDataSet& list) const {
    list.setProvider(m_session.rsCA, names::provider::dsReprSelector);
}

void ReprListModel::remove(const QVector<Value>& ids) const {
    CaForm::callForEach(*m_session.rsCA, names::method::CA_ReprDel, ids);
}
