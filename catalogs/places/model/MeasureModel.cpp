/*
 * Reads, saves and deletes measures and opens the two lists that show them. Each list is first
 * bound to its provider and then opened with its parameters, which can be repeated for another
 * business. Adding, editing and deleting share one server method and differ in the call type sent
 * first. A successful save makes a second call that ties the measure to its business, using the id
 * from the first.
 */
#include "catalogs/places/model/MeasureModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

namespace {

// The call types of "SetMeasureDetail".
constexpr int MeasureAdd = 0;
constexpr int MeasureEdit = 1;
constexpr int MeasureDelete = 2;

} // namespace

void MeasureModel::bindList(ClientDataSet& list) const {
    list.setProvider(m_session.rsCA, names::provider::dsMeasures);
}

void MeasureModel::openList(ClientDataSet& list, const Value& business, int base) const {
    // A text parameter holding the number, as the provider declares it.
    list.setParam(QStringLiteral("id_Business"), business.toString());
    list.setParam(QStringLiteral("id_Base"), base);
    list.open();
}

void MeasureModel::bindChoice(ClientDataSet& list) const {
    list.setProvider(m_session.rsCA, names::provider::dsMeasureGetList);
}

void MeasureModel::openChoice(ClientDataSet& list, int business) const {
    list.setParam(QStringLiteral("@RETURN_VALUE"), Value());
    // This provider gets the business as a number, unlike openList, which sends it as text.
    list.setParam(QStringLiteral("@id_Business"), business);
    list.open();
}

bool MeasureModel::load(MeasureRecord& record) const {
    // A new measure has nothing stored, so the record keeps the values the opener gave it.
    if (record.id.isNull() || record.id.toInt() == -1)
        return false;
    ClientDataSet rec;
    rec.setProvider(m_session.rsCA, names::provider::dsGetMeasure);
    rec.setParam(QStringLiteral("Id"), record.id);
    rec.setParam(QStringLiteral("CallType"), 1);
    rec.open();
    if (rec.isEmpty())
        return false;
    auto value = [&](const char* f) { return rec.fieldByName(QLatin1String(f))->value(); };
    record.name = value("Name").toString();
    record.shortName = value("ShortName").toString();
    record.baseName = value("BaseName").toString();
    record.baseMeasure = value("id_BaseMeasure");
    // A missing coefficient becomes 1, which leaves a quantity unchanged when multiplied, rather
    // than 0.
    record.koef = value("Koef").isNull() ? 1.0 : value("Koef").toDouble();
    record.disabled = !value("Disabled").isNull() && value("Disabled").toBool();
    record.okei = value("OKEI").toString();
    const Value bsn = value("id_Business");
    // Null and 0 both mean that no business is stored; the record then keeps the one it came with.
    if (!bsn.isNull() && bsn.toInt() != 0)
        record.business = bsn;
    return true;
}

bool MeasureModel::save(MeasureRecord& record) const {
    // Decided from the id before the call, since a successful save replaces that id further down.
    const bool adding = record.id.isNull() || record.id.toInt() == -1;
    // The arguments go by position; remove fills the same nine places, so a change here has to be
    // made there too.
    QVector<Value> args{adding ? MeasureAdd : MeasureEdit,
                        record.id,
                        record.name,
                        record.shortName,
                        record.baseMeasure,
                        record.business,
                        record.koef,
                        record.disabled,
                        record.okei};
    const Value answer = m_session.rsCA->call(names::method::SetMeasureDetail, args);
    // A refused save ties nothing to a business.
    if (answer.isNull() || answer.toInt() <= 0)
        return false;
    // The method takes a list of ids as text, each followed by a comma. Business 5 gives "5,", a
    // Null business gives "-1,".
    const QString businesses =
        QString::number(record.business.isNull() ? -1 : record.business.toInt()) + QLatin1Char(',');
    QVector<Value> link{answer, businesses};
    m_session.rsCA->call(names::method::SetMeasureBusiness, link);
    // For an edited measure too, the id becomes the one the server answered with.
    record.id = answer;
    return true;
}

bool MeasureModel::remove(const Value& id) const {
    // Deleting needs only the call type and the id; the seven Nulls fill the remaining places of
    // the shared argument list.
    QVector<Value> args{MeasureDelete, id, Value(), Value(), Value(), Value(), Value(), Value(), Value()};
    const Value answer = m_session.rsCA->call(names::method::SetMeasureDetail, args);
    return !answer.isNull() && answer.toInt() > 0;
}
