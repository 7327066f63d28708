#pragma once

#include "platform/data/DataPacket.h"
#include "platform/data/Value.h"
#include "platform/net/ServerConnection.h"

#include <QString>
#include <QVector>
#include <initializer_list>
#include <optional>

class ServerTransBatch;
namespace ravel {
class ClientDataSet;
} // namespace ravel

// The server calls the condition and template models load and save the same way.

/// Calls a method that answers the id of the row it made; raises the save failure when it answers none.
qint64 ApCallForNewId(ravel::ServerConnection* c, const QString& method, QVector<ravel::Value>& args);
/// Raises the error a batch stopped on, the save failure when the server gave no text.
[[noreturn]] void ApThrowBatchError(const ServerTransBatch& batch);
/// Sends the read of a provider's rows for the id under param without waiting (ApOpenRecord takes it).
void ApAskRecord(ravel::ClientDataSet& rows, ravel::ServerConnection* c, const QString& provider,
                 const QString& param, const ravel::Value& id);
/// Opens a provider's rows for the id under param; raises the load failure of what when there are none.
void ApOpenRecord(ravel::ClientDataSet& rows, ravel::ServerConnection* c, const QString& provider,
                  const QString& param, const ravel::Value& id, const QString& what);

/// The rows of one record read straight from its packet, for a model that only picks values out of them: no
/// dataset, its fields and views are made. ask() sends the read ahead (take() waits for it), take() reads it;
/// an answer never taken is dropped. A value is the one a dataset's field would give (the cell as its field's
/// type holds it).
class ApRecordRead {
public:
    ApRecordRead(ravel::ServerConnection* c, QString provider, const QString& param, const ravel::Value& id);
    ~ApRecordRead();
    ApRecordRead(const ApRecordRead&) = delete;
    ApRecordRead& operator=(const ApRecordRead&) = delete;

    /// Reads them all as one request on the first one's connection, in one state of the data; take() then
    /// gives each its rows, or raises the error its read was refused with.
    static void readTogether(std::initializer_list<ApRecordRead*> reads);
    void ask();
    /// Raises the load failure of what when the record has no rows (what empty: any number of rows is fine).
    void take(const QString& what = {});
    qsizetype rows() const { return m_packet.rows.size(); }
    /// The field's column; raises the dataset's error for a field the provider did not send.
    int column(QLatin1String name) const;
    ravel::Value value(qsizetype row, int column) const;
    ravel::Value value(qsizetype row, QLatin1String name) const { return value(row, column(name)); }

private:
    ravel::ServerConnection* m_connection;
    QString m_provider;
    ravel::Params m_params;
    quint64 m_ticket = 0;
    bool m_read = false; // read together, for take() to give
    std::optional<ravel::ServerError> m_refusal;
    ravel::DataPacket m_packet;
};
