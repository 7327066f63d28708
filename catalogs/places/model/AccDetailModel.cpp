/*
 * Moves one account between an AccRecord and the server. An existing account is loaded first, then
 * groupName looks up its group with the business that load filled in, and save sends the whole
 * record back. The record is the only state passed between these steps; the model itself remembers
 * just whether the last save met a taken name.
 */
#include "catalogs/places/model/AccDetailModel.h"

#include "catalogs/places/model/PlaceKind.h"
#include "common/SaveAnswer.h"
#include "core/model/DataModule.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

bool AccDetailModel::load(AccRecord& record) const {
    // A new account has nothing stored, so the record keeps its defaults and no request is made.
    if (record.id.isNull() || record.id.toInt() == -1)
        return false;
    ClientDataSet rec;
    rec.setProvider(m_session.rsCA, PlaceKind::accounts().recordProvider);
    rec.setParam(QStringLiteral("CallType"), 1);
    rec.setParam(QStringLiteral("Id"), record.id);
    rec.open();
    if (rec.isEmpty())
        return false;
    auto text = [&](const char* f) { return rec.fieldByName(QLatin1String(f))->value().toString(); };
    auto flag = [&](const char* f) {
        const Value v = rec.fieldByName(QLatin1String(f))->value();
        // A Null flag in the stored record reads as false.
        return !v.isNull() && v.toBool();
    };
    record.name = text("Name");
    record.bank = text("Bank");
    record.prsnAccName = text("PrsnAccName");
    record.corrAccName = text("CorrAccName");
    record.inn = text("INN");
    record.bik = text("BIK");
    record.businessName = text("BusinessName");
    record.business = rec.fieldByName(PlaceKind::accounts().businessField)->value();
    record.disabled = flag("Disabled");
    record.needSend = flag("NeedSend");
    record.showInRoot = flag("ShowInRoot");
    record.group = rec.fieldByName(PlaceKind::accounts().groupField)->value();
    return true;
}

std::optional<QString> AccDetailModel::groupName(AccRecord& record, bool loaded) const {
    ClientDataSet groups;
    groups.setProvider(m_session.rsCA, PlaceKind::accounts().groupProvider);
    groups.setParam(QStringLiteral("@RETURN_VALUE"), Value());
    groups.setParam(QStringLiteral("@id_business"), record.business);
    groups.open();
    // A business without this group gives the same answer as a record without one, and the record
    // is left alone in both cases.
    if (record.group.isNull() || !groups.locate(QStringLiteral("id_Group"), record.group))
        return std::nullopt;
    if (loaded)
        record.group = groups.fieldByName(QStringLiteral("id_Group"))->value();
    return groups.fieldByName(QStringLiteral("Name"))->value().toString();
}

bool AccDetailModel::save(AccRecord& record) const {
    // Null, 0 and negative groups all go as -1, while a group such as 7 goes unchanged.
    const Value sentGroup = !record.group.isNull() && record.group.toInt() > 0 ? record.group : Value(-1);
    // The server method takes its arguments by position, so this order must not change. A Null
    // business goes as -1.
    QVector<Value> args{
        record.id,          record.name,
        record.bank,        record.business.isNull() ? Value(-1) : Value(record.business.toInt()),
        record.prsnAccName, record.corrAccName,
        record.inn,         record.bik,
        record.disabled,    record.needSend,
        sentGroup,          record.showInRoot};
    const Value answer = m_session.rsCA->call(PlaceKind::accounts().saveMethod, args);
    // Worked out anew from each answer, so a later successful save clears it.
    m_nameTaken = !answer.isNull() && answer.toInt() == saveanswer::NameTaken;
    // A refused save keeps the record as typed instead of handing back -1 as an id.
    if (answer.isNull() || answer.toInt() <= 0)
        return false;
    // Only a new account takes the answer as its id; an existing one keeps its own.
    if (record.id.isNull() || record.id.toInt() == -1)
        record.id = answer;
    return true;
}
