#pragma once

#include "platform/data/Value.h"

#include <QVector>

class DataModule;

namespace ravel {
class ClientDataSet;
} // namespace ravel

/// The conditions of a business ("dsAPList") and the templates of a condition ("dsAPOIList"), their
/// deletions with every answer read, and the order of the templates ("APOperSort") in one transaction.
class ApListModel {
public:
    explicit ApListModel(DataModule& session) : m_session(session) {}

    void bindConditions(ravel::ClientDataSet& list) const;
    void openConditions(ravel::ClientDataSet& list, qint64 business) const;
    void bindTemplates(ravel::ClientDataSet& list) const;
    void openTemplates(ravel::ClientDataSet& list, qint64 condition) const;

    /// Deletes in order; the number the server refused. An error of a call ends the deletions and
    /// reaches the caller.
    int removeConditions(const QVector<ravel::Value>& ids) const;
    int removeTemplates(const QVector<ravel::Value>& ids) const;
    /// Stores the templates' order as positions 0, 1, 2 ... in one request; false when the server refused
    /// a position (nothing stored then). A lost connection raises.
    bool storeOrder(const QVector<ravel::Value>& ids) const;

private:
    int remove(const QString& method, const QVector<ravel::Value>& ids) const;

    DataModule& m_session;
};
