/*
 * Plays back queued answers in place of a server: the scripting methods push onto queues keyed by
 * lower-cased name, and call, openProvider and applyUpdates record the request, then pop the front
 * of its queue. Batch items run through these same three methods, so single and batched requests
 * draw on one script in the order they are made. m_held carries the transaction depth across calls
 * and batches.
 */
#include "tests/support/ScriptedConnection.h"

#include "common/Names.h"

namespace ravel::test {

namespace {

const QString ScriptClass = QStringLiteral("EScript");

bool isNamed(const QString& method, const QString& name) {
    return method.compare(name, Qt::CaseInsensitive) == 0;
}

} // namespace

void ScriptedConnection::throwIfDropped() const {
    if (m_dropped)
        throw ConnectionError(QStringLiteral("Соединение с сервером потеряно"));
}

void ScriptedConnection::answer(const QString& method, const Value& result, const QVector<Value>& outArgs) {
    m_answers[method.toLower()].push_back({result, outArgs, QString()});
}

void ScriptedConnection::refuse(const QString& method, const QString& message) {
    // The message must not be empty: call tells a refusal from an ordinary answer by this text.
    m_answers[method.toLower()].push_back({Value(), {}, message});
}

void ScriptedConnection::rows(const QString& provider, const DataPacket& packet) {
    m_rows[provider.toLower()].push_back(packet);
}

void ScriptedConnection::applyAnswer(const QString& provider, const ApplyResult& result) {
    m_applyAnswers[provider.toLower()].push_back(result);
}

QStringList ScriptedConnection::methods() const {
    QStringList names;
    for (const Call& c : m_calls)
        names.append(c.method);
    return names;
}

bool ScriptedConnection::exhausted() const {
    // A queue stays in the hash after its last answer is taken, so each queue is tested, not the
    // hash.
    for (const auto& q : m_answers)
        if (!q.empty())
            return false;
    for (const auto& q : m_rows)
        if (!q.empty())
            return false;
    return true;
}

Value ScriptedConnection::call(const QString& method, QVector<Value>& args) {
    throwIfDropped();
    // Recorded before the script is consulted, so a refused or unscripted call is still listed,
    // with its arguments as sent.
    m_calls.append({method, args});
    const bool begins =
        isNamed(method, names::method::BeginTruns) || isNamed(method, names::method::BeginTrans);
    const bool ends =
        isNamed(method, names::method::CommitTrans) || isNamed(method, names::method::RollbackTrans);
    auto& queue = m_answers[method.toLower()];
    // Transaction methods may go unscripted, but an answer queued for one is still taken, so a
    // test can refuse a commit.
    if (queue.empty() && !begins && !ends)
        throw ServerError(ScriptClass, QStringLiteral("Не задан ответ на вызов ") + method);
    Answer a;
    if (!queue.empty()) {
        a = queue.front();
        queue.pop_front();
    }
    // Thrown before the count changes: a refused commit leaves the transaction held.
    if (!a.refusal.isEmpty())
        throw ServerError(ScriptClass, a.refusal);
    if (begins) {
        ++m_held;
    } else if (ends) {
        if (m_held == 0)
            throw ServerError(ScriptClass, QStringLiteral("Нет открытой транзакции"));
        --m_held;
    }
    // Stops at the shorter list. Arguments 1, 2, 3 with outArgs Unassigned, 5 come back as 1, 5,
    // 3.
    for (int i = 0; i < a.outArgs.size() && i < args.size(); ++i) {
        if (!a.outArgs[i].isUnassigned())
            args[i] = a.outArgs[i];
    }
    return a.result;
}

std::vector<net::Reply> ScriptedConnection::batch(std::vector<net::Request> items) {
    std::vector<net::Reply> replies;
    // If nothing is held and the batch begins a transaction, the count goes to 1; an item that
    // then stops the batch brings it back to 0.
    const int heldBefore = m_held;
    ++m_batches;
    for (net::Request& item : items) {
        net::Reply reply;
        try {
            if (item.op == net::RequestOp::Apply) {
                // Worked out from the replies gathered so far, and put into the packet before
                // applyUpdates records it.
                const net::EarlierKey key = net::earlierKey(item, replies.size(), replies);
                if (!key.refusal.isEmpty())
                    throw ServerError(ScriptClass, key.refusal);
                net::setEarlierKey(item.packet, key);
                reply.apply = applyUpdates(item.name, item.params, item.packet);
            } else if (item.op == net::RequestOp::Open) {
                DataPacket packet = openProvider(item.name, item.params);
                reply.fields = std::move(packet.fields);
                reply.rows = std::move(packet.rows);
                reply.params = item.params;
            } else if (!item.argRows.isEmpty()) {
                // Once per row, as the server runs it: the rows' answers, up to the one that stopped it.
                for (reply.row = 0; reply.row < item.argRows.size(); ++reply.row) {
                    // A copy, so by-reference results do not reach the reply, which keeps one
                    // result per row.
                    QVector<Value> args = item.argRows[reply.row];
                    reply.result = call(item.name, args);
                    reply.args.append(reply.result);
                    if (stopsBatch(item, reply))
                        break;
                }
                // Only a throw skips this and leaves the failing index: when the third row is
                // refused, the error reply carries row 2.
                reply.row = -1;
            } else {
                QVector<Value> args = item.args;
                reply.result = call(item.name, args);
                reply.args = args;
            }
        } catch (const ServerError& e) {
            // Saved first, because the fresh reply drops the index along with the results of
            // earlier rows.
            const int row = reply.row;
            reply = net::Reply();
            reply.kind = net::Reply::Kind::Error;
            reply.errorClass = e.className();
            reply.errorMessage = e.message();
            reply.row = row;
        }
        replies.push_back(reply);
        // Later items get no reply, so the list may be shorter than the request.
        if (stopsBatch(item, replies.back())) {
            m_held = heldBefore; // the levels the batch opened are rolled back
            break;
        }
    }
    return replies;
}

DataPacket ScriptedConnection::openProvider(const QString& provider, Params& params) {
    throwIfDropped();
    // Both lists grow together, even for a read that then fails, so their indexes match.
    m_opened.append(provider);
    m_openedParams.append(params);
    auto& queue = m_rows[provider.toLower()];
    if (queue.empty())
        throw ServerError(ScriptClass, QStringLiteral("Не заданы строки провайдера ") + provider);
    DataPacket packet = queue.front();
    queue.pop_front();
    return packet;
}

ApplyResult ScriptedConnection::applyUpdates(const QString& provider, const Params& params,
                                             const ChangePacket& changes) {
    throwIfDropped();
    Q_UNUSED(params);
    m_applied.append({provider, changes});
    auto& queue = m_applyAnswers[provider.toLower()];
    // Unlike a read, an unscripted change succeeds: a packet of three changes gets three default
    // entries in applied.
    if (queue.empty()) {
        ApplyResult ok;
        ok.applied.resize(changes.changes.size());
        return ok;
    }
    ApplyResult r = queue.front();
    queue.pop_front();
    return r;
}

} // namespace ravel::test
