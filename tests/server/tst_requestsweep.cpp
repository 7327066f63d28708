#include "common/Names.h"
#include "platform/net/SocketConnection.h"
#include "server/db/demo/DemoSeed.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QtTest>
#include <cmath>
#include <limits>
#include <mutex>
#include <set>

namespace tst_requestsweep {

using namespace ravel;
using server::DemoSeed;

// Every provider and method the server registers, opened or called by the demo's user limited to one
// business with each parameter in turn set to odd values of every wire kind: the server answers each in
// Russian words or with a result, stays up for everyone, and changes nothing of another business. The
// names come from the registries, so a provider added later is swept without being listed here.
// RAVEL_SWEEP_FULL=1 (scripts/fuzz) sweeps every value; the suite a fast subset.

constexpr qint64 OwnBusiness = DemoSeed::TradeBusinessId;
constexpr qint64 OtherBusiness = DemoSeed::ProductionBusinessId;
// What the other parameters hold while one is odd: a plausible id (the user's business among them).
const Value Plain = Value(qint64(OwnBusiness));

struct Odd {
    const char* name;
    Value value;
    bool fast; // in the suite's subset
};

QVector<Odd> oddValues() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    constexpr qint64 Min64 = std::numeric_limits<qint64>::min();
    constexpr qint64 Max64 = std::numeric_limits<qint64>::max();
    return {
        {"fraction", Value(1.5), true},
        {"NaN", Value(nan), true},
        {"+inf", Value(inf), false},
        {"-inf", Value(-inf), false},
        {"int64 max", Value(Max64), true},
        {"int64 min", Value(Min64), false},
        {"date at int64 min", Value(DateTime{Min64}), true},
        {"date at int64 max", Value(DateTime{Max64}), false},
        {"currency max", Value(Currency{Max64}), false},
        {"empty text", Value(QString()), false},
        {"1 MiB text", Value(QString(1 << 20, QLatin1Char('x'))), false},
        {"SQL text", Value(QStringLiteral("1 OR 1=1'); DELETE FROM op_Oper2; --")), true},
        {"Null", Value(), false}, // what a parameter left out reads as: met by every open already
        // The wire has no list kind for a single value: packed bytes are what a list arrives as.
        {"bytes", Value(QByteArray("\x01\x00\x00\x00\xff\xfe", 6)), false},
        {"flag", Value(true), false},
        {"another business", Value(OtherBusiness), true},
    };
}

bool fullSweep() {
    return qEnvironmentVariableIntValue("RAVEL_SWEEP_FULL") == 1;
}

// The names paramValue is asked for while a provider opens (the server runs in this process).
std::mutex g_askedMutex;
std::set<QString> g_asked;
void noteAsked(const QString& name) {
    std::lock_guard lock(g_askedMutex);
    g_asked.insert(name.toLower());
}

struct Names {
    QStringList providers;
    QStringList methods;
    QHash<QString, std::pair<int, int>> args; // a method's fewest and most arguments (-1: any)
};

Names namesOf(const server::ServiceRegistry& reg) {
    Names n;
    n.providers = reg.providerNames();
    n.methods = reg.methodNames();
    n.providers.sort(Qt::CaseInsensitive);
    n.methods.sort(Qt::CaseInsensitive);
    for (const QString& m : n.methods) {
        const server::MethodDef* def = reg.method(m);
        n.args.insert(m, {def->minArgs, def->maxArgs});
    }
    return n;
}

// A refusal a user can read: in Russian, with nothing of SQLite's own text or of the program's insides.
QString unreadable(const QString& message) {
    static const QRegularExpression cyrillic(QStringLiteral("[А-Яа-яЁё]"));
    static const QRegularExpression sqlite(
        QStringLiteral("SQL logic error|syntax error|no such (table|column|function)|constraint failed|"
                       "datatype mismatch|database (is locked|disk image)|unrecognized token|near \"|"
                       "bad_alloc|std::|terminate"),
        QRegularExpression::CaseInsensitiveOption);
    if (!message.contains(cyrillic))
        return QStringLiteral("not in Russian");
    if (message.contains(sqlite))
        return QStringLiteral("SQLite's or the program's own text");
    return QString();
}

// The tables whose rows of another business differ.
QStringList changedTables(const QMap<QString, QString>& before, const QMap<QString, QString>& after);

class tst_RequestSweep : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void oddParameterOfAWritingOpenIsRefusedAndTheServerGoesOn();
    void faultPastARequestsHandlingIsAnsweredInWords();
    void everyProviderAndMethodTakesOddValues();

private:
    void start();
    SocketConnection& connectionFor(bool filter);
    QMap<QString, QString> otherBusinessRows() const;
    QStringList askedBy(SocketConnection& c, const QString& provider);
    // RAVEL_SWEEP_TRACE=1: names the provider or method after which another business's rows changed.
    void traceChanges(const QString& name, const QMap<QString, QString>& before) {
        if (qEnvironmentVariableIntValue("RAVEL_SWEEP_TRACE") != 1 || !m_traced.isEmpty())
            return;
        if (const QStringList changed = changedTables(before, otherBusinessRows()); !changed.isEmpty())
            m_traced = QStringLiteral("%1 changed %2").arg(name, changed.join(QLatin1String(", ")));
    }
    QString m_traced;
    void judge(const QString& what, const std::function<void()>& request);

    std::unique_ptr<test::TestServer> m_server;
    Names m_main;
    Names m_filter;
    std::unique_ptr<SocketConnection> m_mainConn;
    std::unique_ptr<SocketConnection> m_filterConn;
    QVector<Value> m_login; // the user's login columns as the demo made them
    QStringList m_faults;
    int m_requests = 0;
    int m_refused = 0;
};

void tst_RequestSweep::initTestCase() {
    setParamLookupObserver(noteAsked);
}

void tst_RequestSweep::cleanupTestCase() {
    setParamLookupObserver(nullptr);
}

void tst_RequestSweep::start() {
    server::AppServer::Options o = test::TestServer::defaultOptions();
    o.demoExtras = true;
    o.extraMain = [this](server::ServiceRegistry& reg) { m_main = namesOf(reg); };
    o.extraFilter = [this](server::ServiceRegistry& reg) { m_filter = namesOf(reg); };
    m_server = std::make_unique<test::TestServer>(std::move(o));
    m_login.clear();
    for (const char* column : {"Login", "LoginKey", "PwdHash", "PwdSalt", "PwdIter"})
        m_login << m_server->scalar(QStringLiteral("SELECT %1 FROM Usr_User WHERE id_User = ?").arg(QLatin1String(column)),
                                    {Value(DemoSeed::PlainUserId)});
    m_mainConn.reset();
    m_filterConn.reset();
}

// The user's connection to an object, logged in again when a request ended the last one.
SocketConnection& tst_RequestSweep::connectionFor(bool filter) {
    std::unique_ptr<SocketConnection>& c = filter ? m_filterConn : m_mainConn;
    if (c && c->connected())
        return *c;
    c = filter ? m_server->loginFilter(QStringLiteral("user")) : m_server->login(QStringLiteral("user"));
    if (!c) {
        // A call that changed the user's own login or password is the user's right; the sweep logs in as before.
        m_server->execute(QStringLiteral("UPDATE Usr_User SET Login = ?, LoginKey = ?, PwdHash = ?, PwdSalt = ?, "
                                         "PwdIter = ?, Disabled = 0, Deleted = 0 WHERE id_User = ?"),
                          {m_login[0], m_login[1], m_login[2], m_login[3], m_login[4], Value(DemoSeed::PlainUserId)});
        c = filter ? m_server->loginFilter(QStringLiteral("user")) : m_server->login(QStringLiteral("user"));
    }
    if (!c)
        qFatal("the sweep cannot log in as the user again");
    c->setTimeout(60000);
    return *c;
}

// Every row of every table that belongs to a business other than the user's (rows of no business, such as
// a filter the user keeps for all, are the user's own), a digest a table.
QMap<QString, QString> tst_RequestSweep::otherBusinessRows() const {
    const QStringList tables = m_server
                                   ->scalar(QStringLiteral("SELECT group_concat(name, '|') FROM sqlite_master "
                                                           "WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"))
                                   .toString()
                                   .split(QLatin1Char('|'));
    QMap<QString, QString> digests;
    for (const QString& table : tables) {
        const QStringList columns =
            m_server->scalar(QStringLiteral("SELECT group_concat(name, '|') FROM pragma_table_info(?)"), {table})
                .toString()
                .split(QLatin1Char('|'));
        QString business;
        for (const QString& c : columns)
            if (c.compare(QLatin1String("id_business"), Qt::CaseInsensitive) == 0)
                business = c;
        if (business.isEmpty())
            continue;
        QStringList quoted;
        for (const QString& c : columns)
            quoted << QStringLiteral("quote(\"%1\")").arg(c);
        const Value rows = m_server->scalar(
            QStringLiteral("SELECT group_concat(r, char(10)) FROM (SELECT %1 AS r FROM \"%2\" WHERE \"%3\" <> ? "
                           "ORDER BY r)")
                .arg(quoted.join(QStringLiteral(" || ',' || ")), table, business),
            {Value(OwnBusiness)});
        digests.insert(table, QString::fromLatin1(
                                  QCryptographicHash::hash(rows.isNull() ? QByteArray() : rows.toString().toUtf8(),
                                                           QCryptographicHash::Sha256)
                                      .toHex()));
    }
    return digests;
}

// The tables whose rows of another business differ.
QStringList changedTables(const QMap<QString, QString>& before, const QMap<QString, QString>& after) {
    QStringList changed;
    for (auto it = after.begin(); it != after.end(); ++it)
        if (before.value(it.key()) != it.value())
            changed << it.key();
    return changed;
}

void tst_RequestSweep::judge(const QString& what, const std::function<void()>& request) {
    ++m_requests;
    try {
        request();
    } catch (const ServerError& e) {
        ++m_refused;
        if (const QString why = unreadable(e.message()); !why.isEmpty())
            m_faults << QStringLiteral("%1: %2: «%3»").arg(what, why, e.message().left(200));
    } catch (const ConnectionError& e) {
        // A request may end its own session (a wrong login); the server itself must still answer others.
        m_faults << QStringLiteral("%1: the connection ended: %2").arg(what, e.message());
    }
}

QStringList tst_RequestSweep::askedBy(SocketConnection& c, const QString& provider) {
    // Each round sets what the last one found asked for: a provider that refuses a missing parameter
    // before reading the next shows the next one round by round.
    std::set<QString> known;
    for (int round = 0; round < 4; ++round) {
        {
            std::lock_guard lock(g_askedMutex);
            g_asked.clear();
        }
        Params params;
        for (const QString& name : known)
            setParam(params, name, Plain);
        try {
            c.openProvider(provider, params);
        } catch (const Error&) {
        }
        std::lock_guard lock(g_askedMutex);
        const size_t before = known.size();
        known.insert(g_asked.begin(), g_asked.end());
        if (known.size() == before)
            break;
    }
    return QStringList(known.begin(), known.end());
}

void tst_RequestSweep::oddParameterOfAWritingOpenIsRefusedAndTheServerGoesOn() {
    start();
    SocketConnection& user = connectionFor(false);
    auto admin = m_server->login(QStringLiteral("admin"));
    QVERIFY(admin);
    const QMap<QString, QString> before = otherBusinessRows();
    for (const Value& odd : {Value(1.5), Value(std::nan("")), Value(QStringLiteral("1 OR 1=1")),
                             Value(DateTime{std::numeric_limits<qint64>::min()}), Value(QByteArray("x"))}) {
        Params params;
        setParam(params, QStringLiteral("@id_business"), Value(OwnBusiness));
        setParam(params, QStringLiteral("@ClosePeriod"), odd);
        try {
            user.openProvider(QStringLiteral("dsBal_v2"), params);
            QFAIL("an odd closing flag was taken");
        } catch (const ServerError& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("@ClosePeriod: ")), qPrintable(e.message()));
            QVERIFY2(unreadable(e.message()).isEmpty(), qPrintable(e.message()));
        }
        // Another user's session is answered after it, and so is the same session.
        QVector<Value> none;
        QCOMPARE(admin->call(names::method::id_User, none).toInt(), DemoSeed::AdminUserId);
        QCOMPARE(user.call(names::method::id_User, none).toInt(), DemoSeed::PlainUserId);
    }
    QCOMPARE(changedTables(before, otherBusinessRows()), QStringList());
}

void tst_RequestSweep::faultPastARequestsHandlingIsAnsweredInWords() {
    // A handler that throws what no handler expects, and a provider whose writing rule throws: both reach the
    // worker's edge, are answered in words there, and the worker serves the next request.
    server::AppServer::Options o = test::TestServer::defaultOptions();
    o.extraMain = [](server::ServiceRegistry& reg) {
        server::MethodDef m;
        m.name = QStringLiteral("tst_ThrowsOddly");
        m.maxArgs = 0;
        m.handler = [](server::Session&, QVector<Value>&) -> Value { throw 42; };
        reg.addMethod(std::move(m));
        server::ProviderDef p;
        p.name = QStringLiteral("tst_WritesOddly");
        p.open = [](server::Session&, Params&, server::RowSink&) {};
        p.writes = [](const Params&) -> bool { throw std::runtime_error("a rule that fails"); };
        reg.addProvider(std::move(p));
    };
    test::TestServer server(std::move(o));
    auto c = server.login(QStringLiteral("user"));
    QVERIFY(c);
    for (int i = 0; i < 3; ++i) {
        try {
            QVector<Value> none;
            c->call(QStringLiteral("tst_ThrowsOddly"), none);
            QFAIL("answered");
        } catch (const ServerError& e) {
            QCOMPARE(e.message(), QStringLiteral("Внутренняя ошибка сервера: запрос не выполнен, данные не изменены"));
        }
        try {
            Params params;
            c->openProvider(QStringLiteral("tst_WritesOddly"), params);
            QFAIL("answered");
        } catch (const ServerError& e) {
            QCOMPARE(e.message(), QStringLiteral("a rule that fails"));
        }
        QVector<Value> none;
        QCOMPARE(c->call(names::method::id_User, none).toInt(), DemoSeed::PlainUserId);
    }
}

void tst_RequestSweep::everyProviderAndMethodTakesOddValues() {
    start();
    QVERIFY(m_main.providers.size() > 50);
    QVERIFY(m_main.methods.size() > 50);
    const QMap<QString, QString> before = otherBusinessRows();
    QVector<Odd> values = oddValues();
    if (!fullSweep())
        values.erase(std::remove_if(values.begin(), values.end(), [](const Odd& v) { return !v.fast; }),
                     values.end());
    auto admin = m_server->login(QStringLiteral("admin"));
    QVERIFY(admin);

    for (const bool filter : {false, true}) {
        const Names& names = filter ? m_filter : m_main;
        for (const QString& provider : names.providers) {
            const QStringList asked = askedBy(connectionFor(filter), provider);
            for (const QString& name : asked)
                for (const Odd& odd : values) {
                    Params params;
                    for (const QString& other : asked)
                        setParam(params, other, other == name ? odd.value : Plain);
                    judge(QStringLiteral("open %1 with %2 = %3").arg(provider, name, QLatin1String(odd.name)),
                          [&] { connectionFor(filter).openProvider(provider, params); });
                }
            traceChanges(provider, before);
        }
        for (const QString& method : names.methods) {
            const auto [fewest, most] = names.args.value(method);
            const int count = most >= 0 ? most : fewest + 2;
            for (int at = 0; at < count; ++at)
                for (const Odd& odd : values) {
                    QVector<Value> args(count, Plain);
                    args[at] = odd.value;
                    judge(QStringLiteral("call %1 with argument %2 = %3").arg(method).arg(at + 1).arg(odd.name),
                          [&] { connectionFor(filter).call(method, args); });
                }
            traceChanges(method, before);
        }
        // Still serving everyone: another user's session answers.
        QVector<Value> none;
        QCOMPARE(admin->call(names::method::id_User, none).toInt(), DemoSeed::AdminUserId);
    }
    qInfo("%d requests, %d refused", m_requests, m_refused);
    if (!m_traced.isEmpty())
        qInfo("%s", qPrintable(m_traced));
    QVERIFY2(m_faults.isEmpty(), qPrintable(m_faults.mid(0, 40).join(QLatin1Char('\n'))));
    QCOMPARE(changedTables(before, otherBusinessRows()), QStringList());
}

RAVEL_TEST_GUILESS_MAIN(tst_RequestSweep)

} // namespace tst_requestsweep

#include "tst_requestsweep.moc"
