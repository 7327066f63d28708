#pragma once

#include "catalogs/admin/model/GroupRights.h"

class DataModule;

/// A user group as its detail form shows it.
struct GroupRecord {
    QString name;
    bool disabled = false;
};

/// The user groups without their windows: the list, the deletion, the record of the detail form and, per
/// business, the functions the group holds and the objects it is permitted.
class GroupModel {
public:
    explicit GroupModel(DataModule& session);

    /// Gives the list every group ("dsGroups").
    void bindList(ravel::ClientDataSet& list) const;
    /// Deletes the group; false when the server kept it.
    bool remove(const ravel::Value& id) const;

    /// Reads the group's record; an empty one for a new group (-1).
    GroupRecord load(const ravel::Value& id) const;
    /// Opens every business in businesses.
    void openBusinesses(ravel::ClientDataSet& businesses) const;
    /// Opens the functions the group holds in the business.
    void openRights(ravel::ClientDataSet& rights, int group, const ravel::Value& business) const;
    /// Opens the group's permits in the business; answers the objects they name.
    QVector<PermitObject> openPermits(ravel::ClientDataSet& permits, int group,
                                      const ravel::Value& business) const;
    /// Saves the record (id -1: a new group); the group's id, or Null when the server refused it.
    ravel::Value save(const ravel::Value& id, const GroupRecord& record) const;

private:
    DataModule& m_session;
};
