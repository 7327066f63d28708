/*
 * Drives the TDoc_WHOrd window through its own widgets against the test server that
 * DocWindowFixture runs. A case opens the window through openWindow, types, clicks or presses
 * Enter, and then looks at the window's model, at the messages its opener received and, where
 * something is saved, at the rows in Doc_Doc and Doc_Ware. The cases share one database and the
 * global DM, so orders saved by one case are still there in the next, and totals are compared with
 * a count taken earlier in the same case. The order of the cases matters too: the last one removes
 * a right and stays logged in as another user.
 */
#include "core/TDM.h"
#include "documents/DocPrinter.h"
#include "documents/TDoc_WHOrd.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/editors/OptionalDateEdit.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/WindowMessage.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/documents/DocWareOperation.h"
#include "tests/documents/DocWindowFixture.h"
#include "tests/support/LoggedErrors.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"
#include "tests/support/Widgets.h"
#include "tests/support/WorkbookDump.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_whordwindow {

using namespace ravel;
using ravel::test::child;
using StandIn = ravel::test::DocStandIn;

class tst_WHOrdWindow : public QObject {
    Q_OBJECT

    test::DocWindowFixture m_fixture;
    // Points at the server inside m_fixture, which owns it; usable from initTestCase until the
    // fixture is stopped.
    test::TestServer* m_server = nullptr;
    // The operation most cases make their order from; -1 until the fixture has started.
    qint64 m_oper = -1;

    // The window is fetched from the fixture after the opener returns, so a case checks the
    // pointer for null before using it. notify is the widget told of a save and has to outlive the
    // window, which is why cases declare their StandIn first.
    static TDoc_WHOrd* openWindow(QWidget* notify, const TDocPrintParams& p) {
        ShowDocWHOrd(notify, p, nullptr, nullptr);
        return test::DocWindowFixture::shown<TDoc_WHOrd>();
    }

private Q_SLOTS:
    // The fixture has to be up before DM, the server and the operation are touched; a failed
    // QVERIFY returns at once and leaves m_server null. The name put into DM->FIO is the one the
    // cases on failed saves expect in the log, as in "EServerError - Петров Пётр - ...".
    void initTestCase() {
        QVERIFY(m_fixture.start(false));
        DM->FIO = QStringLiteral("Петров Пётр");
        m_server = &m_fixture.server();
        m_oper = m_fixture.oper();
    }
    void cleanupTestCase() { m_fixture.stop(); }

    // The order of a saved operation: prefilled from it without the zero line, numbered by the server; OK
    // stores header and lines and tells the opener the new order's id.
    void newOrderSavedOnOk() {
        StandIn standIn;
        TDocPrintParams p = test::DocWindowFixture::forOperation(m_oper);
        TDoc_WHOrd* w = openWindow(&standIn, p);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Новая заявка на склад"));
        QVERIFY(child<QPushButton>(*w, "btnOk")->isEnabled());
        QVERIFY(!child<QLineEdit>(*w, "edDocNum")->text().isEmpty());
        // QPlainTextEdit gives its text back with a bare line feed between lines, so the expected
        // text has "\n" even if the comment came with another line ending.
        QCOMPARE(child<QPlainTextEdit>(*w, "meComment")->toPlainText(),
                 QStringLiteral("Отгрузка\nсо склада"));
        QCOMPARE(child<DataGrid>(*w, "DBGridEh1")->dataSet()->recordCount(), 2);
        child<QLineEdit>(*w, "edPayer")->setText(QStringLiteral("ООО Получатель"));
        // QPointer turns null when the window is destroyed, so the wait below ends only when the
        // window is really gone and not merely hidden. QTRY_VERIFY keeps the event loop running,
        // which a deferred deletion needs.
        QPointer<TDoc_WHOrd> alive(w);
        QTest::mouseClick(child<QPushButton>(*w, "btnOk"), Qt::LeftButton);
        QTRY_VERIFY(alive.isNull());
        QCOMPARE(standIn.messages.size(), 1);
        // The first half of a recorded message is its number and the second the id of the saved
        // order, which the queries below use to find the rows.
        QCOMPARE(standIn.messages[0].first, WM_USER + 13);
        const qint64 id = standIn.messages[0].second;
        QVERIFY(id > 0);
        QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM Doc_Ware WHERE id_Doc = ?", {id}).toInt(), 2);
        QCOMPARE(m_server->scalar("SELECT Payer FROM Doc_Doc WHERE id_Doc = ?", {id}).toString(),
                 QStringLiteral("ООО Получатель"));
        // The stored order must keep its link to the operation it was made from.
        QCOMPARE(m_server->scalar("SELECT id_Oper FROM Doc_Doc WHERE id_Doc = ?", {id}).toInt(), m_oper);

        // Opened again and closed with OK unchanged: nothing is saved and nobody is told.
        TDocPrintParams again = test::DocWindowFixture::forDocument(id);
        w = openWindow(&standIn, again);
        QVERIFY(w->windowTitle().startsWith(QStringLiteral("Заявка на склад №")));
        alive = w;
        QTest::mouseClick(child<QPushButton>(*w, "btnOk"), Qt::LeftButton);
        QTRY_VERIFY(alive.isNull());
        QCOMPARE(standIn.messages.size(), 1);
    }

    // A reservation's order reads the reservation's own lines ("dsOperWare201"), its zero line dropped.
    void reservationOrderReadsTheReservation() {
        // Saves a separate operation of type 201, so that lines read from m_oper by mistake could
        // not pass for the reservation's.
        const qint64 rez = test::SaveDocWareOperation(*m_server, 201);
        QVERIFY(rez > 0);
        StandIn standIn;
        TDocPrintParams p = test::DocWindowFixture::forOperation(rez);
        TDoc_WHOrd* w = openWindow(&standIn, p);
        QVERIFY(w);
        ClientDataSet& lines = w->model().lines();
        QCOMPARE(lines.recordCount(), 2);
        lines.first();
        QCOMPARE(lines.fieldByName("Amount")->asFloat(), 5.0);
        lines.next();
        QCOMPARE(lines.fieldByName("Amount")->asFloat(), 2.5);
        // The dataset in DM is closed again once the lines have been taken, but its parameters
        // remain and show what was asked for: mode 1 and this reservation's id.
        QVERIFY(!DM->cdsOperWare201.active());
        QCOMPARE(DM->cdsOperWare201.param("@Mode"), Value(1));
        QCOMPARE(DM->cdsOperWare201.param("@id_Oper"), Value(rez));
        w->close();
    }

    // A save the server refuses keeps the window open with the user's input and the order new; the next OK
    // makes it once. The refusal is shown in the server's words and logged.
    void refusedSaveKeepsTheWindow() {
        // Has to be installed before the click, since the entry is written while the click is
        // being handled.
        test::LoggedErrors errors(DM->FIO);
        QVERIFY(errors.installed());
        StandIn standIn;
        TDocPrintParams p = test::DocWindowFixture::forOperation(m_oper);
        TDoc_WHOrd* w = openWindow(&standIn, p);
        QVERIFY(w);
        // Earlier cases have left orders in the same table, so only the difference from this count
        // says anything.
        const qint64 before = m_server->scalar("SELECT COUNT(*) FROM Doc_Doc").toInt();
        child<QLineEdit>(*w, "edPayer")->setText(QStringLiteral("ООО Получатель"));
        child<QLineEdit>(*w, "edExpeditor")->setText(QStringLiteral("Сидоров"));
        ClientDataSet& header = w->model().header();
        // The creator is changed in the model, past the widgets, to make the server refuse: with
        // creator 1 the order would claim to come from user 1001. The right value is kept to be
        // put back for the second attempt.
        const Value creator = header.fieldByName("id_UserCreator")->value();
        header.edit();
        header.fieldByName("id_UserCreator")->setValue(Value(creator.toInt() + 1000));
        header.post();
        {
            // The answer is queued before the click because the message comes up and is closed
            // within it. The block ends the script's life before the window is used again.
            MessageScript msgs;
            msgs.answer(MessageButton::Ok);
            QTest::mouseClick(child<QPushButton>(*w, "btnOk"), Qt::LeftButton);
            QCOMPARE(msgs.log().size(), 1);
            QCOMPARE(msgs.log()[0].kind, MessageKind::Error);
            QCOMPARE(msgs.texts(), QStringList{"Доступ запрещен: указан другой пользователь."});
        }
        // The log entry joins error class, user name and message with " - "; the message stands
        // there without the full stop that the box on screen adds.
        QCOMPARE(errors.entries(),
                 QStringList{"EServerError - Петров Пётр - Доступ запрещен: указан другой пользователь"});
        QVERIFY(w->isVisible());
        // The id stays -1 after the refusal, so the next OK still inserts a new order instead of
        // updating one that does not exist.
        QCOMPARE(w->model().docId(), -1);
        QCOMPARE(child<QLineEdit>(*w, "edExpeditor")->text(), QStringLiteral("Сидоров"));
        QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM Doc_Doc").toInt(), before);
        QVERIFY(standIn.messages.isEmpty());

        // Only the creator is put back. Payer and forwarding agent are not typed again, so finding
        // "Сидоров" in the database below proves that the input outlived the refusal.
        header.edit();
        header.fieldByName("id_UserCreator")->setValue(creator);
        header.post();
        QPointer<TDoc_WHOrd> alive(w);
        QTest::mouseClick(child<QPushButton>(*w, "btnOk"), Qt::LeftButton);
        QTRY_VERIFY(alive.isNull());
        // Exactly one more than before: the refused attempt left no row behind and the second
        // click did not save twice.
        QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM Doc_Doc").toInt(), before + 1);
        QCOMPARE(standIn.messages.size(), 1);
        const qint64 id = standIn.messages[0].second;
        QCOMPARE(m_server->scalar("SELECT Expeditor FROM Doc_Doc WHERE id_Doc = ?", {id}).toString(),
                 QStringLiteral("Сидоров"));
        QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM Doc_Ware WHERE id_Doc = ?", {id}).toInt(), 2);
    }

    // A server gone while the user types: OK keeps the window and its input, says the connection failed
    // (not the server's refusal) and logs it.
    void lostServerKeepsTheWindowAndIsLogged() {
        test::LoggedErrors errors(DM->FIO);
        StandIn standIn;
        // A QPointer, because the guard below deletes the window at the end and a null pointer is
        // harmless to delete if it has gone earlier.
        QPointer<TDoc_WHOrd> w = openWindow(&standIn, test::DocWindowFixture::forOperation(m_oper));
        QVERIFY(w);
        child<QLineEdit>(*w, "edPayer")->setText(QStringLiteral("ООО Получатель"));
        child<QLineEdit>(*w, "edExpeditor")->setText(QStringLiteral("Сидоров"));
        const QString lost =
            QStringLiteral(
                "Соединение с сервером приложений 127.0.0.1:%1 потеряно (сервер закрыл соединение)")
                .arg(m_server->port());
        // Stopped only after the window has been opened and filled, as opening reads the operation
        // from the server; the save is then the first call to meet the lost connection.
        m_server->stopListening();
        // The cases after this one get the server back and a session of their own.
        const auto serverBack = qScopeGuard([&] {
            delete w.data();
            m_server->listenAgain();
            // The name is carried across the new login, so that the one set in initTestCase still
            // holds afterwards.
            const QString fio = DM->FIO;
            QVERIFY(m_fixture.logInAs(QStringLiteral("admin"), QStringLiteral("admin")));
            DM->FIO = fio;
        });
        {
            MessageScript msgs;
            msgs.answer(MessageButton::Ok);
            QTest::mouseClick(child<QPushButton>(*w, "btnOk"), Qt::LeftButton);
            QCOMPARE(msgs.texts(), QStringList{"Ошибка связи с сервером\r\n" + lost});
        }
        // The log gets the bare connection text under ESocketError, without the heading line that
        // the message box puts before it.
        QCOMPARE(errors.entries(), QStringList{"ESocketError - Петров Пётр - " + lost});
        QVERIFY(w->isVisible());
        QCOMPARE(child<QLineEdit>(*w, "edExpeditor")->text(), QStringLiteral("Сидоров"));
        QVERIFY(standIn.messages.isEmpty());
    }

    // An empty shipping date stops OK before any other check and focuses the date.
    void noShipDateKeepsTheWindow() {
        StandIn standIn;
        TDocPrintParams p = test::DocWindowFixture::forOperation(m_oper);
        TDoc_WHOrd* w = openWindow(&standIn, p);
        QVERIFY(w);
        child<OptionalDateEdit>(*w, "edDocDate")->clear();
        {
            MessageScript msgs;
            msgs.answer(MessageButton::Ok);
            QTest::mouseClick(child<QPushButton>(*w, "btnOk"), Qt::LeftButton);
            QCOMPARE(msgs.texts(), QStringList{"Не введена дата отгрузки"});
        }
        QVERIFY(w->isVisible());
        QVERIFY(standIn.messages.isEmpty());
        w->close();
    }
    void numberCellTakesEitherDecimalMark_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        // In the last row the space only groups thousands and the comma is the decimal mark, so "1
        // 234,5" must be stored as 1234.5.
        QTest::newRow("point") << "2.5" << 2.5;
        QTest::newRow("comma") << "1,25" << 1.25;
        QTest::newRow("thousands and a comma") << "1 234,5" << 1234.5;
    }

    // A figure typed into a number cell is read whichever decimal mark the keyboard gives; Enter commits it
    // and goes on to the next line's first cell.
    void numberCellTakesEitherDecimalMark() {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        StandIn standIn;
        TDocPrintParams p = test::DocWindowFixture::forOperation(m_oper);
        TDoc_WHOrd* w = openWindow(&standIn, p);
        QVERIFY(w);
        auto* grid = child<DataGrid>(*w, "DBGridEh1");
        QTableView* view = grid->view();
        // Columns are looked up by field name, so the case does not depend on their order in the
        // grid.
        const QModelIndex amount = view->model()->index(0, grid->columnOfField("Amount"));
        view->setCurrentIndex(amount);
        view->edit(amount);
        // The editor is a child of the viewport and exists only while a cell is being edited,
        // hence the search after edit().
        auto* editor = view->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        // Without clearing, the typed figure would be joined to the amount already in the cell.
        editor->clear();
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(view->currentIndex(), view->model()->index(1, grid->columnOfField("WareName")));
        ClientDataSet& lines = w->model().lines();
        // Enter has moved on to the second line, so the dataset is set back to the first before
        // the stored amount is read.
        lines.first();
        QCOMPARE(lines.fieldByName("Amount")->asFloat(), stored);
        w->close();
    }

    // Enter on a line's cell walks its cells that take input, the line number passed over, and from the
    // last line's last cell back to that line's first.
    void enterWalksTheCellsOfTheLines() {
        StandIn standIn;
        TDocPrintParams p = test::DocWindowFixture::forOperation(m_oper);
        TDoc_WHOrd* w = openWindow(&standIn, p);
        QVERIFY(w);
        auto* grid = child<DataGrid>(*w, "DBGridEh1");
        QTableView* view = grid->view();
        const int last = view->model()->rowCount() - 1;
        QCOMPARE(last, 1);
        view->setCurrentIndex(view->model()->index(0, grid->columnOfField("Amount")));
        // Starting from Amount on row 0, the first Enter lands on WareName of row 1, the next two
        // on MesName and Amount, and the fourth returns to WareName of the same row. All four
        // targets are therefore on the last row.
        const QStringList walk{"WareName", "MesName", "Amount", "WareName"};
        for (const QString& field : walk) {
            QTest::keyClick(view, Qt::Key_Return);
            QCOMPARE(view->currentIndex(), view->model()->index(last, grid->columnOfField(field)));
        }
        QVERIFY(w->isVisible());
        QVERIFY(standIn.messages.isEmpty());
        w->close();
    }

    // Without right 26 the opener says so in the rights check's words and opens nothing. Last: the user it
    // logs in stays.
    void withoutRight26NothingOpens() {
        // The right is held by groups, so it is taken from every group the user belongs to, and
        // before the login, so that the new session starts without it.
        m_server->execute("DELETE FROM Usr_GroupRight WHERE id_Func = 26 AND id_Group IN (SELECT id_Group "
                          "FROM Usr_UserGroup JOIN Usr_User USING (id_User) WHERE Login = 'user')");
        QVERIFY(m_fixture.logInAs("user", "user"));
        // Counts windows of this class among all top-level widgets, hidden ones included. One left
        // over from an earlier case would be counted too, so the result is compared with the count
        // before the call and not with zero.
        const auto orders = [] {
            int n = 0;
            for (QWidget* top : QApplication::topLevelWidgets())
                n += qobject_cast<TDoc_WHOrd*>(top) ? 1 : 0;
            return n;
        };
        const int before = orders();
        StandIn standIn;
        TDocPrintParams p = test::DocWindowFixture::forOperation(m_oper);
        MessageScript msgs;
        msgs.answer(MessageButton::Ok);
        bool aborted = false;
        // A refusal leaves the opener as a SilentAbort exception; the flag makes the case fail if
        // the opener simply returns.
        try {
            ShowDocWHOrd(&standIn, p, nullptr, nullptr);
        } catch (const SilentAbort&) {
            aborted = true;
        }
        QVERIFY(aborted);
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("У вас нет прав на операцию \"Документы\"")});
        QCOMPARE(msgs.log().first().caption, QStringLiteral("Нет прав!!!"));
        QCOMPARE(orders(), before);
        QVERIFY(standIn.messages.isEmpty());
    }
};

RAVEL_TEST_RUN(tst_WHOrdWindow, ravel::GuardedApplication)

} // namespace tst_whordwindow

#include "tst_whordwindow.moc"
