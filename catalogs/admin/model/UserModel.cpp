/*
 * Reads, saves and deletes users through the session's main connection. The record that load reads
 * stays open in m_record, and value, text and flag answer from it until the next load. Deleting
 * and saving use one server method with twenty arguments, the first being the action: 0 adds, 1
 * changes, 2 deletes.
 */
#include "catalogs/admin/model/UserModel.h"

#include "catalogs/admin/model/AdminMembers.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "core/model/ServerTrans.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

UserModel::UserModel(DataModule& session) : m_session(session) {}

void UserModel::bindList(ClientDataSet& list) const {
    list.setProvider(m_session.rsCA, names::provider::dsUsers);
    list.setParam(QStringLiteral("CallType"), 1);
    list.setParam(QStringLiteral("Id_Group"), -1);
}

bool UserModel::remove(const Value& id) const {
    QVector<Value> args{2, id};
    // Nulls fill the call up to 17 arguments and the three flags make it 20, the same count as in
    // save.
    args.resize(17);
    args += {true, true, true};
    return AdminAnswerDone(m_session.rsCA->call(names::method::SetUserDetail_2, args));
}

void UserModel::load(const Value& id) {
    // Closing first means that for a new user the getters find no active record and answer with
    // blanks, not with the user read before.
    m_record.close();
    if (id.toInt() == -1)
        return;
    m_record.setProvider(m_session.rsCA, names::provider::dsGetUser);
    m_record.setParam(QStringLiteral("Id"), id);
    m_record.setParam(QStringLiteral("CallType"), 1);
    m_record.open();
}

Value UserModel::value(const QString& field) const {
    const Field* f = m_record.active() ? m_record.findField(field) : nullptr;
    return f ? f->value() : Value();
}

QString UserModel::text(const QString& field) const {
    const Field* f = m_record.active() ? m_record.findField(field) : nullptr;
    return f ? f->value().toString() : QString();
}

bool UserModel::flag(const QString& field) const {
    const Field* f = m_record.active() ? m_record.findField(field) : nullptr;
    return f && f->value().toBool();
}

QVector<TLBItem> UserModel::groups(const Value& id, int callType) const {
    return AdminMembers(*m_session.rsCA, names::provider::dsGetUser, id, callType,
                        QStringLiteral("Id_Group"));
}

Value UserModel::save(const Value& id, const QVector<Value>& shown, const QString& password) {
    const bool isNew = id.toInt() == -1;
    QVector<Value> args{isNew ? 0 : 1, id};
    // The password goes between the fourth and fifth form values: 2 + 4 + 1 + 13 makes 20
    // arguments. The caller has to give 18 values, with the group ids last at index 17.
    args += shown.mid(0, 4);
    args.append(password);
    args += shown.mid(4, 13);
    ServerConnection& server = *m_session.rsCA;
    ServerTransGuard trans(&server);
    const Value answer = server.call(names::method::SetUserDetail_2, args);
    // The groups are sent under the id the server answered, since a new user's own is -1. A
    // refusal of either call returns before Commit, so neither part is stored.
    if (!AdminAnswerDone(answer) ||
        !AdminAnswerDone(server.call(names::method::SetUserGroups, {answer, shown.value(17)})))
        return Value();
    trans.Commit();
    return answer.toInt();
}
