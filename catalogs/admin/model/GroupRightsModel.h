#pragma once

#include "catalogs/admin/model/GroupRights.h"
#include "platform/data/ClientDataSet.h"

class DataModule;

/// The rights of one user group in one business as the rights dialog edits them: the functions not held
/// and held, moved between the two lists, and the permitted accounts and counterparties. The save sends
/// the held functions and the permits in one server transaction; a refusal puts both back as the user left
/// them, since the transaction forgets what it stored.
class GroupRightsModel {
public:
    explicit GroupRightsModel(DataModule& session);
    GroupRightsModel(const GroupRightsModel&) = delete;
    GroupRightsModel& operator=(const GroupRightsModel&) = delete;

    /// Reads the functions and, with permits, the permits; answers the objects the permits name.
    QVector<PermitObject> load(int group, int business, bool permits);

    ravel::ClientDataSet& available() { return m_available; }
    ravel::ClientDataSet& held() { return m_held; }
    ravel::ClientDataSet& permits() { return m_permits; }
    const ravel::ClientDataSet& available() const { return m_available; }
    const ravel::ClientDataSet& held() const { return m_held; }

    /// Moves the current function between the lists; a granted one is stamped with the group and business.
    void grant();
    void revoke();
    void grantAll();
    void revokeAll();
    bool canGrant() const;
    bool canRevoke() const;

    enum class Saved { Yes, FunctionsRefused, PermitsRefused };
    /// Sends the held functions and the permits matching the listed objects (accounts' and
    /// counterparties' lists) in one server transaction.
    Saved save(const QVector<QPair<int, qint64>>& accounts,
               const QVector<QPair<int, qint64>>& counterparties);

private:
    void move(ravel::ClientDataSet& from, ravel::ClientDataSet& to, bool granting);
    void syncPermits(const QVector<QPair<int, qint64>>& accounts,
                     const QVector<QPair<int, qint64>>& counterparties);

    DataModule& m_session;
    ravel::ClientDataSet m_available;
    ravel::ClientDataSet m_held;
    ravel::ClientDataSet m_permits;
    int m_group = -1;
    int m_business = -1;
    bool m_withPermits = false;
};
