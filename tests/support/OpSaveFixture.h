#pragma once

#include "common/Names.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/BudgetSeed.h"
#include "tests/support/TestServer.h"

#include <QtTest>
#include <functional>
#include <memory>

namespace ravel::test {

/// Saving operations over a real socket: the demo catalogs and operations of the trade business, a
/// manufacture and a budget with two items there, and users that hold exactly the rights a case names.
class OpSaveFixture {
public:
    static constexpr qint64 Trade = server::DemoSeed::TradeBusinessId;
    static constexpr qint64 Production = server::DemoSeed::ProductionBusinessId;
    static constexpr qint64 Rub = server::DemoSeed::BaseCurrencyId;
    static constexpr qint64 Usd = 2;
    static constexpr qint64 Eur = 3;
    static constexpr qint64 Cash = 1;
    static constexpr qint64 Bank = 2;
    static constexpr qint64 Warehouse = server::DemoSeed::MainWarehouseId;
    static constexpr qint64 Shop = 10; // a manufacture of the trade business
    static constexpr qint64 Budget = 1;
    static constexpr qint64 ItemRent = 1;
    static constexpr qint64 ItemSalary = 2;
    static constexpr qint64 OtherBudget = 2;
    static constexpr qint64 OtherItem = 3;
    static constexpr int AddArgs = 76;

    /// adjust: the server's options before it starts (the defaults when none).
    void start(const std::function<void(server::AppServer::Options&)>& adjust = {}) {
        server::AppServer::Options options = TestServer::defaultOptions();
        if (adjust)
            adjust(options);
        server = std::make_unique<TestServer>(options);
        server::Database db;
        db.open(server->dbPath());
        server::DemoSeed::seedCatalogs(db);
        server::DemoSeed::seedCurrencies(db);
        server::DemoSeed::seedAdmin(db);
        server::DemoSeed::seedOperations(db);
        db.exec("INSERT INTO MN_Manufact (id_Manufact, id_business, Name, NameKey, ID_Main) "
                "VALUES (10, 1, 'Цех торгового дома', 'ЦЕХ ТОРГОВОГО ДОМА', 10);");
        seedTwoBudgets(db);
    }

    std::unique_ptr<SocketConnection> login(const QString& user, const QString& password) const {
        auto c = std::make_unique<SocketConnection>(QString(names::MainObject));
        server->configure(*c);
        c->open();
        if (c->call("DoLogin", {user, password}).toInt() != 1)
            return nullptr;
        return c;
    }
    std::unique_ptr<SocketConnection> admin() const { return login("admin", "admin"); }

    /// A user in a group of his own holding exactly funcs in the trade business.
    void addUser(const QString& login, const QVector<int>& funcs) const {
        server->addUser(login, QStringLiteral("Проверка"), QStringLiteral("Прав"), {{Trade, funcs}});
    }

    /// A finance payment of 100 roubles from the bank account to the supplier; extra data unassigned.
    static QVector<Value> addArgs() {
        QVector<Value> a(AddArgs, Value::unassigned());
        const Value none;
        const QVector<Value> head = {2,    Trade, false, false, Rub,  100.0, 1.0,  none, none,    none,
                                     2,    Bank,  none,  none,  none, none,  none, none, none,    0,
                                     none, none,  0,     none,  none, none,  none, none, "Оплата"};
        for (int i = 0; i < head.size(); ++i)
            a[i] = head[i];
        a[74] = true;
        a[75] = false;
        return a;
    }
    /// The same values as "OP_OperEdit_v2" arguments of operation id (visa date Null).
    static QVector<Value> editArgs(qint64 id, const QVector<Value>& add) {
        QVector<Value> e;
        e << Value(id) << add.mid(0, 74) << Value() << add[74] << add[75];
        return e;
    }

    qint64 add(SocketConnection& c, QVector<Value> args) const {
        return c.call("OP_OperAdd_v2", args).toInt();
    }
    qint64 edit(SocketConnection& c, qint64 id, const QVector<Value>& add) const {
        QVector<Value> args = editArgs(id, add);
        return c.call("OP_OperEdit_v2", args).toInt();
    }

    /// Two sessions read one new warehouse operation; the first saves it with the comment "Первый", and the
    /// second, whose read that save made stale, is refused with "Второй". id is the operation's; args hold
    /// the second one's values.
    void saveOverSomeoneElses(SocketConnection& first, SocketConnection& second, qint64& id,
                              QVector<Value>& args) const {
        args = addArgs();
        args[0] = 1;
        args[13] = Warehouse;
        id = add(first, args);
        ClientDataSet a;
        ClientDataSet b;
        readHeader(a, first, id);
        readHeader(b, second, id);
        args[28] = "Первый";
        QCOMPARE_EQ(edit(first, id, args), qint64(1));
        args[28] = "Второй";
        QCOMPARE_EQ(edit(second, id, args), qint64(-2));
    }

    /// The header as "dsOperProp_v2" answers it (the read is what the next change is checked against).
    static void readHeader(ClientDataSet& ds, SocketConnection& c, qint64 id, bool mirr = false) {
        ds.close();
        ds.setProvider(&c, "dsOperProp_v2");
        ds.setParam("@id_Oper", Value(id));
        ds.setParam("@is_Mirr", Value(mirr));
        ds.open();
    }
    static Value headerValue(SocketConnection& c, qint64 id, const QString& field, bool mirr = false) {
        ClientDataSet ds;
        readHeader(ds, c, id, mirr);
        return ds.isEmpty() ? Value::unassigned() : ds.fieldByName(field)->value();
    }

    static void openLines(ClientDataSet& ds, SocketConnection& c, qint64 id,
                          const QString& provider = QStringLiteral("dsOperWare")) {
        ds.close();
        ds.setProvider(&c, provider);
        ds.setParam("@id_Oper", Value(id));
        ds.setParam("@Mode", Value(0));
        ds.open();
    }
    static void appendLine(ClientDataSet& ds, qint64 oper, qint64 goods, double amount, double price) {
        ds.append();
        ds.fieldByName("id_Oper")->setValue(Value(oper));
        ds.fieldByName("id_Goods")->setValue(Value(goods));
        ds.fieldByName("id_Measure")->setValue(Value(1));
        ds.fieldByName("AmountOper")->setValue(Value(amount));
        ds.fieldByName("PriceOper")->setValue(Value(price));
        ds.post();
    }

    qint64 count(const QString& sql, std::initializer_list<Value> args = {}) const {
        return server->scalar(sql, args).toInt();
    }

    std::unique_ptr<TestServer> server;
};

} // namespace ravel::test
