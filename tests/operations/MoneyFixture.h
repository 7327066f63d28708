#pragma once

#include "common/Names.h"
#include "core/TDM.h"
#include "core/model/OptionFlags.h"
#include "core/model/TSelectedObj.h"
#include "operations/finance/FinanceEditors.h"
#include "platform/net/SocketConnection.h"
#include "platform/ui/WindowMessage.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/BudgetSeed.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <QPointer>
#include <QtTest>
#include <memory>

namespace ravel::test {

/// The owner of an editor: keeps every window message it receives.
class MessageOwner : public WindowMessageTarget<QWidget> {
public:
    struct Heard {
        int message;
        qint64 wParam;
        qint64 lParam;
    };
    QList<Heard> heard;
    QList<int> messages() const {
        QList<int> out;
        for (const Heard& h : heard)
            out << h.message;
        return out;
    }

protected:
    void windowMessage(WindowMessage& m) override { heard.append({m.message(), m.wParam(), m.lParam()}); }
};

/// A fresh server with the demo catalogs, currencies and operations of the trade business, two budgets of
/// the trade business (items 1 and 2 of budget 1, item 3 of budget 2), the money editors registered, and
/// a data module logged in. Demo operations: 1 the bank's opening balance of 500000, 4 a payment of 4000 from
/// the bank to the supplier, 6 the buyer's payment of 1000 into the cash desk, 8 a transfer of 2000 from
/// the bank to the cash desk, 9 an empty operation.
class MoneyFixture {
public:
    static constexpr qint64 Trade = server::DemoSeed::TradeBusinessId;
    static constexpr qint64 Cash = 1;
    static constexpr qint64 Bank = 2;
    static constexpr qint64 Rub = 1;
    static constexpr qint64 Usd = 2;
    static constexpr qint64 Buyer = 1; // counterparty and its representative
    static constexpr qint64 Supplier = 2;

    void start(const QString& login = QStringLiteral("admin")) {
        server = std::make_unique<TestServer>();
        server::Database db;
        db.open(server->dbPath());
        server::DemoSeed::seedCatalogs(db);
        server::DemoSeed::seedCurrencies(db);
        server::DemoSeed::seedOperations(db);
        seedTwoBudgets(db);
        dm = std::make_unique<TDM>();
        QVERIFY(logIn(*dm, *server, login, login));
        Options() = OptionFlags{};
        RegisterFinanceEditors();
        owner = std::make_unique<MessageOwner>();
    }
    void stop() {
        QList<QPointer<QWidget>> editors;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<IOper*>(w))
                editors << w;
        for (const QPointer<QWidget>& w : editors)
            delete w.data();
        owner.reset();
        dm.reset();
        server.reset();
    }

    /// The open editor window of that class, if any.
    template <typename W> static W* editor() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* e = qobject_cast<W*>(w); e && !e->testAttribute(Qt::WA_DeleteOnClose))
                return e;
        return nullptr;
    }
    /// Lets the closed editors go and the posted messages arrive.
    static void settle() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    static TSelectedObj account(qint64 id, const QString& name, qint64 business = Trade,
                                const QString& businessName = QStringLiteral("Торговый дом")) {
        TSelectedObj o;
        o.id_Bsn = business;
        o.BsnName = businessName;
        o.ID = id;
        o.Name = name;
        o.ObjType = 2;
        return o;
    }
    static TSelectedObj repr(qint64 id, const QString& name, qint64 counterparty, const QString& caName) {
        TSelectedObj o = account(id, name);
        o.ObjType = 7;
        o.CAName = caName;
        o.id_ContrAgent = counterparty;
        return o;
    }
    static TSelectedObj supplier() { return repr(Supplier, "ЗАО «Поставщик»", Supplier, "ЗАО «Поставщик»"); }
    static TSelectedObj buyer() { return repr(Buyer, "ООО «Ромашка»", Buyer, "ООО «Ромашка»"); }

    double accountBalance(qint64 acc, qint64 currency) const {
        return DM->rsCA->call(names::method::UN_AccSummByCur, {acc, Value(), currency}).toDouble();
    }
    double debt(qint64 counterparty, qint64 currency) const {
        return DM->rsCA->call(names::method::GetCASumm, {currency, counterparty}).toDouble();
    }
    qint64 lastOper() const { return server->scalar("SELECT MAX(id_Oper) FROM op_Oper2").toInt(); }
    QString column(const QString& name, qint64 oper) const {
        return server->scalar(QStringLiteral("SELECT %1 FROM op_Oper2 WHERE id_Oper = ?").arg(name), {oper})
            .toString();
    }

    std::unique_ptr<TestServer> server;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<MessageOwner> owner;
};

} // namespace ravel::test
