// The batch request: its encoding, what the decoders refuse, and how the connection sends a batch and
// checks the answer (against a scripted peer).
#include "platform/net/Protocol.h"
#include "platform/net/SocketConnection.h"
#include "tests/support/TestMain.h"

#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>
#include <functional>

namespace tst_batchrequest {

using namespace ravel;
using namespace ravel::net;

Request call(const QString& name, QVector<Value> args = {}, Value expect = Value::unassigned()) {
    Request r;
    r.op = RequestOp::Call;
    r.name = name;
    r.args = std::move(args);
    r.expect = std::move(expect);
    return r;
}

Request apply(const QString& provider) {
    Request r;
    r.op = RequestOp::Apply;
    r.name = provider;
    r.params = {{QStringLiteral("@id_Oper"), Value(5)}};
    r.packet.fields = {{"id", FieldType::Integer}, {"v", FieldType::String, 20}};
    RowChange c;
    c.kind = RowChange::Kind::Modify;
    c.oldValues = {Value(1), Value("было")};
    c.newValues = {Value(1), Value("стало")};
    c.changed = {false, true};
    r.packet.changes = {c};
    return r;
}

Request batchOf(std::vector<Request> items) {
    Request r;
    r.id = 1;
    r.op = RequestOp::Batch;
    r.object = QStringLiteral("Obj");
    quint64 id = 2;
    for (Request& item : items) {
        item.id = id++;
        item.object = r.object;
    }
    r.batch = std::move(items);
    return r;
}

Reply done(quint64 id, Value result = Value(1)) {
    Reply r;
    r.id = id;
    r.kind = Reply::Kind::Done;
    r.result = std::move(result);
    return r;
}

Reply error(quint64 id, const QString& message) {
    Reply r;
    r.id = id;
    r.kind = Reply::Kind::Error;
    r.errorClass = QStringLiteral("EServerError");
    r.errorMessage = message;
    return r;
}

// Answers the first request it gets with what `answer` makes of it, in a thread of its own (the client
// blocks the test's thread while it waits), then holds the connection until the client closes it.
class ScriptedPeer : public QThread {
public:
    explicit ScriptedPeer(std::function<Reply(const Request&)> answer) : m_answer(std::move(answer)) {
        start();
        m_ready.acquire();
    }
    ~ScriptedPeer() override { wait(); }

    quint16 port() const { return m_port; }
    const Request& received() const { return m_request; }

    void configure(SocketConnection& c) const {
        c.setHost(QStringLiteral("127.0.0.1"));
        c.setPort(m_port);
        c.setTimeout(10000);
        // The peer speaks the frames of the protocol only, as a server told to serve plain TCP.
        auto plain = std::make_shared<ServerTrust>();
        plain->plain = true;
        c.setTrust(plain);
    }

protected:
    void run() override {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        m_port = server.serverPort();
        m_ready.release();
        if (!server.waitForNewConnection(10000))
            return;
        QTcpSocket* s = server.nextPendingConnection();
        FrameReader reader;
        QByteArray payload;
        while (!reader.next(&payload)) {
            if (!s->waitForReadyRead(10000))
                return;
            reader.feed(s->readAll());
        }
        m_request = decodeRequest(payload);
        s->write(frame(encodeReply(m_answer(m_request))));
        s->waitForBytesWritten(10000);
        if (s->state() == QAbstractSocket::ConnectedState)
            s->waitForDisconnected(10000);
    }

private:
    std::function<Reply(const Request&)> m_answer;
    QSemaphore m_ready;
    quint16 m_port = 0;
    Request m_request;
};

// The peer's Batch answer: a reply per item made by `item` (nothing: stop there).
std::function<Reply(const Request&)>
answering(std::function<std::optional<Reply>(const Request&, int)> item) {
    return [item](const Request& req) {
        Reply r;
        r.id = req.id;
        r.kind = Reply::Kind::Batch;
        for (int i = 0; i < int(req.batch.size()); ++i) {
            std::optional<Reply> one = item(req.batch[size_t(i)], i);
            if (!one)
                break;
            r.items.push_back(*one);
        }
        return r;
    };
}

using PeerAnswer = std::function<ravel::net::Reply(const ravel::net::Request&)>;

class TestBatchRequest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void batchRoundTrips();
    void keyTakenFromAnEarlierAnswerIsRestored_data();
    void keyTakenFromAnEarlierAnswerIsRestored();
    void decoderRefuses_data();
    void decoderRefuses();

    void connectionSendsItemsInOrderAndCountsLevels_data();
    void connectionSendsItemsInOrderAndCountsLevels();
    void connectionRefusesABrokenAnswer_data();
    void connectionRefusesABrokenAnswer();
};

void TestBatchRequest::batchRoundTrips() {
    const Request req = batchOf({call("Begin"), call("Edit", {Value(5), Value("текст"), Value()}, Value(1)),
                                 apply("dsLines"), call("Commit")});
    QCOMPARE(decodeRequest(encodeRequest(req)), req);
    QVERIFY(decodeRequest(encodeRequest(req)).batch[0].expect.isUnassigned());
    // Lines under the parent the second item makes.
    Request under = req;
    under.batch[2].keyFrom = 1;
    under.batch[2].keyField = QStringLiteral("id");
    QCOMPARE(decodeRequest(encodeRequest(under)), under);

    Reply rep;
    rep.id = 1;
    rep.kind = Reply::Kind::Batch;
    Reply withPacket = done(4, Value());
    withPacket.apply.errors.append({0, QStringLiteral("отказ по строке")});
    withPacket.args = {Value(5), Value("выход")};
    rep.items = {done(2), done(3, Value(-2)), withPacket, error(5, QStringLiteral("не сохранено"))};
    QCOMPARE(decodeReply(encodeReply(rep)), rep);
}

// The server sets the parent's key into the rows before it stores them and leaves out of its answer the
// cells that are as applied; the client, whose rows went with no key, must put the key there, not its own
// cell.
void TestBatchRequest::keyTakenFromAnEarlierAnswerIsRestored_data() {
    QTest::addColumn<bool>("newIds"); // the rows stored with ids of their own, else exactly as applied
    QTest::newRow("rows stored as applied") << false;
    QTest::newRow("rows given ids") << true;
}

void TestBatchRequest::keyTakenFromAnEarlierAnswerIsRestored() {
    QFETCH(bool, newIds);
    Request lines = apply("dsLines");
    lines.packet.fields = {
        {"id", FieldType::Integer}, {"id_Doc", FieldType::Integer}, {"v", FieldType::String}};
    lines.packet.changes.clear();
    for (const char* text : {"первая", "вторая", "третья"}) {
        RowChange c;
        c.kind = RowChange::Kind::Insert;
        c.newValues = {Value(), Value(-1), Value(text)};
        lines.packet.changes.append(c);
    }
    lines.keyFrom = 0;
    lines.keyField = QStringLiteral("ID_DOC");
    const Request sent = batchOf({call("Edit"), lines});

    Request applied = sent;
    Reply rep;
    rep.id = 1;
    rep.kind = Reply::Kind::Batch;
    rep.items = {done(2, Value(42)), done(3)};
    const EarlierKey key = earlierKey(applied.batch[1], 1, rep.items);
    QVERIFY2(key.refusal.isEmpty(), qPrintable(key.refusal));
    setEarlierKey(applied.batch[1].packet, key);
    QVector<Row> stored;
    for (int i = 0; i < 3; ++i) {
        Row row = applied.batch[1].packet.changes[i].newValues;
        QCOMPARE(row[1], Value(42));
        if (newIds)
            row[0] = Value(100 + i);
        stored.append(row);
    }
    rep.items[1].apply.applied = stored;
    markEchoes(rep, applied);
    Reply got = decodeReply(encodeReply(rep));
    restoreEchoes(got, sent);
    QCOMPARE(got.items[1].apply.applied, stored);
}

void TestBatchRequest::decoderRefuses_data() {
    QTest::addColumn<QByteArray>("cbor");
    QTest::addColumn<bool>("request");
    Request open = call("dsRows");
    open.op = RequestOp::Open;
    QTest::newRow("a provider open in a batch") << encodeRequest(batchOf({call("A"), open})) << true;
    QTest::newRow("a batch in a batch") << encodeRequest(batchOf({batchOf({call("A")})})) << true;
    Request keyed = call("A");
    keyed.retryKey = QByteArray(RetryKeySize, 'k');
    QTest::newRow("a retry key on an item") << encodeRequest(batchOf({keyed})) << true;
    Request callUnder = call("B");
    callUnder.keyFrom = 0;
    callUnder.keyField = QStringLiteral("id");
    QTest::newRow("a call taking a key") << encodeRequest(batchOf({call("A"), callUnder})) << true;
    Request beyond = apply("dsLines");
    beyond.keyFrom = 2;
    beyond.keyField = QStringLiteral("id");
    QTest::newRow("a key from beyond the batch") << encodeRequest(batchOf({call("A"), beyond})) << true;

    Reply rows;
    rows.id = 2;
    rows.kind = Reply::Kind::Rows;
    Reply nested;
    nested.id = 2;
    nested.kind = Reply::Kind::Batch;
    for (const Reply& item : {rows, nested}) {
        Reply rep;
        rep.id = 1;
        rep.kind = Reply::Kind::Batch;
        rep.items = {done(2), item};
        QTest::newRow(item.kind == Reply::Kind::Rows ? "rows in a batch answer" : "a batch in a batch answer")
            << encodeReply(rep) << false;
    }
}

void TestBatchRequest::decoderRefuses() {
    QFETCH(QByteArray, cbor);
    QFETCH(bool, request);
    if (request)
        QVERIFY_THROWS_EXCEPTION(ProtocolError, decodeRequest(cbor));
    else
        QVERIFY_THROWS_EXCEPTION(ProtocolError, decodeReply(cbor));
}

void TestBatchRequest::connectionSendsItemsInOrderAndCountsLevels_data() {
    QTest::addColumn<int>("stopAt"); // -1: no stop
    QTest::addColumn<bool>("byError");
    QTest::addColumn<int>("answered");
    QTest::addColumn<int>("held");
    QTest::newRow("all done: the begun level stays") << -1 << false << 3 << 1;
    QTest::newRow("stopped by an error: none stays") << 2 << true << 3 << 0;
    QTest::newRow("stopped by an unexpected answer") << 1 << false << 2 << 0;
}

void TestBatchRequest::connectionSendsItemsInOrderAndCountsLevels() {
    QFETCH(int, stopAt);
    QFETCH(bool, byError);
    QFETCH(int, answered);
    QFETCH(int, held);
    ScriptedPeer peer(answering([&](const Request& item, int i) -> std::optional<Reply> {
        if (i > stopAt && stopAt >= 0)
            return std::nullopt;
        if (i == stopAt)
            return byError ? error(item.id, QStringLiteral("отказ")) : done(item.id, Value(-3));
        return done(item.id);
    }));
    SocketConnection c(QStringLiteral("Obj"));
    c.setTransactionMethods({QStringLiteral("Begin")}, {QStringLiteral("Commit")});
    peer.configure(c);
    c.open();
    Request keyed = call("Write", {Value("x")}, Value(1));
    keyed.retryKey = SocketConnection::newRetryKey();
    const std::vector<Reply> answers = c.batch({call("Begin"), keyed, call("Write", {Value("y")})});
    QCOMPARE(int(answers.size()), answered);
    QCOMPARE(c.heldTransactions(), held);
    c.close();

    const Request& got = peer.received();
    QCOMPARE(got.op, RequestOp::Batch);
    QCOMPARE(got.batch.size(), size_t(3));
    QCOMPARE(got.batch[0].name, QStringLiteral("Begin"));
    QCOMPARE(got.batch[1].args, QVector<Value>{Value("x")});
    QCOMPARE(got.batch[2].args, QVector<Value>{Value("y")});
    QVERIFY(got.batch[1].retryKey.isEmpty());
    for (const Request& item : got.batch) {
        QCOMPARE(item.object, QStringLiteral("Obj"));
        QVERIFY(item.id != got.id);
    }
    QVERIFY(got.batch[0].id != got.batch[1].id && got.batch[1].id != got.batch[2].id);
}

void TestBatchRequest::connectionRefusesABrokenAnswer_data() {
    using Answer = PeerAnswer;
    QTest::addColumn<Answer>("answer");
    QTest::newRow("goes on after a failure")
        << Answer(answering([](const Request& item, int i) -> std::optional<Reply> {
               return i == 0 ? error(item.id, QStringLiteral("отказ")) : done(item.id);
           }));
    QTest::newRow("stops without a failure")
        << Answer(answering([](const Request& item, int i) -> std::optional<Reply> {
               return i == 0 ? std::optional<Reply>(done(item.id)) : std::nullopt;
           }));
    QTest::newRow("answers another item") << Answer(
        answering([](const Request& item, int) -> std::optional<Reply> { return done(item.id + 1); }));
    QTest::newRow("a single answer to a batch") << Answer([](const Request& req) { return done(req.id); });
}

void TestBatchRequest::connectionRefusesABrokenAnswer() {
    QFETCH(PeerAnswer, answer);
    ScriptedPeer peer(answer);
    SocketConnection c(QStringLiteral("Obj"));
    peer.configure(c);
    c.open();
    try {
        c.batch({call("A"), call("B")});
        QFAIL("a broken answer was taken");
    } catch (const ConnectionError& e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Нарушен протокол обмена с сервером")),
                 qPrintable(e.message()));
    }
    QVERIFY(!c.connected());
}

RAVEL_TEST_GUILESS_MAIN(TestBatchRequest)

} // namespace tst_batchrequest

#include "tst_batchrequest.moc"
