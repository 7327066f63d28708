#include "accounts/AccountOpeners.h"
#include "accounts/TAccCard_adv_v2.h"
#include "accounts/TAccCard_v2.h"
#include "accounts/TBalance_v2.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/TMainForm.h"
#include "core/model/OptionFlags.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/SilentAbort.h"
#include "tests/support/ClientCase.h"
#include "tests/support/DmFixture.h"
#include "tests/support/MoneyPostingsFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace tst_accountopeners {

using namespace ravel;

using Fx = test::MoneyPostingsFixture;

enum class Window { Card, Settlements, Extended };

QWidget* shownOf(Window kind) {
    switch (kind) {
    case Window::Card:
        return test::shownWindow<TAccCard_v2>();
    case Window::Settlements:
        return test::shownWindow<TBalance_v2>();
    case Window::Extended:
        return test::shownWindow<TAccCard_adv_v2>();
    }
    return nullptr;
}

// The accounts' openers as the program sets them at start-up, and the main window's commands that open the
// cards and settlements, against the server with the trade business's money operations.
class tst_AccountOpeners : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void accountsLeaveNothingOfTheirsMissing();
    void mainWindowCommandsOpenTheWindows_data();
    void mainWindowCommandsOpenTheWindows();

private:
    Fx m_fx;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<QTemporaryDir> m_store;
};

void tst_AccountOpeners::init() {
    setScriptFailureHandler([](const QString& what) { QFAIL(qPrintable(what)); });
    m_store = std::make_unique<QTemporaryDir>();
    UserStore::setCurrentDirectory(m_store->filePath("store"));
    Options() = OptionFlags{};
    Openers::get().clear();
}

void tst_AccountOpeners::cleanup() {
    // The main window takes its own windows with it: each is deleted once, while it is still there.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows.append(w);
    for (const QPointer<QWidget>& w : windows)
        delete w.data();
    Openers::get().clear();
    m_dm.reset();
    m_fx.server.reset();
    m_store.reset();
    setScriptFailureHandler({});
}

// Catches an opener of the cards left unset (its command or menu item would stay off without a word), and
// goods-movement openers counted as the accounts' or the balances', which the start-up check would then
// log as forgotten.
void tst_AccountOpeners::accountsLeaveNothingOfTheirsMissing() {
    RegisterAccountOpeners();
    QVERIFY(Openers::get().isLinked(Subsystem::Accounts));
    QCOMPARE(Openers::get().missing(), QStringList());
    const Openers& o = Openers::get();
    for (bool set : {o.ShowBalance.isSet(), o.ShowBalance_v2.isSet(), o.ShowAccCard.isSet(),
                     o.ShowAccCard_v2.isSet(), o.ShowAccCard_Adv.isSet()})
        QVERIFY(set);

    Openers::get().markLinked(Subsystem::Balances);
    const QStringList missing = Openers::get().missing();
    for (const char* movement :
         {"aMovWH", "aMovWH_Adv", "aMovCA", "ShowMovWH", "ShowMovWH_Adv", "ShowWareMovWH"})
        QVERIFY2(!missing.contains(QLatin1String(movement)), movement);
}

void tst_AccountOpeners::mainWindowCommandsOpenTheWindows_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("right"); // the right the window needs, taken away in the refused rows
    QTest::addColumn<bool>("held");
    const struct {
        const char* command;
        Window window;
        const char* caption;
        int right;
    } commands[] = {
        {"aAccCard_v2", Window::Card, "Карточка счета", 2001},
        {"aBalance_v2", Window::Settlements, "Расчет с контрагентом", 2002},
        {"aAccCardAdvV2", Window::Extended, "Расширенное движение по счетам", 2001},
    };
    for (const auto& c : commands) {
        for (bool held : {true, false})
            QTest::addRow("%s%s", c.command, held ? "" : " without the right")
                << QString::fromLatin1(c.command) << int(c.window) << QString::fromUtf8(c.caption) << c.right
                << held;
    }
}

// Catches a menu command left disabled, one opening another window, a window opened with a period other
// than its own default week, and one opened for a user without its right.
void tst_AccountOpeners::mainWindowCommandsOpenTheWindows() {
    QFETCH(QString, command);
    QFETCH(int, window);
    QFETCH(QString, caption);
    QFETCH(int, right);
    QFETCH(bool, held);
    m_fx.start(Fx::Edges::Cards);
    if (!held)
        m_fx.server->execute("DELETE FROM Usr_GroupRight WHERE id_Func = ?", {right});
    m_dm = std::make_unique<TDM>();
    QVERIFY(test::logIn(*m_dm, *m_fx.server, "user", "user"));
    RegisterAccountOpeners();
    auto* main = new TMainForm;
    QAction* action = main->findChild<QAction*>(command);
    QVERIFY(action);
    QVERIFY(action->isEnabled());

    MessageScript boxes;
    if (!held)
        boxes.answer(MessageButton::Ok);
    bool refused = false;
    try {
        action->trigger();
    } catch (const SilentAbort&) {
        refused = true;
    }
    QWidget* shown = shownOf(static_cast<Window>(window));
    if (!held) {
        QVERIFY(refused);
        QVERIFY(!shown);
        QCOMPARE(boxes.log().size(), 1);
        QCOMPARE(boxes.log()[0].caption, QStringLiteral("Нет прав!!!"));
        return;
    }
    QVERIFY(!refused);
    QVERIFY(shown);
    QCOMPARE(boxes.log().size(), 0);
    QCOMPARE(shown->windowTitle(), caption);
    const QDate today = QDate::currentDate();
    QCOMPARE(test::child<QDateEdit>(*shown, "dtFrom")->date(), today.addDays(-7));
    QCOMPARE(test::child<QDateEdit>(*shown, "dtTo")->date(), today);
}

RAVEL_TEST_MAIN(tst_AccountOpeners)

} // namespace tst_accountopeners

#include "tst_accountopeners.moc"
