/*
 * Reads and writes user groups for their windows over the session's connection rsCA. Deletion and
 * saving share SetGroupDetail, with the first argument choosing the operation, and judge its
 * answer by AdminAnswerDone. Rights and permits are passed on to the functions shared with the
 * rights model.
 */
#include "catalogs/admin/model/GroupModel.h"

#include "catalogs/admin/model/AdminMembers.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

GroupModel::GroupModel(DataModule& session) : m_session(session) {}

void GroupModel::bindList(ClientDataSet& list) const {
    list.setProvider(m_session.rsCA, names::provider::dsGroups);
}

bool GroupModel::remove(const Value& id) const {
    // Call type 2 deletes; the name is not needed and goes as Null.
    return AdminAnswerDone(m_session.rsCA->call(names::method::SetGroupDetail, {2, id, Value(), true}));
}

GroupRecord GroupModel::load(const Value& id) const {
    GroupRecord r;
    // A new group gets the default record without a server call.
    if (id.toInt() == -1)
        return r;
    ClientDataSet rec;
    rec.setProvider(m_session.rsCA, names::provider::dsGetGroup);
    rec.setParam(QStringLiteral("Id"), id);
    rec.setParam(QStringLiteral("CallType"), 1);
    rec.open();
    if (!rec.isEmpty()) {
        r.name = rec.fieldByName(QStringLiteral("Name"))->value().toString();
        r.disabled = rec.fieldByName(QStringLiteral("Disabled"))->value().toBool();
    }
    return r;
}

void GroupModel::openBusinesses(ClientDataSet& businesses) const {
    // The caller's data set may still be open from an earlier call, so it is closed before being
    // bound and opened again.
    businesses.close();
    businesses.setProvider(m_session.rsCA, names::provider::dsBsnByFunc);
    businesses.setParam(QStringLiteral("@id_User"), Value());
    businesses.setParam(QStringLiteral("@UID"), Value());
    businesses.open();
}

void GroupModel::openRights(ClientDataSet& rights, int group, const Value& business) const {
    OpenGroupRights(*m_session.rsCA, rights, group, business, 1);
}

QVector<PermitObject> GroupModel::openPermits(ClientDataSet& permits, int group,
                                              const Value& business) const {
    return LoadPermits(*m_session.rsCA, permits, group, business);
}

Value GroupModel::save(const Value& id, const GroupRecord& r) const {
    const bool isNew = id.toInt() == -1;
    const Value answer =
        m_session.rsCA->call(names::method::SetGroupDetail, {isNew ? 0 : 1, id, r.name, r.disabled});
    // An answer of 7 gives id 7, and 0 still counts as done; Null or -1 gives Null.
    return AdminAnswerDone(answer) ? Value(answer.toInt()) : Value();
}
