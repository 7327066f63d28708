#pragma once

#include "platform/net/ServerConnection.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <deque>

namespace ravel::test {

/// A server connection that answers from a script, for model rules that need no database: each call and
/// provider read takes the next answer scripted for its name, and everything sent is kept for the test to
/// read. A call or read with nothing scripted fails loudly, so an unexpected request shows. The transaction
/// methods are answered by themselves and counted.
class ScriptedConnection : public ServerConnection {
public:
    struct Call {
        QString method;
        QVector<Value> args;
    };
    struct Applied {
        QString provider;
        ChangePacket changes;
    };

    /// The next call of method answers result, with the by-reference arguments set from outArgs (by
    /// position; Unassigned leaves the argument as sent).
    void answer(const QString& method, const Value& result, const QVector<Value>& outArgs = {});
    /// The next call of method raises ServerError with message.
    void refuse(const QString& method, const QString& message);
    /// The next read of provider answers packet.
    void rows(const QString& provider, const DataPacket& packet);
    /// The next change packet sent to provider answers result (by default every packet is stored).
    void applyAnswer(const QString& provider, const ApplyResult& result);
    /// Every call raises ConnectionError from now on, as if the server went away.
    void drop() { m_dropped = true; }

    const QVector<Call>& calls() const { return m_calls; }
    /// The methods called, in order, transaction methods included.
    QStringList methods() const;
    const QVector<Applied>& applied() const { return m_applied; }
    /// The batch requests sent.
    int batches() const { return m_batches; }
    QStringList opened() const { return m_opened; }
    /// The parameters each read was sent with, in the order of opened().
    const QVector<Params>& openedParams() const { return m_openedParams; }
    /// Whether every scripted answer was taken.
    bool exhausted() const;

    void open() override {}
    void close() override {}
    bool connected() const override { return !m_dropped; }
    using ServerConnection::call;
    Value call(const QString& method, QVector<Value>& args) override;
    std::vector<net::Reply> batch(std::vector<net::Request> items) override;
    int heldTransactions() const override { return m_held; }
    DataPacket openProvider(const QString& provider, Params& params) override;
    ApplyResult applyUpdates(const QString& provider, const Params& params,
                             const ChangePacket& changes) override;

private:
    struct Answer {
        Value result;
        QVector<Value> outArgs;
        QString refusal;
    };
    void throwIfDropped() const;

    QHash<QString, std::deque<Answer>> m_answers;
    QHash<QString, std::deque<DataPacket>> m_rows;
    QHash<QString, std::deque<ApplyResult>> m_applyAnswers;
    QVector<Call> m_calls;
    QVector<Applied> m_applied;
    QStringList m_opened;
    QVector<Params> m_openedParams;
    int m_held = 0;
    int m_batches = 0;
    bool m_dropped = false;
};

} // namespace ravel::test
