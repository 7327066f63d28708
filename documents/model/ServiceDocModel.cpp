/*
 * Sets up the VAT lines of documents that need only the representative's name, with calcVatLine
 * attached to beforePost so that each posted line is recalculated at the header's current rate.
 */
#include "documents/model/ServiceDocModel.h"

#include "documents/model/DocNames.h"
#include "platform/data/Field.h"

using namespace ravel;

ServiceDocModel::ServiceDocModel(DataModule& session, const DocKind& kind, bool vatIncluded)
    : TradeDocModel(session, kind) {
    addVatLineFields();
    lines().beforePost = [this, vatIncluded](ClientDataSet& ds) {
        calcVatLine(ds, headerVAT(), vatIncluded);
    };
}

void ServiceDocModel::takeRepr(const Repr& repr, const Value& name) {
    Q_UNUSED(repr);
    // An empty name is stored as Null, not as an empty string.
    setValue(servicefield::Customer, name.toString().isEmpty() ? Value() : Value(name.toString()));
}

void ServiceDocModel::takeLine(const ClientDataSet& src) {
    lines().fieldByName(QStringLiteral("MesName"))->setValue(operMeasure(src));
}

void ServiceDocModel::takeOrgAddress(const DocOrgChoice& org) {
    setValue(tradefield::OrgId, org.id);
    setValue(tradefield::OrgName, org.OrgName);
    setValue(servicefield::Address, org.Address);
}
