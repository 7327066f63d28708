#include "platform/data/ClientDataSet.h"
#include "platform/data/Error.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/SilentAbort.h"
#include "tests/support/TestMain.h"

#include <QAction>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <utility>

namespace tst_guardedslot {

using namespace ravel;

enum class Thrown { Own, Silent, Foreign };

[[noreturn]] void raise(Thrown kind) {
    switch (kind) {
    case Thrown::Own:
        throw Error(QStringLiteral("Нет прав на закрытие периода"));
    case Thrown::Silent:
        throw SilentAbort();
    case Thrown::Foreign:
        throw 42;
    }
    throw 0;
}

class Window : public QObject {
public:
    QList<bool> checks;
    void refresh(bool checked) {
        checks << checked;
        raise(Thrown::Own);
    }
    void plain() { raise(Thrown::Own); }
};

class TestGuardedSlot : public QObject {
    Q_OBJECT

    // The class of each exception the handler got, and its message.
    QStringList m_caught;

    static GuardedApplication* app() {
        return qobject_cast<GuardedApplication*>(QCoreApplication::instance());
    }

private Q_SLOTS:
    void init() {
        m_caught.clear();
        app()->setExceptionHandler([this](const std::exception& e, const GuardedApplication::Display&) {
            const auto* own = dynamic_cast<const Error*>(&e);
            m_caught << (own ? own->className() + ": " + own->message() : QStringLiteral("?"));
        });
    }
    void cleanup() { app()->setExceptionHandler({}); }

    void thrownEndsAtTheHandlerOnce_data() {
        QTest::addColumn<Thrown>("thrown");
        QTest::addColumn<QString>("caught");
        QTest::newRow("own error") << Thrown::Own << "Exception: Нет прав на закрытие периода";
        QTest::newRow("silent abort") << Thrown::Silent << "EAbort: Operation aborted";
        QTest::newRow("not a std::exception") << Thrown::Foreign << "Exception: Неизвестная ошибка";
    }
    // Would catch an exception let out of the slot into the signal's code (it would reach this test, and the
    // next slot of the signal would not run), one reported twice, or a queued slot that lost its guard.
    void thrownEndsAtTheHandlerOnce() {
        QFETCH(Thrown, thrown);
        QFETCH(QString, caught);
        QAction action;
        QObject context;
        int after = 0;
        QObject::connect(&action, &QAction::triggered, &context, guarded([thrown] { raise(thrown); }));
        QObject::connect(&action, &QAction::triggered, &context, [&after] { ++after; });
        action.trigger();
        QCOMPARE(m_caught, QStringList{caught});
        QCOMPARE(after, 1);

        connectGuarded(
            &action, &QAction::triggered, &context, [thrown] { raise(thrown); }, Qt::QueuedConnection);
        action.trigger();
        QCOMPARE(m_caught.size(), 2);
        bool ticked = false;
        QTimer::singleShot(0, &context, [&ticked] { ticked = true; });
        QTRY_VERIFY(ticked);
        QCOMPARE(m_caught, (QStringList{caught, caught, caught}));
        QCOMPARE(after, 2);
    }

    // Would catch a member slot that lost the signal's argument, or one taking fewer that no longer binds.
    void memberSlotTakesTheSignalsArgumentsOrFewer() {
        QAction action;
        action.setCheckable(true);
        Window w;
        connectGuarded(&action, &QAction::triggered, &w, &Window::refresh);
        connectGuarded(&action, &QAction::triggered, &w, &Window::plain);
        action.trigger();
        action.trigger();
        QCOMPARE(w.checks, (QList<bool>{true, false}));
        QCOMPARE(m_caught.size(), 4);
    }

    // Would catch the grid left deaf to the cursor after a row change's handler threw an error of its own: the
    // error reaches the handler, and the next row the user picks still moves the data set.
    void gridFollowsTheCursorAfterAHandlerThrew() {
        DataPacket p;
        p.fields = {{QStringLiteral("Name"), FieldType::String, 20, 0}};
        p.rows = {Row{Value("a")}, Row{Value("b")}, Row{Value("c")}};
        ClientDataSet ds;
        ds.setData(p);
        DataGrid grid;
        grid.resize(300, 200);
        grid.setDataSet(&ds);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        bool refuse = true;
        ds.afterScroll = [&refuse](ClientDataSet&) {
            if (std::exchange(refuse, false))
                throw Error(QStringLiteral("Сервер недоступен"));
        };
        QTableView* view = grid.view();
        const auto pick = [view](int row) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              view->visualRect(view->model()->index(row, 0)).center());
        };
        pick(1);
        QCOMPARE(m_caught, QStringList{"Exception: Сервер недоступен"});
        pick(2);
        QCOMPARE(ds.currentRow(), 2);
        QCOMPARE(ds.fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("c"));
    }

    // Without a handler the user sees the message itself; a silent abort shows nothing.
    void withoutHandlerTheStandardDisplayShowsIt() {
        app()->setExceptionHandler({});
        setApplicationTitle(QStringLiteral("Учет"));
        MessageScript boxes;
        boxes.answer(MessageButton::Ok);
        QAction action;
        QObject::connect(&action, &QAction::triggered, &action, guarded([] { raise(Thrown::Silent); }));
        QObject::connect(&action, &QAction::triggered, &action, guarded([] { raise(Thrown::Own); }));
        action.trigger();
        QCOMPARE(boxes.texts(), QStringList{"Нет прав на закрытие периода."});
        QCOMPARE(boxes.log()[0].kind, MessageKind::Error);
        QCOMPARE(boxes.log()[0].caption, QStringLiteral("Учет"));
    }

    // Would catch a window's own words bypassing the handler (no log line, a lost connection not said as
    // one) or the handler's wording lost on the way to them; without a handler they get the error's own
    // message, and a silent abort reaches neither.
    void windowsOwnWordsGetTheHandlersMessage() {
        QStringList shown;
        const auto inOwnWords = [&shown](Thrown thrown) {
            try {
                raise(thrown);
            } catch (...) {
                GuardedApplication::reportCurrentException(
                    [&shown](const QString& message) { shown << QStringLiteral("Окно: ") + message; });
            }
        };
        app()->setExceptionHandler(
            [this](const std::exception& e, const GuardedApplication::Display& display) {
                m_caught << QStringLiteral("logged");
                if (!dynamic_cast<const SilentAbort*>(&e))
                    display(QStringLiteral("Связь: ") + QString::fromUtf8(e.what()));
            });
        inOwnWords(Thrown::Own);
        inOwnWords(Thrown::Silent);
        app()->setExceptionHandler({});
        inOwnWords(Thrown::Own);
        inOwnWords(Thrown::Silent);
        QCOMPARE(m_caught, (QStringList{"logged", "logged"}));
        QCOMPARE(shown, (QStringList{"Окно: Связь: Нет прав на закрытие периода",
                                     "Окно: Нет прав на закрытие периода"}));
    }
};

RAVEL_TEST_RUN(TestGuardedSlot, ravel::GuardedApplication)

} // namespace tst_guardedslot

#include "tst_guardedslot.moc"
