/*
 * Checks what both service registries declare about access and tests the declarations against a
 * running server: the registries are filled in this process and read for names and declarations,
 * while the calls travel over socket connections. The fixture set up first seeds users, rights and
 * rows, then takes the fingerprint that later calls are compared with. For each declared write,
 * the source of its business is turned into arguments or a packet, the request is sent, and the
 * tables are compared again. Failures are gathered as text and reported together at the end of a
 * test, so one run shows them all.
 */
#include "common/Funcs.h"
#include "common/IdPack.h"
#include "common/Names.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/db/PasswordHash.h"
#include "server/filter/FilterService.h"
#include "server/main/MainService.h"
#include "server/main/catalogs/ObjectGroupFamily.h"
#include "server/main/service/ServiceRegistry.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QCryptographicHash>
#include <QtTest>
#include <memory>

namespace tst_rights_declared {

using namespace ravel;
using namespace ravel::server;

// Walks the real registries: every method and change packet declares what it needs of the session user, and
// every write is refused, with nothing stored, to a user without rights and to a user who holds every
// function in another business than the one the call aims at. A method added without a declared right fails
// here. Last, the administrator names a missing business and missing objects everywhere: each is refused in
// words.

// The calls aim at business A; the second user holds every function, in business B only.
constexpr qint64 BusinessA = DemoSeed::ProductionBusinessId;
// The test group's rights are inserted for this business alone, so nothing the second user holds
// may carry over to BusinessA.
constexpr qint64 BusinessB = DemoSeed::TradeBusinessId;
const QString NoRightsLogin = QStringLiteral("norights");
const QString OtherBusinessLogin = QStringLiteral("otherbsn");
// Shared by both created users and the default of connectAs, so only the administrator's
// connections pass a password of their own.
const QString Password = QStringLiteral("secret");
const QString AdminLogin = QStringLiteral("admin");
const QString AdminPassword = QStringLiteral("admin");

// Pairs the object name a connection is opened with and the registry that describes it. The
// pointer is borrowed from the test object's members and owns nothing.
struct Service {
    QString object;
    const ServiceRegistry* registry;
};

// Per table: its row count and a digest of its rows taken in an order of their own. The answers kept for
// retried writes are left out: a refusal is answered again on a retry, so keeping it is no leak.
QMap<QString, QByteArray> fingerprint(Database& db) {
    QMap<QString, QByteArray> out;
    const QVector<Row> tables = db.query(QStringLiteral(
        "SELECT name FROM sqlite_schema WHERE type = 'table' AND name <> 'srv_Request' ORDER BY name"));
    for (const Row& t : tables) {
        const QString table = t[0].toString();
        QStringList lines;
        for (const Row& r : db.query(QStringLiteral("SELECT * FROM \"%1\"").arg(table))) {
            QStringList cells;
            for (const Value& v : r)
                cells << (v.kind() == Value::Kind::Bytes ? QString::fromLatin1(v.toBytes().toHex())
                                                         : v.debugText());
            // Control characters part cells here and rows below, so the cells "a,b" and "c" do not
            // read the same as "a" and "b,c", which a comma would allow.
            lines << cells.join(QChar(0x1f));
        }
        // A SELECT without ORDER BY promises no order, so the lines are sorted as text; the same
        // rows met in another order give the same digest.
        lines.sort();
        // The value is the row count, a colon and the hex digest. An empty table still gets an
        // entry, starting with "0:", so a table that exists never looks like one that is absent.
        out.insert(
            table,
            QByteArray::number(lines.size()) + ':' +
                QCryptographicHash::hash(lines.join(QChar(0x1e)).toUtf8(), QCryptographicHash::Sha1).toHex());
    }
    return out;
}

// Looks both ways: the first loop finds new tables and changed digests (a missing key reads as an
// empty array, which no fingerprint is), the second finds tables that vanished. With A and B
// before, and a changed A and a new C after, the result is A, C, B.
QStringList changedTables(const QMap<QString, QByteArray>& before, const QMap<QString, QByteArray>& after) {
    QStringList changed;
    for (auto it = after.begin(); it != after.end(); ++it)
        if (before.value(it.key()) != it.value())
            changed << it.key();
    for (auto it = before.begin(); it != before.end(); ++it)
        if (!after.contains(it.key()))
            changed << it.key();
    return changed;
}

// Spells out the arguments of a failed call, so that the failure line is enough to repeat it.
QString argsText(const QVector<Value>& args) {
    QStringList parts;
    for (const Value& v : args)
        parts << v.debugText();
    return parts.join(QStringLiteral(", "));
}

// QtTest cuts long failure messages: the whole list goes to the log first.
QByteArray listed(const QString& what, const QStringList& names, const QString& separator = ", ") {
    // The two-text arg() fills %2 and %3 in one pass, so a percent sign and digit inside a name or
    // message are not taken for a place marker. Names a and b give "2 what: a, b".
    const QString text = QStringLiteral("%1 %2: %3").arg(names.size()).arg(what, names.join(separator));
    // An empty list is the passing case and must not leave a warning in the log.
    if (!names.isEmpty())
        qWarning("%s", qPrintable(text));
    return text.toUtf8();
}

// Every source but Any counts, Global among them, although callsIntoA has no argument to aim for
// that one. The result decides whether an entry that asks for no function is tried and whether a
// call is logged as sent with Nulls only.
bool namesBusiness(const BusinessOf& b) {
    return b.source != BusinessOf::Source::Any;
}

// Errors that mean the test built a call the server could not even dispatch: they prove no refusal.
bool dispatchError(const QString& message) {
    // These are matched against the server's own wording. If that wording changes, this list must
    // follow, or a call that never reached the rights check would pass for a refusal.
    return message.startsWith(QStringLiteral("Неверное число аргументов")) ||
           message.startsWith(QStringLiteral("Метод \"")) ||
           message.startsWith(QStringLiteral("Провайдер \"")) ||
           message.contains(QStringLiteral("не вошел в систему"));
}

class tst_RightsDeclared : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::TestServer> m_server;
    // Opened on the running server's database file: the fixture writes through it and the
    // fingerprints read through it. Declared after m_server, so it is destroyed before the server
    // is.
    Database m_db;
    ServiceRegistry m_main{names::MainObject};
    ServiceRegistry m_filter{names::FilterObject};
    // The state writesSince compares with. Code that changes the database on purpose must take it
    // anew, or the change is blamed on the next call.
    QMap<QString, QByteArray> m_print;

    QVector<Service> services() const {
        return {{names::MainObject, &m_main}, {names::FilterObject, &m_filter}};
    }
    std::unique_ptr<SocketConnection> connectAs(const QString& object, const QString& login,
                                                const QString& password = Password);
    qint64 createUser(const QString& login);
    // These builders report through why: left empty, the request can be sent; filled,
    // writesAreRefused lists the entry as a failure and sends nothing for it.
    Value rowOfA(const QString& table, const QString& key, const QString& column, QString& why);
    QVector<QVector<Value>> callsIntoA(const QString& name, const MethodDef& m, QString& why);
    QVector<QVector<Value>> customCalls(const QString& name, QString& why);
    bool packetIntoA(const ProviderDef& p, ChangePacket& packet, Params& params, QString& why);
    QString writesSince();

private Q_SLOTS:
    // QtTest runs the slots in the order declared here, with each _data slot ahead of its test.
    // The refusal tests come before the administrator's calls, which are allowed and may change
    // the rows the others aim at.
    void initTestCase();
    void everyMethodDeclaresItsAccess();
    void everyPacketProviderDeclaresItsAccess();
    void writesAreRefused_data();
    void writesAreRefused();
    void missingRowsAreRefusedInWords_data();
    void missingRowsAreRefusedInWords();
};

std::unique_ptr<SocketConnection> tst_RightsDeclared::connectAs(const QString& object, const QString& login,
                                                                const QString& password) {
    auto c = std::make_unique<SocketConnection>(object);
    m_server->configure(*c);
    c->open();
    // Any answer but 1 gives null, which the callers catch with QVERIFY. A lost connection is
    // replaced through this method too, because a new connection needs a login of its own.
    if (c->call(names::method::DoLogin, {login, password}).toInt() != 1)
        return nullptr;
    return c;
}

qint64 tst_RightsDeclared::createUser(const QString& login) {
    // The row stores the hash, salt and iteration count, not the password itself. LoginKey is the
    // login in upper case: NORIGHTS for norights. The user joins no group here; the caller adds
    // one where rights are wanted.
    const PasswordHash h = PasswordHash::make(Password, 1000);
    m_db.execute(
        QStringLiteral("INSERT INTO Usr_User (LastName, FirstName, Login, LoginKey, PwdHash, PwdSalt, "
                       "PwdIter) VALUES ('Проверка', 'Прав', ?, ?, ?, ?, ?)"),
        {login, login.toUpper(), h.hash, h.salt, h.iterations});
    return m_db.lastInsertId();
}

void tst_RightsDeclared::initTestCase() {
    server::AppServer::Options o = test::TestServer::defaultOptions();
    o.demoExtras = true;
    m_server = std::make_unique<test::TestServer>(o);
    registerMainService(m_main);
    registerFilterService(m_filter);
    m_db.open(m_server->dbPath());

    // A user in no group, and a user whose group holds every function, in business B only.
    const qint64 plain = createUser(NoRightsLogin);
    const qint64 other = createUser(OtherBusinessLogin);
    m_db.execute(QStringLiteral("INSERT INTO Usr_Group (Name, NameKey) VALUES ('Только B', 'ТОЛЬКО B')"));
    // Read before the next insert on this connection, since lastInsertId speaks only of the latest
    // one and the id is needed for the membership and for each right below.
    const qint64 group = m_db.lastInsertId();
    m_db.execute(QStringLiteral("INSERT INTO Usr_UserGroup (id_User, id_Group) VALUES (?, ?)"),
                 {other, group});
    // Goes through func::All, so a function added later is granted as well. With each function
    // held in B, a refusal in A comes down to the business and not to a function the user lacks.
    for (const func::FuncInfo& f : func::All)
        m_db.execute(
            QStringLiteral("INSERT INTO Usr_GroupRight (id_Group, id_Business, id_Func) VALUES (?, ?, ?)"),
            {group, BusinessB, f.id});
    // A replicator for the method that hands businesses to replicators.
    if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM Rpl_Replicator")).toInt() == 0)
        m_db.execute(QStringLiteral("INSERT INTO Rpl_Replicator (Name, Login) VALUES ('Филиал', 'filial')"));

    // A budget of A with a section and a line, for the methods that name one.
    m_db.execute(QStringLiteral("INSERT INTO BJ_Obj (id_business, Name) VALUES (?, 'Бюджет')"), {BusinessA});
    // A chain of parents: the argument list is evaluated before the insert runs, so lastInsertId
    // still means the budget here and the section in the next statement. An insert put in between
    // would break the chain.
    m_db.execute(QStringLiteral("INSERT INTO BJ_Tree (id_BJ_Obj, Name, NameKey, isDeb) VALUES (?, 'Раздел', "
                                "'РАЗДЕЛ', 1)"),
                 {m_db.lastInsertId()});
    m_db.execute(QStringLiteral("INSERT INTO BJ_Item (id_BJ_Tree, Name) VALUES (?, 'Статья')"),
                 {m_db.lastInsertId()});
    // An accrual group with a line and a generation constant in business A.
    if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM APN_Obj")).toInt() == 0) {
        m_db.execute(QStringLiteral("INSERT INTO APN_Obj (id_business, NAme, DayNum) VALUES (?, 'Вклад', 1)"),
                     {BusinessA});
        // The table was empty a moment ago, so MAX finds the group just inserted.
        m_db.execute(QStringLiteral("INSERT INTO APN_AccList (id_APN_Obj, APrc) SELECT MAX(id_APN_Obj), 5 "
                                    "FROM APN_Obj"));
        m_db.execute(QStringLiteral("INSERT INTO AP_CnstItem (id_Business, Name, NameKey, Val) "
                                    "VALUES (?, 'Ставка', 'СТАВКА', 1)"),
                     {BusinessA});
    }
    // An auto-posting condition of business A with a template.
    if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM AP_Obj")).toInt() == 0) {
        m_db.execute(QStringLiteral("INSERT INTO AP_Obj (id_business, Name) VALUES (?, 'Условие')"),
                     {BusinessA});
        // As with the accrual group, the condition just inserted is the only row, and MAX picks
        // it.
        m_db.execute(
            QStringLiteral("INSERT INTO AP_ObjItem (id_AP_Obj, OperVid, OrdNum) SELECT MAX(id_AP_Obj), "
                           "2, 0 FROM AP_Obj"));
    }

    // The sessions are what the test means them to be; otherwise every call would be "refused" for nothing.
    auto none = connectAs(names::MainObject, NoRightsLogin);
    auto some = connectAs(names::MainObject, OtherBusinessLogin);
    QVERIFY(none && some);
    QCOMPARE(none->call(names::method::id_User).toInt(), plain);
    // The same function is asked for in both businesses: 1 in B and 0 in A show that the granted
    // rows work and stay within B.
    QCOMPARE(some->call(names::method::Rights_GetUserRights, {func::Currencies, BusinessB, Value()}).toInt(),
             1);
    QCOMPARE(some->call(names::method::Rights_GetUserRights, {func::Currencies, BusinessA, Value()}).toInt(),
             0);
    // The group holds each listed function in B; this makes sure that does not amount to
    // administrator's rights, under which no refusal could be expected.
    QCOMPARE(some->call(names::method::Rights_GetUserRights, {func::Admin, -1, Value()}).toInt(), 0);
    // Taken last, because all the fixture's inserts must already be in it; otherwise the first
    // refused call would be reported as having written them.
    m_print = fingerprint(m_db);
}

// Names carry their object as a prefix, since the two registries could hold the same method name.
void tst_RightsDeclared::everyMethodDeclaresItsAccess() {
    QStringList undeclared;
    for (const Service& s : services())
        for (const QString& name : s.registry->methodNames())
            if (!s.registry->method(name)->access.declared)
                undeclared << s.object + QLatin1Char('.') + name;
    undeclared.sort();
    QVERIFY2(undeclared.isEmpty(),
             listed(QStringLiteral("methods without a declared Access"), undeclared).constData());
}

void tst_RightsDeclared::everyPacketProviderDeclaresItsAccess() {
    QStringList undeclared;
    for (const Service& s : services())
        for (const QString& name : s.registry->providerNames()) {
            const ProviderDef* p = s.registry->provider(name);
            // A provider without apply takes no packets, so an undeclared applyAccess is no gap
            // there.
            if (p->apply && !p->applyAccess.declared)
                undeclared << s.object + QLatin1Char('.') + name;
        }
    undeclared.sort();
    QVERIFY2(
        undeclared.isEmpty(),
        listed(QStringLiteral("packet providers without a declared applyAccess"), undeclared).constData());
}

// The first row of business A in the declared table. A table without one gets a copy of another business's
// row moved into A (with a new id where the table counts its own).
Value tst_RightsDeclared::rowOfA(const QString& table, const QString& key, const QString& column,
                                 QString& why) {
    // ORDER BY 1 sorts by the selected key, so the smallest id is taken and repeated runs aim at
    // the same row. Table and column names are pasted in, quoted, because a bound parameter cannot
    // stand for a name.
    const QString find = QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE \"%3\" = ? ORDER BY 1 LIMIT 1")
                             .arg(key, table, column);
    Value id = m_db.scalar(find, {BusinessA});
    if (!id.isNull())
        return id;
    const QVector<Row> info = m_db.query(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    // In a table_info row, index 1 is the column's name, 2 its type and 5 its place in the primary
    // key, counted from 1, or 0 outside the key. Counting the key columns tells a single key from
    // a composite one.
    int keys = 0;
    for (const Row& c : info)
        keys += c[5].toInt() > 0 ? 1 : 0;
    QStringList columns;
    QStringList values;
    for (const Row& c : info) {
        const QString name = c[1].toString();
        // A lone INTEGER primary key is SQLite's row id, and inserting NULL there makes it hand
        // out a new one. Other keys are copied as they are.
        const bool counter = keys == 1 && c[5].toInt() == 1 &&
                             c[2].toString().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
        columns << QStringLiteral("\"%1\"").arg(name);
        // The business column is tested first, so it gets A even if it is part of the key. For a
        // table with id, id_business and Name, where id is the counter, the list becomes NULL, ?1,
        // "Name": a new id, business A, and the old name.
        values << (name.compare(column, Qt::CaseInsensitive) == 0 ? QStringLiteral("?1")
                   : counter                                      ? QStringLiteral("NULL")
                                                                  : columns.last());
    }
    // A copy keeps all but the business and the counter, so it may clash with a unique index or a
    // copied key. That is reported through why, not thrown at the test.
    try {
        // ?1 is a numbered parameter, so the single bound value fills both the new business and
        // the filter. If no other business has a row, the statement inserts nothing and raises no
        // error; the second lookup then finds Null and sets why.
        m_db.execute(QStringLiteral("INSERT INTO \"%1\" (%2) SELECT %3 FROM \"%1\" WHERE \"%4\" IS NOT NULL "
                                    "AND \"%4\" <> ?1 LIMIT 1")
                         .arg(table, columns.join(", "), values.join(", "), column),
                     {BusinessA});
    } catch (const Error& e) {
        why = QStringLiteral("no row of business %1 in %2, and a copy failed: %3")
                  .arg(BusinessA)
                  .arg(table, e.message());
        return Value();
    }
    m_print = fingerprint(m_db); // the fixture's own row, not a call's
    id = m_db.scalar(find, {BusinessA});
    if (id.isNull())
        why = QStringLiteral("no row of any business in %1 to aim at: add one to the fixture").arg(table);
    return id;
}

// The businesses of these methods are computed from their arguments; each is aimed at A by hand.
QVector<QVector<Value>> tst_RightsDeclared::customCalls(const QString& name, QString& why) {
    if (name == names::method::xxx_SetGrp) {
        QVector<QVector<Value>> calls;
        // Each kind names its own table and id column through kindInfo, so each gets a call. A
        // later success does not clear why, so one kind without a row is enough to report the
        // whole method.
        for (int kind : {0, 1, 2, 3}) {
            const ObjectGroupFamily::KindInfo k = ObjectGroupFamily::kindInfo(kind);
            calls.append({kind, rowOfA(k.table, k.idColumn, QStringLiteral("id_business"), why), Value()});
        }
        return calls;
    }
    if (name == names::method::SetReplBusiness) {
        // The fixture makes sure there is at least one replicator. The list names B next to A on
        // purpose: holding every function in one listed business must not be enough for the other.
        const Value replicator = m_db.scalar(QStringLiteral("SELECT MIN(id_Replicator) FROM Rpl_Replicator"));
        return {{replicator, QStringLiteral(",%1,%2,").arg(BusinessA).arg(BusinessB)}};
    }
    if (name == names::method::CH_Checked || name == names::method::CH_Deleted) {
        // The approval methods take their business from a ware that still awaits approval.
        const Value ware = rowOfA(QStringLiteral("PL_Goods"), QStringLiteral("id_Goods"),
                                  QStringLiteral("id_business"), why);
        // rowOfA has filled why by now, so the empty list is reported as a failure and not passed
        // over.
        if (ware.isNull())
            return {};
        // Written straight to the database each time the calls are built, so the ware awaits
        // approval whatever ran before. The fingerprint is taken afterwards so that this update is
        // not charged to the call.
        m_db.execute(QStringLiteral("UPDATE PL_Goods SET ID_Main = NULL WHERE id_Goods = ?"), {ware});
        m_print = fingerprint(m_db);
        return {{ware, Value(8)}};
    }
    if (name == names::method::UN_ShowInRoot) {
        // The balance's first level takes its business from the object named: an account of A.
        QVector<Value> call(9);
        // Only the first and last of the nine places are filled; the other seven stay Null.
        call[0] =
            rowOfA(QStringLiteral("Acc_Acc"), QStringLiteral("id_Acc"), QStringLiteral("id_business"), why);
        call[8] = true;
        return {call};
    }
    if (name == names::method::APN_AccListDel || name == names::method::APN_AccListDoIt ||
        name == names::method::APN_AccListDoItList || name == names::method::APN_AccListEdit) {
        // Accrual lines take their business from their group: a line of A, left where it is.
        const Value line =
            m_db.scalar(QStringLiteral("SELECT MIN(l.id_APN_AccList) FROM APN_AccList l JOIN APN_Obj g "
                                       "ON g.id_APN_Obj = l.id_APN_Obj WHERE g.id_business = ?"),
                        {BusinessA});
        if (name == names::method::APN_AccListDel)
            return {{line}};
        if (name == names::method::APN_AccListDoIt)
            return {{line, Value(), Value()}};
        // The list variant takes packed lists, so the line travels as a list of one, and the two
        // other packs hold one entry each to match its length.
        if (name == names::method::APN_AccListDoItList)
            return {{IdPack::pack({line.toInt()}), IdPack::pack({0}), IdPack::pack({0})}};
        return {{line, Value(), Value(), Value(), Value(), Value()}};
    }
    if (name == names::method::AP_ObjItemEdit || name == names::method::AP_ObjItemDel ||
        name == names::method::AP_ObjItemSummAdd || name == names::method::AP_OperClear ||
        name == names::method::AP_OperAdd || name == names::method::APOperSort) {
        // Templates take their business from their condition: the template of A, and for a new one A's
        // condition.
        const Value item =
            m_db.scalar(QStringLiteral("SELECT MIN(i.id_ObjItem) FROM AP_ObjItem i JOIN AP_Obj o "
                                       "ON o.id_AP_Obj = i.id_AP_Obj WHERE o.id_business = ?"),
                        {BusinessA});
        // Read back from the template itself, so the condition and the template in one call belong
        // together.
        const Value cond =
            m_db.scalar(QStringLiteral("SELECT id_AP_Obj FROM AP_ObjItem WHERE id_ObjItem = ?"), {item});
        // Two calls, because the business is reached by two roads: with -1 a new template is added
        // and the condition decides, with an existing id the template does. Each road needs its
        // own refusal.
        if (name == names::method::AP_ObjItemEdit)
            return {{Value(-1), cond, Value(2), Value(true), Value(false), QStringLiteral("x")},
                    {item, cond, Value(2), Value(true), Value(false), QStringLiteral("x")}};
        if (name == names::method::AP_ObjItemSummAdd) {
            // Twenty places, all Null but the first two: -1 for a new entry, and the template of
            // A.
            QVector<Value> call(20);
            call[0] = -1;
            call[1] = item;
            return {call};
        }
        if (name == names::method::AP_OperAdd)
            return {{Value(20), item, Value(1), QStringLiteral("x"), Value()}};
        if (name == names::method::APOperSort)
            return {{item, Value(3)}};
        // AP_ObjItemDel and AP_OperClear are what is left at this point; both take just the
        // template's id.
        return {{item}};
    }
    // The cost categories live in the costing business alone, where neither test user holds a right.
    if (name == names::method::CustRep_CatAdd)
        return {{Value(3), QStringLiteral("Раздел"), Value(), Value(), Value(), Value(), Value(), Value(true),
                 Value(), Value()}};
    if (name == names::method::CustRep_CatDel)
        return {{Value(1)}};
    if (name == names::method::FLT_FilterAdd)
        return {{QStringLiteral("Фильтр"), Value(1), Value(BusinessA)}};
    if (name == names::method::FLT_FilterEdit)
        return {{Value(1), QStringLiteral("Фильтр"), Value(BusinessA)}};
    // A tariff always lies in the costing business, where neither user holds a right either.
    if (name == names::method::INV_FormEdit)
        return {{Value(1), Value(1.0)}};
    // A method with a computed business that has no branch above must fail the test, or it would
    // go untested without anyone noticing.
    why = QStringLiteral("its business is computed: add a call aimed at business A to customCalls()");
    return {};
}

// Nulls of each allowed count, with the argument the declaration takes the business from aimed at A.
QVector<QVector<Value>> tst_RightsDeclared::callsIntoA(const QString& name, const MethodDef& m,
                                                       QString& why) {
    using S = BusinessOf::Source;
    const BusinessOf& b = m.access.business;
    if (b.source == S::Custom)
        return customCalls(name, why);
    // A method call carries arguments only, with neither named parameters nor packet fields, so
    // such a declaration cannot be met. A paramName is turned down whatever the source is.
    if (b.source == S::Param || b.source == S::Stamp || b.source == S::Field || !b.paramName.isEmpty()) {
        why = QStringLiteral("a method's business cannot come from a parameter or a packet");
        return {};
    }
    QVector<QVector<Value>> shapes;
    if (b.source == S::Arg) {
        // The shape reaches just as far as the aimed argument: for argIndex 2 it is Null, Null, A.
        // The loop at the end pads it.
        QVector<Value> args(b.argIndex + 1);
        args[b.argIndex] = BusinessA;
        shapes.append(args);
    } else if (b.source == S::Row) {
        QVector<Value> existing(b.argIndex + 1);
        existing[b.argIndex] = rowOfA(b.table, b.key, b.column, why);
        shapes.append(existing);
        if (b.fallbackArg >= 0) {
            // The second road to a business: -1 stands for a row not yet there, so the business is
            // read from the fallback argument. With argIndex 0 and fallbackArg 3 the shape is -1,
            // Null, Null, A.
            QVector<Value> added(qMax(b.argIndex, b.fallbackArg) + 1);
            added[b.argIndex] = Value(-1);
            added[b.fallbackArg] = BusinessA;
            shapes.append(added);
        }
    } else {
        // Any and Global leave nothing to aim, so one empty shape is padded with Nulls.
        shapes.append(QVector<Value>());
    }
    // The fewest and the most arguments are tried, and a single call does where they are equal. A
    // negative maxArgs is never above minArgs, so then only the fewest are sent.
    QList<int> counts{m.minArgs};
    if (m.maxArgs > m.minArgs)
        counts << m.maxArgs;
    QVector<QVector<Value>> calls;
    for (const QVector<Value>& shape : shapes)
        for (int n : counts) {
            if (n < shape.size())
                continue; // the aimed argument does not exist at this count
            QVector<Value> args = shape;
            // Pads with Nulls up to the count. With minArgs 2, maxArgs 5 and the business at index
            // 2, the shape has three places: count 2 is passed over, and count 5 gives Null, Null,
            // A, Null, Null.
            args.resize(n);
            calls.append(args);
        }
    // Set only when still empty, so that a reason given by rowOfA is not overwritten.
    if (calls.isEmpty() && why.isEmpty())
        why = QStringLiteral("the declared argument lies beyond the method's arguments");
    return calls;
}

// A one-row insert whose stamp or business field names A's row or A.
bool tst_RightsDeclared::packetIntoA(const ProviderDef& p, ChangePacket& packet, Params& params,
                                     QString& why) {
    using S = BusinessOf::Source;
    const BusinessOf& b = p.applyAccess.business;
    RowChange insert;
    insert.kind = RowChange::Kind::Insert;
    switch (b.source) {
    // A stamp names a row and the business lies behind it, so the field gets the id of a row of A.
    // A plain Field source holds the business itself.
    case S::Stamp:
        packet.fields = {FieldDef{b.field, FieldType::Integer, 0, 0}};
        insert.newValues = {rowOfA(b.table, b.key, b.column, why)};
        break;
    case S::Field:
        packet.fields = {FieldDef{b.field, FieldType::Integer, 0, 0}};
        insert.newValues = {BusinessA};
        break;
    case S::Param:
        // The business travels beside the packet here, so the insert goes out without any fields.
        setParam(params, b.paramName, BusinessA);
        break;
    case S::Row:
        // For a method the row's id comes from an argument; a packet has none, so without a
        // parameter name there is nowhere to put the id.
        if (b.paramName.isEmpty()) {
            why = QStringLiteral("a packet's row must come from a parameter");
            return false;
        }
        setParam(params, b.paramName, rowOfA(b.table, b.key, b.column, why));
        break;
    case S::Custom:
        // The costing's orders live in the costing business alone, where neither test user holds a right.
        if (p.name == names::provider::dsPP) {
            packet.fields = {FieldDef{QStringLiteral("PrjNum"), FieldType::Integer, 0, 0}};
            insert.newValues = {Value(9001)};
            break;
        }
        // So do the cost categories and their values.
        if (p.name == names::provider::dsCCP || p.name == names::provider::dsCCFlt) {
            // Both providers take a number and a text; only the field names and the number differ:
            // id_Rep 3 with Name for the one, id_Cat 1 with ExtStr for the other.
            const bool category = p.name == names::provider::dsCCP;
            packet.fields = {FieldDef{category ? QStringLiteral("id_Rep") : QStringLiteral("id_Cat"),
                                      FieldType::Integer, 0, 0},
                             FieldDef{category ? QStringLiteral("Name") : QStringLiteral("ExtStr"),
                                      FieldType::String, 255, 0}};
            insert.newValues = {Value(category ? 3 : 1), QStringLiteral("x")};
            break;
        }
        why = QStringLiteral("its business is computed: aim a packet at business A by hand");
        return false;
    // Nothing in a packet can be aimed for these sources, so an insert without fields or
    // parameters is sent.
    case S::Any:
    case S::Global:
    case S::Arg:
        break;
    }
    packet.changes = {insert};
    // rowOfA may have failed in a case above without stopping it. Its reason in why makes the
    // result false, and the caller does not send the packet.
    return why.isEmpty();
}

// The tables written since the last look; the fingerprint moves on so that one leak is reported once.
QString tst_RightsDeclared::writesSince() {
    const QMap<QString, QByteArray> now = fingerprint(m_db);
    const QStringList changed = changedTables(m_print, now);
    m_print = now;
    // The leading space joins the text to an outcome already there, as in "applied and wrote
    // PL_Goods"; where there was none, the callers trim it.
    return changed.isEmpty() ? QString() : QStringLiteral(" and wrote ") + changed.join(", ");
}

void tst_RightsDeclared::writesAreRefused_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<bool>("otherBusiness");
    QTest::newRow("user without any right") << NoRightsLogin << false;
    QTest::newRow("user with every right in another business") << OtherBusinessLogin << true;
}

void tst_RightsDeclared::writesAreRefused() {
    QFETCH(QString, login);
    QFETCH(bool, otherBusiness);
    QStringList failures;
    QStringList skipped; // own rows, no business to aim at
    QStringList unaimed; // a right in any business: called with Nulls only
    int calls = 0;
    for (const Service& s : services()) {
        auto c = connectAs(s.object, login);
        QVERIFY(c);
        QStringList methods = s.registry->methodNames();
        methods.sort();
        for (const QString& name : methods) {
            const MethodDef* m = s.registry->method(name);
            const Access& a = m->access;
            if (!a.declared || a.lock != Lock::Write)
                continue; // undeclared ones fail the test above
            // Own rows are any user's: only a business he does not see can refuse them.
            if (a.funcs.isEmpty() && (!otherBusiness || !namesBusiness(a.business))) {
                // For the user without rights this passes over every write that asks for no
                // function; for the user with rights in B, only those among them whose business is
                // Any.
                skipped << name;
                continue;
            }
            // The second user may well hold a right that counts in any business, so for him a
            // refusal here may be about the Nulls and not about rights. That is why these names
            // are logged apart.
            if (!namesBusiness(a.business))
                unaimed << name;
            QString why;
            const QVector<QVector<Value>> aimed = callsIntoA(name, *m, why);
            if (!why.isEmpty()) {
                failures << name + QStringLiteral(": ") + why;
                continue;
            }
            for (const QVector<Value>& args : aimed) {
                ++calls;
                QString outcome;
                try {
                    // The call gets a copy it is free to change, so args still shows what was sent
                    // when a failure is written out.
                    QVector<Value> sent = args;
                    const Value answer = c->call(name, sent);
                    // A method may declare an answer that stands for its refusal. Only that very
                    // answer passes; where none is declared, the method has to throw.
                    if (!a.refused || !Value::sameValue(answer, *a.refused))
                        outcome = QStringLiteral("answered ") + answer.debugText();
                } catch (const ServerError& e) {
                    // Any other server error is the refusal the test wants and leaves outcome
                    // empty.
                    if (dispatchError(e.message()))
                        outcome = QStringLiteral("not dispatched: ") + e.message();
                } catch (const ConnectionError& e) {
                    outcome = QStringLiteral("lost the connection: ") + e.message();
                    // The login went with the connection. Without a new one, the methods that
                    // follow would be reported as lost as well.
                    c = connectAs(s.object, login);
                    QVERIFY(c);
                }
                // Checked after the catch blocks, so a call that was refused in words but still
                // stored something is a failure too.
                outcome += writesSince();
                if (!outcome.isEmpty())
                    failures << QStringLiteral("%1(%2) %3").arg(name, argsText(args), outcome.trimmed());
            }
        }
        QStringList providers = s.registry->providerNames();
        providers.sort();
        for (const QString& name : providers) {
            const ProviderDef* p = s.registry->provider(name);
            const Access& a = p->applyAccess;
            if (!p->apply || !a.declared)
                continue;
            if (a.funcs.isEmpty() && (!otherBusiness || !namesBusiness(a.business))) {
                skipped << name;
                continue;
            }
            if (!namesBusiness(a.business))
                unaimed << name;
            ChangePacket packet;
            Params params;
            QString why;
            if (!packetIntoA(*p, packet, params, why)) {
                failures << name + QStringLiteral(": ") + why;
                continue;
            }
            ++calls;
            QString outcome;
            try {
                // A result that is not ok counts as a refusal just as a thrown error does; the
                // tables are still compared afterwards.
                if (c->applyUpdates(name, params, packet).ok())
                    outcome = QStringLiteral("applied");
            } catch (const ServerError& e) {
                if (dispatchError(e.message()))
                    outcome = QStringLiteral("not dispatched: ") + e.message();
            } catch (const ConnectionError& e) {
                outcome = QStringLiteral("lost the connection: ") + e.message();
                c = connectAs(s.object, login);
                QVERIFY(c);
            }
            outcome += writesSince();
            if (!outcome.isEmpty())
                failures << QStringLiteral("%1 (packet into %2) %3")
                                .arg(name)
                                .arg(BusinessA)
                                .arg(outcome.trimmed());
        }
    }
    skipped.sort();
    unaimed.sort();
    qInfo("%d calls; not tried (own rows): %s", calls, qPrintable(skipped.join(", ")));
    qInfo("called with Nulls only (a right in any business): %s", qPrintable(unaimed.join(", ")));
    // If no call was made, an empty failure list would prove nothing, so that case fails here.
    QVERIFY(calls > 0);
    // Failure lines contain commas in their argument lists, so they are parted by line breaks and
    // not by the default separator.
    QVERIFY2(failures.isEmpty(), listed(QStringLiteral("writes not refused"), failures, "\n").constData());
}

// An administrator holds every right, so only the references themselves can refuse him: a missing business
// or object named by any argument or packet field must be refused in words, never with the storage's
// constraint text ("FOREIGN KEY constraint failed").
void tst_RightsDeclared::missingRowsAreRefusedInWords_data() {
    // For methods, true puts the missing id where the business goes, and false puts it into each
    // other argument in turn.
    QTest::addColumn<bool>("missingBusiness");
    QTest::newRow("administrator naming a missing business") << true;
    QTest::newRow("administrator naming missing objects") << false;
}

void tst_RightsDeclared::missingRowsAreRefusedInWords() {
    QFETCH(bool, missingBusiness);
    using S = BusinessOf::Source;
    // Copied into the arguments, not converted in place: a conversion there trips GCC's uninitialized check.
    const Value missing(qint64(987654321));
    const Value businessA(BusinessA);
    QStringList failures;
    int calls = 0;
    // Only the storage's own wording is a failure. A call that succeeds passes, and so does a
    // refusal in words given for some other reason.
    const auto raw = [](const QString& message) {
        return message.contains(QStringLiteral("constraint"), Qt::CaseInsensitive) ||
               message.contains(QStringLiteral("FOREIGN KEY"), Qt::CaseInsensitive) ||
               message.contains(QStringLiteral("sqlite"), Qt::CaseInsensitive);
    };
    for (const Service& s : services()) {
        auto c = connectAs(s.object, AdminLogin, AdminPassword);
        QVERIFY(c);
        QStringList methods = s.registry->methodNames();
        methods.sort();
        for (const QString& name : methods) {
            const MethodDef* m = s.registry->method(name);
            const Access& a = m->access;
            if (!a.declared || a.lock != Lock::Write)
                continue;
            const BusinessOf& b = a.business;
            // The longest form lets every argument have its turn. Without an upper limit the
            // fewest are used, and a method with no arguments gets no shapes at all.
            const int count = m->maxArgs >= 0 ? m->maxArgs : m->minArgs;
            QVector<QVector<Value>> shapes;
            if (missingBusiness) {
                if (b.source == S::Arg && b.argIndex < count) {
                    QVector<Value> args(count);
                    args[b.argIndex] = missing;
                    shapes.append(args);
                }
                // The row's id is -1, as for a new row, so that the business has to be read from
                // the fallback argument, which names the missing one.
                if (b.source == S::Row && b.fallbackArg >= 0 && b.fallbackArg < count) {
                    QVector<Value> args(count);
                    args[b.argIndex] = Value(-1);
                    args[b.fallbackArg] = missing;
                    shapes.append(args);
                }
            } else {
                // The business stays valid while the other arguments take the missing id one at a
                // time, so a complaint is about the object and not the business. With four
                // arguments and the business at index 1 there are three calls, with the missing id
                // at 0, 2 and 3.
                for (int at = 0; at < count; ++at) {
                    QVector<Value> args(count);
                    if (b.source == S::Arg && b.argIndex < count) {
                        if (at == b.argIndex)
                            continue;
                        args[b.argIndex] = businessA;
                    }
                    args[at] = missing;
                    shapes.append(args);
                }
            }
            // No fingerprint is compared in this test: the administrator's calls may rightly store
            // something.
            for (const QVector<Value>& args : shapes) {
                ++calls;
                try {
                    QVector<Value> sent = args;
                    c->call(name, sent);
                } catch (const ServerError& e) {
                    if (raw(e.message()))
                        failures << QStringLiteral("%1(%2): %3").arg(name, argsText(args), e.message());
                } catch (const ConnectionError& e) {
                    failures << QStringLiteral("%1(%2) lost the connection: %3")
                                    .arg(name, argsText(args), e.message());
                    c = connectAs(s.object, AdminLogin, AdminPassword);
                    QVERIFY(c);
                }
            }
        }
        QStringList providers = s.registry->providerNames();
        providers.sort();
        for (const QString& name : providers) {
            const ProviderDef* p = s.registry->provider(name);
            const Access& a = p->applyAccess;
            if (!p->apply || !a.declared)
                continue;
            const BusinessOf& b = a.business;
            ChangePacket packet;
            Params params;
            RowChange insert;
            insert.kind = RowChange::Kind::Insert;
            // The packets are the same in both data rows. The declared source alone decides
            // whether the missing id lands as a business, for Field and Param, or as a row's id,
            // for Stamp and Row.
            if (b.source == S::Stamp || b.source == S::Field) {
                packet.fields = {FieldDef{b.field, FieldType::Integer, 0, 0}};
                insert.newValues = {missing};
            } else if (b.source == S::Param || (b.source == S::Row && !b.paramName.isEmpty())) {
                setParam(params, b.paramName, missing);
            } else {
                // The remaining sources offer no field or parameter that could carry the missing
                // id, so no packet is sent for them.
                continue;
            }
            packet.changes = {insert};
            ++calls;
            try {
                const ApplyResult r = c->applyUpdates(name, params, packet);
                // A packet's errors can come back inside the result as well as be thrown, so the
                // wording is checked on both roads.
                for (const auto& e : r.errors)
                    if (raw(e.message))
                        failures << QStringLiteral("%1 (packet): %2").arg(name, e.message);
            } catch (const ServerError& e) {
                if (raw(e.message()))
                    failures << QStringLiteral("%1 (packet): %2").arg(name, e.message());
            } catch (const ConnectionError& e) {
                failures << QStringLiteral("%1 (packet) lost the connection: %2").arg(name, e.message());
                c = connectAs(s.object, AdminLogin, AdminPassword);
                QVERIFY(c);
            }
        }
    }
    qInfo("%d calls as the administrator", calls);
    QVERIFY(calls > 0);
    QVERIFY2(failures.isEmpty(), listed(QStringLiteral("refusals not in words"), failures, "\n").constData());
}

RAVEL_TEST_GUILESS_MAIN(tst_RightsDeclared)

} // namespace tst_rights_declared

#include "tst_rights_declared.moc"
