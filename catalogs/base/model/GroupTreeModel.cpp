/*
 * Reads and changes the groups of one object kind through the session's rsCA connection. Reads go
 * through a single dataset, m_groups, which is reopened with the business as parameter, copied out
 * and closed again, so no read relies on rows left by an earlier one. Changes are direct server
 * calls that carry the kind first; adding and renaming ask the server to check the name
 * beforehand, and refusals become Error exceptions.
 */
#include "catalogs/base/model/GroupTreeModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

// Can call providerOf before the object is built because that method is static.
GroupTreeModel::GroupTreeModel(DataModule& session, int kind)
    : GroupTreeModel(session, kind, providerOf(kind)) {}

// Keeps a reference to the session, which therefore has to outlive the model.
GroupTreeModel::GroupTreeModel(DataModule& session, int kind, const QString& provider)
    : m_session(session), m_kind(kind) {
    m_groups.setProvider(session.rsCA, provider);
}

QString GroupTreeModel::providerOf(int kind) {
    switch (kind) {
    case Accounts:
        return names::provider::dsAccGroup;
    case Representatives:
        return names::provider::dsReprGroup;
    case Manufactures:
        return names::provider::dsMNGroup;
    // Takes Warehouses and also any number outside the enum.
    default:
        return names::provider::dsWHGroup;
    }
}

void GroupTreeModel::openGroups(const Value& business, bool withUser) {
    // Closed first, so that open() runs again with the new parameters instead of keeping the rows
    // of the previous business.
    m_groups.close();
    m_groups.setParam(QStringLiteral("@RETURN_VALUE"), Value());
    m_groups.setParam(QStringLiteral("@id_business"), business);
    if (withUser)
        m_groups.setParam(QStringLiteral("@id_User"), m_session.id_User);
    m_groups.open();
}

// Copies the rows into nodes that the caller owns. If a field read throws, the dataset stays open,
// and the next openGroups closes it.
std::vector<std::unique_ptr<TNodeObj>> GroupTreeModel::readGroups(const Value& business, int excluded) {
    openGroups(business, m_kind == Accounts);
    std::vector<std::unique_ptr<TNodeObj>> nodes;
    Field* fId = m_groups.fieldByName(QStringLiteral("id_Group"));
    Field* fName = m_groups.fieldByName(QStringLiteral("Name"));
    Field* fCnt = m_groups.fieldByName(QStringLiteral("Cnt"));
    // findField answers nullptr for a missing field, so providers without ShowInRoot still work
    // and leave the node's default of false.
    Field* fRoot = m_groups.findField(QStringLiteral("ShowInRoot"));
    // Stays nullptr for the other kinds, which also switches off the exclusion mark below.
    Field* fParent = m_kind == Accounts ? m_groups.findField(QStringLiteral("PID")) : nullptr;
    for (m_groups.first(); !m_groups.eof(); m_groups.next()) {
        auto n = std::make_unique<TNodeObj>();
        n->id = static_cast<int>(fId->value().toInt());
        n->name = fName->value().toString();
        // A Null count is shown as 0.
        n->count = fCnt->value().isNull() ? 0 : static_cast<int>(fCnt->value().toInt());
        n->business = business;
        if (fRoot)
            n->showInRoot = fRoot->value().isNull() ? false : fRoot->value().toBool();
        if (fParent) {
            n->parentId = fParent->value();
            // With excluded 7 only the group with id 7 is marked; a value such as -1 marks none.
            n->excluded = excluded > 0 && n->id == excluded;
        }
        nodes.push_back(std::move(n));
    }
    m_groups.close();
    return nodes;
}

QString GroupTreeModel::groupName(const Value& business, const Value& group) {
    openGroups(business, false);
    // The name is copied before the dataset closes, since the field's value belongs to the located
    // row.
    const QString name = m_groups.locate(QStringLiteral("id_Group"), group)
                             ? m_groups.fieldByName(QStringLiteral("Name"))->value().toString()
                             : QString();
    m_groups.close();
    return name;
}

void GroupTreeModel::loadBusinesses(QList<TBsnObj*>& list) const {
    m_session.LoadBusinesses(list, m_session.id_User, Value());
}

// Builds the positional argument list: accounts send five values, as in {0, business, name, Null,
// parent}, the other kinds only the first four.
QVector<Value> GroupTreeModel::groupArgs(std::initializer_list<Value> head, const Value& parent) const {
    QVector<Value> args(head);
    if (m_kind == Accounts)
        args.append(parent);
    return args;
}

Value GroupTreeModel::addGroup(int business, const QString& name, bool showInRoot,
                               const Value& parent) const {
    // Null stands where editGroup passes the group's id, as a new group has none yet.
    QVector<Value> check = groupArgs({m_kind, business, name, Value()}, parent);
    if (m_session.rsCA->call(names::method::xxx_Group_Check_v2, check).toInt() == -1)
        throw Error(TxtGroupExists);
    QVector<Value> add = groupArgs({m_kind, business, name, showInRoot}, parent);
    const Value id = m_session.rsCA->call(names::method::xxx_Group_Add_v2, add);
    // Passing the check does not settle the matter: the add itself can still answer Null or -1,
    // and both count as refusal.
    if (id.isNull() || id.toInt() == -1)
        throw Error(TxtGroupSaveError);
    return id;
}

void GroupTreeModel::editGroup(int business, int group, const QString& name, bool showInRoot,
                               const Value& parent) const {
    // The group's own id goes along, so the check knows which group is being renamed.
    QVector<Value> check = groupArgs({m_kind, business, name, group}, parent);
    if (m_session.rsCA->call(names::method::xxx_Group_Check_v2, check).toInt() == -1)
        throw Error(TxtGroupExists);
    // The second argument is the group here, while the check takes the business in that place.
    QVector<Value> edit = groupArgs({m_kind, group, name, showInRoot}, parent);
    if (m_session.rsCA->call(names::method::xxx_Group_Edit_v2, edit).toInt() == -1)
        throw Error(TxtGroupSaveError);
}

void GroupTreeModel::deleteGroup(int group) const {
    if (m_session.rsCA->call(names::method::xxx_Group_Del_v2, {m_kind, group}).toInt() == -1)
        throw Error(TxtGroupDelError);
}

// Unlike the other changes this one does not throw; the caller has to look at the answer.
int GroupTreeModel::moveToGroup(const Value& object, const Value& group) const {
    return static_cast<int>(m_session.rsCA->call(names::method::xxx_SetGrp, {m_kind, object, group}).toInt());
}
