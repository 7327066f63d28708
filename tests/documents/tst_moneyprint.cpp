#include "core/TDM.h"
#include "core/model/TOperParamz.h"
#include "documents/TActCL.h"
#include "documents/TPayIn.h"
#include "documents/uFormApi_Doc.h"
#include "operations/finance/FinanceEditors.h"
#include "operations/uFormApi_Oper.h"
#include "operations/ware/WareEditors.h"
#include "platform/data/Field.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "documents/DocPrinter.h"
#include "tests/documents/DocWindowFixture.h"
#include "tests/documents/PrintCheck.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_moneyprint {

using namespace ravel;
using ravel::test::child;

// The demo buyer's payment of 1000 into the cash desk.
constexpr int BuyerPayment = 6;

QWidget* shownEditor(const char* className) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits(className))
            return w;
    return nullptr;
}

class tst_MoneyPrint : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<TDM> m_dm;
    QWidget m_owner;

private Q_SLOTS:
    void initTestCase() {
        m_server = std::make_unique<test::TestServer>();
        server::Database db;
        db.open(m_server->dbPath());
        server::DemoSeed::seedCatalogs(db);
        server::DemoSeed::seedCurrencies(db);
        server::DemoSeed::seedAdmin(db);
        server::DemoSeed::seedOperations(db);
        server::DemoSeed::seedDocuments(db);
        m_dm = std::make_unique<TDM>();
        QVERIFY(test::logIn(*m_dm, *m_server, "admin", "admin"));
        RegisterFinanceEditors();
        RegisterWareEditors();
        RegisterDocumentOpeners();
    }
    void cleanupTestCase() {
        const QList<QWidget*> windows = QApplication::topLevelWidgets();
        for (QWidget* w : windows)
            if (w != &m_owner && !w->parentWidget())
                delete w;
        Openers::get().clear();
        m_dm.reset();
        m_server.reset();
    }

    // "Распечатать" of a saved finance operation opens its cash receipt order, filled from the editor's
    // own header: the payment's sum, with VAT on top as the payment's sum is without it, and its payer.
    void financeEditorPrintsTheCashReceipt() {
        TOperParamz p;
        InitOperParamz(p);
        p.id_Oper = BuyerPayment;
        ShowOperFin(&m_owner, p);
        QWidget* editor = shownEditor("TOperFin");
        QVERIFY(editor);
        auto* print = child<QPushButton>(*editor, "btnPrint");
        QVERIFY(print->isEnabled());
        QTest::mouseClick(print, Qt::LeftButton);
        TPayIn* order = test::DocWindowFixture::shown<TPayIn>();
        QVERIFY(order);
        QCOMPARE(order->windowTitle(), QStringLiteral("Новый приходный кассовый ордер"));
        const ClientDataSet& h = order->model().header();
        QCOMPARE(h.fieldByName("Summ")->value().toDouble(), 1180.0);
        QCOMPARE(h.fieldByName("id_Oper")->value().toInt(), BuyerPayment);
        QVERIFY(!h.fieldByName("Payer")->asString().isEmpty());
        QVERIFY(child<QPushButton>(*order, "btnOk")->isEnabled());
        // On paper every text keeps to its cell: the payment's text of several lines ends in a line end,
        // which takes no room.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("payin.xlsx"));
        FillDocWorkbook(order->model(), path, QDate(2026, 3, 5));
        QCOMPARE(test::cellsOffPaper(path), QStringList());
        delete order;
        delete editor;
    }

    // "Распечатать" of a saved offset opens its act: the operation's sum set off, its representative the
    // counterparty.
    void offsetEditorPrintsTheAct() {
        m_server->execute(
            "INSERT INTO op_Oper2 (id_business, OperVid, OperTypeIn, DateCreate, Id_CurrencyOper, "
            "PriceOper_m4, RateOper, RateMain, id_Repr, id_ContrAgent) VALUES (1, 4, 1, ?, 1, "
            "42000000, 1, 1, 1, 1)",
            {DateTime::fromDate(2024, 3, 1).ms});
        TOperParamz p;
        InitOperParamz(p);
        p.id_Oper = static_cast<int>(m_server->scalar("SELECT MAX(id_Oper) FROM op_Oper2").toInt());
        ShowOperOffset(&m_owner, p);
        QWidget* editor = shownEditor("TOperOffset");
        QVERIFY(editor);
        QTest::mouseClick(child<QPushButton>(*editor, "btnPrint"), Qt::LeftButton);
        TActCL* act = test::DocWindowFixture::shown<TActCL>();
        QVERIFY(act);
        QCOMPARE(act->windowTitle(), QStringLiteral("Новый акт взимозачета"));
        const ClientDataSet& h = act->model().header();
        QCOMPARE(h.fieldByName("Summ")->value().toDouble(), 4200.0);
        QCOMPARE(h.fieldByName("id_Oper")->value().toInt(), p.id_Oper);
        QVERIFY(!h.fieldByName("OrgName2")->asString().isEmpty());
        QVERIFY(child<QPushButton>(*act, "btnOk")->isEnabled());
        delete act;
        delete editor;
    }

    // The ware editor's documents menu opens the cash receipt order over the editor's own lines: the sale's
    // lines summed at their prices (10 x 95 and 20 x 120), with VAT on top.
    void wareEditorPrintsTheCashReceipt() {
        TOperParamz p;
        InitOperParamz(p);
        p.id_Oper = 5;
        ShowOperWare(&m_owner, p);
        QWidget* editor = shownEditor("TOperWare");
        QVERIFY(editor);
        QAction* item = nullptr;
        for (QAction* a : editor->findChildren<QAction*>())
            if (a->text() == QStringLiteral("Приходный кассовый ордер"))
                item = a;
        QVERIFY(item && item->isEnabled());
        item->trigger();
        TPayIn* order = test::DocWindowFixture::shown<TPayIn>();
        QVERIFY(order);
        QCOMPARE(order->model().header().fieldByName("Summ")->value().toDouble(), 3350.0 * 1.18);
        delete order;
        delete editor;
    }
};

RAVEL_TEST_MAIN(tst_MoneyPrint)

} // namespace tst_moneyprint

#include "tst_moneyprint.moc"
