#pragma once

#include "core/IOper.h"
#include "core/TDM.h"
#include "operations/wizards/TWizForm.h"
#include "platform/data/Value.h"
#include "platform/net/SocketConnection.h"
#include "tests/operations/MoneyFixture.h"

#include <QApplication>
#include <QPointer>

namespace ravel::test {

/// The money fixture's server and owner, with what the ware wizards are checked against: the stock and
/// average price the server computes, the operations a run wrote after a mark, and the open wizard window.
/// Demo stock at the main warehouse: sugar 90 at 60, flour 200 at 40, juice 30 at 80; operation 3 the
/// supplier's receipt of 50 juice at 80, operation 5 the visaed sale of 10 sugar at 95 and 20 juice at 120
/// to the buyer.
class WizFixture : public MoneyFixture {
public:
    static constexpr qint64 Warehouse = 151;
    static constexpr qint64 Sugar = 1;
    static constexpr qint64 Flour = 2;
    static constexpr qint64 Juice = 3;
    static constexpr qint64 Receipt = 3;
    static constexpr qint64 Sale = 5;

    struct Stock {
        double amount = 0;
        double price = 0;
    };
    Stock stock(qint64 goods, qint64 warehouse = Warehouse) const {
        Value price, extra;
        Stock s;
        DM->GetDefPrice(goods, Value(warehouse), price, extra, s.amount);
        s.price = price.toDouble();
        return s;
    }
    /// The operations written after id, in their order.
    QVector<qint64> written(qint64 after) const {
        QVector<qint64> out;
        for (qint64 id = after + 1; id <= lastOper(); ++id)
            if (server->scalar("SELECT COUNT(*) FROM op_Oper2 WHERE id_Oper = ?", {id}).toInt() == 1)
                out << id;
        return out;
    }
    qint64 operCount() const { return server->scalar("SELECT COUNT(*) FROM op_Oper2").toInt(); }
    qint64 lineCount() const { return server->scalar("SELECT COUNT(*) FROM op_OperWare").toInt(); }
    double lineSum(qint64 oper, const char* column) const {
        return server
            ->scalar(QStringLiteral("SELECT TOTAL(%1) FROM op_OperWare WHERE id_Oper = ?")
                         .arg(QString::fromLatin1(column)),
                     {oper})
            .toDouble();
    }

    /// Stops the server after closing every wizard window a test left open.
    void stopClosingWizards() {
        QList<QPointer<TWizForm>> open;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TWizForm*>(w))
                open << f;
        for (const QPointer<TWizForm>& f : open)
            delete f.data();
        stop();
    }

    template <typename W> static W* wizard() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* e = qobject_cast<W*>(w); e && e->isVisible())
                return e;
        return nullptr;
    }
};

} // namespace ravel::test
