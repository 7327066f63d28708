#pragma once

#include "catalogs/base/model/TNodeObj.h"
#include "platform/data/ClientDataSet.h"

#include <QList>
#include <memory>
#include <vector>

class DataModule;
class TBsnObj;

/// The groups of one object kind as the group trees read and write them, without the tree: the groups of
/// a business, the user's businesses, new, renamed and deleted groups and an object moved into a group.
/// The kinds are the server's: 0 accounts, 1 representatives, 2 manufactures, 3 warehouses.
class GroupTreeModel {
public:
    enum Kind { Accounts = 0, Representatives = 1, Manufactures = 2, Warehouses = 3 };

    GroupTreeModel(DataModule& session, int kind);
    /// The same over another provider of the kind's groups.
    GroupTreeModel(DataModule& session, int kind, const QString& provider);
    GroupTreeModel(const GroupTreeModel&) = delete;
    GroupTreeModel& operator=(const GroupTreeModel&) = delete;

    int kind() const { return m_kind; }
    /// The provider of the groups of a kind ("dsAccGroup", "dsReprGroup", "dsMNGroup", "dsWHGroup").
    static QString providerOf(int kind);

    /// The groups of the business in the provider's order; the group excluded (above 0) is marked so.
    std::vector<std::unique_ptr<TNodeObj>> readGroups(const ravel::Value& business, int excluded);
    /// The name of a group of the business; empty when it has none of that id.
    QString groupName(const ravel::Value& business, const ravel::Value& group);
    /// The user's businesses, for a tree of every business.
    void loadBusinesses(QList<TBsnObj*>& list) const;

    /// Adds a group (parent: the account kind's parent group); its id. Throws the refusal's text when the
    /// name is taken or the server refused.
    ravel::Value addGroup(int business, const QString& name, bool showInRoot,
                          const ravel::Value& parent) const;
    /// Renames a group; throws as addGroup.
    void editGroup(int business, int group, const QString& name, bool showInRoot,
                   const ravel::Value& parent) const;
    /// Deletes a group; throws when the server refused.
    void deleteGroup(int group) const;
    /// Moves an object into the group (Null: out of every group); the server's answer, 1 when moved.
    int moveToGroup(const ravel::Value& object, const ravel::Value& group) const;

private:
    /// The server's arguments: the parent follows for the account kind only.
    QVector<ravel::Value> groupArgs(std::initializer_list<ravel::Value> head,
                                    const ravel::Value& parent) const;
    void openGroups(const ravel::Value& business, bool withUser);

    DataModule& m_session;
    int m_kind;
    ravel::ClientDataSet m_groups;
};

inline const QString TxtGroupExists = QStringLiteral("Группа с таким название уже существует");
inline const QString TxtGroupSaveError = QStringLiteral("Ошибка при сохранении");
inline const QString TxtGroupDelError = QStringLiteral("Ошибка при удалении");
