/*
 * Collects calls and dataset change packets, then sends them between a begin and a commit as one
 * batch. Queuing changes no server data, but it does post and stamp the datasets at once. The
 * requests and their datasets lie in two parallel vectors indexed by item number, while the
 * answers are shifted by one because the begin answers first. Commit works out from the number of
 * answers where the server stopped, and the query methods read that result afterwards.
 */
#include "core/model/ServerTransBatch.h"

#include "common/Names.h"
#include "core/model/ServerTrans.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

ServerTransBatch::ServerTransBatch(ServerConnection* connection) : m_connection(connection) {
    if (!m_connection)
        throw Error(QStringLiteral("Нет соединения с сервером"));
}

int ServerTransBatch::Call(const QString& method, QVector<Value> args, const Value& expect) {
    m_items.push_back(net::callRequest(method, std::move(args), expect));
    // Every queued item adds an entry here, null for a call, so that both vectors keep the same
    // index.
    m_datasets.push_back(nullptr);
    return int(m_items.size()) - 1;
}

int ServerTransBatch::CallRows(const QString& method, QVector<Row> rows, const Value& expect) {
    if (rows.isEmpty())
        throw Error(QStringLiteral("Нет строк аргументов для метода \"%1\"").arg(method));
    m_items.push_back(net::callRowsRequest(method, std::move(rows), expect));
    m_datasets.push_back(nullptr);
    return int(m_items.size()) - 1;
}

int ServerTransBatch::Apply(ClientDataSet& ds, const QString& keyField, qint64 keyValue) {
    return queue(ds, keyField, keyValue, None);
}

// The key is not known yet, so the 0 passed on is never stamped; queue records the item to take it
// from instead.
int ServerTransBatch::ApplyUnder(ClientDataSet& ds, const QString& keyField, int keyItem) {
    return queue(ds, keyField, 0, keyItem);
}

int ServerTransBatch::queue(ClientDataSet& ds, const QString& keyField, qint64 keyValue, int keyItem) {
    ds.checkBrowseMode();
    const bool filtered = ds.filtered();
    const Bookmark mark = ds.currentRow() >= 0 ? ds.bookmark() : -1;
    ClientDataSet::Handler afterPost = ds.afterPost;
    try {
        // Rows the filter hides belong to the parent too.
        ds.setFiltered(false);
        // Stamping posts rows, and the dataset's own handler must not run for them.
        ds.afterPost = nullptr;
        if (keyItem == None)
            StampParentKey(ds, keyField, keyValue);
    } catch (...) {
        // A row left half edited by a failed stamp is cancelled before the handler and the filter
        // come back.
        if (ds.state() == DataSetState::Edit || ds.state() == DataSetState::Insert)
            ds.cancel();
        ds.afterPost = afterPost;
        ds.setFiltered(filtered);
        throw;
    }
    ds.afterPost = afterPost;
    ds.setFiltered(filtered);
    if (mark >= 0 && ds.bookmarkValid(mark))
        ds.gotoBookmark(mark);
    net::Request r;
    r.op = net::RequestOp::Apply;
    r.name = ds.providerName();
    r.params = ds.params();
    // Taken after the stamping, so that the packet carries the parent key.
    r.packet = ds.delta(m_connection->packsInserts());
    if (keyItem != None) {
        r.keyFrom = keyItem + 1; // the batch sent opens with the begin
        r.keyField = keyField;
    }
    m_items.push_back(std::move(r));
    // Only the pointer is kept: the dataset must live until Commit has returned.
    m_datasets.push_back(&ds);
    return int(m_items.size()) - 1;
}

bool ServerTransBatch::Commit() {
    const net::Request begin = net::callRequest(names::method::BeginTruns, {});
    const net::Request end = net::callRequest(names::method::CommitTrans, {});
    std::vector<net::Request> sent;
    sent.reserve(m_items.size() + 2);
    sent.push_back(begin);
    sent.insert(sent.end(), m_items.begin(), m_items.end());
    sent.push_back(end);
    // Handed over, not copied once more: a packet of a thousand lines is a deep copy; the items stay here.
    const int total = int(sent.size());
    m_answers = m_connection->batch(std::move(sent));
    m_stopped = None;
    const int n = int(m_answers.size());
    if (n == 0)
        throw Error(QStringLiteral("Сервер не ответил ни на один запрос пакета"));
    // The last answer belongs to the step reached. With two items, four requests are sent: one
    // answer means the begin, three mean item 1 (3 - 2), four mean the commit.
    const net::Request& last = n == 1 ? begin : n == total ? end : m_items[size_t(n - 2)];
    const bool stopped = ServerConnection::stopsBatch(last, m_answers[n - 1]);
    if (stopped)
        m_stopped = n == 1 ? Begin : n == total ? End : n - 2;
    for (size_t i = 0; i < m_items.size(); ++i) {
        ClientDataSet* ds = m_datasets[i];
        const net::Reply* answer = Answer(int(i));
        // A packet the server stored is merged only once its transaction is; row errors are kept.
        if (!ds || !answer || answer->kind != net::Reply::Kind::Done || (stopped && m_stopped != int(i)))
            continue;
        const net::Request& item = m_items[i];
        Param parentKey;
        // Turns the position in the sent batch back into an item number: item 0 was stored as
        // keyFrom 1, and 0 means no parent item.
        if (const net::Reply* parent = item.keyFrom > 0 ? Answer(item.keyFrom - 1) : nullptr)
            parentKey = Param{item.keyField, parent->result};
        ds->takeApplyResult(item.packet, answer->apply, parentKey);
    }
    return !stopped;
}

// The begin's answer sits at index 0, so item 0 reads index 1. Negative numbers, Begin and End
// included, give nullptr.
const net::Reply* ServerTransBatch::Answer(int item) const {
    const size_t at = size_t(item) + 1;
    return item >= 0 && at < m_answers.size() ? &m_answers[at] : nullptr;
}

const net::Reply* ServerTransBatch::stoppingError() const {
    // A step can also stop the batch with an answer other than the expected one; that is no Error
    // reply, so the error text and class stay empty.
    if (m_stopped == None || m_answers.empty() || m_answers.back().kind != net::Reply::Kind::Error)
        return nullptr;
    return &m_answers.back();
}

int ServerTransBatch::StoppedRow() const {
    if (m_stopped < 0 || m_items[size_t(m_stopped)].argRows.isEmpty())
        return -1;
    const net::Reply& last = m_answers.back();
    // An error names its row itself. For an unexpected answer the row is the last one answered:
    // three entries in args give row 2.
    return last.kind == net::Reply::Kind::Error ? last.row : int(last.args.size()) - 1;
}

QString ServerTransBatch::ErrorText() const {
    const net::Reply* error = stoppingError();
    return error ? error->errorMessage : QString();
}

QString ServerTransBatch::ErrorClass() const {
    const net::Reply* error = stoppingError();
    return error ? error->errorClass : QString();
}
