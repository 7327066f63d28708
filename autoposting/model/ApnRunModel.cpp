/*
 * Carries an accrual run from the due lines to the visas of its operations. load() fills the
 * session's currency list and the rows, the user completes the rows, check() finds the first one
 * still incomplete, accrueAll() sends them in one call and visaAll() takes the resulting
 * operations. The steps share m_rows, whose current record check() and accrueAll() move. Answers
 * belong to rows by position, so the rows must keep their order until the answers are used. load()
 * does not ask allowed(); the caller does.
 */
#include "autoposting/model/ApnRunModel.h"

#include "autoposting/model/ApTexts.h"
#include "common/AccrualAnswer.h"
#include "common/Funcs.h"
#include "common/IdPack.h"
#include "common/Names.h"
#include "common/OperKinds.h"
#include "core/model/DataModule.h"
#include "platform/net/ServerConnection.h"

#include <cmath>

using namespace ravel;

ApnRunModel::ApnRunModel(DataModule& session) : m_session(session) {
    m_rows.setProvider(m_session.rsCA, names::provider::dsAPNGen);
    m_rows.addField(apnfield::Currency2, FieldType::Integer, 0, FieldKind::InternalCalc);
    m_rows.addField(apnfield::CurrencyName2, FieldType::String, 255, FieldKind::Calculated);
    m_rows.addField(apnfield::Base, FieldType::Float, 0, FieldKind::InternalCalc);
    m_rows.addField(apnfield::Accrued, FieldType::Float, 0, FieldKind::InternalCalc);
    m_rows.addField(apnfield::AccruedCurrencyName, FieldType::String, 255, FieldKind::InternalCalc);
    m_rows.addField(apnfield::AccruedCurrency, FieldType::Integer, 0, FieldKind::InternalCalc);
    // The handler captures this, so the model must stay at its address while the rows are in use.
    // The session's calculation runs first and the currency name is set after it, so the value set
    // here stands; it is Null while the currency list is closed or no currency is chosen.
    m_rows.onCalcFields = [this](ClientDataSet& ds) {
        m_session.cdsAPNGenCalcFields(ds);
        const Value cur2 = ds.fieldByName(apnfield::Currency2)->value();
        ds.fieldByName(apnfield::CurrencyName2)
            ->setValue(m_session.cdsCur.active() && !cur2.isNull()
                           ? m_session.cdsCur.lookup(QStringLiteral("Id_Currency"), cur2,
                                                     QStringLiteral("ShortName"))
                           : Value());
    };
}

bool ApnRunModel::allowed(qint64 business) const {
    return business > 0 && m_session.HasRight(func::InterestAccrual, Value(business));
}

void ApnRunModel::load(qint64 group, qint64 business) {
    m_business = business;
    ClientDataSet& cur = m_session.cdsCur;
    // The currency set belongs to the session, so a provider it already has is kept; reopening it
    // changes the currencies for whatever else reads that set.
    if (cur.providerName().isEmpty())
        cur.setProvider(m_session.rsCA, names::provider::dsCur2);
    cur.close();
    cur.setParam(QStringLiteral("@id_Bsn"), business);
    cur.setParam(QStringLiteral("@AvForPay"), true);
    cur.setParam(QStringLiteral("@FastAccess"), true);
    // Opened before the rows, because their calculated currency name is looked up in this list and
    // would be Null without it.
    cur.open();
    m_rows.close();
    m_rows.setParam(QStringLiteral("@RETURN_VALUE"), Value());
    // Either the business or the group selects the lines: load(-1, 12) sends 12 and -1, load(7,
    // 12) sends Null and 7.
    m_rows.setParam(QStringLiteral("@id_business"), group == -1 ? Value(business) : Value());
    m_rows.setParam(QStringLiteral("@id_APN_Obj"), group);
    m_rows.open();
}

ModelCheck ApnRunModel::check() {
    // Posts an edit still open, so that the tests below read what the user typed. accrueAll() has
    // no such step, so check() goes before it.
    if (m_rows.state() == DataSetState::Edit || m_rows.state() == DataSetState::Insert)
        m_rows.post();
    for (int rec = 1; rec <= m_rows.recordCount(); ++rec) {
        m_rows.setRecNo(rec);
        if (m_rows.fieldByName(apnfield::Rate)->isNull())
            continue;
        const Value base = m_rows.fieldByName(apnfield::Base)->value();
        if (base.isNull() || base.toDouble() == 0)
            return ModelCheck::fail(aptext::CapRunError, aptext::NoSum, apnfield::Base);
        // The test reads the name of the accrued currency, but the failure names CurrencyName2,
        // the cell needsValue() marks for the user.
        if (m_rows.fieldByName(apnfield::AccruedCurrencyName)->value().toString().isEmpty())
            return ModelCheck::fail(aptext::CapRunError, aptext::NoCurrency, apnfield::CurrencyName2);
    }
    return ModelCheck::ok();
}

QList<qint64> ApnRunModel::accrueAll() {
    const int count = m_rows.recordCount();
    QList<qint64> lines;
    QList<qint64> bases;
    QList<qint64> currencies;
    for (int rec = 1; rec <= count; ++rec) {
        m_rows.setRecNo(rec);
        lines.append(m_rows.fieldByName(apnfield::Line)->value().toInt());
        // A fixed-sum line takes its own sum and currency on the server.
        const bool percent = !m_rows.fieldByName(apnfield::Rate)->isNull();
        const Value base = m_rows.fieldByName(apnfield::Base)->value();
        const Value currency = m_rows.fieldByName(apnfield::AccruedCurrency)->value();
        // The base travels as a whole number of ten-thousandths, as the lists hold integers:
        // 1234.5 is sent as 12345000. A fixed-sum line sends 0 for both base and currency, which
        // keeps the three lists equally long.
        bases.append(percent && !base.isNull() ? std::llround(base.toDouble() * 10000) : 0);
        currencies.append(percent && !currency.isNull() ? currency.toInt() : 0);
    }
    QList<qint64> answers(count, accrualanswer::NotReached);
    // Without rows there is nothing to send, and answers[0] below would not exist.
    if (count == 0)
        return answers;
    const Value answer =
        m_session.rsCA->call(names::method::APN_AccListDoItList,
                             {IdPack::pack(lines), IdPack::pack(bases), IdPack::pack(currencies)});
    const std::optional<QList<qint64>> got =
        answer.kind() == Value::Kind::Bytes ? IdPack::unpackNumbers(answer.asBytes()) : std::nullopt;
    // A list of another length could not be matched to the rows, so it is treated like a refusal:
    // three rows then give Refused, NotReached, NotReached.
    if (got && got->size() == count)
        return *got;
    answers[0] = accrualanswer::Refused;
    return answers;
}

VisaRun ApnRunModel::visaAll(const QList<qint64>& ids, const BatchVisa::EditorVisa& inEditor,
                             const BatchVisa::GoOn& goOn, const BatchVisa::Progress& progress) {
    QVector<VisaOper> list;
    list.reserve(ids.size());
    // No id is filtered out here, so the caller leaves out the codes accrueAll() returns for rows
    // without an operation.
    for (qint64 id : ids)
        list.append({id, operkind::FinanceOpening, QString()});
    BatchVisa batch(m_session);
    batch.progress = progress;
    return batch.run(list, inEditor, goOn);
}

// Reads the cell by index and leaves the current record where it is. The column and row bounds are
// tested before valueAt(), so a row outside the visible ones gives false.
bool ApnRunModel::needsValue(const ClientDataSet& rows, int visibleRow, const QString& field) {
    const int rate = rows.fieldIndex(apnfield::Rate);
    return (field == apnfield::Base || field == apnfield::CurrencyName2) && rate >= 0 && visibleRow >= 0 &&
           visibleRow < rows.visibleRowCount() && !rows.valueAt(visibleRow, rate).isNull();
}
