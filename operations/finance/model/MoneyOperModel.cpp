/*
 * Keeps one operation header in a client data set and carries it from opening to saving.
 * openHeader fetches the row, openDistributions then reads the lists for the business found in it,
 * and value and set are the common way to its fields. Two kinds of change tracking run side by
 * side: the data set's own change count, which feeds the change lines and IsModified, and the
 * snapshots of markLoaded, which untouched compares with. storeHeader saves the rows and renews
 * the snapshots after a successful store.
 */
#include "operations/finance/model/MoneyOperModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "core/model/ServerTrans.h"
#include "operations/finance/model/FinTexts.h"
#include "operations/model/OperBudgetLinesModel.h"
#include "operations/model/OperExtDataModel.h"
#include "operations/model/OperTexts.h"
#include "operations/model/SaveOperRecord.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

MoneyOperModel::MoneyOperModel(DataModule& dm, OperExtDataModel* ext, OperBudgetLinesModel* budget)
    : m_dm(dm), m_ext(ext), m_budget(budget) {
    cdsOperFin.setProvider(m_dm.rsCA, names::provider::dsOperProp_v2);
    cdsFormal.setProvider(m_dm.rsCA, names::provider::dsFormal);
    cdsFunc.setProvider(m_dm.rsCA, names::provider::dsFunc);
}

Value MoneyOperModel::value(const char* field) const {
    // A closed header or an absent field reads as null, so callers can ask before anything is
    // loaded.
    const Field* f = cdsOperFin.active() ? cdsOperFin.findField(QString::fromLatin1(field)) : nullptr;
    return f ? f->value() : Value();
}

QString MoneyOperModel::text(const char* field) const {
    const Value v = value(field);
    return v.isNull() ? QString() : v.toString();
}

// Opens and posts its own edit, so all values of one call go in as one change of the row.
void MoneyOperModel::set(std::initializer_list<std::pair<const char*, Value>> values) {
    cdsOperFin.edit();
    for (const auto& [name, v] : values)
        cdsOperFin.fieldByName(QString::fromLatin1(name))->setValue(v);
    cdsOperFin.post();
}

qint64 MoneyOperModel::businessId() const {
    const Value b = business();
    return b.isNull() ? -1 : b.toInt();
}

void MoneyOperModel::openHeader(int id, bool mirr) {
    cdsOperFin.close();
    cdsOperFin.setParam(OperTexts::ParOper, id);
    cdsOperFin.setParam(OperTexts::ParMirr, mirr);
    cdsOperFin.open();
}

void MoneyOperModel::openDistributions() {
    for (ClientDataSet* ds : {&cdsFormal, &cdsFunc}) {
        ds->close();
        ds->setParam(OperTexts::ParBsn, business());
        // Both lists were closed above, so a header without a business leaves no rows of the
        // former one behind.
        if (!business().isNull())
            ds->open();
    }
}

QString MoneyOperModel::distributionName(bool formal) const {
    const char* key = formal ? "id_FormalDistrib" : "id_FuncDistrib";
    const Value id = value(key);
    const ClientDataSet& list = formal ? cdsFormal : cdsFunc;
    if (id.isNull() || !list.active())
        return QString();
    // An id the list does not hold gives an empty name, just as no id does.
    const Value name = list.lookup(QString::fromLatin1(key), id, QStringLiteral("Name"));
    return name.isNull() ? QString() : name.toString();
}

bool MoneyOperModel::mayAddDistribution() const {
    return !business().isNull();
}

bool MoneyOperModel::addDistribution(bool formal, const QString& name) {
    QVector<Value> args{name, business()};
    const qint64 id =
        m_dm.rsCA->call(formal ? names::method::OP_FormalDistribAdd : names::method::OP_FuncDistribAdd, args)
            .toInt();
    if (id == -1)
        return false;
    // The list is read again before the header takes the new id; otherwise distributionName would
    // not find its name.
    openDistributions();
    set({{formal ? "id_FormalDistrib" : "id_FuncDistrib", Value(id)}});
    return true;
}

void MoneyOperModel::pasteDocText(const char* field, const QString& clipboard) {
    QString t = clipboard.trimmed();
    if (t.isEmpty())
        return;
    // Line breaks go without a space in their place: "No 5\r\nof May" becomes "No 5of May".
    t.remove(QLatin1Char('&')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    set({{field, Value(t)}});
}

bool MoneyOperModel::headerChanged() const {
    return cdsOperFin.active() && cdsOperFin.changeCount() > 0;
}

QStringList MoneyOperModel::changeLines(const QList<ChangeSpec>& specs) {
    QStringList lines;
    if (isNew() || !headerChanged())
        return lines;
    for (const ChangeSpec& c : specs)
        LogFieldChange(cdsOperFin, QString::fromLatin1(c.field), c.caption, lines, c.values,
                       FinTexts::SumFormat);
    return lines;
}

QString MoneyOperModel::changeQuestion(const QStringList& lines) {
    return FinTexts::TxtChanged + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
}

int MoneyOperModel::turnIntoNew(bool keepMirrFlag) {
    // The old id must be kept before it is overwritten, since the budget lines are still loaded by
    // it below and the caller gets it back.
    const int oldId = m_params.id_Oper;
    m_params.id_Oper = -1;
    if (m_ext)
        CopyExtData(m_ext->cdsExtData);
    if (m_budget) {
        m_budget->Load(-1, businessId(), oldId);
        CopyBJLines(m_budget->cdsBJ_ByOper);
    }
    cdsOperFin.edit();
    auto put = [this](const char* name, const Value& v) {
        // Fields this header does not have are skipped, unlike in set, which goes through
        // fieldByName.
        if (Field* f = cdsOperFin.findField(QString::fromLatin1(name)))
            f->setValue(v);
    };
    put("Correct", m_params.Correct);
    put("id_Replicator", Value());
    if (!keepMirrFlag)
        put("is_Mirr", Value());
    put("id_OperParent", m_params.id_OperParent);
    put("Id_CurrencyInv", Value());
    put("CreatorFIO", m_dm.FIO);
    put("id_UserCreator", m_dm.id_User);
    put("DateLocal", Value());
    put("OperState", 0);
    put("HasViza", false);
    put("CheckDate", Value());
    cdsOperFin.post();
    const QString num = text("OperNum").trimmed();
    // Runs after the post because set starts an edit of its own. It replaces the copied comment,
    // and only when the source has a number.
    if (m_params.Correct && !num.isEmpty())
        set({{"OpComment", Value(OperTexts::TxtCorrection + num)}});
    return oldId;
}

bool MoneyOperModel::storeHeader(bool withExt, bool withBudget) {
    qint64 id = m_params.id_Oper;
    const bool stored = SaveOperRecord(*m_dm.rsCA, id, cdsOperFin, nullptr, withExt ? m_ext : nullptr,
                                       withBudget ? m_budget : nullptr, true);
    // The id is taken over whatever the result, so isNew turns false as soon as a new operation
    // has one. If SaveOperRecord throws, neither the id nor the snapshots change.
    m_params.id_Oper = static_cast<int>(id);
    // What is stored is what a later close compares with.
    if (stored)
        markLoaded();
    return stored;
}

void MoneyOperModel::markLoaded() {
    m_loadedHeader.take(cdsOperFin);
    if (m_ext)
        m_loadedExt.take(m_ext->cdsExtData);
}

bool MoneyOperModel::untouched() const {
    // Header and extra data are compared with their snapshots, while budget lines have none and go
    // by their own change count.
    return !m_loadedHeader.changed(cdsOperFin) && (!m_ext || !m_loadedExt.changed(m_ext->cdsExtData)) &&
           (!m_budget || m_budget->PostAndGetChanges() == 0);
}

bool MoneyOperModel::IsModified() const {
    // A new operation counts as modified even when nobody has typed into it; untouched is the
    // question to ask before closing.
    return isNew() || headerChanged() ||
           (m_ext && m_ext->cdsExtData.active() && m_ext->cdsExtData.changeCount() > 0) ||
           (m_budget && m_budget->PostAndGetChanges() > 0);
}
