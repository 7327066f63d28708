/*
 * Loads the rows of one report and period into cdsCRep and works out extra figures for each row
 * while it does so. The version given to the constructor fixes which calculated fields exist,
 * which callback fills them, which parameters load() sends and what counts as a category row.
 * load() also keeps the period, and detailRecord() later passes that same period on. The row tests
 * read the data set's current row, so their answer changes as the cursor moves.
 */
#include "costing/categories/model/CRepModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "costing/categories/model/CRepTexts.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;
using namespace crep;

// The calculated fields are declared here, before the first open, and must match those the
// version's callback sets: calcFirst and calcSecond use findField's result unchecked. Both
// callbacks capture this, so the model must stay at its address while the data set lives.
CRepModel::CRepModel(DataModule& dm, Version version) : m_dm(dm), m_version(version) {
    cdsCRep.setProvider(dm.rsCA, names::provider::dsCRep);
    if (version == Version::First) {
        cdsCRep.addField(field::SR_X, FieldType::Float, 0, FieldKind::Calculated);
        cdsCRep.addField(field::SU_X, FieldType::Float, 0, FieldKind::Calculated);
        cdsCRep.addField(field::X_DS, FieldType::String, 255, FieldKind::Calculated);
        cdsCRep.onCalcFields = [this](ClientDataSet& ds) { calcFirst(ds); };
    } else {
        for (const QString& f : {field::D1, field::D_PL, field::SS_IN, field::SS_OUT, field::SS_D1,
                                 field::SS_PL, field::SS_APLan})
            cdsCRep.addField(f, FieldType::Float, 0, FieldKind::Calculated);
        cdsCRep.onCalcFields = [this](ClientDataSet& ds) { calcSecond(ds); };
    }
}

// Asks the server on each call; nothing is cached, so a changed report number takes effect at
// once.
QString CRepModel::reportName() {
    return m_dm.rsCA->call(names::method::CustRep_RepGetProp, {Value(m_report)}).toString();
}

void CRepModel::load(const QDate& from, const QDate& to) {
    // Both bounds are widened to whole days, so a period with from equal to to still covers that
    // day. They are kept as members for detailRecord().
    m_from = Value(DateTime::fromQDate(from).dayStart());
    m_to = Value(DateTime::fromQDate(to).dayEnd());
    cdsCRep.close();
    cdsCRep.setParam(QStringLiteral("@DateFrom"), m_from);
    cdsCRep.setParam(QStringLiteral("@DateTo"), m_to);
    cdsCRep.setParam(QStringLiteral("@id_Rep"), Value(m_report));
    // Only the second version's request takes these two parameters; m_report then carries a
    // variant in "@id_Rep".
    if (m_version == Version::Second) {
        cdsCRep.setParam(QStringLiteral("@id_X"), Value(-1));
        cdsCRep.setParam(QStringLiteral("@V"), Value(2));
    }
    cdsCRep.open();
}

// The footers add up the payments below the categories, not the categories' own lines.
void CRepModel::calcFirst(ClientDataSet& ds) const {
    // A payment has both a parent and a positive category. A category line with SRub 500 gets Null
    // in SR_X and a payment of 200 below it gets 200, so the footer counts 200 and not 700.
    const bool payment =
        !ds.findField(field::PID)->value().isNull() && ds.findField(field::id_Cat)->value().toInt() > 0;
    ds.findField(field::SR_X)->setValue(payment ? ds.findField(field::SRub)->value() : Value());
    ds.findField(field::SU_X)->setValue(payment ? ds.findField(field::S_USD)->value() : Value());
    const Value date = ds.findField(field::DateCreate)->value();
    ds.findField(field::X_DS)
        ->setValue(date.isNull()
                       ? Value()
                       : Value(date.toDateTime().toQDateTime().toString(QStringLiteral("dd.MM.yyyy"))));
}

// The footers add up the top-level rows, whose figures hold their branches'.
void CRepModel::calcSecond(ClientDataSet& ds) const {
    const double d1 =
        ds.findField(field::S_OUT)->value().toDouble() - ds.findField(field::S_IN)->value().toDouble();
    // With S_OUT 500, S_IN 120 and APlan 300, d1 is 380 and the deviation from the plan is 80.
    const double dpl = d1 - ds.findField(field::APlan)->value().toDouble();
    ds.findField(field::D1)->setValue(Value(d1));
    ds.findField(field::D_PL)->setValue(Value(dpl));
    // Rows below the top get Null in the SS_ fields: a top row of 380 with one child of 380 adds
    // up to 380, not 760.
    const bool top = ds.findField(field::PID)->value().isNull();
    ds.findField(field::SS_IN)->setValue(top ? ds.findField(field::S_IN)->value() : Value());
    ds.findField(field::SS_OUT)->setValue(top ? ds.findField(field::S_OUT)->value() : Value());
    ds.findField(field::SS_D1)->setValue(top ? Value(d1) : Value());
    ds.findField(field::SS_PL)->setValue(top ? Value(dpl) : Value());
    ds.findField(field::SS_APLan)->setValue(top ? ds.findField(field::APlan)->value() : Value());
}

bool CRepModel::categoryRow() const {
    // Without an open, filled data set there is no current row to read, so this test must come
    // first.
    if (!cdsCRep.active() || cdsCRep.isEmpty())
        return false;
    const bool category = cdsCRep.findField(field::id_Cat)->value().toInt() > 0 &&
                          cdsCRep.findField(field::id_Oper)->value().isNull();
    if (m_version == Version::Second)
        return category;
    // In the first version payments carry a positive id_Cat too, so only a missing parent tells a
    // category from them.
    return category && cdsCRep.findField(field::PID)->value().isNull();
}

bool CRepModel::operationRow() const {
    return cdsCRep.active() && !cdsCRep.isEmpty() && !cdsCRep.findField(field::id_Oper)->value().isNull();
}

bool CRepModel::detailAllowed(const Value& category, bool hasChildren) {
    if (hasChildren || category.isNull())
        return false;
    const qint64 id = category.toInt();
    // Among the ids that are not positive just these three have details; 0 and -10, for example,
    // are refused.
    return id > 0 || id == -11 || id == -12 || id == -13;
}

TBlnDetailData CRepModel::detailRecord(const Value& category) const {
    TBlnDetailData d;
    // The record is initialised first so that the fields not set below hold defined values. The
    // period is that of the last load(), not what a window's date edits show now.
    InitBlnDetailData(d);
    d.DateFrom = m_from;
    d.DateTo = m_to;
    d.id_Rep = Value(m_report);
    d.id_X = category;
    return d;
}

bool CRepModel::deleteCategory(qint64 category) {
    // Only a reply of 1 counts as deleted. The loaded rows stay as they are, so the caller has to
    // load again to see the change.
    return m_dm.rsCA->call(names::method::CustRep_CatDel, {Value(category)}).toInt() == 1;
}
