// The batch request: its encoding, what the decoders refuse, and how the connection sends a batch and
// checks the answer (against a scripted peer).
#include "platform/net/Protocol.h"
#include "platform/net/SocketConnection.h"
#include "tests/support/TestMain.h"

#include <QCborArray>
#include <QCborValue>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>
#include <functional>

namespace tst_batchrequest {

using namespace ravel;
using namespace ravel::net;

// Builds a call without an id or an object name, which batchOf or SocketConnection::batch gives
// it. With expect left unassigned the item names no expected answer.
Request call(const QString& name, QVector<Value> args = {}, Value expect = Value::unassigned()) {
    Request r;
    r.op = RequestOp::Call;
    r.name = name;
    r.args = std::move(args);
    r.expect = std::move(expect);
    return r;
}

// One modified row: the id stays 1 and the text differs, so changed is {false, true}, in step with
// the fields. It takes no key from an earlier item until a test sets keyFrom and keyField.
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

Request open(const QString& provider) {
    return openRequest(provider, {{QStringLiteral("@id_AP_Obj"), Value(7)}});
}

// Gives the batch id 1 and its items 2, 3, 4 and so on in order, so the answer to item i carries
// id i + 2. Items also take the batch's object name. A batch passed as an item is renumbered like
// any other, but its own items keep their ids.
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

// The default result 1 meets the expected answer 1 that several calls here carry, so such an item
// counts as done.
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
    // Returns only when run has bound its port and released the semaphore, so port() and
    // configure() never see the initial 0.
    explicit ScriptedPeer(std::function<Reply(const Request&)> answer) : m_answer(std::move(answer)) {
        start();
        m_ready.acquire();
    }
    // Joins the thread before the members it uses are destroyed. The tests declare the peer ahead
    // of its client, so the client goes first; a client still connected could hold this up for 10
    // seconds.
    ~ScriptedPeer() override { wait(); }

    quint16 port() const { return m_port; }
    // Read this only after the client has had its answer: run stores the request before it writes
    // the reply, and the order rests on that alone, as there is no lock.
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
    // The server and its socket are made here and not as members, so they belong to this thread,
    // and the blocking waitFor calls serve them without an event loop.
    void run() override {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        // listen was given no port, so the system picked a free one, which is known only now. It
        // must be stored before the semaphore is released.
        m_port = server.serverPort();
        m_ready.release();
        if (!server.waitForNewConnection(10000))
            return;
        QTcpSocket* s = server.nextPendingConnection();
        FrameReader reader;
        QByteArray payload;
        // TCP may cut a frame anywhere, so bytes are fed in until the reader has a whole payload.
        // If nothing comes for 10 seconds the thread ends without answering.
        while (!reader.next(&payload)) {
            if (!s->waitForReadyRead(10000))
                return;
            reader.feed(s->readAll());
        }
        m_request = decodeRequest(payload);
        s->write(frame(encodeReply(m_answer(m_request))));
        s->waitForBytesWritten(10000);
        // The client may have hung up while the reply was being written, and Qt warns when a
        // socket already unconnected is told to wait for its disconnection.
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
    // Copies item into the function it returns, which runs later in the peer's thread. Whatever
    // item itself captured by reference must therefore outlive the peer.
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
    void readsAndCallsOfManyRowsRoundTrip();
    void keyTakenFromAnEarlierAnswerIsRestored_data();
    void keyTakenFromAnEarlierAnswerIsRestored();
    void decoderRefuses_data();
    void decoderRefuses();

    void connectionSendsItemsInOrderAndCountsLevels_data();
    void connectionSendsItemsInOrderAndCountsLevels();
    void connectionRefusesABrokenAnswer_data();
    void connectionRefusesABrokenAnswer();
    void connectionTakesReadsAndChecksTheirRows_data();
    void connectionTakesReadsAndChecksTheirRows();
};

void TestBatchRequest::batchRoundTrips() {
    const Request req = batchOf({call("Begin"), call("Edit", {Value(5), Value("текст"), Value()}, Value(1)),
                                 apply("dsLines"), call("Commit")});
    QCOMPARE(decodeRequest(encodeRequest(req)), req);
    // Unassigned and Null are different values, and an item with no expected answer must arrive as
    // the former.
    QVERIFY(decodeRequest(encodeRequest(req)).batch[0].expect.isUnassigned());
    // Lines under the parent the second item makes.
    Request under = req;
    // keyFrom counts items from 0 and points back: item 2, the rows, takes its key from the answer
    // to item 1, the Edit call.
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

// A read goes as its provider and parameters and comes back with its fields and rows; a call of many rows
// goes as one method and its rows of arguments and comes back with the rows' answers, or the row that failed.
void TestBatchRequest::readsAndCallsOfManyRowsRoundTrip() {
    // All rows have four cells, as the rows of one call must share a width. The last two columns
    // change kind from row to row (Null, Float, Boolean and Currency, DateTime, bytes), so a
    // decoder that took a column's kind from its first row would fail.
    const QVector<Row> rows = {{Value(5), Value("первая"), Value(), Value(Currency{12500})},
                               {Value(5), Value(""), Value(2.5), Value(DateTime{86400000})},
                               {Value(5), Value("третья"), Value(true), Value(QByteArray("\0\1", 2))}};
    const Request req = batchOf({open("dsAPObj"), call("Begin"), callRowsRequest("Add", rows, Value(1)),
                                 call("Edit", {Value(5)}), open("dsAPCond")});
    const Request got = decodeRequest(encodeRequest(req));
    QCOMPARE(got, req);
    QCOMPARE(got.batch[2].argRows, rows);
    // An item has either single arguments or rows of them: item 2 has only rows, item 3 only
    // arguments. The decoder refuses an item with both.
    QVERIFY(got.batch[2].args.isEmpty() && got.batch[3].argRows.isEmpty());
    QCOMPARE(got.batch[0].op, RequestOp::Open);
    QCOMPARE(got.batch[4].params, req.batch[4].params);

    Reply read = done(2, Value());
    read.params = {{QStringLiteral("@RETURN_VALUE"), Value(0)}};
    read.fields = {{"id", FieldType::Integer}, {"Name", FieldType::String, 50}, {"S", FieldType::Currency}};
    read.rows = RowTable{{Value(7), Value("условие"), Value(Currency{10000})}, {Value(8), Value(), Value()}};
    // A read that found nothing still answers with its fields. Id 6 belongs to the fifth item, as
    // batchOf numbers them.
    Reply empty = done(6, Value());
    empty.fields = read.fields;
    Reply added = done(4);
    // One answer for each of the three rows of arguments.
    added.args = {Value(1), Value(1), Value(1)};
    Reply failedRow = error(4, QStringLiteral("не сохранено"));
    // Rows count from 0, so this is the last of the three sent.
    failedRow.row = 2;
    for (const Reply& third : {added, failedRow}) {
        Reply rep;
        rep.id = 1;
        rep.kind = Reply::Kind::Batch;
        rep.items = {read, done(3), third};
        // A failure ends the list of answers, so items 5 and 6 are answered only in the pass where
        // the third reply is done.
        if (third.kind == Reply::Kind::Done)
            rep.items.insert(rep.items.end(), {done(5), empty});
        const Reply back = decodeReply(encodeReply(rep));
        QCOMPARE(back, rep);
        QCOMPARE(back.items[0].rows.size(), 2);
        QCOMPARE(back.items[2].row, third.row);
    }
}

// The server sets the parent's key into the rows before it stores them and leaves out of its answer the
// cells that are as applied; the client, whose rows went with no key, must put the key there, not its own
// cell.
void TestBatchRequest::keyTakenFromAnEarlierAnswerIsRestored_data() {
    QTest::addColumn<bool>("newIds"); // the rows stored with ids of their own, else exactly as applied
    QTest::newRow("rows stored as applied") << false;
    QTest::newRow("rows given ids") << true;
}

// Plays both sides in one process: sent is the request as the client keeps it, with -1 for the
// parent, and applied is the server's copy, into which the key 42 from the first answer is put.
// The rows restored on the client's side must equal those stored.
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
    // Written in another letter case than the field id_Doc, which must be found all the same.
    lines.keyField = QStringLiteral("ID_DOC");
    const Request sent = batchOf({call("Edit"), lines});

    Request applied = sent;
    Reply rep;
    rep.id = 1;
    rep.kind = Reply::Kind::Batch;
    rep.items = {done(2, Value(42)), done(3)};
    const EarlierKey key = earlierKey(applied.batch[1], 1, rep.items);
    // An empty refusal means that a key was found.
    QVERIFY2(key.refusal.isEmpty(), qPrintable(key.refusal));
    setEarlierKey(applied.batch[1].packet, key);
    QVector<Row> stored;
    for (int i = 0; i < 3; ++i) {
        Row row = applied.batch[1].packet.changes[i].newValues;
        QCOMPARE(row[1], Value(42));
        // Ids 100, 101 and 102 replace the Null that was sent, so only part of each row is as
        // applied. Without them the whole row is.
        if (newIds)
            row[0] = Value(100 + i);
        stored.append(row);
    }
    rep.items[1].apply.applied = stored;
    // Compared with applied, where the parent cell is already 42, so that cell counts as unchanged
    // and is left out of the answer.
    markEchoes(rep, applied);
    Reply got = decodeReply(encodeReply(rep));
    // In sent the same cell is still -1, so the 42 has to come from the batch's first answer.
    restoreEchoes(got, sent);
    QCOMPARE(got.items[1].apply.applied, stored);
}

// Messages are built in two ways: as raw CBOR arrays where the exact wire shape matters, and with
// the encoders where a Request or Reply can hold the wrong content and is written out as it
// stands. The last column picks the decoder that must refuse: true for decodeRequest, false for
// decodeReply.
void TestBatchRequest::decoderRefuses_data() {
    QTest::addColumn<QByteArray>("cbor");
    QTest::addColumn<bool>("request");
    // [Batch, id 1, "O", "", [item]] around one item as the wire has it: [request, expect, extra...].
    const auto batchOfRaw = [](const QCborArray& request, const QCborValue& expect,
                               const QCborValue& third = QCborValue(QCborValue::Invalid)) {
        QCborArray item{request, expect};
        // Invalid stands for no third element, which leaves the item as [request, expect].
        if (!third.isInvalid())
            item.append(third);
        QCborArray items;
        // Appended, not braced: given a single array in braces, a compiler may take
        // QCborArray{item} for a copy of item and lose a level of nesting.
        items.append(item);
        return QCborArray{4, 1, "O", "", items}.toCborValue().toCbor();
    };
    // Undefined is how an unassigned value is written, so this means no expected answer.
    const QCborValue any(QCborSimpleType::Undefined);
    const QCborArray addCall{3, 2, "O", "Add", QCborArray()};
    QCborArray oneRow;
    oneRow.append(QCborArray{1});
    const QCborArray tooMany = [] {
        QCborArray rows;
        // The loop runs up to and including MaxCallRows, which gives one row more than the limit.
        for (int i = 0; i <= MaxCallRows; ++i)
            rows.append(QCborArray{QCborValue(i)});
        return rows;
    }();
    QTest::newRow("an empty list of argument rows") << batchOfRaw(addCall, any, QCborArray()) << true;
    QTest::newRow("argument rows of two widths")
        << batchOfRaw(addCall, any, QCborArray{QCborArray{1, 2}, QCborArray{1}}) << true;
    QTest::newRow("empty argument rows")
        << batchOfRaw(addCall, any, QCborArray{QCborArray(), QCborArray()}) << true;
    QTest::newRow("argument rows past the limit") << batchOfRaw(addCall, any, tooMany) << true;
    QTest::newRow("arguments beside argument rows")
        << batchOfRaw(QCborArray{3, 2, "O", "Add", QCborArray{1}}, any, oneRow) << true;
    QTest::newRow("argument rows not an array") << batchOfRaw(addCall, any, QCborArray{1, 2}) << true;
    QTest::newRow("argument rows on a packet")
        << batchOfRaw(QCborArray{2, 2, "O", "dsLines", QCborArray(), QCborArray{QCborArray(), QCborArray()}},
                      any, oneRow)
        << true;
    const QCborArray read{1, 2, "O", "dsAPObj", QCborArray()};
    QTest::newRow("argument rows on a read") << batchOfRaw(read, any, oneRow) << true;
    QTest::newRow("an expected answer of a read") << batchOfRaw(read, QCborValue(1)) << true;
    QTest::newRow("a retry key on a read")
        << batchOfRaw(QCborArray{1, 2, "O", "dsAPObj", QCborArray(), QByteArray(RetryKeySize, 'k')}, any)
        << true;
    // The same items well formed are taken: the refusals above are of what they say.
    QCOMPARE(decodeRequest(batchOfRaw(addCall, any, oneRow)).batch[0].argRows, QVector<Row>{{Value(1)}});
    QCOMPARE(decodeRequest(batchOfRaw(read, any)).batch[0].op, RequestOp::Open);
    QTest::newRow("a batch in a batch") << encodeRequest(batchOf({batchOf({call("A")})})) << true;
    Request keyed = call("A");
    // A call sent by itself may carry a retry key, an item of a batch may not.
    // SocketConnection::batch takes the key off before sending.
    keyed.retryKey = QByteArray(RetryKeySize, 'k');
    QTest::newRow("a retry key on an item") << encodeRequest(batchOf({keyed})) << true;
    Request callUnder = call("B");
    // Item 0 does come earlier, so the position is in order; what is refused is that a call, not a
    // packet of rows, takes the key.
    callUnder.keyFrom = 0;
    callUnder.keyField = QStringLiteral("id");
    QTest::newRow("a call taking a key") << encodeRequest(batchOf({call("A"), callUnder})) << true;
    Request beyond = apply("dsLines");
    // The batch has items 0 and 1 only, and this one is item 1.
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
    // [Batch, id 1, [answer]] around one item's answer as the wire has it.
    const auto answerOfRaw = [](const QCborArray& answer) {
        QCborArray items;
        items.append(answer);
        return QCborArray{14, 1, items}.toCborValue().toCbor();
    };
    // The six elements of a done answer with nothing in it. A read's fields go on as the seventh
    // and its rows as the eighth.
    const QCborArray doneHead{
        12, 2, QCborValue(), QCborArray{}, QCborArray{}, QCborArray{QCborArray{}, QCborArray{}}};
    QTest::newRow("a negative row of a failed call")
        << answerOfRaw(QCborArray{13, 2, "E", "отказ", -1}) << false;
    // Rows count from 0, so the highest one allowed is MaxCallRows - 1.
    QTest::newRow("a row of a failed call past the limit")
        << answerOfRaw(QCborArray{13, 2, "E", "отказ", MaxCallRows}) << false;
    QCborArray fields;
    fields.append(QCborArray{"id", 3, 0, 0});
    QCborArray fieldsAlone = doneHead;
    fieldsAlone.append(fields);
    QCborArray withRows = fieldsAlone;
    withRows.append(QCborArray{QCborArray{7}, QCborArray{8}});
    // Fields and rows come together: this pair decodes, while fieldsAlone is refused below.
    QCOMPARE(decodeReply(answerOfRaw(withRows)).items[0].rows.size(), 2);
    QCOMPARE(decodeReply(answerOfRaw(QCborArray{13, 2, "E", "отказ", 3})).items[0].row, 3);
    QTest::newRow("a read's fields without rows") << answerOfRaw(fieldsAlone) << false;
    Reply single = done(1);
    // Fields belong to answers inside a batch. The encoder writes them into a single answer too,
    // and the decoder must turn it down.
    single.fields = {{"id", FieldType::Integer}};
    QTest::newRow("fields in a single answer") << encodeReply(single) << false;
    Reply failedRow = error(1, QStringLiteral("отказ"));
    // Row 0 is a real row, so it counts as given.
    failedRow.row = 0;
    QTest::newRow("a row in a single error") << encodeReply(failedRow) << false;
}

// Only a ProtocolError passes: a decoded message or another exception fails the case.
void TestBatchRequest::decoderRefuses() {
    QFETCH(QByteArray, cbor);
    QFETCH(bool, request);
    if (request)
        QVERIFY_THROWS_EXCEPTION(ProtocolError, decodeRequest(cbor));
    else
        QVERIFY_THROWS_EXCEPTION(ProtocolError, decodeReply(cbor));
}

// answered counts the replies that batch returns, the failing one included: a stop at item 2 gives
// three. held is the number of transaction levels the connection counts afterwards. Begin was
// answered as done in all cases, yet its level stays only if the whole batch succeeded.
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
        // The test for stopAt >= 0 is needed because every index is greater than -1, which stands
        // for no stop.
        if (i > stopAt && stopAt >= 0)
            return std::nullopt;
        // The batch can stop in two ways: by an error, or by a done answer of -3 where item 1
        // expects 1.
        if (i == stopAt)
            return byError ? error(item.id, QStringLiteral("отказ")) : done(item.id, Value(-3));
        return done(item.id);
    }));
    SocketConnection c(QStringLiteral("Obj"));
    // Names the methods that open and close a level. The batch below has a Begin and no Commit, so
    // success leaves one level open.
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
    // The items travel in one request, so the peer receives all three even where it stops early.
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
               // A failure must be the last answer, but here item 1 is answered after item 0 has
               // failed.
               return i == 0 ? error(item.id, QStringLiteral("отказ")) : done(item.id);
           }));
    QTest::newRow("stops without a failure")
        << Answer(answering([](const Request& item, int i) -> std::optional<Reply> {
               // One done answer to two items: a list shorter than the batch is valid only if it
               // ends with a failure.
               return i == 0 ? std::optional<Reply>(done(item.id)) : std::nullopt;
           }));
    // The id is one too high, so the answer does not match the item in its place.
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
        // A ConnectionError alone could come from a lost connection. The prefix, which is Russian
        // for a broken exchange protocol, shows that the answer itself was refused.
        QVERIFY2(e.message().startsWith(QStringLiteral("Нарушен протокол обмена с сервером")),
                 qPrintable(e.message()));
    }
    // The connection must have dropped itself, not stayed open after an answer it could not
    // accept.
    QVERIFY(!c.connected());
}

void TestBatchRequest::connectionTakesReadsAndChecksTheirRows_data() {
    QTest::addColumn<int>("width"); // of the second row the peer answers
    QTest::addColumn<bool>("call"); // the rows come in the answer of the call, not the read
    QTest::newRow("rows as wide as their fields") << 2 << false;
    QTest::newRow("a row wider than the fields") << 3 << false;
    QTest::newRow("a row narrower than the fields") << 1 << false;
    QTest::newRow("rows in a call's answer") << 2 << true;
}

void TestBatchRequest::connectionTakesReadsAndChecksTheirRows() {
    QFETCH(int, width);
    QFETCH(bool, call);
    // Width 3 keeps all the cells, 2 fits the two fields, and 1 leaves the id alone.
    const Row second = Row{Value(2), Value("вторая"), Value(3)}.mid(0, width);
    ScriptedPeer peer(answering([&](const Request& item, int) -> std::optional<Reply> {
        Reply r = done(item.id, item.op == RequestOp::Open ? Value() : Value(1));
        // True for just one of the two items: the read when call is false, the call when it is
        // true. That item's answer gets the fields and rows.
        if ((item.op == RequestOp::Open) != call) {
            r.fields = {{"id", FieldType::Integer}, {"v", FieldType::String, 20}};
            r.rows = RowTable{{Value(1), Value("первая")}, second};
        }
        return r;
    }));
    SocketConnection c(QStringLiteral("Obj"));
    peer.configure(c);
    c.open();
    try {
        // The local flag call hides the function of the same name, hence the qualified name.
        const std::vector<Reply> answers = c.batch({open("dsAPObj"), ::tst_batchrequest::call("A")});
        // batch may return only in the one good case; in the others it must have thrown.
        QVERIFY2(width == 2 && !call, "a broken answer was taken");
        QCOMPARE(answers.size(), size_t(2));
        QCOMPARE(answers[0].fields.size(), 2);
        QCOMPARE(answers[0].rows.toRows(), (QVector<Row>{{Value(1), Value("первая")}, second}));
        QCOMPARE(answers[1].result, Value(1));
    } catch (const ConnectionError& e) {
        QVERIFY2(width != 2 || call, qPrintable(e.message()));
        QVERIFY(!c.connected());
    }
    // Whether its answer was taken or refused, the peer had received the same request, so this is
    // checked for both outcomes.
    const Request& got = peer.received();
    QCOMPARE(got.batch[0].op, RequestOp::Open);
    QCOMPARE(got.batch[0].params, open("dsAPObj").params);
}

RAVEL_TEST_GUILESS_MAIN(TestBatchRequest)

} // namespace tst_batchrequest

#include "tst_batchrequest.moc"
