// Reads sent ahead of their answers: each answer reaches the read it belongs to, whatever comes between,
// a refusal stays with its read, and a dataset whose parameters changed reads again.
#include "platform/data/ClientDataSet.h"
#include "common/Names.h"
#include "platform/net/SocketConnection.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/connection/Session.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QtTest>
#include <memory>

namespace tst_readahead {

using namespace ravel;
using namespace ravel::server;

// "@n" rows of the value n, and "@Out" set to 10 n; n < 0 is refused.
void addCountFamily(ServiceRegistry& reg) {
    ProviderDef rows;
    rows.name = "dsTestCount";
    rows.open = [](Session&, Params& params, RowSink& sink) {
        const qint64 n = paramValue(params, QStringLiteral("@n")).toInt();
        if (n < 0)
            throw ServerFault(QStringLiteral("отказано: %1").arg(n));
        sink.fields({{"v", FieldType::Integer}});
        for (qint64 i = 0; i < n; ++i)
            sink.row({Value(n)});
        setParam(params, QStringLiteral("@Out"), Value(n * 10));
    };
    reg.addProvider(rows);
    reg.addMethod({.name = "Test_Echo",
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = [](Session&, QVector<Value>& a) { return a[0]; },
                   .access = Access::read()});
}

Params count(qint64 n) {
    Params p;
    setParam(p, QStringLiteral("@n"), Value(n));
    return p;
}

// What a taken answer holds: its rows' values and its "@Out".
QVector<qint64> taken(SocketConnection& c, quint64 ticket, qint64 n) {
    DataPacket packet;
    Params params = count(n);
    if (!c.takeOpen(ticket, packet, params))
        return {-1};
    QVector<qint64> out;
    for (const Row& r : packet.rows.toRows())
        out << r.value(0).toInt();
    out << paramValue(params, QStringLiteral("@Out")).toInt();
    return out;
}

class TestReadAhead : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void answersReachTheirReadsInAnyOrder();
    void aCallBetweenKeepsTheAnswers();
    void aRefusalStaysWithItsRead();
    void droppedAndLostAnswersAreNotTaken();
    void datasetTakesItsAnswerOnlyForTheSameParameters();
    void aBigRequestGoesOutWhileTheAnswersAheadStream();
    void aLossWhileTheAnswersAheadAreReadFailsTheRequestBehind();
    void readsSentTogetherRunOneAfterAnother();
    void readsSentWhileAReadRunsRunAfterItOnItsWorker();

private:
    std::unique_ptr<test::TestServer> m_server;
};

void TestReadAhead::init() {
    AppServer::Options o = test::TestServer::defaultOptions();
    o.extraMain = addCountFamily;
    m_server = std::make_unique<test::TestServer>(o);
}

void TestReadAhead::cleanup() {
    m_server.reset();
}

void TestReadAhead::answersReachTheirReadsInAnyOrder() {
    std::unique_ptr<SocketConnection> c = m_server->login(QStringLiteral("admin"));
    const quint64 one = c->sendOpen(QStringLiteral("dsTestCount"), count(1));
    const quint64 three = c->sendOpen(QStringLiteral("dsTestCount"), count(3));
    const quint64 two = c->sendOpen(QStringLiteral("dsTestCount"), count(2));
    QVERIFY(one && three && two);
    QCOMPARE(taken(*c, three, 3), (QVector<qint64>{3, 3, 3, 30}));
    QCOMPARE(taken(*c, one, 1), (QVector<qint64>{1, 10}));
    QCOMPARE(taken(*c, two, 2), (QVector<qint64>{2, 2, 20}));
    // Taken once only.
    QCOMPARE(taken(*c, one, 1), QVector<qint64>{-1});
}

void TestReadAhead::aCallBetweenKeepsTheAnswers() {
    std::unique_ptr<SocketConnection> c = m_server->login(QStringLiteral("admin"));
    const quint64 two = c->sendOpen(QStringLiteral("dsTestCount"), count(2));
    QCOMPARE(c->call(QStringLiteral("Test_Echo"), {Value(QStringLiteral("эхо"))}).toString(), QStringLiteral("эхо"));
    Params p = count(4);
    QCOMPARE(c->openProvider(QStringLiteral("dsTestCount"), p).rows.size(), 4);
    QCOMPARE(taken(*c, two, 2), (QVector<qint64>{2, 2, 20}));
}

void TestReadAhead::aRefusalStaysWithItsRead() {
    std::unique_ptr<SocketConnection> c = m_server->login(QStringLiteral("admin"));
    const quint64 bad = c->sendOpen(QStringLiteral("dsTestCount"), count(-5));
    const quint64 good = c->sendOpen(QStringLiteral("dsTestCount"), count(1));
    QCOMPARE(taken(*c, good, 1), (QVector<qint64>{1, 10}));
    DataPacket packet;
    Params params = count(-5);
    try {
        c->takeOpen(bad, packet, params);
        QFAIL("the refusal was not raised");
    } catch (const ServerError& e) {
        QCOMPARE(e.message(), QStringLiteral("отказано: -5"));
    }
    QCOMPARE(c->call(QStringLiteral("Test_Echo"), {Value(7)}).toInt(), 7);
}

void TestReadAhead::droppedAndLostAnswersAreNotTaken() {
    std::unique_ptr<SocketConnection> c = m_server->login(QStringLiteral("admin"));
    const quint64 dropped = c->sendOpen(QStringLiteral("dsTestCount"), count(2));
    const quint64 kept = c->sendOpen(QStringLiteral("dsTestCount"), count(1));
    c->dropOpen(dropped);
    QCOMPARE(taken(*c, kept, 1), (QVector<qint64>{1, 10}));
    QCOMPARE(taken(*c, dropped, 2), QVector<qint64>{-1});

    const quint64 lost = c->sendOpen(QStringLiteral("dsTestCount"), count(3));
    c->close();
    QCOMPARE(taken(*c, lost, 3), QVector<qint64>{-1});
    QCOMPARE(c->sendOpen(QStringLiteral("dsTestCount"), count(3)), quint64(0));
}

void TestReadAhead::datasetTakesItsAnswerOnlyForTheSameParameters() {
    std::unique_ptr<SocketConnection> c = m_server->login(QStringLiteral("admin"));
    ClientDataSet same;
    same.setProvider(c.get(), QStringLiteral("dsTestCount"));
    same.setParam(QStringLiteral("@n"), Value(2));
    same.prefetch();
    ClientDataSet changed;
    changed.setProvider(c.get(), QStringLiteral("dsTestCount"));
    changed.setParam(QStringLiteral("@n"), Value(3));
    changed.prefetch();
    changed.setParam(QStringLiteral("@n"), Value(4));
    changed.open();
    same.open();
    QCOMPARE(same.recordCount(), 2);
    QCOMPARE(same.param(QStringLiteral("@Out")).toInt(), 20);
    QCOMPARE(changed.recordCount(), 4);
    QCOMPARE(changed.param(QStringLiteral("@Out")).toInt(), 40);
}

void TestReadAhead::aBigRequestGoesOutWhileTheAnswersAheadStream() {
    // A request is sent before the answers of the reads ahead are read. Here it is far bigger than the
    // sockets' buffers, and the server streams those answers only as fast as the client takes them, so the
    // client must go on sending while it reads; each answer still comes whole and in its order.
    AppServer::Options o = test::TestServer::defaultOptions();
    o.extraMain = addCountFamily;
    o.limits.unsentBytes = 64 * 1024;
    m_server = std::make_unique<test::TestServer>(o);
    std::unique_ptr<SocketConnection> c = m_server->login(QStringLiteral("admin"));
    constexpr qint64 Many = 200000;
    const quint64 many = c->sendOpen(QStringLiteral("dsTestCount"), count(Many));
    const quint64 three = c->sendOpen(QStringLiteral("dsTestCount"), count(3));
    const QString big(3 * 1024 * 1024, QChar(u'я'));
    QCOMPARE(c->call(QStringLiteral("Test_Echo"), {Value(big)}).toString(), big);
    QCOMPARE(taken(*c, three, 3), (QVector<qint64>{3, 3, 3, 30}));
    const QVector<qint64> rows = taken(*c, many, Many);
    QCOMPARE(rows.size(), Many + 1);
    QCOMPARE(rows.count(Many), Many);
    QCOMPARE(rows.last(), Many * 10);
}

void TestReadAhead::aLossWhileTheAnswersAheadAreReadFailsTheRequestBehind() {
    std::unique_ptr<SocketConnection> c = m_server->login(QStringLiteral("admin"));
    const quint64 ahead = c->sendOpen(QStringLiteral("dsTestCount"), count(200000));
    m_server->dropSessions();
    QVERIFY_THROWS_EXCEPTION(ConnectionError, c->call(QStringLiteral("Test_Echo"), {Value(1)}));
    QVERIFY(!c->connected());
    QCOMPARE(taken(*c, ahead, 200000), QVector<qint64>{-1});
    c = m_server->login(QStringLiteral("admin"));
    QVERIFY(c);
    QCOMPARE(c->call(QStringLiteral("Test_Echo"), {Value(2)}).toInt(), 2);
}

// Reads sent together reach the server in one write and run one after another on one worker: each answer
// still reaches its read, a refusal between them stays with its read, and a held transaction begun by a
// call in the same write holds: its own read is answered and its roll-back ends it.
void TestReadAhead::readsSentTogetherRunOneAfterAnother() {
    std::unique_ptr<SocketConnection> c = m_server->login(QStringLiteral("admin"));
    quint64 one = 0;
    quint64 refused = 0;
    quint64 two = 0;
    {
        const SendsTogether together(c.get());
        one = c->sendOpen(QStringLiteral("dsTestCount"), count(1));
        refused = c->sendOpen(QStringLiteral("dsTestCount"), count(-5));
        two = c->sendOpen(QStringLiteral("dsTestCount"), count(2));
        c->call(names::method::BeginTruns);
    }
    QVERIFY(m_server->counters().requestsRunAhead.load() >= 2);
    QCOMPARE(taken(*c, two, 2), (QVector<qint64>{2, 2, 20}));
    try {
        taken(*c, refused, -5);
        QFAIL("the refused read was answered with rows");
    } catch (const ServerError& e) {
        QCOMPARE(e.message(), QStringLiteral("отказано: -5"));
    }
    QCOMPARE(taken(*c, one, 1), (QVector<qint64>{1, 10}));
    const quint64 inside = c->sendOpen(QStringLiteral("dsTestCount"), count(3));
    QCOMPARE(c->call(names::method::RollbackTrans).toInt(), 1);
    QCOMPARE(taken(*c, inside, 3), (QVector<qint64>{3, 3, 3, 30}));
    QCOMPARE(c->call(names::method::RollbackTrans).toInt(), 0);
}

// Reads sent in a second write while the first read still runs (its answer waits for the client to read)
// run on that read's worker straight after it, not after another turn of the session's thread; each answer
// is whole and reaches its read.
void TestReadAhead::readsSentWhileAReadRunsRunAfterItOnItsWorker() {
    AppServer::Options o = test::TestServer::defaultOptions();
    o.extraMain = addCountFamily;
    o.limits.unsentBytes = 64 * 1024;
    m_server = std::make_unique<test::TestServer>(o);
    std::unique_ptr<SocketConnection> c = m_server->login(QStringLiteral("admin"));
    constexpr qint64 Many = 200000;
    const quint64 many = c->sendOpen(QStringLiteral("dsTestCount"), count(Many));
    const qint64 before = m_server->counters().requestsRunAhead.load();
    quint64 two = 0;
    quint64 three = 0;
    {
        const SendsTogether together(c.get());
        two = c->sendOpen(QStringLiteral("dsTestCount"), count(2));
        three = c->sendOpen(QStringLiteral("dsTestCount"), count(3));
    }
    const QVector<qint64> rows = taken(*c, many, Many);
    QCOMPARE(rows.size(), Many + 1);
    QCOMPARE(rows.count(Many), Many);
    QCOMPARE(rows.last(), Many * 10);
    QCOMPARE(taken(*c, three, 3), (QVector<qint64>{3, 3, 3, 30}));
    QCOMPARE(taken(*c, two, 2), (QVector<qint64>{2, 2, 20}));
    QCOMPARE(m_server->counters().requestsRunAhead.load() - before, 2);
}

RAVEL_TEST_GUILESS_MAIN(TestReadAhead)

} // namespace tst_readahead

#include "tst_readahead.moc"
