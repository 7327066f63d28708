/*
 * Sends list and group operations for counterparties to the server through the session's rsCA
 * connection. The class keeps no data of its own beyond the session reference, so its methods can
 * be called in any order. Group edits turn a -1 answer into a ravel::Error.
 */
#include "catalogs/counterparties/model/CounterpartyListModel.h"

#include "catalogs/base/model/CaTexts.h"
#include "catalogs/counterparties/model/CaPropData.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Error.h"
#include "platform/net/ServerConnection.h"

using ravel::Value;
namespace names = ravel::names;

CounterpartyListModel::CounterpartyListModel(DataModule& session) : m_session(session) {}

void CounterpartyListModel::bindList(ravel::ClientDataSet& list, ravel::ClientDataSet& comments) const {
    list.setProvider(m_session.rsCA, names::provider::dsCAgent);
    comments.setProvider(m_session.rsCA, names::provider::dsCAComment);
}

void CounterpartyListModel::remove(const QVector<Value>& ids) const {
    CaForm::callForEach(*m_session.rsCA, names::method::CA_ContrAgentDel, ids);
}

// The answer is overwritten on each pass, so a call that does not answer 1 does not stop the loop.
// With no ids no call is made and the result is false.
bool CounterpartyListModel::moveToGroup(const QVector<Value>& ids, const Value& group) const {
    bool moved = false;
    for (const Value& ca : ids) {
        QVector<Value> args{ca, group};
        moved = m_session.rsCA->call(names::method::ContrAgentSetGrp, args).toInt() == 1;
    }
    return moved;
}

void CounterpartyListModel::bindGroups(ravel::ClientDataSet& groups) const {
    groups.setProvider(m_session.rsCA, names::provider::dsCAGroup);
}

// The name check goes first, so a taken name throws before CAGroup_Add is called. The -1 in the
// check stands where editGroup passes the id of an existing group.
Value CounterpartyListModel::addGroup(const Value& business, const QString& name, bool showInRoot) const {
    QVector<Value> check{business, name, -1};
    if (m_session.rsCA->call(names::method::UN_Check_CAGroup, check).toInt() == -1)
        throw ravel::Error(CaTexts::TxtGroupExists);
    QVector<Value> add{business, name, showInRoot};
    const Value id = m_session.rsCA->call(names::method::CAGroup_Add, add);
    if (id.toInt() == -1)
        throw ravel::Error(CaTexts::TxtSaveError);
    return id;
}

void CounterpartyListModel::editGroup(const Value& business, int group, const QString& name,
                                      bool showInRoot) const {
    // The group's own id goes with the check, so the server can tell this group from another one
    // that bears the name.
    QVector<Value> check{business, name, group};
    if (m_session.rsCA->call(names::method::UN_Check_CAGroup, check).toInt() == -1)
        throw ravel::Error(CaTexts::TxtGroupExists);
    QVector<Value> edit{group, name, showInRoot};
    if (m_session.rsCA->call(names::method::CAGroup_Edit, edit).toInt() == -1)
        throw ravel::Error(CaTexts::TxtSaveError);
}

void CounterpartyListModel::deleteGroup(int group) const {
    if (m_session.rsCA->call(names::method::CAGroup_Del, {group}).toInt() == -1)
        throw ravel::Error(CaTexts::TxtDeleteError);
}

QString CounterpartyListModel::groupName(const Value& group) const {
    QVector<Value> args{group};
    return m_session.rsCA->call(names::method::CA_CAGroupGetProp, args).toString();
}

Value CounterpartyListModel::placeOfCounterparty(const Value& counterparty, Value& group) const {
    // The Null slots are filled by the call. The group is read back from slot 2, while the
    // business is the call's return value.
    QVector<Value> args{counterparty, Value(), Value()};
    const Value bsn = m_session.rsCA->call(names::method::UNSel_CABsn, args);
    group = args[2];
    return bsn;
}

Value CounterpartyListModel::placeOfRepr(const Value& repr, Value& group, Value& counterparty) const {
    // One slot longer than in placeOfCounterparty: the group is again in slot 2 and the
    // counterparty in slot 3.
    QVector<Value> args{repr, Value(), Value(), Value()};
    const Value bsn = m_session.rsCA->call(names::method::UNSel_ReprBsn, args);
    group = args[2];
    counterparty = args[3];
    return bsn;
}
