#pragma once

#include "platform/data/Value.h"

#include <QString>
#include <QVector>

class DataModule;

namespace ravel {
class ClientDataSet;
} // namespace ravel

/// The generation constants of a business: the list ("dsAPCnstItemGetList"), the save ("AP_CnstItemEdit"),
/// the deletion ("AP_CnstItemDel") and one constant's name and value ("AP_CnstGetProp").
class CnstItemModel {
public:
    explicit CnstItemModel(DataModule& session) : m_session(session) {}

    void bindList(ravel::ClientDataSet& list) const;
    void openList(ravel::ClientDataSet& list, qint64 business) const;
    /// Saves a constant (id -1 creates one); the stored id, or Null when the server refused it.
    ravel::Value save(const ravel::Value& id, const QString& name, double value, qint64 business) const;
    /// Deletes the constants in order; the number the server kept. An error of a call ends the deletions
    /// and reaches the caller.
    int remove(const QVector<ravel::Value>& ids) const;
    /// The name and value of a constant; false (both left) for one the user does not see.
    bool prop(qint64 id, QString& name, double& value) const;

private:
    DataModule& m_session;
};
