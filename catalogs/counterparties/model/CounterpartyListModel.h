#pragma once

#include "platform/data/Value.h"

#include <QVector>

class DataModule;

namespace ravel {
class ClientDataSet;
}

/// The counterparties' list and the navigator without their windows: the list and its comments, the
/// deletion and the move into a group of the marked counterparties, the groups' tree and its edits, where a
/// counterparty or a representative stands (business, group).
class CounterpartyListModel {
public:
    explicit CounterpartyListModel(DataModule& session);

    /// Gives the list its counterparties ("dsCAgent") and their comments ("dsCAComment").
    void bindList(ravel::ClientDataSet& list, ravel::ClientDataSet& comments) const;
    /// Deletes the counterparties one by one; a refusal throws and leaves the rest.
    void remove(const QVector<ravel::Value>& ids) const;
    /// Moves the counterparties into the group (Null: out of every group); answers whether the server
    /// moved the last one.
    bool moveToGroup(const QVector<ravel::Value>& ids, const ravel::Value& group) const;

    /// Gives the tree its groups ("dsCAGroup").
    void bindGroups(ravel::ClientDataSet& groups) const;
    /// Adds a group; its id. Throws the refusal's text when the name is taken or the server refused.
    ravel::Value addGroup(const ravel::Value& business, const QString& name, bool showInRoot) const;
    /// Renames a group; throws as addGroup.
    void editGroup(const ravel::Value& business, int group, const QString& name, bool showInRoot) const;
    /// Deletes a group; throws when the server refused.
    void deleteGroup(int group) const;
    /// The group's name.
    QString groupName(const ravel::Value& group) const;

    /// Where a counterparty stands: its business, and its group in group.
    ravel::Value placeOfCounterparty(const ravel::Value& counterparty, ravel::Value& group) const;
    /// Where a representative stands: its business, and its group and counterparty.
    ravel::Value placeOfRepr(const ravel::Value& repr, ravel::Value& group, ravel::Value& counterparty) const;

private:
    DataModule& m_session;
};
