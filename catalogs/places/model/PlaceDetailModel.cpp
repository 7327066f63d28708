/*
 * Moves one warehouse or manufacture between a PlaceRecord and the server, with the kind supplying
 * each provider, field and method name that differs between the two. A form loads the record, asks
 * for the groups of its business to fill the choice, and saves the record as a whole. Between
 * calls the model remembers only whether the last save met a taken name.
 */
#include "catalogs/places/model/PlaceDetailModel.h"

#include "common/SaveAnswer.h"
#include "core/model/DataModule.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

namespace {

// A Null flag reads as false, so the record's default of true for needSend does not survive a
// load.
bool placeFlag(ClientDataSet& rec, const char* field) {
    const Value v = rec.fieldByName(QLatin1String(field))->value();
    return !v.isNull() && v.toBool();
}

} // namespace

bool PlaceDetailModel::load(PlaceRecord& record) const {
    // Null and all negative ids count as unsaved here, while 0 is still asked of the server.
    if (record.id.isNull() || record.id.toInt() <= -1)
        return false;
    ClientDataSet rec;
    rec.setProvider(m_session.rsCA, m_kind.recordProvider);
    rec.setParam(QStringLiteral("Id"), record.id);
    rec.open();
    if (rec.isEmpty())
        return false;
    auto value = [&](const QString& f) { return rec.fieldByName(f)->value(); };
    record.name = value(QStringLiteral("Name")).toString();
    // An empty address gives one empty line.
    record.addr = value(QStringLiteral("Addr")).toString();
    record.businessName = value(QStringLiteral("BusinessName")).toString();
    // The field name comes from the kind because the two providers spell it differently,
    // "id_Business" and "Id_Business".
    record.business = value(m_kind.businessField);
    record.disabled = placeFlag(rec, "Disabled");
    record.needSend = placeFlag(rec, "NeedSend");
    record.showInRoot = placeFlag(rec, "ShowInRoot");
    record.group = value(m_kind.groupField);
    return true;
}

QVector<PlaceGroup> PlaceDetailModel::groups(const Value& business) const {
    ClientDataSet groups;
    groups.setProvider(m_session.rsCA, m_kind.groupProvider);
    groups.setParam(QStringLiteral("@RETURN_VALUE"), Value());
    groups.setParam(QStringLiteral("@id_business"), business);
    groups.open();
    QVector<PlaceGroup> out;
    // A business without groups gives an empty vector. The entry for no group is not added here.
    for (groups.first(); !groups.eof(); groups.next())
        out.append({groups.fieldByName(QStringLiteral("id_Group"))->value().toInt(),
                    groups.fieldByName(QStringLiteral("Name"))->value().toString()});
    return out;
}

bool PlaceDetailModel::save(PlaceRecord& record) const {
    // The order is that of the server method's parameters. Business and group go exactly as the
    // record holds them, so a Null group stays Null.
    QVector<Value> args{record.id,       record.name,     record.business, record.addr,
                        record.disabled, record.needSend, record.group,    record.showInRoot};
    const Value answer = m_session.rsCA->call(m_kind.saveMethod, args);
    // Worked out anew on each save, so the mark never outlives the next answer.
    m_nameTaken = !answer.isNull() && answer.toInt() == saveanswer::NameTaken;
    // A refused save keeps the record as typed instead of handing back -1 as an id.
    if (answer.isNull() || answer.toInt() <= 0)
        return false;
    // Taken for new and existing records alike, so the form can go on with the stored id.
    record.id = answer;
    return true;
}
