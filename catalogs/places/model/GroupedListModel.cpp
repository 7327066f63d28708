/*
 * Serves the grouped lists of all place kinds, taking provider and method names from the PlaceKind
 * it was given. A list is bound once and then opened with a business and a group; locate answers
 * where an object belongs, so that a caller can open the right list. The bulk operations make one
 * server call per object and count the refusals.
 */
#include "catalogs/places/model/GroupedListModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

void GroupedListModel::bind(ClientDataSet& list) const {
    list.setProvider(m_session.rsCA, m_kind.listProvider);
}

void GroupedListModel::open(ClientDataSet& list, const Value& business, const Value& group) const {
    list.setParam(QStringLiteral("@RETURN_VALUE"), Value());
    list.setParam(QStringLiteral("@ID_Business"), business);
    list.setParam(QStringLiteral("@id_Group"), group);
    // Only kinds with listWithUser set send this parameter to their list provider.
    if (m_kind.listWithUser)
        list.setParam(QStringLiteral("@id_User"), m_session.id_User);
    list.open();
}

bool GroupedListModel::locate(const Value& object, Value& business, Value& group) const {
    QVector<Value> args{object, Value(), Value()};
    // The call writes business and group back into args. The caller's variables are assigned only
    // after the answer 1, so a failed lookup leaves them as they were.
    if (m_session.rsCA->call(m_kind.lookupMethod, args).toInt() != 1)
        return false;
    business = args[1].isNull() ? Value(-1) : Value(args[1].toInt());
    group = args[2];
    return true;
}

int GroupedListModel::remove(const QVector<Value>& ids) const {
    int refused = 0;
    for (const Value& id : ids) {
        const Value answer = m_session.rsCA->call(m_kind.deleteMethod, {id});
        // A refusal does not stop the loop: answers 1, 0, 1 for three ids delete two objects and
        // return 1.
        if (answer.isNull() || answer.toInt() != 1)
            ++refused;
    }
    return refused;
}

int GroupedListModel::regroup(const QVector<Value>& ids, const Value& chosenGroup) const {
    // "Без группы" goes as Null, as a drop onto that node sends it.
    const Value sent = !chosenGroup.isNull() && chosenGroup.toInt() > 0 ? chosenGroup : Value();
    int refused = 0;
    for (const Value& id : ids) {
        if (m_session.rsCA->call(names::method::xxx_SetGrp, {m_kind.groupKind, id, sent}).toInt() != 1)
            ++refused;
    }
    return refused;
}
