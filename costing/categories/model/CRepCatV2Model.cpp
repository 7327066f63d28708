/*
 * Loads, edits and saves one category of the second version, along with the names shown for its
 * parent, account and counterparty. A distribution condition may be negated, which is stored as a
 * negative id; load turns it into a positive id plus a flag, and save turns it back. The setters
 * change the row and the matching display name together, so the two stay in step. Until save runs,
 * changes stay in the local dataset.
 */
#include "costing/categories/model/CRepCatV2Model.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "core/model/ServerTrans.h"
#include "costing/categories/model/CRepTexts.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;
using namespace crep;

CRepCatV2Model::CRepCatV2Model(DataModule& dm) : m_dm(dm) {
    cdsCCP.setProvider(dm.rsCA, names::provider::dsCCP);
    // A second dataset on the same provider, so that looking up a parent's name does not disturb
    // the row being edited in cdsCCP.
    ClientDataSet1.setProvider(dm.rsCA, names::provider::dsCCP);
    cdsFormal.setProvider(dm.rsCA, names::provider::dsFormal);
    cdsFunc.setProvider(dm.rsCA, names::provider::dsFunc);
}

// Opens the row for editing when needed and leaves it open; posting is up to the caller.
void CRepCatV2Model::setField(const QString& name, const Value& v) {
    if (cdsCCP.state() != DataSetState::Edit && cdsCCP.state() != DataSetState::Insert)
        cdsCCP.edit();
    cdsCCP.findField(name)->setValue(v);
}

Value CRepCatV2Model::nameOf(const QString& method, const Value& id) const {
    return m_dm.rsCA->call(method, {id});
}

QString CRepCatV2Model::categoryName(qint64 id) {
    ClientDataSet1.close();
    ClientDataSet1.setParam(QStringLiteral("@id_Cat"), Value(id));
    ClientDataSet1.open();
    return ClientDataSet1.isEmpty() ? QString() : ClientDataSet1.findField(field::Name)->value().toString();
}

// Reads the category, or appends an empty row for a negative id, then resolves the names and opens
// both lookup lists. The parent argument counts only for a new category; an existing one keeps its
// stored PID.
void CRepCatV2Model::load(qint64 category, qint64 variant, qint64 parent) {
    m_id = category;
    m_variant = variant;
    cdsCCP.close();
    cdsCCP.setParam(QStringLiteral("@id_Cat"), Value(category));
    cdsCCP.open();
    m_formalNot = false;
    m_funcNot = false;
    if (category < 0) {
        cdsCCP.append();
    } else if (!cdsCCP.isEmpty()) {
        // The lookups show the dictionary entry: a stored "<>" condition is its negated id.
        const qint64 formal = cdsCCP.findField(field::id_FormalDistrib)->value().toInt();
        const qint64 func = cdsCCP.findField(field::id_FuncDistrib)->value().toInt();
        // With a stored id of -7 the row gets 7, which the lookup can find, and the flag remembers
        // the sign. A positive or empty id is left as it is.
        if (formal < 0 || func < 0) {
            cdsCCP.edit();
            if (formal < 0)
                cdsCCP.findField(field::id_FormalDistrib)->setValue(Value(-formal));
            if (func < 0)
                cdsCCP.findField(field::id_FuncDistrib)->setValue(Value(-func));
            cdsCCP.post();
        }
        m_formalNot = formal < 0;
        m_funcNot = func < 0;
    }
    const Value ca = cdsCCP.findField(field::F_id_ContrAgent)->value();
    // The counterparty id is held as text, so both null and an empty string mean none, and it is
    // parsed before the name is asked for.
    m_caName = ca.isNull() || ca.toString().isEmpty()
                   ? QString()
                   : nameOf(names::method::GetCAName, Value(ca.toString().toLongLong())).toString();
    const Value acc = cdsCCP.findField(field::id_Acc)->value();
    m_accountName = acc.toInt() > 0 ? nameOf(names::method::GetAccName, acc).toString() : QString();
    m_parentName.clear();
    // The parent is written into the new row at once, so that save passes it on even if the user
    // never touches it.
    if (category < 0 && parent > 0) {
        m_parentName = categoryName(parent);
        setField(field::PID, Value(parent));
    } else if (cdsCCP.findField(field::PID)->value().toInt() > 0) {
        m_parentName = categoryName(cdsCCP.findField(field::PID)->value().toInt());
    }
    for (ClientDataSet* d : {&cdsFormal, &cdsFunc}) {
        d->close();
        d->setParam(QStringLiteral("@id_Bsn"), Value(Business));
        d->open();
    }
}

void CRepCatV2Model::setParent(const Value& parent, const QString& name) {
    setField(field::PID, parent);
    cdsCCP.post();
    m_parentName = name;
}

void CRepCatV2Model::setAccount(const Value& account, const QString& name) {
    setField(field::id_Acc, account);
    cdsCCP.post();
    m_accountName = name;
}

// The id is written as text, the form in which load reads it; null clears the field.
void CRepCatV2Model::setCounterparty(const Value& counterparty, const QString& name) {
    setField(field::F_id_ContrAgent,
             counterparty.isNull() ? Value() : Value(QString::number(counterparty.toInt())));
    cdsCCP.post();
    m_caName = name;
}

ModelCheck CRepCatV2Model::check() const {
    if (cdsCCP.findField(field::Name)->value().toString().trimmed().isEmpty())
        return ModelCheck::fail(NoNameCaption, NoName, field::Name);
    return ModelCheck::ok();
}

// Saves the category and answers false when the server did not accept an update. A new category is
// added by a single call with all its fields, an existing one through its dataset.
bool CRepCatV2Model::save() {
    if (m_formalNot || m_funcNot) {
        const qint64 formal = cdsCCP.findField(field::id_FormalDistrib)->value().toInt();
        const qint64 func = cdsCCP.findField(field::id_FuncDistrib)->value().toInt();
        // Only a positive id is negated: 7 becomes -7, while an empty choice stays as it is and an
        // id already negative is not flipped back.
        if (m_formalNot && formal > 0)
            setField(field::id_FormalDistrib, Value(-formal));
        if (m_funcNot && func > 0)
            setField(field::id_FuncDistrib, Value(-func));
    }
    if (cdsCCP.state() == DataSetState::Edit || cdsCCP.state() == DataSetState::Insert)
        cdsCCP.post();
    // Reads the fields after the post above, so the values sent include the signs just set.
    const auto f = [this](const QString& name) { return cdsCCP.findField(name)->value(); };
    if (m_id < 0) {
        // Keeping the new id makes a later save update this category and not add a second one. A
        // category whose isCat was never set is sent with true.
        m_id = m_dm.rsCA
                   ->call(names::method::CustRep_CatAdd,
                          {Value(m_variant), Value(f(field::Name).toString().trimmed()), f(field::PID),
                           f(field::ExtStr), f(field::id_FormalDistrib), f(field::id_FuncDistrib),
                           f(field::id_Acc), f(field::isCat).isNull() ? Value(true) : f(field::isCat),
                           f(field::APlan), f(field::F_id_ContrAgent)})
                   .toInt();
        return true;
    }
    if (ApplyDataSet(cdsCCP, field::id_Rep, m_variant, false))
        return true;
    // The editor shows the signs again as they were chosen.
    const qint64 formal = f(field::id_FormalDistrib).toInt();
    const qint64 func = f(field::id_FuncDistrib).toInt();
    // After a refusal -7 becomes 7 again for the lookups. The flags are untouched, so the next
    // save negates the ids once more.
    if (formal < 0 || func < 0) {
        cdsCCP.edit();
        if (formal < 0)
            cdsCCP.findField(field::id_FormalDistrib)->setValue(Value(-formal));
        if (func < 0)
            cdsCCP.findField(field::id_FuncDistrib)->setValue(Value(-func));
        cdsCCP.post();
    }
    return false;
}
