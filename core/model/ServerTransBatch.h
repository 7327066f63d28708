#pragma once

#include "platform/net/Protocol.h"

#include <QString>
#include <QVector>
#include <vector>

namespace ravel {
class ClientDataSet;
class ServerConnection;
} // namespace ravel

/// A server transaction sent as one request: "BeginTruns", the queued calls and change packets in their
/// order, "CommitTrans". The server stops at the first that fails and rolls back what the request began,
/// so nothing of it stays written and no rollback is owed; a transaction already open around it (an outer
/// ServerTransGuard) stays open for its owner to end. One round trip instead of one per step.
class ServerTransBatch {
public:
    /// Item numbers of the begin and the commit, beside those Call and Apply give.
    static constexpr int Begin = -1;
    static constexpr int End = -2;
    static constexpr int None = -3;

    explicit ServerTransBatch(ravel::ServerConnection* connection);
    ServerTransBatch(const ServerTransBatch&) = delete;
    ServerTransBatch& operator=(const ServerTransBatch&) = delete;

    /// Queues a method call; an answer other than expect (numbers compared by value; unassigned: any answer
    /// goes) stops the batch. Answers the item's number.
    int Call(const QString& method, QVector<ravel::Value> args,
             const ravel::Value& expect = ravel::Value::unassigned());
    /// Queues the method called once per row of arguments (all of one width; none raises), as one item:
    /// the first row that fails or answers other than expect stops the batch (StoppedRow says which).
    /// Answers the item's number.
    int CallRows(const QString& method, QVector<ravel::Row> rows,
                 const ravel::Value& expect = ravel::Value::unassigned());
    /// Queues the dataset's change log as ApplyDataSet sends it: a pending edit posted (a failing post
    /// raises), keyField (when given) set to keyValue on every row, hidden ones too, the filter and the
    /// current record as before. The dataset takes the server's answer when the batch is committed, or the
    /// row errors when its packet stopped the batch. Answers the item's number.
    int Apply(ravel::ClientDataSet& ds, const QString& keyField, qint64 keyValue);
    /// Queues the change log as Apply does, its rows to take keyField from the answer of the earlier item
    /// keyItem (a call answering a new parent's id): the server sets it into every new and changed row
    /// before it stores them, and the dataset's rows take it when the batch is committed.
    int ApplyUnder(ravel::ClientDataSet& ds, const QString& keyField, int keyItem);

    /// Sends the batch. True when every step and the commit succeeded. False when one stopped it: Stopped()
    /// names it and nothing was stored. A lost connection raises ConnectionError, a batch the server
    /// refused as a whole ServerError.
    bool Commit();
    /// The step that stopped the batch (Begin, End or an item's number), None when none did.
    int Stopped() const { return m_stopped; }
    /// The row (from 0) of the CallRows item that stopped the batch; -1 when none did.
    int StoppedRow() const;
    /// The answer of an item that ran (Done or Error); nullptr for one that did not.
    const ravel::net::Reply* Answer(int item) const;
    /// The server's message of the step that stopped the batch with an error (empty otherwise).
    QString ErrorText() const;
    /// The server's class of that error (empty otherwise).
    QString ErrorClass() const;

private:
    /// The answer that stopped the batch with an error, nullptr when none did.
    const ravel::net::Reply* stoppingError() const;
    int queue(ravel::ClientDataSet& ds, const QString& keyField, qint64 keyValue, int keyItem);

    ravel::ServerConnection* m_connection;
    std::vector<ravel::net::Request> m_items;
    std::vector<ravel::ClientDataSet*> m_datasets; // per item: the dataset of an Apply
    std::vector<ravel::net::Reply> m_answers;      // Begin's first, then the items', then End's
    int m_stopped = None;
};
