#include "platform/net/SocketConnection.h"

#include "platform/net/KeepAlive.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QSslSocket>
#include <algorithm>

namespace ravel {

namespace {

// Socket bytes taken in per read. Unbounded, a fast server's stream is taken in as fast as the loopback
// buffers fill (tens of megabytes), copied twice on the way to the frame reader, while the rows are still
// being decoded.
constexpr qint64 AnswerReadBytes = 256 * 1024;

// Messages name the server by the address the user set up; the server objects' names are the program's own.
QString address(const QString& host, int port) {
    return host + u':' + QString::number(port);
}

// Why the socket failed, in Russian: the system's own text ("Connection refused") is English.
QString socketReason(const QAbstractSocket& socket) {
    switch (socket.error()) {
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("сервер не принимает соединения: он не запущен или порт указан неверно");
    case QAbstractSocket::RemoteHostClosedError:
        return QStringLiteral("сервер закрыл соединение");
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("компьютер с таким именем не найден");
    case QAbstractSocket::SocketAccessError:
        return QStringLiteral("нет прав на соединение");
    case QAbstractSocket::SocketTimeoutError:
        return QStringLiteral("сервер не ответил вовремя");
    case QAbstractSocket::NetworkError:
        return QStringLiteral("ошибка сети");
    case QAbstractSocket::SslHandshakeFailedError:
        return QStringLiteral("не удалось установить защищенное соединение");
    default:
        return QStringLiteral("ошибка соединения (код %1)").arg(static_cast<int>(socket.error()));
    }
}

QString certificateReason(const QSslError& error) {
    switch (error.error()) {
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
        return QStringLiteral("сертификат подписан им самим");
    case QSslError::CertificateExpired:
        return QStringLiteral("срок действия сертификата истек");
    case QSslError::CertificateNotYetValid:
        return QStringLiteral("срок действия сертификата еще не наступил");
    case QSslError::HostNameMismatch:
        return QStringLiteral("сертификат выдан другому имени сервера");
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::CertificateUntrusted:
        return QStringLiteral("сертификат не подписан указанным центром сертификации");
    case QSslError::CertificateRevoked:
        return QStringLiteral("сертификат отозван");
    default:
        return QStringLiteral("сертификат не прошел проверку (код %1)").arg(static_cast<int>(error.error()));
    }
}

} // namespace

SocketConnection::SocketConnection(QString serverName, QObject* parent)
    : QObject(parent), m_serverName(std::move(serverName)) {}

SocketConnection::~SocketConnection() {
    close();
}

bool SocketConnection::connected() const {
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void SocketConnection::open() {
    if (connected())
        return;
    close();
    if (m_port <= 0 || m_port > 65535)
        throw ConnectionError(QStringLiteral("Недопустимый порт сервера: %1").arg(m_port));
    // The server closes a connection that sends no request soon after it connects, however long the user
    // took over the question whether to trust it: the answer is given on a fresh connection.
    if (connectOnce()) {
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
        connectOnce();
    }
    m_reader = net::FrameReader();
}

bool SocketConnection::connectOnce() {
    m_socket = new QSslSocket(this);
    m_socket->setReadBufferSize(AnswerReadBytes);
    m_fingerprint.clear();
    // Connected first and encrypted after, so that a server that is not there reads as before.
    m_socket->connectToHost(m_host, static_cast<quint16>(m_port));
    if (!m_socket->waitForConnected(m_timeoutMs)) {
        const QString reason = socketReason(*m_socket);
        close();
        throw ConnectionError(QStringLiteral("Не удалось соединиться с сервером приложений %1 (%2)")
                                  .arg(address(m_host, m_port), reason));
    }
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // A server gone without a word (its machine off, the network changed) is found between two requests,
    // so that the next one connects again at once instead of waiting out its time-out.
    net::KeepAlive().applyTo(m_socket->socketDescriptor());
    return !m_trust->plain && secure();
}

bool SocketConnection::secure() {
    const QString where = address(m_host, m_port);
    if (!QSslSocket::supportsSsl()) {
        close();
        throw ConnectionError(
            QStringLiteral("Не удалось зашифровать соединение с сервером приложений %1: библиотека TLS "
                           "(OpenSSL) не найдена")
                .arg(where));
    }
    QSslConfiguration conf = m_socket->sslConfiguration();
    conf.setProtocol(QSsl::TlsV1_2OrLater);
    if (m_trust->authorities.isEmpty()) {
        // The certificate is checked against the kept fingerprint below, before anything is sent.
        conf.setPeerVerifyMode(QSslSocket::QueryPeer);
    } else {
        conf.setCaCertificates(m_trust->authorities);
        conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
    }
    m_socket->setSslConfiguration(conf);
    m_socket->startClientEncryption();
    if (!m_socket->waitForEncrypted(m_timeoutMs)) {
        QStringList errors;
        for (const QSslError& e : m_socket->sslHandshakeErrors())
            errors << certificateReason(e);
        const QString reason = socketReason(*m_socket);
        close();
        errors.removeDuplicates();
        if (!errors.isEmpty())
            throw ConnectionError(QStringLiteral("Сертификат сервера приложений %1 не подтвержден: %2")
                                      .arg(where, errors.join(QStringLiteral("; "))));
        throw ConnectionError(
            QStringLiteral("Сервер приложений %1 не установил защищенное соединение (%2). Если сервер "
                           "работает без шифрования, соединение без шифрования нужно явно разрешить в "
                           "настройках клиента.")
                .arg(where, reason));
    }
    m_fingerprint = ServerTrust::fingerprint(m_socket->peerCertificate());
    return m_trust->authorities.isEmpty() && checkFingerprint(m_fingerprint);
}

bool SocketConnection::checkFingerprint(const QString& fingerprint) {
    const QString known = m_trust->knownFingerprint(m_host, m_port);
    if (known == fingerprint)
        return false;
    const QString where = address(m_host, m_port);
    if (!known.isEmpty()) {
        close();
        throw ConnectionError(
            QStringLiteral("Сертификат сервера приложений %1 изменился: известный отпечаток SHA-256 %2, "
                           "полученный %3. Соединение отклонено: возможно, это чужой сервер. Если сертификат "
                           "сервера заменен намеренно, удалите его прежний отпечаток из настроек клиента.")
                .arg(where, known, fingerprint));
    }
    if (!m_trust->firstUse || !m_trust->firstUse(m_host, m_port, fingerprint)) {
        close();
        throw ConnectionError(
            QStringLiteral("Сертификат сервера приложений %1 (отпечаток SHA-256 %2) не принят: соединение "
                           "отклонено")
                .arg(where, fingerprint));
    }
    m_trust->known.insert(ServerTrust::knownKey(m_host, m_port), fingerprint);
    return true;
}

void SocketConnection::close() {
    if (!m_socket)
        return;
    QSslSocket* s = m_socket;
    m_socket = nullptr;
    s->abort();
    s->deleteLater();
    m_reader = net::FrameReader();
    // Answers still on their way went with the connection.
    m_ahead.clear();
    m_droppedAhead.clear();
    m_aheadRead.clear();
    // The server rolls a dropped session's transaction back.
    m_held = 0;
    m_sessionLost = false;
    Q_EMIT disconnected();
}

void SocketConnection::ensureOpen() {
    if (!m_socket) {
        if (m_sessionLost)
            dropLost(
                QStringLiteral("Соединение с сервером приложений %1 потеряно").arg(address(m_host, m_port)));
        throw ConnectionError(
            QStringLiteral("Нет соединения с сервером приложений %1").arg(address(m_host, m_port)));
    }
    // Not closed by us: the server went away between two requests, or closed a session long silent.
    if (!connected()) {
        if (const std::optional<net::Reply> words = closingWords();
            words && words->errorClass == net::SessionClosedClass)
            dropRefused(*words);
        dropLost(QStringLiteral("Соединение с сервером приложений %1 потеряно").arg(address(m_host, m_port)));
    }
}

void SocketConnection::dropWith(const QString& message) {
    m_lost = false;
    close();
    throw ConnectionError(message);
}

void SocketConnection::sendFailed(const QString& fallback, bool expired) {
    // A server that refused the connection must not be asked again; a connection merely lost may be.
    if (const std::optional<net::Reply> words = closingWords())
        dropRefused(*words);
    if (expired)
        dropWith(fallback);
    dropLost(fallback);
}

void SocketConnection::dropRefused(const net::Reply& words) {
    if (words.errorClass != net::SessionClosedClass)
        dropWith(words.errorMessage);
    // The server closed the session on its own: the request that finds it says so, the next logs in again.
    close();
    m_lost = false;
    m_sessionLost = true;
    throw ConnectionError(words.errorMessage);
}

void SocketConnection::dropLost(const QString& message) {
    close();
    m_lost = true;
    m_sessionLost = true;
    throw ConnectionError(message);
}

net::Reply SocketConnection::readReply() {
    QDeadlineTimer deadline(m_timeoutMs);
    QByteArray payload;
    for (;;) {
        try {
            if (m_reader.next(&payload))
                return m_rowsInto ? net::decodeReply(payload, *m_rowsInto) : net::decodeReply(payload);
        } catch (const net::ProtocolError& e) {
            // The stream is out of step: nothing later on it can be trusted.
            dropWith(e.message());
        }
        if (m_socket->state() != QAbstractSocket::ConnectedState && m_socket->bytesAvailable() == 0)
            dropLost(
                QStringLiteral("Соединение с сервером приложений %1 потеряно").arg(address(m_host, m_port)));
        // Reads sent together go before any answer is waited for.
        if (m_socket->bytesToWrite() > 0)
            m_socket->flush();
        if (m_socket->bytesAvailable() == 0 && !m_socket->waitForReadyRead(int(deadline.remainingTime()))) {
            if (deadline.hasExpired())
                dropWith(QStringLiteral("Сервер приложений %1 не ответил за %2 с")
                             .arg(address(m_host, m_port))
                             .arg(m_timeoutMs / 1000));
            if (m_socket->bytesAvailable() == 0)
                dropLost(QStringLiteral("Соединение с сервером приложений %1 потеряно (%2)")
                             .arg(address(m_host, m_port), socketReason(*m_socket)));
        }
        m_reader.feed(m_socket->readAll());
    }
}

std::optional<net::Reply> SocketConnection::closingWords() {
    // A server that closes the connection says why in a last frame before it closes; that beats the
    // socket's own error text.
    m_reader.feed(m_socket->readAll());
    QByteArray payload;
    try {
        while (m_reader.next(&payload)) {
            net::Reply r = net::decodeReply(payload);
            if (r.id == 0 && r.kind == net::Reply::Kind::Error)
                return r;
        }
    } catch (const net::ProtocolError&) {
    }
    return std::nullopt;
}

net::Reply SocketConnection::exchange(const net::Request& request,
                                      const std::function<void(net::Reply&&)>& onPartial) {
    m_lost = false;
    ensureOpen();
    const QByteArray bytes = net::frameRequest(request);
    if (m_socket->write(bytes) != bytes.size())
        sendFailed(
            QStringLiteral("Не удалось отправить запрос серверу приложений %1").arg(address(m_host, m_port)),
            false);
    // Over TLS the bytes are encrypted and handed to the system here, not at the next turn of an event loop.
    m_socket->flush();
    // Sent before the answers of the reads sent ahead are read, so that the server finds it waiting when
    // it is done with them instead of after another round trip. The socket keeps sending what the system
    // did not take yet while those answers are waited for.
    while (!m_ahead.empty())
        readAhead();
    QDeadlineTimer deadline(m_timeoutMs);
    while (m_socket->bytesToWrite() > 0) {
        if (!m_socket->waitForBytesWritten(int(deadline.remainingTime())))
            sendFailed(QStringLiteral("Не удалось отправить запрос серверу приложений %1 (%2)")
                           .arg(address(m_host, m_port), socketReason(*m_socket)),
                       deadline.hasExpired());
    }
    return readAnswer(request, onPartial);
}

net::Reply SocketConnection::readAnswer(const net::Request& request,
                                        const std::function<void(net::Reply&&)>& onPartial) {
    for (;;) {
        net::Reply reply = readReplyTo(request.id);
        switch (reply.kind) {
        case net::Reply::Kind::Error:
            throw ServerError(reply.errorClass, reply.errorMessage);
        case net::Reply::Kind::Done:
        case net::Reply::Kind::Batch:
            if ((reply.kind == net::Reply::Kind::Batch) != (request.op == net::RequestOp::Batch))
                dropWith(QStringLiteral("Нарушен протокол обмена с сервером: ответ не того вида"));
            try {
                net::restoreEchoes(reply, request);
            } catch (const net::ProtocolError& e) {
                dropWith(e.message());
            }
            return reply;
        case net::Reply::Kind::Fields:
        case net::Reply::Kind::Rows:
            if (request.op != net::RequestOp::Open)
                dropWith(QStringLiteral("Нарушен протокол обмена с сервером: строки в ответе на вызов"));
            onPartial(std::move(reply));
            break;
        }
    }
}

QByteArray SocketConnection::newRetryKey() {
    QByteArray key(net::RetryKeySize, Qt::Uninitialized);
    QRandomGenerator::global()->generate(reinterpret_cast<quint32*>(key.data()),
                                         reinterpret_cast<quint32*>(key.data() + key.size()));
    return key;
}

net::Reply SocketConnection::exchangeResending(net::Request& request,
                                               const std::function<void(net::Reply&&)>& onPartial) {
    // A held transaction dies with its session: a resend would apply the write outside it, and without the
    // transaction methods there is no telling whether one is open. Rows already handed on would come twice.
    const bool resendable = mayResend(request);
    bool delivered = false;
    const auto partial = [&](net::Reply&& part) {
        delivered = true;
        onPartial(std::move(part));
    };
    try {
        return exchange(request, partial);
    } catch (const ConnectionError& e) {
        if (!resendable || !m_lost || delivered)
            throw;
        restoreSession(e);
    }
    request.id = m_nextId++;
    return exchange(request, onPartial);
}

net::Request SocketConnection::newRequest(net::RequestOp op, const QString& name) {
    net::Request req;
    req.id = m_nextId++;
    req.op = op;
    req.object = m_serverName;
    req.name = name;
    return req;
}

net::Reply SocketConnection::readReplyTo(quint64 id) {
    net::Reply reply = readReply();
    // Request id 0: the server refuses the connection as a whole (overloaded, request too large,
    // time-out) and closes it.
    if (reply.id == 0 && reply.kind == net::Reply::Kind::Error)
        dropRefused(reply);
    if (reply.id != id)
        dropWith(QStringLiteral("Нарушен протокол обмена с сервером: ответ на чужой запрос"));
    return reply;
}

bool SocketConnection::mayResend(const net::Request& request) const {
    if (!m_restore || m_restoring || m_beginMethods.isEmpty())
        return false;
    // The end of the outermost level is resent too: the server keeps a commit's answer in the transaction
    // it commits, so the new session answers whether the work was stored; nothing else is open to lose.
    return m_held == 0 || (m_held == 1 && request.op == net::RequestOp::Call &&
                           m_endMethods.contains(request.name, Qt::CaseInsensitive));
}

void SocketConnection::restoreSession(const ConnectionError& lost) {
    const ConnectionError copy = lost;
    try {
        m_restoring = true;
        const auto done = qScopeGuard([this] { m_restoring = false; });
        open();
        m_restore(*this);
    } catch (const std::exception&) {
        close();
        m_sessionLost = true;
        throw copy;
    }
}

void SocketConnection::setTransactionMethods(QStringList begin, QStringList end) {
    m_beginMethods = std::move(begin);
    m_endMethods = std::move(end);
}

void SocketConnection::noteTransactionCall(const QString& method, bool began) {
    if (m_beginMethods.contains(method, Qt::CaseInsensitive)) {
        if (began)
            ++m_held;
    } else if (m_endMethods.contains(method, Qt::CaseInsensitive)) {
        // An end that the server refused still ends the level for the caller's guard.
        if (m_held > 0)
            --m_held;
    }
}

Value SocketConnection::call(const QString& method, QVector<Value>& args, const QByteArray& retryKey) {
    net::Request req = newRequest(net::RequestOp::Call, method);
    req.args = args;
    req.retryKey = retryKey;
    net::Reply reply;
    try {
        reply = exchangeResending(req, {});
    } catch (const ServerError&) {
        noteTransactionCall(method, false);
        throw;
    }
    noteTransactionCall(method, true);
    // The server sends every argument back; only as many as were passed are taken.
    for (int i = 0; i < args.size() && i < reply.args.size(); ++i)
        args[i] = reply.args[i];
    return reply.result;
}

Value SocketConnection::call(const QString& method, QVector<Value>& args) {
    return call(method, args, newRetryKey());
}

std::vector<net::Reply> SocketConnection::batch(std::vector<net::Request> items) {
    net::Request req = newRequest(net::RequestOp::Batch, QString());
    for (net::Request& item : items) {
        if (item.op == net::RequestOp::Batch)
            throw Error(QStringLiteral("В пакет запросов входят только вызовы методов, пакеты изменений и "
                                       "чтения"));
        item.id = m_nextId++;
        item.object = m_serverName;
        item.retryKey.clear();
    }
    req.batch = std::move(items);
    // The transaction levels as the server will hold them once it has answered.
    const int before = m_held;
    net::Reply reply = exchange(req, {});
    if (reply.items.size() > req.batch.size())
        dropWith(QStringLiteral("Нарушен протокол обмена с сервером: лишние ответы в пакете"));
    int held = before;
    bool stopped = false;
    for (size_t i = 0; i < reply.items.size(); ++i) {
        const net::Request& item = req.batch[i];
        const net::Reply& answer = reply.items[i];
        if (answer.id != item.id)
            dropWith(QStringLiteral("Нарушен протокол обмена с сервером: ответ на чужой запрос"));
        stopped = stopsBatch(item, answer);
        if (stopped && i + 1 != reply.items.size())
            dropWith(QStringLiteral("Нарушен протокол обмена с сервером: пакет продолжен после отказа"));
        if (item.op == net::RequestOp::Open && answer.kind == net::Reply::Kind::Done) {
            qsizetype checked = 0;
            checkRowWidths(answer.rows, answer.fields.size(), checked);
            reply.items[i].rows.squeeze();
        } else if (!answer.fields.isEmpty() || !answer.rows.isEmpty()) {
            dropWith(QStringLiteral("Нарушен протокол обмена с сервером: строки в ответе на вызов"));
        }
        if (item.op != net::RequestOp::Call)
            continue;
        if (m_beginMethods.contains(item.name, Qt::CaseInsensitive)) {
            if (!stopped)
                ++held;
        } else if (m_endMethods.contains(item.name, Qt::CaseInsensitive) && held > 0) {
            --held;
        }
    }
    if (!stopped && reply.items.size() != req.batch.size())
        dropWith(QStringLiteral("Нарушен протокол обмена с сервером: ответы не на все запросы пакета"));
    // A stopped batch leaves none of the levels it opened.
    m_held = stopped ? std::min(held, before) : held;
    return std::move(reply.items);
}

void SocketConnection::openProvider(const QString& provider, Params& params,
                                    const std::function<void(const QVector<FieldDef>&)>& onFields,
                                    const std::function<void(RowTable&&)>& onRows) {
    net::Request req = newRequest(net::RequestOp::Open, provider);
    req.params = params;
    bool haveFields = false;
    net::Reply done = exchangeResending(req, [&](net::Reply&& part) {
        checkOpenPart(part, haveFields);
        if (part.kind == net::Reply::Kind::Fields)
            onFields(part.fields);
        else
            onRows(std::move(part.rows));
    });
    if (!haveFields)
        dropWith(QStringLiteral("Нарушен протокол обмена с сервером: ответ без полей"));
    for (const Param& p : done.params)
        setParam(params, p.name, p.value);
}

void SocketConnection::checkOpenPart(const net::Reply& part, bool& haveFields) {
    if (part.kind == net::Reply::Kind::Fields) {
        if (haveFields)
            dropWith(QStringLiteral("Нарушен протокол обмена с сервером: поля переданы дважды"));
        haveFields = true;
    } else if (!haveFields) {
        dropWith(QStringLiteral("Нарушен протокол обмена с сервером: строки без полей"));
    }
}

void SocketConnection::checkRowWidths(const RowTable& rows, qsizetype width, qsizetype& checked) {
    for (; checked < rows.size(); ++checked)
        if (rows.width(checked) != width)
            dropWith(QStringLiteral("Нарушен протокол обмена с сервером: строка не по полям"));
}

DataPacket SocketConnection::openProvider(const QString& provider, Params& params) {
    DataPacket packet;
    // Every chunk is decoded straight into the packet's table; each is checked as it lands.
    m_rowsInto = &packet.rows;
    const auto stop = qScopeGuard([this] { m_rowsInto = nullptr; });
    qsizetype checked = 0;
    openProvider(
        provider, params, [&](const QVector<FieldDef>& fields) { packet.fields = fields; },
        [&](RowTable&&) { checkRowWidths(packet.rows, packet.fields.size(), checked); });
    packet.rows.squeeze();
    return packet;
}

quint64 SocketConnection::sendOpen(const QString& provider, const Params& params) {
    if (!connected())
        return 0;
    net::Request req = newRequest(net::RequestOp::Open, provider);
    req.params = params;
    const QByteArray bytes = net::frameRequest(req);
    // Written on the way out: the answer is waited for only when taken.
    if (m_socket->write(bytes) != bytes.size())
        dropLost(
            QStringLiteral("Не удалось отправить запрос серверу приложений %1").arg(address(m_host, m_port)));
    if (m_sendsHeld == 0)
        m_socket->flush();
    m_ahead.push_back(req.id);
    return req.id;
}

void SocketConnection::readAhead() {
    net::Request read;
    read.id = m_ahead.front();
    read.op = net::RequestOp::Open;
    AheadAnswer answer;
    RowTable* const outer = m_rowsInto;
    m_rowsInto = &answer.packet.rows;
    const auto restore = qScopeGuard([&] { m_rowsInto = outer; });
    bool haveFields = false;
    qsizetype checked = 0;
    try {
        const net::Reply done = readAnswer(read, [&](net::Reply&& part) {
            checkOpenPart(part, haveFields);
            if (part.kind == net::Reply::Kind::Fields)
                answer.packet.fields = part.fields;
            else
                checkRowWidths(answer.packet.rows, answer.packet.fields.size(), checked);
        });
        if (!haveFields)
            dropWith(QStringLiteral("Нарушен протокол обмена с сервером: ответ без полей"));
        answer.params = done.params;
    } catch (const ServerError& refusal) {
        // The refusal belongs to its read: raised when that is taken.
        answer.refusal = refusal;
    }
    m_ahead.pop_front();
    if (m_droppedAhead.erase(read.id) == 0)
        m_aheadRead.emplace(read.id, std::move(answer));
}

bool SocketConnection::takeOpen(quint64 ticket, DataPacket& packet, Params& params) {
    const auto pending = [&] { return std::find(m_ahead.begin(), m_ahead.end(), ticket) != m_ahead.end(); };
    if (ticket == 0 || (!m_aheadRead.count(ticket) && !pending()))
        return false;
    try {
        while (!m_aheadRead.count(ticket))
            readAhead();
    } catch (const ConnectionError& e) {
        // Lost on the way: a fresh session reads it again, as any read would be resent.
        net::Request read;
        read.op = net::RequestOp::Open;
        if (!m_lost || !mayResend(read))
            throw;
        restoreSession(e);
        return false;
    }
    AheadAnswer answer = std::move(m_aheadRead.at(ticket));
    m_aheadRead.erase(ticket);
    if (answer.refusal)
        throw *answer.refusal;
    packet = std::move(answer.packet);
    packet.rows.squeeze();
    for (const Param& p : answer.params)
        setParam(params, p.name, p.value);
    return true;
}

void SocketConnection::beginSends() {
    ++m_sendsHeld;
}

void SocketConnection::endSends() {
    if (m_sendsHeld > 0 && --m_sendsHeld == 0 && m_socket)
        m_socket->flush();
}

void SocketConnection::dropOpen(quint64 ticket) {
    if (m_aheadRead.erase(ticket) == 0 && std::find(m_ahead.begin(), m_ahead.end(), ticket) != m_ahead.end())
        m_droppedAhead.insert(ticket);
}

ApplyResult SocketConnection::applyUpdates(const QString& provider, const Params& params,
                                           const ChangePacket& changes) {
    return applyUpdates(provider, params, changes, newRetryKey());
}

ApplyResult SocketConnection::applyUpdates(const QString& provider, const Params& params,
                                           const ChangePacket& changes, const QByteArray& retryKey) {
    net::Request req = newRequest(net::RequestOp::Apply, provider);
    req.params = params;
    req.packet = changes;
    req.retryKey = retryKey;
    return exchangeResending(req, {}).apply;
}

} // namespace ravel

#include "moc_SocketConnection.cpp"
