#pragma once

#include "core/model/ModelCheck.h"
#include "core/model/TLBItem.h"
#include "platform/data/Value.h"

#include <QString>
#include <QVector>

class DataModule;

namespace ravel {
class ClientDataSet;
}

/// A replicator as its detail form shows it; the password is sent only when typed.
struct ReplicatorRecord {
    QString name;
    QString shortName;
    QString login;
    QString password;
    QString delPeriod; // days, as typed
    bool disabled = false;
    QString businesses;  // the id text of the chosen businesses
    bool exists = false; // the server knew the record
};

/// The replicators without their windows: the list, the deletion, the record of the detail form with its
/// businesses. A save writes the replicator and its businesses in one server transaction, so a refused list
/// leaves no half-saved replicator behind.
class ReplicatorModel {
public:
    explicit ReplicatorModel(DataModule& session);

    /// The period field as a refusal names it.
    static inline const QString DelPeriodCaption = QStringLiteral("Период очистки базы");

    /// Gives the list the replicators of every business ("dsReplicators").
    void bindList(ravel::ClientDataSet& list) const;
    /// Deletes the replicator; false when the server kept it.
    bool remove(const ravel::Value& id) const;

    /// Reads the record; an empty one for a new replicator (-1).
    ReplicatorRecord load(const ravel::Value& id) const;
    /// The replicator's businesses (call type 2) or every business (3).
    QVector<TLBItem> businesses(const ravel::Value& id, int callType) const;
    /// The cleaning period must be a number or blank (field "DelPeriod").
    static ModelCheck check(const ReplicatorRecord& record);
    /// Saves the record (id -1: a new replicator); its id, or Null (nothing stored) when the server refused
    /// the replicator or its businesses.
    ravel::Value save(const ravel::Value& id, const ReplicatorRecord& record) const;

private:
    DataModule& m_session;
};
