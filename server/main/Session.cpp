/*
 * Serves one client connection, from socket bytes to replies. onReadyRead() cuts the input into
 * requests and gives each to handle(), which finds the server object and passes the request on to
 * doCall(), doOpen() or doApply(); what they throw becomes an error reply. All of them work on the
 * session's single database connection and its logged-in user. start() has to run before the first
 * request, since it opens the database.
 */
#include "server/main/Session.h"

#include "server/db/DbError.h"
#include "server/db/ReadTransaction.h"
#include "server/db/Transaction.h"
#include "server/main/AccessCheck.h"
#include "server/main/RequestLog.h"
#include "server/main/ServerFault.h"
#include "server/main/ServiceRegistry.h"

#include <QTcpSocket>
#include <QThread>

#include <sqlite3.h>

namespace ravel::server {

namespace {

const QString UserParam = QStringLiteral("@id_User");
const QString ReturnParam = QStringLiteral("@RETURN_VALUE");

// A method that runs inside a write bracket: its answer is stored under the request's retry key.
bool writes(const MethodDef& def)
{
    // ownTransaction counts only for a method without declared access; otherwise the lock alone
    // decides, as in runMethod().
    return def.access.declared ? def.access.lock == Lock::Write : def.ownTransaction;
}

// Sends a provider's rows in chunks as they are read, so a big answer never sits whole in memory twice.
class ChunkSink : public RowSink {
public:
    // fields() must come once and before the first row. The sender has to call flush() at the end,
    // or the last partly filled chunk is lost.
    ChunkSink(quint64 id, std::function<void(const net::Reply&)> send) : m_id(id), m_send(std::move(send)) {}

    void fields(const QVector<FieldDef>& f) override
    {
        if (m_haveFields)
            throw ServerFault(QStringLiteral("Поля провайдера переданы дважды"));
        m_haveFields = true;
        m_width = f.size();
        net::Reply r;
        r.id = m_id;
        r.kind = net::Reply::Kind::Fields;
        r.fields = f;
        m_send(r);
        // One reply object serves all chunks: kind and id are set once here, and flush() clears
        // only the rows.
        m_chunk.kind = net::Reply::Kind::Rows;
        m_chunk.id = m_id;
        m_chunk.rows.reserve(net::RowsPerChunk);
    }
    void row(const Row& row) override
    {
        Q_ASSERT(m_haveFields && row.size() == m_width);
        m_chunk.rows.append(row);
        // For two and a half times RowsPerChunk rows, two chunks leave from here and the remaining
        // half waits for the final flush().
        if (m_chunk.rows.size() >= net::RowsPerChunk)
            flush();
    }
    void flush()
    {
        if (m_chunk.rows.isEmpty())
            return;
        m_send(m_chunk);
        m_chunk.rows.clear();
    }
    bool haveFields() const { return m_haveFields; }

private:
    quint64 m_id;
    std::function<void(const net::Reply&)> m_send;
    bool m_haveFields = false;
    int m_width = 0;
    net::Reply m_chunk;
};

} // namespace

// m_held is given m_db, so m_db must stay declared before it in the class: members are built in
// that order and destroyed in reverse.
Session::Session(const ServerConfig& config, qintptr socketDescriptor)
    : m_config(config), m_descriptor(socketDescriptor), m_held(m_db, config.transactions.idleLimitMs, this)
{
}

Session::~Session()
{
    // An exception leaving a destructor would end the program, so a failed rollback is swallowed.
    try {
        m_db.rollbackAll();
    } catch (...) {
    }
}

void Session::start()
{
    m_db.open(m_config.dbPath);
    m_db.setBusyTimeout(m_config.transactions.busyTimeoutMs);
    // A negative descriptor means use without a socket: the database is open, handle() works, and
    // send() drops the replies.
    if (m_descriptor < 0)
        return;
    // Created here and not in the constructor, so the socket belongs to the thread that runs
    // start().
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &Session::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &Session::onDisconnected);
    if (!m_socket->setSocketDescriptor(m_descriptor)) {
        onDisconnected();
        return;
    }
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
}

void Session::onDisconnected()
{
    // Called by the disconnected signal and also directly after a failed start or an abort(),
    // which can emit that signal itself. The flag keeps finished() from going out twice.
    if (m_closing)
        return;
    m_closing = true;
    // A dropped client leaves nothing half-written behind.
    try {
        m_db.rollbackAll();
    } catch (...) {
    }
    Q_EMIT finished();
}

qint64 Session::userId() const
{
    if (!m_userId)
        throw ServerFault(QStringLiteral("Пользователь не вошел в систему"));
    return *m_userId;
}

void Session::bindUser(qint64 userId)
{
    m_userId = userId;
}

qint64 Session::checkUserArg(const Value& v) const
{
    const qint64 me = userId();
    if (v.isNull())
        return me;
    bool numeric = v.kind() == Value::Kind::Integer || v.kind() == Value::Kind::Float
                   || v.kind() == Value::Kind::Currency || v.kind() == Value::Kind::String;
    // For user 7, Null, 7 and -7 all answer 7, and 8 is refused. Other kinds of value are refused
    // by the numeric test, whatever the id.
    const qint64 id = numeric ? v.toInt() : 0;
    if (!numeric || (id != me && id != -me))
        throw ServerFault(QStringLiteral("Доступ запрещен: указан другой пользователь"));
    return me;
}

void Session::checkUserParams(const Params& params) const
{
    for (const Param& p : params) {
        // Only the check matters here. The parameter keeps what the client sent, so a provider can
        // still see -7 for user 7.
        if (p.name.compare(UserParam, Qt::CaseInsensitive) == 0)
            checkUserArg(p.value);
    }
}

void Session::onReadyRead()
{
    m_reader.feed(m_socket->readAll());
    QByteArray payload;
    // One read can bring several requests or just part of one. The loop answers the complete ones
    // and leaves the rest in m_reader until more bytes arrive.
    for (;;) {
        net::Request request;
        try {
            if (!m_reader.next(&payload))
                return;
            request = net::decodeRequest(payload);
        } catch (const net::ProtocolError& e) {
            // A peer that breaks the framing cannot be answered reliably: drop it.
            qWarning("session: %s", e.what());
            m_socket->abort();
            onDisconnected();
            return;
        }
        handle(request);
        // The connection may have closed while the request was handled; requests still in the
        // buffer are then dropped.
        if (m_closing)
            return;
    }
}

void Session::send(const net::Reply& reply)
{
    if (!m_socket)
        return;
    m_socket->write(net::frame(net::encodeReply(reply)));
    m_socket->flush();
}

void Session::sendError(quint64 id, const QString& cls, const QString& message)
{
    net::Reply r;
    r.id = id;
    r.kind = net::Reply::Kind::Error;
    r.errorClass = cls;
    r.errorMessage = message;
    send(r);
}

bool Session::endsHeldTransaction(const ServiceRegistry& reg, const net::Request& request) const
{
    if (request.op != net::RequestOp::Call)
        return false;
    const MethodDef* def = reg.method(request.name);
    // An unknown method answers false, so in a session with a lost transaction it meets that error
    // before the one about the missing method.
    return def && def->access.declared && def->access.lock == Lock::Held;
}

void Session::handle(const net::Request& request)
{
    try {
        const ServiceRegistry* reg = m_config.objects.value(request.object.toLower());
        if (!reg)
            throw ServerFault(QStringLiteral("Объект сервера \"%1\" не найден").arg(request.object));
        // Nothing goes on in a session whose transaction the server rolled back until the client ended it.
        if (!endsHeldTransaction(*reg, request))
            m_held.checkNotLost();
        switch (request.op) {
        case net::RequestOp::Call: doCall(*reg, request); break;
        case net::RequestOp::Open: doOpen(*reg, request); break;
        case net::RequestOp::Apply: doApply(*reg, request); break;
        }
    } catch (const DbError& e) {
        // Only a busy database gets a text of its own, naming the configured wait and asking for a
        // repeat.
        if (e.code() == SQLITE_BUSY)
            sendError(request.id, e.className(),
                      QStringLiteral("База данных занята транзакцией другого пользователя: "
                                     "ожидание дольше %1; запрос не выполнен, повторите позже")
                          .arg(TransactionSettings::durationText(m_config.transactions.busyTimeoutMs)));
        else
            sendError(request.id, e.className(), e.message());
    } catch (const Error& e) {
        sendError(request.id, e.className(), e.message());
    } catch (const std::exception& e) {
        sendError(request.id, QStringLiteral("Exception"), QString::fromUtf8(e.what()));
    }
    // Reached after an error reply too, because the handlers above don't rethrow.
    m_held.requestDone();
}

void Session::doCall(const ServiceRegistry& reg, const net::Request& request)
{
    const MethodDef* def = reg.method(request.name);
    if (!def)
        throw ServerFault(QStringLiteral("Метод \"%1\" не найден").arg(request.name));
    // Called for its throw only: it stops a request made before login.
    if (!def->beforeLogin)
        userId();
    const int n = request.args.size();
    // A negative maxArgs sets no upper limit: with minArgs 2 and maxArgs -1, both 2 and 20
    // arguments pass.
    if (n < def->minArgs || (def->maxArgs >= 0 && n > def->maxArgs))
        throw ServerFault(QStringLiteral("Неверное число аргументов метода \"%1\": %2").arg(def->name).arg(n));
    net::Reply reply;
    reply.id = request.id;
    reply.kind = net::Reply::Kind::Done;
    // The handler gets these copies by reference, so arguments it changes travel back to the
    // client.
    reply.args = request.args;
    if (request.retryKey.isEmpty() || !writes(*def) || !loggedIn()) {
        reply.result = runMethod(*def, reply.args);
        send(reply);
        return;
    }
    // Lookup, method and stored reply share one bracket, so the changes and the record of them are
    // committed together. runMethod() opens a second Transaction inside it for these methods, so
    // Transaction has to nest.
    Transaction t(m_db);
    RequestLog log(m_db, userId(), request, m_config.transactions.retryKeyLifeMs);
    // A repeated request gets the stored reply and the method doesn't run again.
    if (std::optional<net::Reply> stored = log.find()) {
        t.commit();
        send(*stored);
        return;
    }
    reply.result = runMethod(*def, reply.args);
    log.store(reply);
    t.commit();
    // Sent after the commit, so a failed commit reaches the client as an error and not after a
    // Done.
    send(reply);
}

Value Session::runMethod(const MethodDef& def, QVector<Value>& args)
{
    const Access& access = def.access;
    if (!access.declared) {
        if (!def.ownTransaction)
            return def.handler(*this, args);
        Transaction t(m_db);
        Value result = def.handler(*this, args);
        t.commit();
        return result;
    }
    // Runs inside the transaction opened below for Read and Write, so the access check and the
    // handler see the same data.
    auto checked = [&]() -> Value {
        // Without a user there is nobody to check rights for; only methods marked beforeLogin get
        // this far.
        if (!loggedIn())
            return def.handler(*this, args);
        // A refusal is an ordinary result value, not an exception, so a Write bracket still
        // commits after it.
        if (std::optional<Value> refused = AccessCheck::call(*this, def.name, access, args))
            return *refused;
        return def.handler(*this, args);
    };
    switch (access.lock) {
    case Lock::None:
    case Lock::Held:
        return checked();
    case Lock::Read: {
        ReadTransaction snapshot(m_db);
        Value result = checked();
        snapshot.finish();
        return result;
    }
    case Lock::Write:
        break;
    }
    Transaction t(m_db);
    Value result = checked();
    t.commit();
    return result;
}

void Session::doOpen(const ServiceRegistry& reg, const net::Request& request)
{
    const ProviderDef* def = reg.provider(request.name);
    if (!def)
        throw ServerFault(QStringLiteral("Провайдер \"%1\" не найден").arg(request.name));
    userId();
    // A copy, since the provider may change the parameters and the Done reply returns them.
    Params params = request.params;
    checkUserParams(params);
    ChunkSink sink(request.id, [this](const net::Reply& r) { send(r); });
    // The client drops the rows it got so far when an error follows them.
    ReadTransaction snapshot(m_db);
    def->open(*this, params, sink);
    // Fields are required even for an answer without rows.
    if (!sink.haveFields())
        throw ServerFault(QStringLiteral("Провайдер \"%1\" не вернул полей").arg(def->name));
    // The last partial chunk must go out before the Done reply.
    sink.flush();
    snapshot.finish();
    setParam(params, ReturnParam, Value(0));
    net::Reply done;
    done.id = request.id;
    done.kind = net::Reply::Kind::Done;
    done.params = params;
    send(done);
}

void Session::doApply(const ServiceRegistry& reg, const net::Request& request)
{
    const ProviderDef* def = reg.provider(request.name);
    if (!def)
        throw ServerFault(QStringLiteral("Провайдер \"%1\" не найден").arg(request.name));
    userId();
    checkUserParams(request.params);
    if (!def->apply)
        throw ServerFault(QStringLiteral("Провайдер \"%1\" не принимает изменений").arg(def->name));
    net::Reply done;
    done.id = request.id;
    done.kind = net::Reply::Kind::Done;
    Transaction t(m_db);
    // Stays empty without a retry key; the request is then neither looked up nor stored.
    std::optional<RequestLog> log;
    if (!request.retryKey.isEmpty()) {
        log.emplace(m_db, userId(), request, m_config.transactions.retryKeyLifeMs);
        if (std::optional<net::Reply> stored = log->find()) {
            t.commit();
            send(*stored);
            return;
        }
    }
    const QString refused = def->applyAccess.declared
                                ? AccessCheck::packet(*this, def->name, def->applyAccess, request.packet,
                                                      request.params)
                                : QString();
    if (refused.isEmpty())
        done.apply = def->apply(*this, request.params, request.packet);
    else
        done.apply.errors.append({0, refused});
    done.params = request.params;
    // The reply is logged only on success. A refused packet leaves no record, so a repeat with the
    // same key is tried afresh.
    if (done.apply.ok()) {
        if (log)
            log->store(done);
        t.commit();
    } else {
        t.rollback();
    }
    send(done);
}

} // namespace ravel::server
