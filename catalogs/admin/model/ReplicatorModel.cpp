/*
 * Reads, checks, saves and deletes replicators through procedures on the session's main
 * connection. A detail form gets a ReplicatorRecord from load, passes it through check and hands
 * it to save. Deleting and saving share one server method, whose first argument picks the action:
 * 0 adds, 1 changes, 2 deletes.
 */
#include "catalogs/admin/model/ReplicatorModel.h"

#include "catalogs/admin/model/AdminMembers.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "core/model/ServerTrans.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"
#include "platform/data/NumberParser.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

ReplicatorModel::ReplicatorModel(DataModule& session) : m_session(session) {}

// The list is only bound here; opening it is left to the caller.
void ReplicatorModel::bindList(ClientDataSet& list) const {
    list.setProvider(m_session.rsCA, names::provider::dsReplicators);
    list.setParam(QStringLiteral("id_Business"), QStringLiteral("-1"));
}

bool ReplicatorModel::remove(const Value& id) const {
    QVector<Value> args{2, id};
    // Pads the call with Nulls to the eight arguments that save also sends.
    args.resize(8);
    return AdminAnswerDone(m_session.rsCA->call(names::method::SetReplicatorDetail, args));
}

ReplicatorRecord ReplicatorModel::load(const Value& id) const {
    ReplicatorRecord r;
    if (id.toInt() == -1)
        return r;
    ClientDataSet rec;
    rec.setProvider(m_session.rsCA, names::provider::dsGetReplicatorInfo);
    rec.setParam(QStringLiteral("Id"), id);
    rec.setParam(QStringLiteral("CallType"), 1);
    rec.open();
    // A missing field reads as Null instead of failing, so the record keeps blank values for it.
    auto value = [&rec](const char* name) {
        Field* f = rec.findField(QLatin1String(name));
        return f ? f->value() : Value();
    };
    r.name = value("Name").toString();
    r.shortName = value("ShortName").toString();
    r.login = value("Login").toString();
    // The period becomes text because the form edits it as typed; check and save parse it back.
    r.delPeriod = DisplayFormat::formatValue(value("DelPeriod"), QString());
    r.disabled = value("Disabled").toBool();
    r.exists = !rec.isEmpty();
    return r;
}

QVector<TLBItem> ReplicatorModel::businesses(const Value& id, int callType) const {
    return AdminMembers(*m_session.rsCA, names::provider::dsGetReplicatorInfo, id, callType,
                        QStringLiteral("Id_Business"));
}

ModelCheck ReplicatorModel::check(const ReplicatorRecord& r) {
    double period = 0;
    const NumberParser::Status read = NumberParser().readDouble(r.delPeriod, &period);
    if (read != NumberParser::Status::Number && read != NumberParser::Status::Empty)
        return ModelCheck::fail(QString(), NumberParser::message(read, r.delPeriod, DelPeriodCaption),
                                QStringLiteral("DelPeriod"));
    return ModelCheck::ok();
}

// Expects a record that passed check, because the parse status of the period is not looked at
// here.
Value ReplicatorModel::save(const Value& id, const ReplicatorRecord& r) const {
    double period = 0;
    NumberParser().readDouble(r.delPeriod, &period);
    const bool isNew = id.toInt() == -1;
    QVector<Value> args{isNew ? 0 : 1, id, r.name, r.shortName, r.login, r.password, period, r.disabled};
    ServerConnection& server = *m_session.rsCA;
    ServerTransGuard trans(&server);
    const Value answer = server.call(names::method::SetReplicatorDetail, args);
    // The businesses are sent under the id the server answered, as a new replicator's own id is
    // still -1. The second call is made only when the first succeeded, and either refusal returns
    // before Commit, so the guard ends the transaction without storing anything.
    if (!AdminAnswerDone(answer) ||
        !AdminAnswerDone(server.call(names::method::SetReplBusiness, {answer, r.businesses})))
        return Value();
    trans.Commit();
    return answer.toInt();
}
