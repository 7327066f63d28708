#include "server/main/service/connection/Session.h"

#include "common/Funcs.h"
#include "common/Names.h"
#include "server/db/DbError.h"
#include "server/db/ReadTransaction.h"
#include "server/db/Transaction.h"
#include "server/db/WorkerPool.h"
#include "server/db/WriteGate.h"
#include "server/db/WriteGroup.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/access/AccessCheck.h"
#include "server/main/service/access/RightsCheck.h"
#include "server/main/service/connection/LingeringClose.h"
#include "server/main/service/connection/RequestMemory.h"
#include "server/main/service/connection/ServerCounters.h"
#include "server/main/service/connection/SessionPlaces.h"
#include "server/main/service/connection/TlsAdmission.h"
#include "server/main/service/packets/PacketWriter.h"
#include "server/main/service/packets/SentNumber.h"
#include "server/main/service/transactions/RequestLog.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSslSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace ravel::server {

// A provider's answer as a request takes it: the field list exactly once, before any row.
class ProviderSink : public RowSink {
public:
    void fields(const QVector<FieldDef>& f) final {
        if (m_haveFields)
            throw ServerFault(QStringLiteral("Поля провайдера переданы дважды"));
        m_haveFields = true;
        takeFields(f);
    }
    bool haveFields() const { return m_haveFields; }

protected:
    virtual void takeFields(const QVector<FieldDef>& f) = 0;

private:
    bool m_haveFields = false;
};

namespace {

const QString UserParam = QStringLiteral("@id_User");
const QString ReturnParam = QStringLiteral("@RETURN_VALUE");
const QString UserGoneText = QStringLiteral("Пользователь отключен или удален");
const QString BusyText = QStringLiteral("Сервер занят разбором других больших запросов: повторите позже");
const QString FullText = QStringLiteral("Сервер перегружен: слишком много подключений");

// Socket bytes taken in per read: with the frame limit this bounds what a peer can make the server hold.
constexpr qint64 ReadChunkBytes = 64 * 1024;
// What a decoding request claims from the shared memory at a time.
constexpr qint64 DecodeClaimStep = 1024 * 1024;
// A chunk of a streamed answer is cut at this many bytes too, so wide rows cannot make one huge frame. Kept
// small: the client decodes one chunk while the next is read here, and no buffer of a chunk is big enough
// for the allocator to map it fresh (and fault its pages in) per answer.
constexpr qsizetype ChunkBytes = 16 * 1024;
// The most a TLS record carries.
constexpr qsizetype RecordBytes = 16 * 1024;

QString seconds(int ms) {
    return QString::number(ms / 1000.0);
}

QString loginTimeText(int ms) {
    return QStringLiteral("Вход не выполнен за %1 с: соединение закрыто").arg(seconds(ms));
}

QString takenAwayText(qint64 silentMs) {
    return QStringLiteral(
               "Сеанс закрыт сервером: от программы не было запросов с %1, а его место понадобилось "
               "для нового входа. Повторите действие: программа войдет снова сама")
        .arg(QDateTime::currentDateTime().addMSecs(-silentMs).toString(QStringLiteral("dd.MM.yyyy hh:mm")));
}

// A method that runs inside a write bracket: its answer is stored under the request's retry key.
bool writes(const MethodDef& def) {
    return def.access.declared ? def.access.lock == Lock::Write : def.ownTransaction;
}

// Sends a provider's rows in chunks as they are read, so a big answer never sits whole in memory twice.
class ChunkSink : public ProviderSink {
public:
    // sendFrame takes whole frames, of replies encoded here or of rows written from a cursor.
    ChunkSink(quint64 id, std::function<void(const QByteArray&)> sendFrame)
        : m_id(id), m_sendFrame(std::move(sendFrame)) {}

    void takeFields(const QVector<FieldDef>& f) override {
        m_width = f.size();
        net::Reply r;
        r.id = m_id;
        r.kind = net::Reply::Kind::Fields;
        r.fields = f;
        m_sendFrame(net::frameReply(r));
    }
    // Written into the frame as it comes: no copy of the row is kept for a chunk.
    void row(const Row& row) override {
        Q_ASSERT(haveFields() && row.size() == m_width);
        m_out.beginRow(m_width);
        for (const Value& v : row)
            m_out.value(v);
        m_out.endRow();
        if (m_out.rows() >= net::RowsPerChunk || m_out.size() >= ChunkBytes)
            flush();
    }
    // Straight from the cursor into the frames, no Row built per line.
    void rows(Statement& st, const QVector<FieldDef>& fields, int verColumn) override {
        Q_ASSERT(haveFields() && fields.size() == m_width);
        flush();
        net::RowsFrame out(m_id);
        while (st.step()) {
            out.beginRow(m_width);
            for (int i = 0; i < m_width; ++i)
                writeWireCell(out, st, i, fields[i].type, i == verColumn);
            out.endRow();
            if (out.rows() >= net::RowsPerChunk || out.size() >= ChunkBytes) {
                m_sendFrame(out.take());
            }
        }
        if (out.rows() > 0)
            m_sendFrame(out.take());
    }
    void flush() {
        if (m_out.rows() > 0)
            m_sendFrame(m_out.take());
    }

private:
    quint64 m_id;
    std::function<void(const QByteArray&)> m_sendFrame;
    int m_width = 0;
    net::RowsFrame m_out{m_id};
};

// Keeps a batch read's fields and rows for the batch's answer; past MaxBatchReadRows rows it refuses the
// read, whose answer is then too big to go unstreamed.
class TableSink : public ProviderSink {
public:
    explicit TableSink(const QString& provider) : m_provider(provider) {}
    void takeFields(const QVector<FieldDef>& f) override { m_fields = f; }
    void row(const Row& row) override {
        Q_ASSERT(haveFields() && row.size() == m_fields.size());
        roomForARow();
        m_rows.append(row);
    }
    // Straight from the cursor into the table's columns, no Row built per line.
    void rows(Statement& st, const QVector<FieldDef>& fields, int verColumn) override {
        Q_ASSERT(haveFields() && fields.size() == m_fields.size());
        const int width = int(fields.size());
        m_rows.ensureColumns(width);
        while (st.step()) {
            roomForARow();
            for (int i = 0; i < width; ++i)
                writeWireCell(m_rows.column(i), st, i, fields[i].type, i == verColumn);
            m_rows.endRow(width);
        }
    }
    QVector<FieldDef> takeFieldList() { return std::move(m_fields); }
    void roomForARow() const {
        if (m_rows.size() >= net::MaxBatchReadRows)
            throw ServerFault(
                QStringLiteral("Провайдер \"%1\" дает больше %2 строк: в пакете запросов его не "
                               "прочитать, он читается отдельно")
                    .arg(m_provider)
                    .arg(net::MaxBatchReadRows));
    }
    RowTable takeRows() { return std::move(m_rows); }

private:
    const QString& m_provider;
    QVector<FieldDef> m_fields;
    RowTable m_rows;
};

// A call's arguments sent as dates lie in DateTime's range.
void refuseArgumentDates(const QVector<Value>& args, const QString& method) {
    for (int i = 0; i < args.size(); ++i)
        if (args[i].kind() == Value::Kind::DateTime && !args[i].asDateTime().inRange())
            throw ServerFault(fault::dateOutOfRange(fault::argument(i + 1, method)));
}

// Dates sent as dates, wherever they stand, lie in DateTime's range; a handler never sees another. A call's
// rows of arguments are looked at row by row as they run.
void refuseDatesOutOfRange(const net::Request& r) {
    const auto check = [](const Value& v, const auto& what) {
        if (v.kind() == Value::Kind::DateTime && !v.asDateTime().inRange())
            throw ServerFault(fault::dateOutOfRange(what()));
    };
    refuseArgumentDates(r.args, r.name);
    for (const Param& p : r.params)
        check(p.value, [&] { return fault::parameter(p.name, r.name); });
    for (int row = 0; row < r.packet.changes.size(); ++row) {
        const RowChange& c = r.packet.changes[row];
        for (const ChangedCell& cell : c.cells)
            for (const Value* v : {&cell.now, &cell.was})
                check(*v, [&] {
                    return fault::cell(cell.field < r.packet.fields.size() ? r.packet.fields[cell.field].name
                                                                           : QString::number(cell.field + 1),
                                       row + 1, r.name);
                });
        for (const Row* values : {&c.oldValues, &c.newValues})
            for (int i = 0; i < values->size(); ++i)
                check((*values)[i], [&] {
                    return fault::cell(i < r.packet.fields.size() ? r.packet.fields[i].name
                                                                  : QString::number(i + 1),
                                       row + 1, r.name);
                });
    }
    // The blocks' rows: only their dates are looked at, without a value made per cell.
    const auto checkBlock = [&](const InsertBlock& block, qsizetype before, const auto& fieldOf) {
        for (qsizetype row = 0; row < block.rows(); ++row)
            for (int i = 0; i < block.width(); ++i) {
                const InsertBlock::Cell& c = block.cell(row, i);
                if (c.kind != Value::Kind::DateTime || DateTime{c.word}.inRange())
                    continue;
                const int field = fieldOf(i);
                throw ServerFault(fault::dateOutOfRange(fault::cell(
                    field < r.packet.fields.size() ? r.packet.fields[field].name : QString::number(field + 1),
                    int(before + row + 1), r.name)));
            }
    };
    const UpdateBlock& updates = r.packet.updates;
    QVarLengthArray<int, 8> updatedField;
    for (const UpdateBlock::Carried& c : updates.shape)
        for (int k = 0; k < (c.changed ? 2 : 1); ++k)
            updatedField.append(c.field);
    checkBlock(updates.cells, r.packet.changes.size(), [&](int i) { return updatedField[i]; });
    checkBlock(r.packet.inserts, r.packet.changes.size() + updates.rows(), [](int i) { return i; });
}

} // namespace

Session::Session(const ServerConfig& config, qintptr socketDescriptor)
    : m_config(config), m_descriptor(socketDescriptor),
      m_outbox(ChunkBytes,
               [this] { QMetaObject::invokeMethod(this, &Session::flushOutbox, Qt::QueuedConnection); }),
      m_held(*this, config.transactions.idleLimitMs, config.transactions.heldCeilingMs, config.writeGate) {}

Session::~Session() {
    givePlaceBack();
    dropConnection();
    // A session that never took its connection over still owns the descriptor.
    if (m_descriptor >= 0)
        ::close(static_cast<int>(m_descriptor));
}

Database& Session::db() {
    if (!m_lease)
        borrowConnection(false);
    return *m_lease;
}

void Session::borrowConnection(bool writeTurn) {
    if (m_lease)
        return;
    if (!m_config.connections)
        throw DbError(QStringLiteral("The database is not open"));
    const int timeout = m_config.transactions.busyTimeoutMs;
    // A turn that came to a waiting ticket is held already, and was asked for then.
    const bool turnHeld = std::exchange(m_turnHeld, false);
    WriteGroup* group = turnHeld && m_joinsGroup ? m_config.writeGroup : nullptr;
    bool mayOpen = false;
    if (group)
        m_lease = group->join(&mayOpen);
    // A write with nobody in line behind it commits alone: a group would only add its levels. A group
    // that cannot be joined is not this write's to open.
    if (!m_lease && group && (!mayOpen || m_config.writeGate->waiting() == 0))
        group = nullptr;
    if (!m_lease) {
        WriteGate* gate = writeTurn || turnHeld ? m_config.writeGate : nullptr;
        QElapsedTimer asked = turnHeld ? m_turnAsked : QElapsedTimer();
        if (!turnHeld)
            asked.start();
        if (gate && !turnHeld && !gate->enter(timeout))
            throw DbError::busy();
        try {
            // The turn and the connection together wait no longer than the busy time-out.
            m_lease = m_config.connections->borrow(
                gate ? static_cast<int>(std::max<qint64>(1, timeout - asked.elapsed())) : timeout);
        } catch (...) {
            if (gate)
                gate->leave();
            throw;
        }
        if (gate)
            m_lease->adoptGateTurn(asked.elapsed());
        if (group) {
            try {
                group->begin(*m_lease);
            } catch (...) {
                m_lease.reset();
                throw;
            }
        }
    }
    Database& db = *m_lease;
    db.setLevelListener([this](Database::LevelEvent e) {
        for (KeptMap& k : m_kept)
            k.onLevel(e);
    });
    // What the session keeps is taken back or kept with the group's transaction, as with one of its own.
    m_grouped = group != nullptr;
    if (m_grouped)
        for (KeptMap& k : m_kept)
            k.onLevel(Database::LevelEvent::Opened);
    m_checks.attach(&db);
    m_schema.emplace(db);
}

void Session::releaseConnection() {
    if (m_lease && m_lease->sessionDepth() > 0 && m_lease->inTransaction())
        return;
    // A write of a group keeps the group's connection until the request ends.
    if (m_grouped)
        return;
    dropConnection();
}

void Session::dropConnection() {
    if (!m_lease)
        return;
    m_schema.reset();
    if (m_grouped) {
        // The group's transaction stays open for the writes after this one.
        m_checks.attach(nullptr);
        m_lease->setLevelListener({});
        m_config.writeGroup->put(std::move(m_lease),
                                 [this](const std::exception_ptr& failed) { groupEnded(failed); });
        return;
    }
    try {
        // Rolled back while the keepers still listen, so that what they kept goes back with it.
        m_lease->rollbackAll();
    } catch (...) {
    }
    m_checks.attach(nullptr);
    m_lease.reset();
}

bool Session::writesAtOnce(const ServiceRegistry& reg, const net::Request& request) const {
    switch (request.op) {
    case net::RequestOp::Call: {
        const MethodDef* def = reg.method(request.name);
        if (!def)
            return false;
        if (def->access.declared && def->access.lock == Lock::Held)
            return def->name.compare(names::method::CommitTrans, Qt::CaseInsensitive) != 0 &&
                   def->name.compare(names::method::RollbackTrans, Qt::CaseInsensitive) != 0;
        return writes(*def);
    }
    case net::RequestOp::Apply: {
        const ProviderDef* def = reg.provider(request.name);
        return def && def->apply;
    }
    case net::RequestOp::Open: {
        const ProviderDef* def = reg.provider(request.name);
        return def && def->writes && def->writes(request.params);
    }
    case net::RequestOp::Batch:
        break;
    }
    return false;
}

bool Session::joinsGroup(const net::Request& request) const {
    if (!m_config.writeGroup || !m_config.writeGroup->joinable() || m_held.depth() > 0)
        return false;
    const ServiceRegistry* reg = m_config.objects.value(CaselessName{request.object});
    if (!reg)
        return false;
    if (request.op == net::RequestOp::Apply) {
        const ProviderDef* def = reg->provider(request.name);
        return def && def->apply;
    }
    if (request.op != net::RequestOp::Call)
        return false;
    const MethodDef* def = reg->method(request.name);
    return def && !(def->access.declared && def->access.lock == Lock::Held) && writes(*def);
}

void Session::groupEnded(const std::exception_ptr& failed) {
    m_grouped = false;
    for (KeptMap& k : m_kept)
        k.onLevel(failed ? Database::LevelEvent::RolledBack : Database::LevelEvent::Committed);
    std::optional<net::Reply> answer = std::exchange(m_groupAnswer, std::nullopt);
    if (failed && answer && answer->kind != net::Reply::Kind::Error) {
        try {
            std::rethrow_exception(failed);
        } catch (const std::exception&) {
            answer = failure(answer->id);
        }
    }
    if (answer)
        send(*answer);
    workDone();
}

bool Session::takesWriteTurn(const net::Request& request) const {
    if (!m_config.writeGate || !loggedIn())
        return false;
    if (request.op != net::RequestOp::Batch) {
        const ServiceRegistry* reg = m_config.objects.value(CaselessName{request.object});
        return reg && writesAtOnce(*reg, request);
    }
    for (const net::Request& item : request.batch) {
        const ServiceRegistry* reg = m_config.objects.value(CaselessName{item.object});
        if (reg && writesAtOnce(*reg, item))
            return true;
    }
    return false;
}

bool Session::worksInTransaction(const net::Request& request) const {
    if (request.op == net::RequestOp::Batch)
        return std::any_of(request.batch.begin(), request.batch.end(),
                           [this](const net::Request& item) { return worksInTransaction(item); });
    const ServiceRegistry* reg = m_config.objects.value(CaselessName{request.object});
    if (!reg)
        return false;
    if (request.op == net::RequestOp::Call) {
        const MethodDef* def = reg->method(request.name);
        return def && (endsHeldTransaction(def) || writes(*def));
    }
    try {
        return writesAtOnce(*reg, request);
    } catch (const std::exception&) {
        return false; // parameters that do not convert: the request is refused
    }
}

void Session::start() {
    if (m_descriptor < 0)
        return;
    // The socket first: whatever fails after, the connection is answered and closed, never leaked.
    m_socket = new QSslSocket(this);
    if (!m_socket->setSocketDescriptor(m_descriptor)) {
        qWarning("session: cannot take the connection over: %s", qPrintable(m_socket->errorString()));
        endSession();
        return;
    }
    m_descriptor = -1;
    m_peerAddress = m_socket->peerAddress().toString();
    m_socket->setReadBufferSize(ReadChunkBytes);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(m_socket, &QTcpSocket::readyRead, this, &Session::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &Session::onDisconnected);
    // A worker waiting for room hears of every byte the client took.
    const auto sent = [this] { m_outbox.setSocketUnsent(unsentBytes()); };
    auto* tls = static_cast<QSslSocket*>(m_socket);
    connect(tls, &QSslSocket::bytesWritten, this, sent);
    connect(tls, &QSslSocket::encryptedBytesWritten, this, sent);
    m_frameTimer = new QTimer(this);
    m_frameTimer->setSingleShot(true);
    connect(m_frameTimer, &QTimer::timeout, this, [this] {
        // A request that runs meanwhile sets the clock again when it ends.
        if (m_inRequest)
            return;
        closeWith(QStringLiteral("Запрос не получен полностью за %1 с: соединение закрыто")
                      .arg(seconds(m_config.limits.frameTimeoutMs)));
    });
    m_loginTimer = new QTimer(this);
    m_loginTimer->setSingleShot(true);
    connect(m_loginTimer, &QTimer::timeout, this, [this] {
        // The login running now decides: the time is judged once it is done.
        if (m_inRequest) {
            m_loginDue = true;
            return;
        }
        if (!loggedIn())
            closeWith(loginTimeText(m_config.limits.loginTimeoutMs));
    });
    m_turnTimer = new QTimer(this);
    m_turnTimer->setSingleShot(true);
    connect(m_turnTimer, &QTimer::timeout, this, &Session::turnTimedOut);
    // A server whose database cannot be opened says so to the first client instead of leaving it waiting.
    try {
        if (m_config.connections)
            m_config.connections->openFirst();
    } catch (const std::exception& e) {
        qWarning("session: cannot open the database: %s", e.what());
        const auto* own = dynamic_cast<const Error*>(&e);
        closeWith(QStringLiteral("Сервер не может открыть базу данных: %1")
                      .arg(own ? own->message() : QString::fromUtf8(e.what())));
        return;
    }
    startLoginTimer();
    // A peer that stays silent, or stops halfway through the handshake, is not kept for the login's time.
    if (m_config.limits.handshakeTimeoutMs > 0) {
        m_handshakeTimer = new QTimer(this);
        m_handshakeTimer->setSingleShot(true);
        connect(m_handshakeTimer, &QTimer::timeout, this, &Session::firstRequestTimedOut);
        m_handshakeTimer->start(m_config.limits.handshakeTimeoutMs);
    }
}

void Session::firstRequestTimedOut() {
    // A first frame whose memory a worker waits for is bounded by the request's own limits.
    if (m_inRequest || m_closing || m_linger || !m_socket)
        return;
    if (m_config.counters)
        ++m_config.counters->handshakesTimedOut;
    if (m_admitted && (m_config.tls.plain || static_cast<QSslSocket*>(m_socket)->isEncrypted())) {
        closeWith(QStringLiteral("Первый запрос не получен за %1 с: соединение закрыто")
                      .arg(seconds(m_config.limits.handshakeTimeoutMs)));
        return;
    }
    // Nothing can be said to a peer whose handshake is not done.
    m_socket->abort();
    onDisconnected();
}

void Session::dropUnlessLoggedIn() {
    if (m_hasPlace || m_closing || m_linger || m_shutDown)
        return;
    // Chosen on what the accepting thread knew: one whose request reached a worker meanwhile, or whose client
    // has gone on after the hello the server answered (its bytes wait unread), stays and is counted again.
    int unread = 0;
    if (m_owed || (m_admitted && m_socket &&
                   ::ioctl(int(m_socket->socketDescriptor()), FIONREAD, &unread) == 0 && unread > 0)) {
        Q_EMIT stayed(m_spoke, m_owed);
        return;
    }
    if (m_config.counters)
        ++m_config.counters->waitingDropped;
    if (!m_socket) {
        endSession();
        return;
    }
    m_socket->abort();
    onDisconnected();
}

void Session::givePlaceBack() {
    if (m_hasPlace.exchange(false) && m_config.places)
        m_config.places->giveBack(m_place);
}

void Session::placeTakenAway(qint64 silentMs) {
    if (m_closing || m_linger)
        return;
    if (m_inRequest) {
        m_takenAwayText = takenAwayText(silentMs);
        return;
    }
    closeWith(takenAwayText(silentMs), QString(net::SessionClosedClass));
}

void Session::onDisconnected() {
    onIoThread("onDisconnected", [this] { peerGone(); });
}

void Session::peerGone() {
    // Nothing more is sent, and a worker waiting for the client to read gives up.
    m_outbox.setGone();
    // A request still running finishes first: its statements must not lose their transaction under them.
    if (m_inRequest) {
        m_peerGone = true;
        return;
    }
    endSession();
}

void Session::endSession() {
    if (m_closing)
        return;
    m_closing = true;
    m_outbox.setGone();
    if (m_frameTimer)
        m_frameTimer->stop();
    if (m_loginTimer)
        m_loginTimer->stop();
    if (m_handshakeTimer)
        m_handshakeTimer->stop();
    // A dropped client leaves nothing half-written behind, and its connection goes back to the others.
    dropConnection();
    givePlaceBack();
    Q_EMIT finished();
}

void Session::shutDown() {
    m_shutDown = true;
    m_outbox.setGone();
    // A write still in line is given up; one whose turn came ends on its worker.
    if (m_inRequest && m_config.writeGate && m_config.writeGate->withdraw(m_turnTicket))
        m_inRequest = false;
    if (m_socket) {
        disconnect(m_socket, nullptr, this, nullptr);
        m_socket->abort();
    }
    if (!m_inRequest)
        dropConnection();
}

void Session::closeWith(const QString& message, const QString& errorClass) {
    if (m_closing || m_linger || !m_socket)
        return;
    m_frameTimer->stop();
    m_loginTimer->stop();
    if (m_handshakeTimer)
        m_handshakeTimer->stop();
    dropConnection();
    qInfo("session: closing a connection: %s", qPrintable(message));
    disconnect(m_socket, nullptr, this, nullptr);
    m_linger = new LingeringClose(m_socket, LingeringClose::errorFrame(message, errorClass),
                                  m_config.limits.lingerMs, this, m_admitted ? nullptr : &m_config.tls);
    connect(m_linger, &LingeringClose::done, this, &Session::endSession);
}

void Session::startLoginTimer() {
    if (m_loginTimer && m_config.limits.loginTimeoutMs > 0)
        m_loginTimer->start(m_config.limits.loginTimeoutMs);
}

void Session::updateFrameTimer(bool frameCompleted) {
    if (m_reader.pending() == 0 || m_config.limits.frameTimeoutMs <= 0) {
        m_frameTimer->stop();
        return;
    }
    // The clock runs from a request's first bytes: trickling it in slowly does not keep a connection alive.
    if (frameCompleted || !m_frameTimer->isActive())
        m_frameTimer->start(m_config.limits.frameTimeoutMs);
}

bool Session::userStillActive(quint64 requestId) {
    if (!m_userId)
        return true;
    try {
        const qint64 user = *m_userId;
        // Kept until a row of the users is written, here or by a commit elsewhere in the server.
        const bool active = m_checks.active(user, [&] {
            return !db().scalar(QStringLiteral("SELECT 1 FROM Usr_User WHERE id_User = ? AND Disabled = 0 "
                                               "AND Deleted = 0"),
                                {Value(user)})
                        .isNull();
        });
        if (active)
            return true;
    } catch (const Error& e) {
        sendError(requestId, e.className(), e.message());
        return false;
    }
    // Disabled or deleted while connected: nothing more runs in the user's name, and a held transaction
    // must not keep the database locked.
    dropConnection();
    m_userId.reset();
    m_userRevoked = true;
    inOwnThread([this] { startLoginTimer(); });
    const ServerFault refusal(UserGoneText);
    sendError(requestId, refusal.className(), refusal.message());
    return false;
}

qint64 Session::userId() const {
    if (!m_userId)
        throw ServerFault(m_userRevoked ? UserGoneText : QStringLiteral("Пользователь не вошел в систему"));
    return *m_userId;
}

void Session::bindUser(qint64 userId, const QString& login) {
    // A session whose user was switched off may log in as another: the place is that user's to take.
    if (m_hasPlace && m_place && m_place->user() != userId)
        givePlaceBack();
    // The first login takes a place among the logged-in sessions, a silent session's when none is free; one
    // that finds none is answered and closed.
    if (!m_hasPlace) {
        if (SessionPlaces* places = m_config.places) {
            SessionPlaces::Claim claim{
                userId, login, m_peerAddress, [this](qint64 silentMs) {
                    QMetaObject::invokeMethod(
                        this,
                        [this, silentMs] { onIoThread("placeTakenAway", [&] { placeTakenAway(silentMs); }); },
                        Qt::QueuedConnection);
                }};
            SessionPlaces::Answer answer = places->take(claim);
            if (answer.grant == SessionPlaces::Grant::AskAdmin)
                answer = places->take(claim,
                                      RightsCheck::holds(db(), userId, func::Admin, Value(func::NoBusiness)));
            if (answer.grant != SessionPlaces::Grant::Taken) {
                if (m_config.counters)
                    ++m_config.counters->connectionsRefused;
                const QString text =
                    answer.grant == SessionPlaces::Grant::UserFull
                        ? QStringLiteral("Слишком много подключений пользователя: не более %1 "
                                         "одновременно; закройте лишние окна программы")
                              .arg(places->perUserCap())
                        : FullText;
                inOwnThread([this, text] { closeWith(text); });
                throw ServerFault(text);
            }
            if (const std::optional<SessionPlaces::Closed>& c = answer.closed) {
                if (m_config.counters)
                    ++m_config.counters->silentSessionsClosed;
                const QDateTime since = QDateTime::currentDateTime().addMSecs(-c->silentMs);
                qInfo("session: closed a session of \"%s\" (user %lld) from %s, silent since %s (%lld s), "
                      "to make room for a login of \"%s\" (user %lld) from %s",
                      qPrintable(c->login), static_cast<long long>(c->user), qPrintable(c->address),
                      qPrintable(since.toString(Qt::ISODate)), static_cast<long long>(c->silentMs / 1000),
                      qPrintable(login), static_cast<long long>(userId), qPrintable(m_peerAddress));
            }
            m_place = std::move(answer.place);
        }
        m_hasPlace = true;
        Q_EMIT userBound();
    }
    m_checks.clear();
    m_checks.start();
    m_userId = userId;
    m_userRevoked = false;
    inOwnThread([this] {
        if (m_loginTimer)
            m_loginTimer->stop();
    });
}

qint64 Session::checkUserArg(const Value& v) const {
    const qint64 me = userId();
    if (v.isNull())
        return me;
    qint64 id = 0;
    if (SentNumber::wholeOf(v, &id) != SentNumber::Status::Number || (id != me && id != -me))
        throw ServerFault(QStringLiteral("Доступ запрещен: указан другой пользователь"));
    return me;
}

void Session::checkUserParams(const Params& params) const {
    for (const Param& p : params) {
        if (p.name.compare(UserParam, Qt::CaseInsensitive) == 0)
            checkUserArg(p.value);
    }
}

void Session::onReadyRead() {
    onIoThread("onReadyRead", [this] { readFrames(); });
}

void Session::readFrames() {
    if (m_closing || m_linger || m_shutDown)
        return;
    if (m_inRequest) {
        readBehind();
        return;
    }
    if (!m_admitted) {
        QString refusal;
        switch (TlsAdmission::admit(*static_cast<QSslSocket*>(m_socket), m_config.tls, &refusal)) {
        case TlsAdmission::Verdict::Wait:
            return;
        case TlsAdmission::Verdict::Refuse:
            m_admitted = true; // the refusal goes as the client speaks
            closeWith(refusal);
            return;
        case TlsAdmission::Verdict::Serve:
            m_admitted = true;
            Q_EMIT admitted();
            break;
        }
    }
    if (m_hasPlace && m_place) {
        // Its place was taken: the close with its words is on its way.
        if (m_place->takenAway())
            return;
        if (m_socket->bytesAvailable() > 0)
            m_config.places->spoke(*m_place);
    }
    const ServerLimits& limits = m_config.limits;
    QByteArray payload;
    // The socket holds at most ReadChunkBytes, so an announced length over the limit is refused before
    // more than that of its body is kept. No worker of the session runs here: the reader needs no lock.
    if (m_socket->bytesAvailable() > 0)
        m_reader.feed(m_socket->readAll());
    m_reader.setMaxFrameSize(loggedIn() ? limits.frameBytes : limits.loginFrameBytes);
    try {
        if (!claimFrame())
            return;
        if (m_reader.next(&payload)) {
            if (!std::exchange(m_spoke, true)) {
                if (m_handshakeTimer)
                    m_handshakeTimer->stop();
                Q_EMIT firstRequest();
            }
            // One request at a time: the next frame is read when this one is done.
            m_frameCompleted = true;
            dispatch(std::move(payload));
            return;
        }
    } catch (const net::FrameTooLarge& e) {
        closeWith(QStringLiteral("Слишком большой запрос: %1 байт, допускается не более %2")
                      .arg(e.length())
                      .arg(e.limit()));
        return;
    } catch (const net::ProtocolError& e) {
        // A peer that breaks the framing cannot be answered reliably: drop it.
        qWarning("session: %s", e.what());
        m_socket->abort();
        onDisconnected();
        return;
    }
    updateFrameTimer(std::exchange(m_frameCompleted, false));
}

void Session::readBehind() {
    // Requests sent behind the running one (reads sent in a second write) run on its worker straight after
    // it instead of waiting for this thread's next turn. The rest, and all of it beyond the bound (a streamed
    // answer the client does not read while it sends), stays in the socket until the request is done.
    if (!m_admitted)
        return;
    const QMutexLocker lock(&m_readerLock);
    const qint64 room = ReadChunkBytes - m_reader.pending();
    const qint64 available = m_socket->bytesAvailable();
    if (room > 0 && available > 0)
        m_reader.feed(m_socket->read(std::min(room, available)));
}

void Session::dispatch(QByteArray payload) {
    // A request keeps the session's place from a new login; one that came as the place was taken goes
    // unanswered but for the words its close brings.
    if (m_hasPlace && m_place && !m_config.places->busy(*m_place)) {
        payload = QByteArray();
        m_frameMemory.shrinkTo(0);
        return;
    }
    // Until it is answered, a connection not logged in is not the one closed to make room for newer ones:
    // its login may wait for a worker and run long, and its client has done its part.
    if (!m_hasPlace && !std::exchange(m_owed, true))
        Q_EMIT requestTakenIn();
    m_inRequest = true;
    m_outbox.holdWakes(true);
    m_config.workers->run([this, payload = std::move(payload)]() mutable { runFrame(payload); },
                          [this](const std::exception_ptr&) { requestFaulted(); });
}

void Session::onIoThread(const char* what, const std::function<void()>& work) {
    // A fault on the session's thread ends this connection, never the thread its neighbours share.
    runGuarded(what, work, [this](const std::exception_ptr&) {
        m_outbox.setGone();
        if (m_socket)
            m_socket->abort();
        if (!m_inRequest)
            endSession();
        else
            m_peerGone = true;
    });
}

void Session::requestFaulted() {
    // A fault past the request's own handling: the turn goes back, the request is refused in words when it
    // was read, and the session takes the next one.
    if (std::exchange(m_turnHeld, false) && m_config.writeGate)
        m_config.writeGate->leave();
    m_grouped = false;
    m_groupAnswer.reset();
    if (const std::optional<quint64> id = std::exchange(m_requestId, std::nullopt))
        sendError(*id, QStringLiteral("ServerFault"),
                  QStringLiteral("Внутренняя ошибка сервера: запрос не выполнен, данные не изменены"));
    else
        m_frameBroken = true;
    workDone();
}

void Session::runFrame(QByteArray& payload) {
    for (;;) {
        net::Request request;
        bool decoded = false;
        try {
            decoded = decode(payload, request, m_requestMemory);
        } catch (const net::ProtocolError& e) {
            qWarning("session: %s", e.what());
            m_frameBroken = true;
        }
        payload = QByteArray();
        m_frameMemory.shrinkTo(0);
        if (!decoded)
            return workDone();
        m_requestId = request.id;
        WriteGate* gate = m_config.writeGate;
        bool writeTurn = false;
        try {
            // Whether the request writes may depend on its parameters, which may not convert: a refusal then.
            writeTurn = gate && !m_lease && takesWriteTurn(request);
            m_joinsGroup = writeTurn && joinsGroup(request);
        } catch (const std::exception&) {
            m_requestId.reset();
            send(failure(request.id));
            return workDone();
        }
        if (writeTurn) {
            m_turnAsked.start();
            m_waitingTurn = std::move(request);
            if (gate->enter(0))
                return runWithTurn();
            // Set going before the turn can come, so that the request's end always finds it to stop.
            const int timeout = m_config.transactions.busyTimeoutMs;
            QMetaObject::invokeMethod(
                this, [this, timeout] { m_turnTimer->start(timeout); }, Qt::QueuedConnection);
            // The worker goes back to the pool while the write waits in line; the turn brings one back, ahead
            // of the reads queued meanwhile: the worker that gave the turn over, when a worker gave it.
            if (!gate->enterOrQueue(
                    m_turnTicket,
                    [this] {
                        m_config.workers->runNext([this] { runWithTurn(); },
                                                  [this](const std::exception_ptr&) { requestFaulted(); });
                    },
                    m_joinsGroup))
                return;
            return runWithTurn();
        }
        handle(request);
        if (request.op != net::RequestOp::Open || !nextReadAhead(payload))
            break;
    }
    workDone();
}

bool Session::nextReadAhead(QByteArray& payload) {
    // Only where the session's thread would go straight on to the next frame: nothing put off for it, no
    // transaction or connection kept, the client still there and reading.
    if (!m_afterRequest.empty() || m_lease || m_grouped || m_held.depth() > 0 || m_frameBroken ||
        m_sendFailed || !loggedIn() || m_outbox.gone())
        return false;
    // The session's thread may be feeding the reader (readBehind); a frame not yet whole, over the limit or
    // whose memory is not free at once is left to that thread's own turn.
    const QMutexLocker lock(&m_readerLock);
    m_reader.setMaxFrameSize(m_config.limits.frameBytes);
    const quint32 announced = m_reader.announced();
    if (announced == 0 || announced > m_reader.maxFrameSize() ||
        m_reader.pending() < net::FrameHeaderSize + qsizetype(announced))
        return false;
    if (RequestMemory* pool = m_config.frameMemory;
        pool && !m_frameMemory.take(*pool, 2 * qint64(announced), QDeadlineTimer(0), laneOf(announced)))
        return false;
    if (!m_reader.next(&payload))
        return false;
    if (m_config.counters)
        ++m_config.counters->requestsRunAhead;
    // The read's answer leaves while the next request runs.
    m_requestId.reset();
    m_requestMemory.shrinkTo(0);
    m_outbox.sendHeld();
    return true;
}

void Session::runWithTurn() {
    m_turnHeld = true;
    net::Request request = std::exchange(m_waitingTurn, {});
    handle(request);
    m_joinsGroup = false;
    // A turn the request never used (it failed before it borrowed) is given back.
    if (std::exchange(m_turnHeld, false))
        m_config.writeGate->leave();
    // The group's end answers: the turn goes on to the next write of the group, or the group commits. The
    // session may be gone once its answer is out.
    if (m_grouped)
        return m_config.writeGroup->next();
    workDone();
}

void Session::turnTimedOut() {
    onIoThread("turnTimedOut", [this] { refuseTurnTimedOut(); });
}

void Session::refuseTurnTimedOut() {
    // Its turn may have come meanwhile: then a worker answers it as usual.
    if (!m_inRequest || !m_config.writeGate->withdraw(m_turnTicket))
        return;
    net::Request request = std::exchange(m_waitingTurn, {});
    m_requestMemory.shrinkTo(0);
    m_outbox.holdWakes(false);
    try {
        throw DbError::busy();
    } catch (const std::exception&) {
        send(failure(request.id));
    }
    afterWork();
}

void Session::workDone() {
    m_requestId.reset();
    m_requestMemory.shrinkTo(0);
    m_outbox.holdWakes(false);
    QMetaObject::invokeMethod(this, &Session::afterWork, Qt::QueuedConnection);
}

void Session::inOwnThread(std::function<void()> action) {
    if (QThread::currentThread() == thread())
        action();
    else
        m_afterRequest.push_back(std::move(action));
}

void Session::afterWork() {
    onIoThread("afterWork", [this] { finishRequest(); });
}

void Session::finishRequest() {
    // The answer first: the client may go on while the session tidies up.
    flushOutbox();
    m_inRequest = false;
    if (m_hasPlace && m_place)
        m_config.places->spoke(*m_place);
    m_turnTimer->stop();
    for (const auto& action : std::exchange(m_afterRequest, {}))
        action();
    m_held.requestDone(std::exchange(m_worked, false));
    if (std::exchange(m_owed, false) && !m_hasPlace)
        Q_EMIT requestAnswered();
    if (m_frameBroken) {
        m_socket->abort();
        onDisconnected();
        return;
    }
    if (m_peerGone) {
        endSession();
        return;
    }
    if (m_sendFailed) {
        qWarning("session: the client read nothing for %d ms: dropped", m_config.limits.sendTimeoutMs);
        if (m_config.counters)
            ++m_config.counters->slowClientsDropped;
        m_socket->abort();
        endSession();
        return;
    }
    if (m_claimRefused) {
        m_claimRefused = false;
        if (m_config.counters)
            ++m_config.counters->requestsRefusedForMemory;
        closeWith(BusyText);
        return;
    }
    if (std::exchange(m_loginDue, false) && !loggedIn()) {
        closeWith(loginTimeText(m_config.limits.loginTimeoutMs));
        return;
    }
    if (!m_takenAwayText.isEmpty()) {
        closeWith(m_takenAwayText, QString(net::SessionClosedClass));
        return;
    }
    onReadyRead();
}

void Session::flushOutbox() {
    const QList<QByteArray> frames = m_outbox.take();
    if (!m_socket || m_closing || m_linger)
        return;
    // Each write is a record of its own over TLS, encrypted, sent and decrypted by itself: the frames of an
    // answer (a read's fields, rows and end) leave joined up to a record's size.
    QByteArray joined;
    for (const QByteArray& frame : frames) {
        if (!joined.isEmpty() && joined.size() + frame.size() > RecordBytes) {
            m_socket->write(joined);
            joined = QByteArray();
        }
        joined.append(frame); // the first frame is shared, not copied
    }
    if (!joined.isEmpty())
        m_socket->write(joined);
    m_socket->flush();
    m_outbox.setSocketUnsent(unsentBytes());
}

RequestMemory::Lane Session::laneOf(quint32 announced) {
    return announced <= SmallFrameBytes ? RequestMemory::Lane::Small : RequestMemory::Lane::Large;
}

QDeadlineTimer Session::memoryDeadline() const {
    const int wait = m_config.limits.requestMemoryWaitMs;
    return wait > 0 ? QDeadlineTimer(wait) : QDeadlineTimer(0);
}

bool Session::claimFrame() {
    RequestMemory* pool = m_config.frameMemory;
    const quint32 announced = m_reader.announced();
    if (!pool || announced == 0 || announced > m_reader.maxFrameSize())
        return true;
    if (m_frameMemory.held() > 0) {
        reserveFrame(); // a claim a worker waited for
        return true;
    }
    // The frame's bytes in the reader's buffer and their copy as the payload.
    const qint64 bytes = 2 * qint64(announced);
    const RequestMemory::Lane lane = laneOf(announced);
    if (m_frameMemory.take(*pool, bytes, QDeadlineTimer(0), lane)) {
        reserveFrame();
        return true;
    }
    // No room now: a worker waits for it, so that the session's thread goes on with the others.
    m_inRequest = true;
    m_config.workers->run(
        [this, pool, bytes, lane] {
            m_claimRefused = !m_frameMemory.take(*pool, bytes, memoryDeadline(), lane);
            workDone();
        },
        [this](const std::exception_ptr&) {
            m_claimRefused = true;
            workDone();
        });
    return false;
}

void Session::reserveFrame() {
    // The whole frame's room at once: a buffer grown as the bytes come would copy itself at each doubling
    // and leave the copies in the allocator, several times the frame at its end.
    if (m_reader.announced() > SmallFrameBytes)
        m_reader.reserveAnnounced();
}

void Session::dropFrame(QByteArray& payload) {
    // Its memory goes back before the refusal is sent, so that the client finds it free.
    payload = QByteArray();
    m_frameMemory.shrinkTo(0);
    if (m_config.counters)
        ++m_config.counters->requestsRefusedForMemory;
}

namespace {

// A younger decoding that found no memory: it gives back what it holds and starts again when eldest.
struct YieldTurn {};

class DecodeTurn {
public:
    explicit DecodeTurn(RequestMemory& pool) : m_pool(pool), m_turn(pool.beginDecode()) {}
    ~DecodeTurn() { m_pool.endDecode(m_turn); }
    DecodeTurn(const DecodeTurn&) = delete;
    DecodeTurn& operator=(const DecodeTurn&) = delete;
    bool eldest() const { return m_pool.isEldestDecode(m_turn); }
    bool waitToBeEldest(QDeadlineTimer deadline) { return m_pool.waitToBeEldest(m_turn, deadline); }

private:
    RequestMemory& m_pool;
    const quint64 m_turn;
};

} // namespace

bool Session::decode(QByteArray& payload, net::Request& request, RequestMemory::Hold& memory) {
    RequestMemory* pool = m_config.requestMemory;
    if (!pool) {
        request = net::decodeRequest(payload);
        return true;
    }
    // Memory is claimed as the decoding goes, in steps, and kept until the answer is sent. Only the eldest
    // decoding waits for a step; a younger one starts over once it is eldest, so none holds memory while
    // waiting for another's.
    const QDeadlineTimer deadline = memoryDeadline();
    net::DecodeBudget budget;
    if (payload.size() <= SmallFrameBytes) {
        // A small request claims all it may decode into at once, in the small requests' lane: it never waits
        // holding memory, so it needs no turn among the large ones and never waits behind them.
        budget.limit = qint64(payload.size()) * DecodeBytesPerFrameByte;
        budget.granted = budget.limit;
        try {
            if (!memory.take(*pool, budget.limit, deadline, RequestMemory::Lane::Small))
                throw ServerFault(BusyText);
            request = net::decodeRequest(payload, budget);
        } catch (const net::RequestTooCostly& e) {
            return refuseDecode(payload, memory, e.id(), ServerFault(e.message()));
        } catch (const ServerFault& busy) {
            return refuseDecode(payload, memory, net::peekRequestId(payload), busy);
        }
        memory.shrinkTo(budget.spent);
        return true;
    }
    DecodeTurn turn(*pool);
    try {
        for (;;) {
            budget = net::DecodeBudget();
            budget.limit =
                std::min(qint64(payload.size()) * DecodeBytesPerFrameByte, pool->largeCapacity());
            budget.granted = 0;
            budget.more = [&](net::DecodeBudget& b, qint64 needed) {
                const qint64 step = std::min(std::max(needed, DecodeClaimStep), b.limit - b.granted);
                const bool eldest = turn.eldest();
                if (!memory.grow(*pool, step, eldest ? deadline : QDeadlineTimer(0))) {
                    if (eldest)
                        throw ServerFault(BusyText);
                    throw YieldTurn();
                }
                b.granted += step;
            };
            try {
                request = net::decodeRequest(payload, budget);
                break;
            } catch (const YieldTurn&) {
                memory.shrinkTo(0);
                if (!turn.waitToBeEldest(deadline))
                    throw ServerFault(BusyText);
            }
        }
    } catch (const net::RequestTooCostly& e) {
        return refuseDecode(payload, memory, e.id(), ServerFault(e.message()));
    } catch (const ServerFault& busy) {
        return refuseDecode(payload, memory, net::peekRequestId(payload), busy);
    }
    memory.shrinkTo(budget.spent);
    return true;
}

bool Session::refuseDecode(QByteArray& payload, RequestMemory::Hold& memory, quint64 id,
                           const ServerFault& refusal) {
    memory.shrinkTo(0);
    dropFrame(payload);
    sendError(id, refusal.className(), refusal.message());
    return false;
}

bool Session::waitForRoom() {
    const qint64 bound = m_config.limits.unsentBytes;
    const qint64 unsent = m_outbox.unsent();
    if (m_config.counters)
        m_config.counters->notePeakUnsent(unsent);
    if (bound <= 0 || unsent <= bound)
        return true;
    if (m_config.counters)
        ++m_config.counters->sendPauses;
    const int timeout = m_config.limits.sendTimeoutMs;
    const QDeadlineTimer deadline =
        timeout > 0 ? QDeadlineTimer(timeout) : QDeadlineTimer(QDeadlineTimer::Forever);
    // The worker waits here, so the rows behind stay unread in the database, not in memory; its
    // connection meanwhile does not count against the pool, nor the worker against the workers, or a few
    // clients that stop reading would hold them all.
    m_lease.park();
    const auto unpark = qScopeGuard([this] { m_lease.unpark(); });
    const WorkerPool::Blocked blocked;
    return m_outbox.waitForRoom(bound, deadline);
}

qint64 Session::unsentBytes() const {
    // A TLS socket counts only what it has not yet encrypted; the encrypted bytes wait below it.
    const auto* tls = static_cast<const QSslSocket*>(m_socket);
    return tls->bytesToWrite() + tls->encryptedBytesToWrite();
}

void Session::send(const net::Reply& reply) {
    // A write of a group answers once the group has committed.
    if (m_grouped) {
        m_groupAnswer = reply;
        return;
    }
    sendFrame(net::frameReply(reply),
              reply.kind == net::Reply::Kind::Fields || reply.kind == net::Reply::Kind::Rows);
}

void Session::sendFrame(const QByteArray& frame, bool streamed) {
    if (!m_socket || m_closing || m_linger || m_sendFailed)
        return;
    // The frames of one answer leave together: a small answer (its fields, rows and end) is one write and
    // wakes the client once; a big one still leaves a chunk at a time as its rows are read.
    if (m_outbox.put(frame, !streamed) && (QThread::currentThread() == thread() || waitForRoom()))
        return;
    // A client that is gone is not one that reads too slowly.
    if (!m_outbox.gone())
        m_sendFailed = true;
    // Stops the provider reading further rows; the final answer of a request is never thrown from.
    if (streamed)
        throw ServerFault(QStringLiteral("Клиент не принимает ответ: соединение закрыто"));
}

void Session::sendError(quint64 id, const QString& cls, const QString& message) {
    net::Reply r;
    r.id = id;
    r.kind = net::Reply::Kind::Error;
    r.errorClass = cls;
    r.errorMessage = message;
    send(r);
}

const MethodDef* Session::callee(const ServiceRegistry& reg, const net::Request& request) {
    return request.op == net::RequestOp::Call ? reg.method(request.name) : nullptr;
}

bool Session::endsHeldTransaction(const MethodDef* def) {
    return def && def->access.declared && def->access.lock == Lock::Held;
}

net::Reply Session::failure(quint64 id) const {
    net::Reply r;
    r.id = id;
    r.kind = net::Reply::Kind::Error;
    try {
        throw;
    } catch (const DbError& e) {
        r.errorClass = e.className();
        if (e.code() == SQLITE_BUSY)
            r.errorMessage = QStringLiteral("База данных занята транзакцией другого пользователя: "
                                            "ожидание дольше %1; запрос не выполнен, повторите позже")
                                 .arg(TransactionSettings::durationText(m_config.transactions.busyTimeoutMs));
        else
            r.errorMessage = e.message();
    } catch (const Error& e) {
        r.errorClass = e.className();
        r.errorMessage = e.message();
    } catch (const std::exception& e) {
        r.errorClass = QStringLiteral("Exception");
        r.errorMessage = QString::fromUtf8(e.what());
    } catch (...) {
        r.errorClass = QStringLiteral("ServerFault");
        r.errorMessage = QStringLiteral("Внутренняя ошибка сервера: запрос не выполнен");
    }
    return r;
}

const ServiceRegistry& Session::registryOf(const net::Request& request) const {
    const ServiceRegistry* reg = m_config.objects.value(CaselessName{request.object});
    if (!reg)
        throw ServerFault(QStringLiteral("Объект сервера \"%1\" не найден").arg(request.object));
    return *reg;
}

void Session::handle(net::Request& request) {
    m_worked = m_worked || worksInTransaction(request);
    // Whatever happens, the connection goes back unless a held transaction keeps it.
    const auto done = qScopeGuard([this] {
        m_schema.reset();
        if (m_grouped)
            dropConnection();
        else
            releaseConnection();
    });
    try {
        borrowConnection(takesWriteTurn(request));
    } catch (const std::exception&) {
        send(failure(request.id));
        return;
    }
    // A connection kept for a held transaction reads the schema's version again for each request.
    if (!m_schema)
        m_schema.emplace(*m_lease);
    if (!userStillActive(request.id))
        return;
    try {
        const ServiceRegistry& reg = registryOf(request);
        const MethodDef* def = callee(reg, request);
        // Nothing goes on in a session whose transaction the server rolled back until the client ended it.
        if (!endsHeldTransaction(def))
            m_held.checkNotLost();
        refuseDatesOutOfRange(request);
        switch (request.op) {
        case net::RequestOp::Call:
            doCall(def, request);
            break;
        case net::RequestOp::Open:
            doOpen(reg, request);
            break;
        case net::RequestOp::Apply:
            doApply(reg, request);
            break;
        case net::RequestOp::Batch:
            doBatch(request);
            break;
        }
    } catch (const std::exception&) {
        send(failure(request.id));
    }
}

void Session::doBatch(net::Request& request) {
    userId();
    if (request.batch.empty())
        throw ServerFault(QStringLiteral("Пустой пакет запросов"));
    net::Reply answer;
    answer.id = request.id;
    answer.kind = net::Reply::Kind::Batch;
    const int depth = m_held.depth();
    // A stopped batch ends the levels it began itself: no item may roll the held transaction back whole.
    m_inBatch = true;
    m_batchDepth = depth;
    const auto batchEnded = qScopeGuard([this] { m_inBatch = false; });
    // Reads alone read one state of the data.
    std::optional<ReadTransaction> snapshot;
    if (readsAlone(request))
        snapshot.emplace(db());
    for (net::Request& item : request.batch) {
        net::Reply r;
        bool stop = false;
        try {
            const ServiceRegistry& reg = registryOf(item);
            const MethodDef* def = callee(reg, item);
            if (!endsHeldTransaction(def))
                m_held.checkNotLost();
            // The rows of a parent made by an earlier item take its key before anything judges them; the
            // answer's echoes are then of the rows as applied, which the client sets alike.
            const net::EarlierKey key = net::earlierKey(item, answer.items.size(), answer.items);
            if (!key.refusal.isEmpty())
                throw ServerFault(key.refusal);
            net::setEarlierKey(item.packet, key);
            refuseDatesOutOfRange(item);
            if (item.op == net::RequestOp::Call) {
                r = item.argRows.isEmpty() ? callReply(def, item) : rowsReply(def, item);
                stop = r.kind != net::Reply::Kind::Done ||
                       (!item.expect.isUnassigned() && !Value::sameValue(r.result, item.expect));
            } else if (item.op == net::RequestOp::Open) {
                r = readReply(reg, item);
            } else {
                r = applyReply(reg, item);
                stop = !r.apply.ok();
            }
        } catch (const std::exception&) {
            r = failure(item.id);
            stop = true;
        }
        answer.items.push_back(std::move(r));
        if (!stop)
            continue;
        // What the batch began ends with it; levels it found open are the client's to end.
        try {
            for (int levels = m_held.depth() - depth; levels > 0; --levels)
                m_held.rollback();
        } catch (const std::exception& e) {
            qWarning("session: a stopped batch could not roll back: %s", e.what());
        }
        break;
    }
    if (snapshot)
        snapshot->finish();
    net::markEchoes(answer, request);
    send(answer);
}

bool Session::readsAlone(const net::Request& request) const {
    for (const net::Request& item : request.batch) {
        if (item.op != net::RequestOp::Open)
            return false;
        const ServiceRegistry* reg = m_config.objects.value(CaselessName{item.object});
        const ProviderDef* def = reg ? reg->provider(item.name) : nullptr;
        if (def && def->writes && def->writes(item.params))
            return false;
    }
    return true;
}

net::Reply Session::rowsReply(const MethodDef* def, net::Request& item) {
    if (!def)
        throw ServerFault(QStringLiteral("Метод \"%1\" не найден").arg(item.name));
    // A level of the held transaction is begun and ended one call at a time.
    if (endsHeldTransaction(def))
        throw ServerFault(QStringLiteral("Метод \"%1\" не вызывается по строкам аргументов").arg(def->name));
    const int n = item.argRows.front().size();
    if (n < def->minArgs || (def->maxArgs >= 0 && n > def->maxArgs))
        throw ServerFault(
            QStringLiteral("Неверное число аргументов метода \"%1\": %2").arg(def->name).arg(n));
    net::Reply reply;
    reply.id = item.id;
    reply.kind = net::Reply::Kind::Done;
    reply.args.reserve(item.argRows.size());
    std::optional<PassedRow> passed;
    for (int row = 0; row < item.argRows.size(); ++row) {
        try {
            refuseArgumentDates(item.argRows[row], def->name);
            reply.result = runMethod(*def, item.argRows[row], false, &passed);
        } catch (const std::exception&) {
            net::Reply failed = failure(item.id);
            failed.row = row;
            return failed;
        }
        reply.args.append(reply.result);
        if (!item.expect.isUnassigned() && !Value::sameValue(reply.result, item.expect))
            break;
    }
    return reply;
}

void Session::doCall(const MethodDef* def, const net::Request& request) {
    net::Reply reply = callReply(def, request);
    net::markEchoes(reply, request);
    send(reply);
}

net::Reply Session::callReply(const MethodDef* def, const net::Request& request) {
    if (!def)
        throw ServerFault(QStringLiteral("Метод \"%1\" не найден").arg(request.name));
    if (!def->beforeLogin)
        userId();
    const int n = request.args.size();
    if (n < def->minArgs || (def->maxArgs >= 0 && n > def->maxArgs))
        throw ServerFault(
            QStringLiteral("Неверное число аргументов метода \"%1\": %2").arg(def->name).arg(n));
    net::Reply reply;
    reply.id = request.id;
    reply.kind = net::Reply::Kind::Done;
    reply.args = request.args;
    if (!request.retryKey.isEmpty() && loggedIn() && m_held.owedLevels() == 0 &&
        def->name.compare(names::method::CommitTrans, Qt::CaseInsensitive) == 0)
        return keyedCommit(*def, request, std::move(reply));
    if (request.retryKey.isEmpty() || !writes(*def) || !loggedIn()) {
        reply.result = runMethod(*def, reply.args);
        return reply;
    }
    // The request's digest is made before the write's turn, which the other writers wait for.
    RequestLog log(db(), userId(), request, m_config.transactions.retryKeyLifeMs);
    if (withoutSavepoint(*def)) {
        if (std::optional<net::Reply> stored = log.find())
            return *stored;
        return failingWhole(*def, [&] {
            reply.result = runMethod(*def, reply.args, true);
            log.store(reply);
            return reply;
        });
    }
    Transaction t(db());
    if (std::optional<net::Reply> stored = log.find()) {
        t.commit();
        return *stored;
    }
    reply.result = runMethod(*def, reply.args, true);
    log.store(reply);
    t.commit();
    return reply;
}

bool Session::inBatchBracket() const {
    return m_inBatch && m_held.depth() > m_batchDepth && m_lease && m_lease->inTransaction();
}

bool Session::withoutSavepoint(const MethodDef& def) const {
    return def.judgesBeforeWriting && !m_inBatch && m_held.depth() > 0 && m_lease && m_lease->inTransaction();
}

template <typename Body> auto Session::failingWhole(const MethodDef& def, Body body) -> decltype(body()) {
    const sqlite3_int64 changesBefore = sqlite3_total_changes64(db().handle());
    try {
        return body();
    } catch (...) {
        // Nothing of the call may stay for the client's commit, and no savepoint can take back only it.
        if (!db().inTransaction() || sqlite3_total_changes64(db().handle()) != changesBefore)
            m_held.abandon(QStringLiteral("Транзакция отменена сервером: метод «%1» прерван ошибкой после "
                                          "начала записи; изменения не сохранены")
                               .arg(def.name));
        throw;
    }
}

// The outermost commit keeps its answer in the transaction it commits, as a write does: a client whose
// answer was lost asks again with the key from a new session and learns whether its work was stored. A
// commit refused before it ends (the stock rule) leaves the answer in the open level, which the client's
// rollback takes away with the rest.
net::Reply Session::keyedCommit(const MethodDef& def, const net::Request& request, net::Reply reply) {
    const qint64 life = m_config.transactions.retryKeyLifeMs;
    if (m_held.depth() == 1) {
        RequestLog log(db(), userId(), request, life);
        if (std::optional<net::Reply> stored = log.find())
            return *stored;
        net::Reply done = reply;
        done.result = Value(1);
        log.store(done);
        reply.result = runMethod(def, reply.args);
        return reply;
    }
    if (m_held.depth() > 1) {
        reply.result = runMethod(def, reply.args);
        return reply;
    }
    Transaction t(db());
    RequestLog log(db(), userId(), request, life);
    std::optional<net::Reply> stored = log.find();
    t.commit();
    if (stored)
        return *stored;
    throw ServerFault(QStringLiteral("Изменения не сохранены: связь с сервером прервалась до завершения "
                                     "транзакции, и сервер ее отменил"));
}

Value Session::runMethod(const MethodDef& def, QVector<Value>& args, bool bracketed,
                         std::optional<PassedRow>* passed) {
    const Access& access = def.access;
    if (!access.declared) {
        if (!def.ownTransaction || bracketed || inBatchBracket())
            return def.handler(*this, args);
        Transaction t(db());
        Value result = def.handler(*this, args);
        t.commit();
        return result;
    }
    auto checked = [&]() -> Value {
        if (!loggedIn())
            return def.handler(*this, args);
        // Every answer of the check comes from the kept ones while they are kept: the same questions under
        // the same generation are answered alike.
        const bool keeping = passed && m_checks.keeping();
        if (keeping && *passed && (*passed)->user == userId() &&
            (*passed)->generation == m_checks.generation() &&
            AccessCheck::asksAlike(access, args, (*passed)->args))
            return def.handler(*this, args);
        if (std::optional<Value> refused = AccessCheck::call(*this, def.name, access, args))
            return *refused;
        if (keeping)
            *passed = PassedRow{userId(), m_checks.generation(), args};
        return def.handler(*this, args);
    };
    switch (access.lock) {
    case Lock::None:
    case Lock::Held:
        return checked();
    case Lock::Read: {
        ReadTransaction snapshot(db());
        Value result = checked();
        snapshot.finish();
        return result;
    }
    case Lock::Write:
        break;
    }
    if (bracketed || inBatchBracket())
        return checked();
    if (withoutSavepoint(def))
        return failingWhole(def, checked);
    Transaction t(db());
    Value result = checked();
    t.commit();
    return result;
}

void Session::doOpen(const ServiceRegistry& reg, const net::Request& request) {
    const ProviderDef& def = providerOf(reg, request.name);
    Params params = request.params;
    ChunkSink sink(request.id, [this](const QByteArray& f) { sendFrame(f, true); });
    // The client drops the rows it got so far when an error follows them.
    openInto(def, params, sink, [&] { sink.flush(); });
    net::Reply done;
    done.id = request.id;
    done.kind = net::Reply::Kind::Done;
    done.params = std::move(params);
    send(done);
}

const ProviderDef& Session::providerOf(const ServiceRegistry& reg, const QString& name) {
    const ProviderDef* def = reg.provider(name);
    if (!def)
        throw ServerFault(QStringLiteral("Провайдер \"%1\" не найден").arg(name));
    return *def;
}

void Session::openInto(const ProviderDef& def, Params& params, ProviderSink& sink,
                       const std::function<void()>& read) {
    userId();
    checkUserParams(params);
    std::optional<ReadTransaction> snapshot;
    std::optional<Transaction> write;
    if (def.writes && def.writes(params))
        write.emplace(db());
    else
        snapshot.emplace(db());
    if (def.openAccess.declared)
        AccessCheck::open(*this, def.name, def.openAccess, params);
    def.open(*this, params, sink);
    if (!sink.haveFields())
        throw ServerFault(QStringLiteral("Провайдер \"%1\" не вернул полей").arg(def.name));
    if (read)
        read();
    if (write)
        write->commit();
    else
        snapshot->finish();
    setParam(params, ReturnParam, Value(0));
}

net::Reply Session::readReply(const ServiceRegistry& reg, net::Request& item) {
    const ProviderDef& def = providerOf(reg, item.name);
    net::Reply done;
    done.id = item.id;
    done.kind = net::Reply::Kind::Done;
    done.params = std::move(item.params);
    TableSink sink(def.name);
    openInto(def, done.params, sink);
    done.fields = sink.takeFieldList();
    done.rows = sink.takeRows();
    return done;
}

void Session::doApply(const ServiceRegistry& reg, const net::Request& request) {
    net::Reply reply = applyReply(reg, request);
    net::markEchoes(reply, request);
    send(reply);
}

net::Reply Session::applyReply(const ServiceRegistry& reg, const net::Request& request) {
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
    // The request's digest is made before the write's turn, which the other writers wait for.
    std::optional<RequestLog> log;
    if (!request.retryKey.isEmpty())
        log.emplace(db(), userId(), request, m_config.transactions.retryKeyLifeMs);
    // A packet refused inside a batch's own level leaves nothing: the stopped batch rolls that level back.
    std::optional<Transaction> t;
    if (log || !inBatchBracket())
        t.emplace(db());
    if (log) {
        if (std::optional<net::Reply> stored = log->find()) {
            t->commit();
            return *stored;
        }
    }
    const QString refused =
        def->applyAccess.declared
            ? AccessCheck::packet(*this, def->name, def->applyAccess, request.packet, request.params)
            : QString();
    if (refused.isEmpty() && (!request.packet.inserts.isEmpty() || !request.packet.updates.isEmpty()) &&
        !takesBlocks(def->apply)) {
        // A handler of its own reads changes only: it gets the blocks' rows as changes among them.
        ChangePacket expanded = request.packet;
        expanded.expandBlocks();
        done.apply = def->apply(*this, request.params, expanded);
    } else if (refused.isEmpty())
        done.apply = def->apply(*this, request.params, request.packet);
    else
        done.apply.errors.append({0, refused});
    done.params = request.params;
    if (done.apply.ok()) {
        if (log)
            log->store(done);
        if (t)
            t->commit();
    } else if (t) {
        t->rollback();
    }
    return done;
}

} // namespace ravel::server

#include "moc_Session.cpp"
