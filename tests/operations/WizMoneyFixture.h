#pragma once

#include "common/Names.h"
#include "core/TDM.h"
#include "platform/net/SocketConnection.h"
#include "platform/ui/DialogService.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/main/service/ServiceRegistry.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QtTest>
#include <atomic>
#include <memory>

namespace ravel::test {

/// A fresh server with the demo catalogs, currencies and operations and a data module logged in as the
/// administrator. Its "OP_OperAdd_v2" refuses the call numbered refuseAt (counted over the whole server
/// from 1; 0: none) the way the server refuses an operation, writing nothing.
/// Demo money of the trade business: the cash desk (account 1) holds 2700 roubles, the bank (2) 494000;
/// the buyer (counterparty and representative 1) owes 2350, the supplier (2) and Sidorov (3) nothing.
class WizMoneyFixture {
public:
    static constexpr qint64 Trade = server::DemoSeed::TradeBusinessId;
    static constexpr qint64 Production = server::DemoSeed::ProductionBusinessId;
    static constexpr qint64 Cash = 1;
    static constexpr qint64 Bank = 2;
    static constexpr qint64 Rub = 1;
    static constexpr qint64 Usd = 2;

    void start() {
        auto calls = m_calls;
        auto refuseAt = m_refuseAt;
        auto cursor = m_cursor;
        server = std::make_unique<TestServer>([calls, refuseAt, cursor](server::ServiceRegistry& reg) {
            server::MethodDef add = *reg.method(names::method::OP_OperAdd_v2);
            add.handler = [calls, refuseAt, cursor, inner = add.handler](server::Session& s,
                                                                         QVector<Value>& a) {
                // The client waits for the answer meanwhile: its cursor holds still.
                const QCursor* shown = QGuiApplication::overrideCursor();
                cursor->store(shown ? int(shown->shape()) : -1);
                if (++*calls == refuseAt->load())
                    return Value(-1);
                return inner(s, a);
            };
            reg.replaceMethod(add);
        });
        server::Database db;
        db.open(server->dbPath());
        server::DemoSeed::seedCatalogs(db);
        server::DemoSeed::seedCurrencies(db);
        server::DemoSeed::seedOperations(db);
        dm = std::make_unique<TDM>();
        QVERIFY(logIn(*dm, *server, QStringLiteral("admin"), QStringLiteral("admin")));
    }
    void stop() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->testAttribute(Qt::WA_DeleteOnClose))
                w->deleteLater();
        settle();
        dm.reset();
        server.reset();
    }
    /// The server refuses the n-th operation written from now on.
    void refuseOperation(int n) {
        *m_calls = 0;
        *m_refuseAt = n;
    }

    /// The client's override cursor while the server wrote the last operation (-1: none).
    int cursorAtWrite() const { return m_cursor->load(); }

    template <typename W> static W* window() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<W*>(w); found && found->isVisible())
                return found;
        return nullptr;
    }
    static void settle() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    /// Closes the window by "Отмена" or its close box, answering the boxes in turn; the texts they showed.
    static QStringList closeWith(QWidget* w, bool byCancel, const QList<int>& answers) {
        MessageScript boxes;
        for (int a : answers)
            boxes.answer(static_cast<MessageButton>(a));
        if (byCancel)
            w->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        else
            w->close();
        settle();
        return boxes.texts();
    }

    /// A money operation straight into the database (dated 1 March 2024).
    void addMoney(int kind, bool in, qint64 currency, qint64 m4, const Value& acc, const Value& repr,
                  const Value& ca) {
        server->execute(
            "INSERT INTO op_Oper2 (id_business, OperVid, OperTypeIn, DateCreate, Id_CurrencyOper, "
            "PriceOper_m4, RateOper, RateMain, id_Acc, id_Repr, id_ContrAgent, Koeff) VALUES "
            "(1, ?, ?, ?, ?, ?, 1, 1, ?, ?, ?, 0)",
            {kind, in ? 1 : 0, DateTime::fromDate(2024, 3, 1, 12).ms, currency, m4, acc, repr, ca});
    }
    double balance(qint64 acc, qint64 currency) const {
        return DM->rsCA->call(names::method::UN_AccSummByCur, {acc, Value(), currency}).toDouble();
    }
    /// What the business owes the counterparty.
    double debt(qint64 ca, qint64 currency = Rub) const {
        return DM->rsCA->call(names::method::GetCASumm, {currency, ca}).toDouble();
    }
    /// "id:name" of each chosen entry.
    template <typename L> static QStringList entries(const L& list) {
        QStringList out;
        for (const auto& [id, name] : list.entries())
            out << QString::number(id) + QLatin1Char(':') + name;
        return out;
    }
    qint64 operCount() const { return server->scalar("SELECT COUNT(*) FROM op_Oper2").toInt(); }
    qint64 lastOper() const { return server->scalar("SELECT MAX(id_Oper) FROM op_Oper2").toInt(); }
    /// "kind|in|sum|acc|accExt|repr|visaed|comment" of the operations after id, oldest first.
    QStringList opersAfter(qint64 id) const {
        QStringList out;
        for (qint64 o = id + 1; o <= lastOper(); ++o)
            out << server
                       ->scalar(
                           "SELECT OperVid || '|' || OperTypeIn || '|' || (PriceOper_m4 / 10000.0) || '|' || "
                           "COALESCE(id_Acc, '-') || '|' || COALESCE(id_Acc_Ext, '-') || '|' || "
                           "COALESCE(id_Repr, '-') || '|' || (CheckDate IS NOT NULL) || '|' || OpComment "
                           "FROM op_Oper2 WHERE id_Oper = ?",
                           {o})
                       .toString();
        return out;
    }

    std::unique_ptr<TestServer> server;
    std::unique_ptr<TDM> dm;

private:
    std::shared_ptr<std::atomic<int>> m_calls = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> m_refuseAt = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> m_cursor = std::make_shared<std::atomic<int>>(-1);
};

} // namespace ravel::test
