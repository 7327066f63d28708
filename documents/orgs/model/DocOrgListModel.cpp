/*
 * Holds the organisations of one business in a client dataset and supplies the current one as an
 * id or a DocOrgChoice. load() must run before the list has rows, and the business it keeps is
 * reused by refresh(). The name filter works on the rows already read, without a server call,
 * while deletion is a direct call to the server.
 */
#include "documents/orgs/model/DocOrgListModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "documents/orgs/model/DocOrgTexts.h"
#include "documents/orgs/model/OrgEntries.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;
namespace t = docorgtext;

DocOrgListModel::DocOrgListModel(DataModule& dm) : m_dm(dm) {
    cdsDocOrg.setProvider(dm.rsCA, names::provider::dsDocOrg);
}

void DocOrgListModel::load(qint64 business) {
    m_business = business;
    cdsDocOrg.close();
    cdsDocOrg.setParam(t::ParamBusiness, Value(business));
    cdsDocOrg.open();
}

qint64 DocOrgListModel::currentId() const {
    // A null key stands for no current row and is turned into -1, a value locate() does not search
    // for.
    const Value id = CurrentOrgValue(cdsDocOrg, t::OrgKey);
    return id.isNull() ? -1 : id.toInt();
}

bool DocOrgListModel::locate(qint64 id) {
    if (!cdsDocOrg.active())
        return false;
    if (id > 0 && cdsDocOrg.locate(t::OrgKey, Value(id)))
        return true;
    cdsDocOrg.first();
    return false;
}

void DocOrgListModel::refresh() {
    // The id is taken before load(), which closes the dataset and with it loses the current row.
    const qint64 id = currentId();
    load(m_business);
    locate(id);
}

void DocOrgListModel::setNameFilter(const QString& text) {
    // Both sides are compared in upper case: " ром " becomes "РОМ" and matches "Ромашка". The
    // callback holds its own copy of wanted because it runs long after this method has returned.
    const QString wanted = text.trimmed().toUpper();
    cdsDocOrg.setFiltered(false);
    if (wanted.isEmpty()) {
        cdsDocOrg.onFilterRecord = nullptr;
        return;
    }
    cdsDocOrg.onFilterRecord = [wanted](ClientDataSet& ds) {
        return ds.fieldByName(t::OrgName)->asString().toUpper().contains(wanted);
    };
    cdsDocOrg.setFiltered(true);
}

void DocOrgListModel::remove(qint64 id) {
    m_dm.rsCA->call(names::method::Doc_OrgDel, {Value(id)});
}

DocOrgChoice DocOrgListModel::currentChoice() const {
    DocOrgChoice c;
    c.id = CurrentOrgValue(cdsDocOrg, t::OrgKey);
    c.OrgName = CurrentOrgValue(cdsDocOrg, t::OrgName);
    c.INN = CurrentOrgValue(cdsDocOrg, t::INN);
    c.KPP = CurrentOrgValue(cdsDocOrg, t::KPP);
    c.Chif = CurrentOrgValue(cdsDocOrg, t::Chif);
    c.Buh = CurrentOrgValue(cdsDocOrg, t::Buh);
    c.OKPO = CurrentOrgValue(cdsDocOrg, t::OKPO);
    c.OKPD = CurrentOrgValue(cdsDocOrg, t::OKPD);
    c.Address = CurrentOrgValue(cdsDocOrg, t::Address);
    return c;
}
