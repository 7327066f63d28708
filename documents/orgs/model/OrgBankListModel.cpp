/*
 * Opens one organisation's banks and sends the list to the server after every change made through
 * putBank() or removeCurrent(). load() has to come first, because it sets the organisation id that
 * send() stamps on the rows. Row editing itself is left to the functions of OrgEntries.
 */
#include "documents/orgs/model/OrgBankListModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "core/model/ServerTrans.h"
#include "documents/orgs/model/DocOrgTexts.h"
#include "platform/data/Error.h"

using namespace ravel;
namespace t = docorgtext;

OrgBankListModel::OrgBankListModel(DataModule& dm) {
    cdsOrgBank.setProvider(dm.rsCA, names::provider::dsOrgBank);
}

void OrgBankListModel::load(qint64 id_Doc_Org) {
    m_org = id_Doc_Org;
    // Closed first, so that open() fetches again with the new parameter.
    cdsOrgBank.close();
    cdsOrgBank.setParam(t::ParamOrg, Value(id_Doc_Org));
    cdsOrgBank.open();
}

void OrgBankListModel::send() {
    if (!ApplyDataSet(cdsOrgBank, t::OrgKey, m_org, true))
        throw Error(t::TxtSaveError);
}

void OrgBankListModel::putBank(bool append, const BankEntry& entry) {
    PutBankEntry(cdsOrgBank, append, entry);
    send();
}

QString OrgBankListModel::deleteQuestion() const {
    return t::AskDeleteBank.arg(CurrentOrgValue(cdsOrgBank, t::Bank).toString());
}

void OrgBankListModel::removeCurrent() {
    // An empty or unopened list has no current record to delete, and nothing is sent.
    if (!hasRows())
        return;
    cdsOrgBank.deleteRecord();
    send();
}

DocOrgBankChoice OrgBankListModel::currentChoice() const {
    return {CurrentOrgValue(cdsOrgBank, t::Bank), CurrentOrgValue(cdsOrgBank, t::BIK),
            CurrentOrgValue(cdsOrgBank, t::Acc), CurrentOrgValue(cdsOrgBank, t::CorAcc)};
}
