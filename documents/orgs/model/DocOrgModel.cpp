/*
 * Keeps one organisation in four client datasets: a header row, bank accounts, VAT rates and
 * cashiers. load() opens them, the editor changes them locally, and save() sends the header and
 * then the three lists inside one server transaction. The header goes first because a new
 * organisation has no id until the server answers, and the lists need that id. If saving fails,
 * the lists are put back as they were and the exception goes on to the caller.
 */
#include "documents/orgs/model/DocOrgModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "core/model/ServerTrans.h"
#include "documents/orgs/model/DocOrgTexts.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/data/NumberParser.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;
namespace t = docorgtext;

DocOrgModel::DocOrgModel(DataModule& dm) : m_dm(dm) {
    cdsDocOrg.setProvider(dm.rsCA, names::provider::dsOrgGetProp);
    cdsOrgBank.setProvider(dm.rsCA, names::provider::dsOrgBank);
    cdsOrgDetVAT.setProvider(dm.rsCA, names::provider::dsOrgDet);
    cdsOrgDetCasser.setProvider(dm.rsCA, names::provider::dsOrgDet);
}

void DocOrgModel::load(qint64 business, qint64 id) {
    m_id = id;
    const auto reopen = [id](ClientDataSet& ds) {
        ds.close();
        ds.setParam(t::ParamOrg, Value(id));
        ds.open();
    };
    reopen(cdsDocOrg);
    // A new organisation gets its header row here, so headerValue() and setHeaderValue() have a
    // current row to work on. The dataset must already be open for the append.
    if (id == -1) {
        cdsDocOrg.append();
        cdsDocOrg.fieldByName(t::Business)->setValue(Value(business));
        cdsDocOrg.fieldByName(t::DefOrg)->setValue(Value(false));
        cdsDocOrg.post();
    }
    reopen(cdsOrgBank);
    // VAT rates and cashiers come from the same provider and differ only in this parameter, so it
    // must be set before reopen() opens the dataset.
    cdsOrgDetVAT.setParam(t::ParamDT, Value(t::VatRates));
    reopen(cdsOrgDetVAT);
    cdsOrgDetCasser.setParam(t::ParamDT, Value(t::Cashiers));
    reopen(cdsOrgDetCasser);
}

ClientDataSet& DocOrgModel::list(List which) {
    // The cast is sound because list() is itself not const, so the dataset it reaches is not a
    // const object.
    return const_cast<ClientDataSet&>(listOf(which));
}

const ClientDataSet& DocOrgModel::listOf(List which) const {
    switch (which) {
    case List::Banks:
        return cdsOrgBank;
    case List::Cashiers:
        return cdsOrgDetCasser;
    case List::VatRates:
        return cdsOrgDetVAT;
    }
    return cdsOrgBank;
}

Value DocOrgModel::headerValue(const QString& field) const {
    return CurrentOrgValue(cdsDocOrg, field);
}

void DocOrgModel::setHeaderValue(const QString& field, const Value& value) {
    // An unchanged value returns early, so the row is not put into edit mode for nothing.
    if (cdsDocOrg.fieldByName(field)->value() == value)
        return;
    cdsDocOrg.edit();
    cdsDocOrg.fieldByName(field)->setValue(value);
    cdsDocOrg.post();
}

ModelCheck DocOrgModel::check() const {
    if (headerValue(t::OrgName).toString().trimmed().isEmpty())
        return ModelCheck::fail(t::CapNotFilled, t::TxtNoName, t::OrgName);
    return ModelCheck::ok();
}

// Throws on failure and returns normally only after the commit. m_id changes only then, so a new
// organisation whose save failed is still -1 and is sent as new on the next try.
void DocOrgModel::save() {
    cdsDocOrg.checkBrowseMode();
    ClientDataSet* lists[] = {&cdsOrgBank, &cdsOrgDetVAT, &cdsOrgDetCasser};
    QVector<QByteArray> before;
    for (ClientDataSet* ds : lists) {
        ds->checkBrowseMode();
        // These copies are taken before anything is sent, for the handler below to restore, so
        // that another try starts from the same rows and pending changes.
        before.append(ds->saveToBytes());
    }
    try {
        ServerTransGuard trans(m_dm.rsCA);
        const auto arg = [this](const QString& field) {
            const Value v = headerValue(field);
            return v.kind() == Value::Kind::String && v.toString().isEmpty() ? Value() : v;
        };
        // The arguments are passed by position, so their order matters. DisabledOrg, Business and
        // VAT are not on the editor's form and go back as the header row holds them.
        QVector<Value> args{Value(m_id),         arg(t::Address),  arg(t::Buh), arg(t::Chif), arg(t::DefOrg),
                            arg(t::DisabledOrg), arg(t::Business), arg(t::INN), arg(t::KPP),  arg(t::OKPD),
                            arg(t::OKPO),        arg(t::OrgName),  arg(t::VAT)};
        const Value answer = m_dm.rsCA->call(names::method::Doc_OrgEdit, args);
        if (answer.isNull() || answer.toInt() == -1)
            throw Error(t::TxtSavePropsError);
        // For a new organisation the answer is its id; for an existing one the answer only shows
        // success and m_id is kept. With m_id -1 and an answer of 57, the lists are saved under
        // 57.
        const qint64 saved = m_id == -1 ? answer.toInt() : m_id;
        for (ClientDataSet* ds : lists)
            if (!ApplyDataSet(*ds, t::OrgKey, saved, true))
                throw Error(t::TxtSaveError);
        trans.Commit();
        m_id = saved;
    } catch (...) {
        // The guard belongs to the try block, so it has already been destroyed without a commit
        // when the lists are restored.
        for (int i = 0; i < before.size(); ++i)
            lists[i]->loadFromBytes(before[i]);
        throw;
    }
}

bool DocOrgModel::hasRows(List which) const {
    const ClientDataSet& ds = listOf(which);
    return ds.active() && !ds.isEmpty();
}

DetailEntry DocOrgModel::newDetail(List which) const {
    DetailEntry e;
    e.Val = which == List::VatRates ? Value(0.0) : Value(QString());
    // The first entry of an empty list is offered as the default; later ones are not.
    e.isDefault = !hasRows(which);
    return e;
}

DetailEntry DocOrgModel::currentDetail(List which) const {
    const ClientDataSet& ds = listOf(which);
    DetailEntry e;
    const Value val = CurrentOrgValue(ds, t::Val);
    // A rate is stored as text and edited as a number, so it is parsed here; text that is not a
    // number is shown as 0.
    if (which == List::VatRates) {
        double rate = 0;
        const bool read = NumberParser().readDouble(val.toString(), &rate) == NumberParser::Status::Number;
        e.Val = Value(read ? rate : 0.0);
    } else {
        e.Val = val.isNull() ? Value(QString()) : val;
    }
    e.isDefault = CurrentOrgValue(ds, t::DefDet).toBool();
    return e;
}

void DocOrgModel::putDetail(List which, bool append, const DetailEntry& entry) {
    // A rate is kept as the text of the number as it is shown ("18", "10,5").
    const Value val = which == List::VatRates
                          ? Value(DisplayFormat::formatFloat(entry.Val.toDouble(), t::VatFormat))
                          : entry.Val;
    // DT carries the same code that load() uses as its parameter, so a saved row is found again in
    // the list it was entered in.
    PutOrgEntry(list(which), append,
                {{t::Val, val}, {t::DT, Value(which == List::VatRates ? t::VatRates : t::Cashiers)}},
                t::DefDet, entry.isDefault);
}

QString DocOrgModel::deleteQuestion(List which) const {
    const QString name = which == List::Banks ? CurrentOrgValue(cdsOrgBank, t::Bank).toString()
                                              : CurrentOrgValue(listOf(which), t::Val).toString();
    switch (which) {
    case List::Banks:
        return t::AskDeleteBank.arg(name);
    case List::Cashiers:
        return t::AskDeleteCashier.arg(name);
    case List::VatRates:
        return t::AskDeleteVat.arg(name);
    }
    return QString();
}

// Deletes from the local dataset; the server learns of it when save() applies the lists. An empty
// list is left alone.
void DocOrgModel::removeCurrent(List which) {
    if (hasRows(which))
        list(which).deleteRecord();
}
