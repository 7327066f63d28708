/*
 * Exercises message boxes, modal dialogs, posted and sent window messages, the wait cursor and the
 * guard that disables widgets, nearly all without a real click. A test queues its answers or
 * handlers in a script object on its stack, then calls the code that opens the box or dialog, so
 * the script must exist before that call. What a script could not match goes through the failure
 * handler into m_failures, which lets a test assert a failure as well as a clean run. Dialogs are
 * opened through askName, whose return value shows how the dialog ended.
 */
#include "platform/ui/DialogService.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowMessage.h"
#include "tests/support/TestMain.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace tst_dialogservice {

using namespace ravel;

// Stands for code under test that builds and runs its own dialog.
QString askName(const QString& proposal) {
    QDialog dialog;
    // The script log and the failure text identify a dialog by this name: tests expect
    // "QDialog:dlgName" and look for "dlgName".
    dialog.setObjectName("dlgName");
    auto* edit = new QLineEdit(proposal, &dialog);
    edit->setObjectName("edName");
    (new QVBoxLayout(&dialog))->addWidget(edit);
    if (runModal(dialog) != QDialog::Accepted)
        return QStringLiteral("<cancelled>");
    // The dialog still lives on this stack frame after runModal returns, so its child edit can be
    // read here.
    return edit->text();
}

class Target : public WindowMessageTarget<QWidget> {
public:
    QList<std::tuple<int, qint64, qint64>> received;

protected:
    void windowMessage(WindowMessage& message) override {
        received.append({message.message(), message.wParam(), message.lParam()});
        // The sum makes the result depend on both parameters: a sender passing 40 and 2 must get
        // 42 back.
        message.setResult(message.wParam() + message.lParam());
    }
};

class TestDialogService : public QObject {
    Q_OBJECT

    QStringList m_failures;

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so counts of m_failures start
    // from zero every time.
    void init() {
        m_failures.clear();
        // Failures are collected instead of failing the test on the spot, since several tests
        // provoke one on purpose.
        setScriptFailureHandler([this](const QString& what) { m_failures << what; });
        setApplicationTitle("Учет");
    }
    // Replaces the handler that captured this, so no later script calls into the test object
    // through it.
    void cleanup() { setScriptFailureHandler({}); }

    void scriptedBoxesAreLoggedAndAnswered() {
        MessageScript script;
        // Answers are used in the order queued: No for the first confirmation, Cancel for the
        // second, Ok for the error box.
        script.answer(MessageButton::No).answer(MessageButton::Cancel).answer(MessageButton::Ok);
        QCOMPARE(DialogService::confirm("Завершить работу с программой?",
                                        MessageButton::Yes | MessageButton::No, MessageButton::No),
                 MessageButton::No);
        QCOMPARE(DialogService::show(MessageKind::Confirmation, "Вопрос", "Сохранить?",
                                     MessageButton::Yes | MessageButton::No | MessageButton::Cancel),
                 MessageButton::Cancel);
        DialogService::error("Неверное имя или пароль");
        QVERIFY(m_failures.isEmpty());
        // Zero pending together with three log entries shows that each answer met one box.
        QCOMPARE(script.pending(), 0);
        QCOMPARE(script.log().size(), 3);

        const MessageRecord& quit = script.log()[0];
        QCOMPARE(quit.kind, MessageKind::Confirmation);
        QCOMPARE(quit.caption, QString("Учет")); // no caption: the application title of that moment
        QCOMPARE(quit.text, QString("Завершить работу с программой?"));
        QCOMPARE(quit.buttons, MessageButton::Yes | MessageButton::No);
        QCOMPARE(quit.defaultButton, MessageButton::No);
        QCOMPARE(script.log()[1].caption, QString("Вопрос"));
        QCOMPARE(script.log()[1].defaultButton, MessageButton::Yes); // unnamed default: the first button
        QCOMPARE(script.log()[2].kind, MessageKind::Error);
        QCOMPARE(script.log()[2].buttons, MessageButtons(MessageButton::Ok));
    }

    // A box nobody expected must fail the test at once, not wait for a click that never comes.
    void unexpectedBoxFailsAndGetsEscapeAnswer() {
        MessageScript script;
        // The default here is Yes but No comes back, so an unscripted box gets the Escape answer
        // and not its default button.
        QCOMPARE(
            DialogService::confirm("Удалить?", MessageButton::Yes | MessageButton::No, MessageButton::Yes),
            MessageButton::No);
        QCOMPARE(m_failures.size(), 1);
        QVERIFY(m_failures[0].contains("Удалить?"));
        // The box is logged even though no answer was waiting for it.
        QCOMPARE(script.texts(), QStringList{"Удалить?"});
    }

    void answerThatIsNoButtonFails() {
        MessageScript script;
        // Yes is not among the buttons of this information box, so the queued answer must be
        // reported as a failure.
        script.answer(MessageButton::Yes);
        DialogService::information("Готово");
        QCOMPARE(m_failures.size(), 1);
    }

    void boxDuringModalOnlyScriptFails() {
        // A ModalScript speaks for dialogs only; with no MessageScript alive, a box is one failure
        // and does not wait on screen.
        ModalScript modal;
        DialogService::warning("Не заполнены следующие поля: ");
        QCOMPARE(m_failures.size(), 1);
    }

    // A dot is added after a letter or digit, not after the punctuation listed, and an empty text
    // stays empty. The row names refer to character order: "1" (0x31) lies above "." (0x2E), while
    // "!" (0x21), ")" (0x29) and "," (0x2C) lie below it.
    void fullStop_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Access denied"
                                << "Access denied.";
        QTest::newRow("cyrillic") << "Ошибка связи с сервером"
                                  << "Ошибка связи с сервером.";
        QTest::newRow("digit sorts after dot") << "port 211"
                                               << "port 211.";
        QTest::newRow("already a full stop") << "Готово."
                                             << "Готово.";
        QTest::newRow("exclamation sorts before dot") << "Стоп!"
                                                      << "Стоп!";
        QTest::newRow("closing bracket") << "(x)"
                                         << "(x)";
        QTest::newRow("comma") << "a,"
                               << "a,";
        QTest::newRow("empty") << ""
                               << "";
    }
    // Checks each row twice: on withFullStop itself, then on the text showException puts into an
    // error box under the application title.
    void fullStop() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(DialogService::withFullStop(message), shown);
        MessageScript script;
        script.answer(MessageButton::Ok);
        DialogService::showException(message);
        QCOMPARE(script.log().at(0).text, shown);
        QCOMPARE(script.log().at(0).kind, MessageKind::Error);
        QCOMPARE(script.log().at(0).caption, QString("Учет"));
    }

    // A window's words and the cause after them ran together: "…произошла ошибка Файл … не найден".
    void joinedMessagesKeepTheirSentences_data() {
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("joined");
        // With no mark at its end the head gets a full stop and a blank before the cause, and the
        // cause gets its own full stop.
        QTest::newRow("a head without a mark")
            << "При импорте архива операций произошла ошибка"
            << "Файл «a.aex» не найден"
            << "При импорте архива операций произошла ошибка. Файл «a.aex» "
               "не найден.";
        // The trailing blank already separates the two, so neither a dot nor a second blank is
        // added.
        QTest::newRow("a head ending in a colon and a blank") << "Новые курсы валют не сохранены: "
                                                              << "сервер отказал"
                                                              << "Новые курсы валют не сохранены: "
                                                                 "сервер отказал.";
        QTest::newRow("a head of its own sentence") << "Создание остановлено."
                                                    << "Нет прав."
                                                    << "Создание остановлено. Нет прав.";
        // The line break serves as the separator and must survive unchanged.
        QTest::newRow("a head ending its line") << "Произошла ошибка при выгрузке данных в Excel\r\n"
                                                << "Excel не найден"
                                                << "Произошла ошибка при выгрузке данных в Excel\r\nExcel "
                                                   "не найден.";
        QTest::newRow("a cause in brackets keeps them last") << "Ошибка"
                                                             << "(код 5)"
                                                             << "Ошибка. (код 5)";
        // With no cause the head only gets its full stop; no blank is left hanging after it.
        QTest::newRow("no cause") << "Импорт не выполнен"
                                  << ""
                                  << "Импорт не выполнен.";
    }
    void joinedMessagesKeepTheirSentences() {
        QFETCH(QString, head);
        QFETCH(QString, cause);
        QFETCH(QString, joined);
        QCOMPARE(DialogService::joined(head, cause), joined);
    }

    void scriptedDialogIsFilledAndAccepted() {
        ModalScript script;
        // Handlers serve dialogs in the order added: this one fills the first, the reject below
        // ends the second. A failed QVERIFY or QCOMPARE in here returns from the lambda alone, so
        // accept() is then not reached.
        script.add([](QDialog& d) {
            QVERIFY(d.isVisible());
            auto* edit = d.findChild<QLineEdit*>("edName");
            QCOMPARE(edit->text(), QString("первое"));
            edit->setText("Петров");
            d.accept();
        });
        script.reject();
        QCOMPARE(askName("первое"), QString("Петров"));
        QCOMPARE(askName("второе"), QString("<cancelled>"));
        QCOMPARE(script.log(), QStringList({"QDialog:dlgName", "QDialog:dlgName"}));
        QVERIFY(m_failures.isEmpty());
    }

    // Without an owner the window system puts a dialog in the screen's corner, away from the user's work.
    void dialogWithoutOwnerIsCentredOverTheMainWindow() {
        QMainWindow main;
        main.setGeometry(200, 150, 900, 700);
        main.show();
        ModalScript script;
        script.add([&main](QDialog& d) {
            QCOMPARE(d.parentWidget(), &main);
            // Giving a widget a parent can turn it into an embedded child, so having the right
            // parent is not enough: it must still be a window of its own.
            QVERIFY(d.isWindow());
            QCOMPARE(d.frameGeometry().center(), main.frameGeometry().center());
            d.reject();
        });
        QCOMPARE(askName("x"), QString("<cancelled>"));
        QVERIFY(m_failures.isEmpty());
    }

    // A box given a window that is not shown (an editor checking before it shows itself) opened in the
    // screen's corner, naming nothing the user could see.
    void boxOverAHiddenWindowOpensOverTheShownOne() {
        QMainWindow main;
        main.setGeometry(200, 150, 900, 700);
        main.show();
        QWidget hidden;
        auto* field = new QLineEdit(&hidden);
        QPointer<QWidget> owner;
        QRect box;
        // No script is alive here, so a real box opens and blocks error(). The timer has to be
        // started first; it fires inside the box's own event loop.
        QTimer::singleShot(0, this, [&] {
            QWidget* open = QApplication::activeModalWidget();
            QVERIFY(open);
            // Owner and geometry are copied out before the box is closed, because the checks run
            // after error() has returned.
            owner = open->parentWidget();
            box = open->frameGeometry();
            open->close();
        });
        DialogService::error(QStringLiteral("Не введен получатель"), QStringLiteral("Введены не все данные"),
                             field);
        QCOMPARE(owner.data(), &main);
        // Over the window, near its middle (the box settles its width as it shows).
        QVERIFY(main.frameGeometry().contains(box));
        // The distance is |dx| + |dy|: an offset of 30 and 29 passes, 30 and 30 does not.
        QVERIFY((box.center() - main.frameGeometry().center()).manhattanLength() < 60);
    }

    // Three ways a dialog can be left without an answer; each must give one failure naming the
    // dialog and a cancelled result instead of a hang.
    void dialogFailures_data() {
        QTest::addColumn<bool>("withHandler");
        QTest::addColumn<bool>("messageScriptOnly");
        QTest::newRow("no handler left") << false << false;
        QTest::newRow("handler leaves it open") << true << false;
        QTest::newRow("only boxes scripted") << false << true;
    }
    void dialogFailures() {
        QFETCH(bool, withHandler);
        QFETCH(bool, messageScriptOnly);
        MessageScript boxes;
        // Optional, because the last row needs a run in which no ModalScript exists at all.
        std::optional<ModalScript> modal;
        if (!messageScriptOnly)
            modal.emplace();
        // Relies on no row setting both columns true: modal would then be empty when add is called
        // on it.
        if (withHandler)
            modal->add([](QDialog&) {});
        QCOMPARE(askName("x"), QString("<cancelled>"));
        QCOMPARE(m_failures.size(), 1);
        QVERIFY(m_failures[0].contains("dlgName"));
    }

    void boxFromInsideScriptedDialog() {
        ModalScript modal;
        // Both scripts are alive together: the box opened from within the dialog's handler takes
        // its answer from this one, while the other is still busy with the dialog.
        MessageScript boxes;
        boxes.answer(MessageButton::Ok);
        modal.add([](QDialog& d) {
            DialogService::information("Внутри");
            d.accept();
        });
        QCOMPARE(askName("x"), QString("x"));
        QCOMPARE(boxes.texts(), QStringList{"Внутри"});
        QVERIFY(m_failures.isEmpty());
    }

    void windowMessagesArePostedAndSent() {
        Target target;
        // The negative second parameter checks that the sign survives the trip through the queue.
        QVERIFY(postWindowMessage(&target, WM_USER + 13, 5, -7));
        QVERIFY(target.received.isEmpty()); // queued, not delivered inside the call
        QCoreApplication::processEvents();
        QCOMPARE(target.received.size(), 1);
        QCOMPARE(target.received[0], std::make_tuple(WM_USER + 13, qint64(5), qint64(-7)));
        // Sending delivers within the call, so the result is there without running the event loop.
        QCOMPARE(sendWindowMessage(&target, WM_USER + 26, 40, 2), qint64(42));
        // A null target is tolerated: posting reports false and sending returns 0.
        QVERIFY(!postWindowMessage(nullptr, WM_USER + 13));
        QCOMPARE(sendWindowMessage(nullptr, WM_USER + 13), qint64(0));
    }

    // A window closed before its message arrives must not receive it (nor crash the loop).
    void messageToDestroyedWindowIsDropped() {
        QPointer<Target> target = new Target;
        postWindowMessage(target, WM_USER + 13, 1, 2);
        // The message is still queued at this point; the QPointer clears itself, and the next pass
        // of the event loop must cope with the missing receiver.
        delete target;
        QCoreApplication::processEvents();
        QVERIFY(!target);
    }

    void waitCursorNestsAndRestores() {
        QVERIFY(!QApplication::overrideCursor());
        {
            WaitCursor outer;
            {
                // A shape different from the outer one shows which cursor is on top: Qt keeps
                // override cursors on a stack, so leaving this scope must bring the outer one
                // back.
                WaitCursor inner(Qt::BusyCursor);
                QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
            }
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        QVERIFY(!QApplication::overrideCursor());
    }

    void disabledWidgetsGetTheirStateBack() {
        QWidget enabled, disabled;
        disabled.setEnabled(false);
        auto* gone = new QWidget;
        {
            // The guard has to remember each widget's earlier state: enabling everything at the
            // end would wrongly switch on the one disabled beforehand.
            DisabledWidgets guard({&enabled, &disabled, gone});
            QVERIFY(!enabled.isEnabled());
            // Deleted while guarded, so restoring must skip a widget that no longer exists.
            delete gone;
        }
        QVERIFY(enabled.isEnabled());
        QVERIFY(!disabled.isEnabled());
    }
};

RAVEL_TEST_MAIN(TestDialogService)

} // namespace tst_dialogservice

#include "tst_dialogservice.moc"
