/*
 * Runs the wizard models and the operation writer they share against a scripted connection, with
 * no database and no window. A test queues the answers its run will ask for, runs the model once,
 * then compares the result with the log of calls: their order, their arguments, and whether the
 * transaction ended in a commit or a rollback. The small builders turn plain numbers into the
 * packets and objects the models read. Because the scripts follow the order of a run, a change in
 * when a model asks the server shows up here even if the figures stay the same.
 */
#include "common/Names.h"
#include "common/OperHeaderFields.h"
#include "common/OperKinds.h"
#include "core/model/DataModule.h"
#include "core/model/TSelectedObj.h"
#include "operations/wizards/model/MoneyWizTexts.h"
#include "operations/wizards/model/NoDeptAccModel.h"
#include "operations/wizards/model/ReplaceWareModel.h"
#include "operations/wizards/model/WizOper.h"
#include "platform/data/Error.h"
#include "tests/support/ScriptedSession.h"
#include "tests/support/TestMain.h"

#include <QtTest>
#include <memory>

namespace tst_wizmodels {

using namespace ravel;
using ravel::test::ScriptedConnection;
using ravel::test::ScriptedSession;
namespace method = ravel::names::method;
namespace provider = ravel::names::provider;
namespace Arg = ravel::operheader::arg;
namespace MT = MoneyWizTexts;

/// One ware's answer of "dsWareDefPrices".
struct StockRow {
    // Sent to the model as id_Goods and matched there with the ids of the chosen wares.
    qint64 ware = 0;
    // Stands before price here, so {21, 5, 60} is 5 units of ware 21 at 60 each.
    double amount = 0;
    double price = 0;
};

// The wizards' rules that need no database, over a scripted connection: the fixed header of a generated
// operation and how a refusal reads, which balances the write-off moves and how it settles them, and what
// the ware transfer moves, refuses and stores.
class tst_WizModels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void generatedHeaderFixesAllButTheWizardsChoices();
    void refusals_data();
    void refusals();
    void writeOffSkipsLeftoversAndSettlesEachCurrency();
    void writeOffLeavesTheTargetAccountAlone();
    void transfer_data();
    void transfer();

private:
    // The models are built on this session and live only inside a test, so they are gone before
    // the next init() replaces it.
    std::unique_ptr<ScriptedSession> m_scripted;
};

// Given to the session and expected back as the creator in the header and as the second argument
// of a visa.
constexpr qint64 User = 7;
constexpr qint64 Business = 3;

// One row per currency, with the cells in the order of p.fields. sumField is the name the model
// looks the sum up by, and the sign of a sum is kept, since it decides the direction of the
// operation.
DataPacket balances(const QString& sumField, const QVector<std::pair<qint64, double>>& perCurrency) {
    DataPacket p;
    p.fields = {{QStringLiteral("Id_CurrencyOper"), FieldType::Integer}, {sumField, FieldType::Float}};
    for (const auto& [currency, sum] : perCurrency)
        p.rows.append(Row{Value(currency), Value(sum)});
    return p;
}

// The packet puts Price before Amount, the reverse of StockRow, so {21, 5, 60} becomes the row 21,
// 60, 5. Swapping either order alone would turn prices into stock.
DataPacket stock(const QVector<StockRow>& rows) {
    DataPacket p;
    p.fields = {{QStringLiteral("id_Goods"), FieldType::Integer},
                {QStringLiteral("Price"), FieldType::Float},
                {QStringLiteral("Amount"), FieldType::Float}};
    for (const StockRow& r : rows)
        p.rows.append(Row{Value(r.ware), Value(r.price), Value(r.amount)});
    return p;
}

// The kind decides which header argument the id ends up in: in these tests 2 is an account, 3 a
// warehouse and 7 a representative.
TSelectedObj object(quint8 kind, qint64 id, const QString& name) {
    TSelectedObj o;
    o.ObjType = kind;
    o.ID = Value(id);
    o.Name = name;
    return o;
}

// The headers the run sent, in order.
QVector<QVector<Value>> headersSent(const ScriptedConnection& server) {
    QVector<QVector<Value>> out;
    // The log also holds visas, lines and transaction calls, so the headers are picked out by
    // method.
    for (const ScriptedConnection::Call& c : server.calls())
        if (c.method == method::OP_OperAdd_v2)
            out.append(c.args);
    return out;
}

// An empty result means that run() did not throw, which is how the successful transfer is
// recognised. The text is read as UTF-8 to keep the Russian messages comparable.
QString failureOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// QtTest calls this before each test function and again for each data row, so answers left in the
// queue and calls already logged never reach the next case.
void tst_WizModels::init() {
    m_scripted = std::make_unique<ScriptedSession>(User);
}

// Catches a generated operation that takes a value the wizard did not choose (a rate, a state, another
// creator, VAT left out) or loses one it did.
void tst_WizModels::generatedHeaderFixesAllButTheWizardsChoices() {
    WizHeader h;
    h.OperVid = operkind::Offset;
    h.id_business = Value(Business);
    h.OperTypeIn = true;
    h.Id_CurrencyOper = Value(1);
    h.PriceOper = Value(250.0);
    h.id_Repr = Value(40);
    h.OpComment = QStringLiteral("Зачет - авт.");
    const QVector<Value> a = WizOper(m_scripted->session).headerArgs(h);
    // Checked before anything is indexed: a failed QCOMPARE leaves the test, so a short list is
    // never read past its end.
    QCOMPARE(a.size(), Arg::AddCount);
    QCOMPARE(a[Arg::OperVid].toInt(), operkind::Offset);
    QCOMPARE(a[Arg::id_business].toInt(), Business);
    QCOMPARE(a[Arg::OperTypeIn].toBool(), true);
    QCOMPARE(a[Arg::Correct].toBool(), false);
    QCOMPARE(a[Arg::PriceOper].toDouble(), 250.0);
    QCOMPARE(a[Arg::id_Repr].toInt(), 40);
    QCOMPARE(a[Arg::OpComment].toString(), QStringLiteral("Зачет - авт."));
    // From here on the values are ones h was not given: the writer fills them in itself, taking
    // the creator from the session.
    QCOMPARE(a[Arg::RateOper].toDouble(), 0.0);
    QCOMPARE(a[Arg::Koeff].toInt(), 0);
    QCOMPARE(a[Arg::OperState].toInt(), 0);
    QCOMPARE(a[Arg::id_UserCreator].toInt(), User);
    QCOMPARE(a[Arg::VatIn].toBool(), true);
    QCOMPARE(a[Arg::Generated].toBool(), false);
    // These must be null, not merely read as 0, so isNull() is asked. The message carries the
    // index, which tells which argument failed.
    for (int i : {Arg::id_Acc, Arg::id_Warehouse, Arg::id_FormalDistrib, Arg::id_FuncDistrib,
                  Arg::id_OperParent, Arg::id_DocType, Arg::Contract, Arg::ExtraFirst})
        QVERIFY2(a[i].isNull(), qPrintable(QString::number(i)));
}

// Catches a refusal taken for success (an id of 0, a line answered -1, a visa answered 0) and a refused
// call whose reason is lost behind the wizard's own words, or shown without them.
void tst_WizModels::refusals_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("refusal");
    // Used only when refusal is empty; the rows with a refusal text carry a 0 that is never sent.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("shown");
    QTest::newRow("header answered 0") << "header" << QString() << 0 << "шапка";
    QTest::newRow("header refused") << "header"
                                    << "Закрыт день" << 0 << "шапка:\nЗакрыт день";
    // A line signals refusal with -1, while a header and a visa do so with 0.
    QTest::newRow("line answered -1") << "line" << QString() << -1 << "строка";
    QTest::newRow("line refused") << "line"
                                  << "Нет остатка «Сахар»" << 0 << "строка:\nНет остатка «Сахар»";
    QTest::newRow("visa answered 0") << "visa" << QString() << 0 << "виза";
    QTest::newRow("visa refused") << "visa"
                                  << "Нет права" << 0 << "виза:\nНет права";
}

void tst_WizModels::refusals() {
    QFETCH(QString, step);
    QFETCH(QString, refusal);
    QFETCH(int, answer);
    QFETCH(QString, shown);
    const QString called = step == "header" ? method::OP_OperAdd_v2
                           : step == "line" ? method::OP_OperWareAdd_BackToCA
                                            : method::OP_OperSetCheckDate_v2;
    // Either the call goes through with a bad answer, or the server rejects it with a reason. In
    // the second case the reason follows the wizard's own words after a colon and a line break.
    if (refusal.isEmpty())
        m_scripted->server.answer(called, answer);
    else
        m_scripted->server.refuse(called, refusal);
    const WizOper oper(m_scripted->session);
    const QString failure = failureOf([&] {
        if (step == "header")
            oper.addHeader(WizHeader(), QStringLiteral("шапка"));
        else if (step == "line")
            oper.addLine(9, Value(5), Value(99), 2, 10, Value(), false, QStringLiteral("строка"));
        else
            oper.visa(9, QStringLiteral("виза"));
    });
    QCOMPARE(failure, shown);
    // The visa takes the operation's id first and the session's user second.
    if (step == "visa")
        QCOMPARE(m_scripted->server.calls()[0].args, (QVector<Value>{Value(9), Value(User)}));
}

// Two accounts, balances in three currencies, a representative as the target with the debt settled:
// catches a rounding left-over moved as money, an operation in the wrong direction, totals summed
// across currencies or without their signs, and an offset left unvisaed.
void tst_WizModels::writeOffSkipsLeftoversAndSettlesEachCurrency() {
    NoDeptAccModel model(m_scripted->session);
    model.setBusiness(Value(Business));
    model.setTarget(object(7, 40, QStringLiteral("Иванов")));
    model.setOffsetDebt(true);
    // The order of adding matters: it is the order in which the balances below are handed out and
    // the operations expected.
    model.chosen.add(11, QStringLiteral("Касса"));
    model.chosen.add(12, QStringLiteral("Банк"));
    const QString summ = QStringLiteral("Summ");
    // The first packet answers for account 11, the second for 12. In currency 2 both 0.004 and
    // -0.005 are too small to move, so it gets neither a write-off nor an offset.
    m_scripted->server.rows(provider::dsAccSumm, balances(summ, {{1, 100}, {2, 0.004}, {3, -20}}));
    m_scripted->server.rows(provider::dsAccSumm, balances(summ, {{1, 50}, {2, -0.005}}));
    // Five operations, three write-offs and two offsets, each needing an id for its header and a 1
    // for its visa.
    for (qint64 id = 101; id <= 105; ++id) {
        m_scripted->server.answer(method::OP_OperAdd_v2, id);
        m_scripted->server.answer(method::OP_OperSetCheckDate_v2, 1);
    }

    const NoDeptAccModel::Result r = model.MakeOperations();

    // Offsets are left out of the count, yet lastId is that of the last offset.
    QCOMPARE(r.created, 3);
    QCOMPARE(r.lastId, 105);
    // Every queued answer was used, so no operation went without its visa.
    QVERIFY(m_scripted->server.exhausted());
    QCOMPARE(m_scripted->server.methods().first(), QString(method::BeginTruns));
    QCOMPARE(m_scripted->server.methods().last(), QString(method::CommitTrans));
    // The price carries no sign; the direction is in the flag. A balance of 100 goes out as 100,
    // and -20 comes in as 20. Offsets run the other way, one per currency: 100 + 50 gives 150 in,
    // and -20 gives 20 out.
    struct Sent {
        int kind;
        qint64 acc;
        qint64 currency;
        bool in;
        double price;
    };
    // acc 0: an offset, on the representative alone.
    const QVector<Sent> expected = {{operkind::Finance, 11, 1, false, 100},
                                    {operkind::Finance, 11, 3, true, 20},
                                    {operkind::Finance, 12, 1, false, 50},
                                    {operkind::Offset, 0, 1, true, 150},
                                    {operkind::Offset, 0, 3, false, 20}};
    const QVector<QVector<Value>> sent = headersSent(m_scripted->server);
    QCOMPARE(sent.size(), expected.size());
    for (int i = 0; i < sent.size(); ++i) {
        const QVector<Value>& a = sent[i];
        const Sent& e = expected[i];
        QCOMPARE(a[Arg::OperVid].toInt(), e.kind);
        // An offset has a null account, mapped to 0 to match the table.
        QCOMPARE(a[Arg::id_Acc].isNull() ? 0 : a[Arg::id_Acc].toInt(), e.acc);
        QCOMPARE(a[Arg::Id_CurrencyOper].toInt(), e.currency);
        QCOMPARE(a[Arg::OperTypeIn].toBool(), e.in);
        QCOMPARE(a[Arg::PriceOper].toDouble(), e.price);
        QCOMPARE(a[Arg::id_Repr].toInt(), 40);
        QCOMPARE(a[Arg::OpComment].toString(),
                 e.kind == operkind::Finance ? MT::CommentAcc : MT::CommentAccOffset);
    }
}

// Catches the target account written off into itself: its balance is read for none of its currencies.
void tst_WizModels::writeOffLeavesTheTargetAccountAlone() {
    NoDeptAccModel model(m_scripted->session);
    model.setBusiness(Value(Business));
    model.setTarget(object(2, 11, QStringLiteral("Касса")));
    model.chosen.add(11, QStringLiteral("Касса"));
    model.chosen.add(12, QStringLiteral("Банк"));
    // Only one packet is queued, for account 12, because account 11 is both chosen and the target.
    m_scripted->server.rows(provider::dsAccSumm, balances(QStringLiteral("Summ"), {{1, 30}}));
    m_scripted->server.answer(method::OP_OperAdd_v2, 101);
    m_scripted->server.answer(method::OP_OperSetCheckDate_v2, 1);

    const NoDeptAccModel::Result r = model.MakeOperations();

    QCOMPARE(r.created, 1);
    QCOMPARE(m_scripted->server.opened(), QStringList{provider::dsAccSumm});
    const QVector<Value> a = headersSent(m_scripted->server).value(0);
    // The emptied account is the operation's own, and the target goes into the second account
    // field.
    QCOMPARE(a[Arg::id_Acc].toInt(), 12);
    QCOMPARE(a[Arg::id_Acc_Ext].toInt(), 11);
    QVERIFY(a[Arg::id_Repr].isNull());
}

// The transfer of three chosen wares. Catches a ware moved without stock, a line for a ware the server
// did not answer for, the visa sent before the lines, and a run that stores anything once it fails.
void tst_WizModels::transfer_data() {
    QTest::addColumn<QVector<StockRow>>("answered");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QStringList>("methods");
    const QString begin = method::BeginTruns;
    const QString add = method::OP_OperAdd_v2;
    const QString cur = method::GetBsnCur;
    const QString measure = method::PL_WareMeasureGet;
    const QString line = method::OP_OperWareAdd_BackToCA;
    const QString visa = method::OP_OperSetCheckDate_v2;
    const QString commit = method::CommitTrans;
    const QString rollback = method::RollbackTrans;
    // Ware 22 has an amount of 0 and is skipped without a measure lookup; 21 and 23 each get a
    // lookup and then a line. The stock query is opened through a provider, so it does not appear
    // among the methods.
    QTest::newRow("two of three in stock")
        << QVector<StockRow>{{21, 5, 60}, {22, 0, 30}, {23, 2.5, 80}} << QString()
        << QStringList{begin, cur, add, measure, line, measure, line, visa, commit};
    // A negative amount counts as no stock, just like 0. The run stops before a currency or a
    // header is asked for.
    QTest::newRow("nothing in stock") << QVector<StockRow>{{21, 0, 60}, {22, 0, 30}, {23, -1, 80}}
                                      << MT::TxtNothingToMove << QStringList{begin, rollback};
    // Ware 22 is absent from the answer, which differs from an amount of 0: the whole run fails,
    // although 21 and 23 could be moved.
    QTest::newRow("a ware unanswered")
        << QVector<StockRow>{{21, 5, 60}, {23, 2, 80}} << MT::TxtStockFailed << QStringList{begin, rollback};
}

void tst_WizModels::transfer() {
    QFETCH(QVector<StockRow>, answered);
    QFETCH(QString, failure);
    QFETCH(QStringList, methods);
    ReplaceWareModel model(m_scripted->session);
    model.setBusiness(Value(Business));
    model.setSource(object(3, 51, QStringLiteral("Основной")));
    model.setDestination(object(3, 52, QStringLiteral("Второй")));
    for (qint64 ware : {21, 22, 23})
        model.chosen.add(ware, QStringLiteral("Товар %1").arg(ware));
    m_scripted->server.rows(provider::dsWareDefPrices, stock(answered));
    // A failing run ends right after the stock is read, so nothing more is queued for it.
    if (failure.isEmpty()) {
        m_scripted->server.answer(method::GetBsnCur, 1);
        m_scripted->server.answer(method::OP_OperAdd_v2, 300);
        for (int i = 0; i < 2; ++i) {
            // The measure comes back through the argument list, not as the answer: 99 in second
            // place must reappear as the third argument of each line.
            m_scripted->server.answer(method::PL_WareMeasureGet, 1, {Value::unassigned(), Value(99)});
            m_scripted->server.answer(method::OP_OperWareAdd_BackToCA, 1);
        }
        m_scripted->server.answer(method::OP_OperSetCheckDate_v2, 1);
    }

    // Declared outside the lambda so the result can still be read after failureOf() returns.
    ReplaceWareModel::Result r;
    const QString shown = failureOf([&] { r = model.Generate(); });

    QCOMPARE(shown, failure);
    QCOMPARE(m_scripted->server.methods(), methods);
    // Holds for the failing rows too: the rollback must close the transaction as surely as the
    // commit does.
    QCOMPARE(m_scripted->server.heldTransactions(), 0);
    if (!failure.isEmpty())
        return;
    // Counts the lines written, not the three wares chosen.
    QCOMPARE(r.moved, 2);
    QCOMPARE(r.id, 300);
    const QVector<Value> h = headersSent(m_scripted->server).value(0);
    QCOMPARE(h[Arg::id_Warehouse].toInt(), 51);
    QCOMPARE(h[Arg::id_Warehouse_Ext].toInt(), 52);
    QVector<QVector<Value>> lines;
    for (const ScriptedConnection::Call& c : m_scripted->server.calls())
        if (c.method == method::OP_OperWareAdd_BackToCA)
            lines.append(c.args);
    // The whole stock at its average price, in the measure the ware is kept in, leaving the warehouse.
    QCOMPARE(lines, (QVector<QVector<Value>>{
                        {Value(300), Value(21), Value(99), Value(5.0), Value(60.0), Value(), Value(true)},
                        {Value(300), Value(23), Value(99), Value(2.5), Value(80.0), Value(), Value(true)}}));
}

RAVEL_TEST_GUILESS_MAIN(tst_WizModels)

} // namespace tst_wizmodels

#include "tst_wizmodels.moc"
