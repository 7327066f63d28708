#pragma once

#include "platform/data/Value.h"

#include <QString>
#include <QStringList>

namespace ravel {
class ClientDataSet;
class SocketConnection;
} // namespace ravel

/// One server transaction of the counterparty and representative saves: begun on construction, rolled
/// back on destruction unless committed. Also the change-log helpers those saves use.
class CaServerTransaction {
public:
    explicit CaServerTransaction(ravel::SocketConnection* connection);
    ~CaServerTransaction();
    CaServerTransaction(const CaServerTransaction&) = delete;
    CaServerTransaction& operator=(const CaServerTransaction&) = delete;

    void commit();

    /// Posts, stamps keyField with keyValue on every row and sends the change log; false when the server
    /// refused or anything after the post failed. Without changes: true, nothing sent.
    static bool applyStamped(ravel::ClientDataSet& ds, const QString& keyField, const ravel::Value& keyValue);
    /// Adds "изменено " + caption (with ": old -> new" when showValues) when the trimmed texts differ.
    static void changeLine(const ravel::Value& oldValue, const ravel::Value& newValue, const QString& caption,
                           QStringList& list, bool showValues);
    /// changeLine with the old and new value of the current row, when the dataset has pending changes.
    static void logFieldChange(ravel::ClientDataSet& ds, const QString& field, const QString& caption,
                               QStringList& list, bool showValues);
    /// The display text of a value in a change line.
    static QString valueText(const ravel::Value& v, bool quoted);

private:
    ravel::SocketConnection* m_connection;
    bool m_open = false;
};
