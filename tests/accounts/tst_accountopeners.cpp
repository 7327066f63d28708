#include "accounts/AccountOpeners.h"
#include "accounts/TAccCard_adv_v2.h"
#include "accounts/TAccCard_v2.h"
#include "accounts/TBalance_v2.h"
#include "catalogs/counterparties/TfCaNavigator.h"
#include "catalogs/explorer/TUnivSelector.h"
#include "catalogs/explorer/TfEForm.h"
#include "catalogs/explorer/uFormApi_Obj.h"
#include "catalogs/places/TAccsFrame.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/mainwindow/TMainForm.h"
#include "core/model/OptionFlags.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/FormPlacement.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DisplayFormat.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/grid/StringGrid.h"
#include "tests/support/ClientCase.h"
#include "tests/support/DmFixture.h"
#include "tests/support/MoneyPostingsFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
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
    void menuCardChoosesAnAccountAndShowsItsMovements();
    void menuSettlementsPickerListsCounterparties_data();
    void menuSettlementsPickerListsCounterparties();
    void choosersOpenOverTheirWindow_data();
    void choosersOpenOverTheirWindow();

private:
    /// Logs the user in and opens the window of the main window's command.
    QWidget* openFromMenu(const char* command, const char* login, Window kind);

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
// than its own default week, one opened for a user without its right, and a refusal thrown out of the action
// (unwinding through the action's frames leaks what they hold).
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
    // A refusal ends inside the command: nothing unwinds out of the action.
    bool escaped = false;
    try {
        action->trigger();
    } catch (const SilentAbort&) {
        escaped = true;
    }
    QVERIFY(!escaped);
    QWidget* shown = shownOf(static_cast<Window>(window));
    if (!held) {
        QVERIFY(!shown);
        QCOMPARE(boxes.log().size(), 1);
        QCOMPARE(boxes.log()[0].caption, QStringLiteral("Нет прав!!!"));
        return;
    }
    QVERIFY(shown);
    QCOMPARE(boxes.log().size(), 0);
    QCOMPARE(shown->windowTitle(), caption);
    const QDate today = QDate::currentDate();
    QCOMPARE(test::child<QDateEdit>(*shown, "dtFrom")->date(), today.addDays(-7));
    QCOMPARE(test::child<QDateEdit>(*shown, "dtTo")->date(), today);
}

QWidget* tst_AccountOpeners::openFromMenu(const char* command, const char* login, Window kind) {
    m_fx.start(Fx::Edges::Cards);
    m_dm = std::make_unique<TDM>();
    if (!test::logIn(*m_dm, *m_fx.server, login, login))
        return nullptr;
    RegisterAccountOpeners();
    RegisterObjectCommands();
    auto* main = new TMainForm;
    QAction* action = main->findChild<QAction*>(QLatin1String(command));
    if (!action)
        return nullptr;
    action->trigger();
    return shownOf(kind);
}

// Catches a card from the menu that cannot be pointed at an account: "..." offers the accounts, and the
// chosen one's name and its movements over the pickers' period show at once (a card that waited for the
// refresh printed the chosen account's title over no rows).
void tst_AccountOpeners::menuCardChoosesAnAccountAndShowsItsMovements() {
    QWidget* shown = openFromMenu("aAccCard_v2", "user", Window::Card);
    QVERIFY(shown);
    auto* card = static_cast<TAccCard_v2*>(shown);
    QVERIFY(!card->model().hasResult());
    const QString cash =
        m_fx.server->scalar(QStringLiteral("SELECT Name FROM Acc_Acc WHERE id_Acc = ?"), {Fx::Cash})
            .toString();
    QString prompt;
    ModalScript script;
    script.add([&](QDialog& d) {
        auto* explorer = test::child<TfEForm>(d, "fEForm1");
        QVERIFY(explorer->SelectKindNode(Value(server::DemoSeed::TradeBusinessId), 2));
        auto* frame = test::child<TAccsFrame>(explorer, "fAccs");
        // The business's full list of accounts, as the user clicks it in the group tree.
        auto* groups = test::child<QTreeWidget>(test::child<QWidget>(frame, "fAccGroup1"), "OrgTreeView");
        QTreeWidgetItem* full = nullptr;
        for (QTreeWidgetItemIterator it(groups); *it && !full; ++it)
            if ((*it)->text(0).startsWith(QStringLiteral("Полный список")))
                full = *it;
        QVERIFY(full);
        groups->setCurrentItem(full);
        ClientDataSet* accounts = test::child<DataGrid>(frame, "grid")->dataSet();
        QTRY_VERIFY(accounts && accounts->active() && accounts->recordCount() > 0);
        QVERIFY(accounts->locate(QStringLiteral("id_Acc"), Value(Fx::Cash)));
        auto& selector = static_cast<TUnivSelector&>(d);
        QTRY_VERIFY((selector.updateActions(), test::child<QPushButton>(d, "btnOk")->isEnabled()));
        prompt = test::child<QLabel>(d, "Label1")->text();
        test::child<QPushButton>(d, "btnOk")->click();
    });
    test::child<QDateEdit>(*card, "dtFrom")->setDate(QDate(2024, 1, 1));
    test::child<QDateEdit>(*card, "dtTo")->setDate(QDate(2024, 3, 31));
    test::child<QToolButton>(*card, "BitBtn1")->click();
    QCOMPARE(prompt, "Выбран счет " + cash);
    QCOMPARE(test::child<QLineEdit>(*card, "edObjName")->text(), cash);
    QVERIFY(card->model().hasResult());
    QCOMPARE(card->model().rows().param("@id_Acc").toInt(), Fx::Cash);
    QCOMPARE(card->model().rows().param("@DateFrom").toDateTime(), DateTime::fromDate(2024, 1, 1));
    const test::ExpectedCard e =
        test::expectCard(m_fx.postings(false, Fx::Cash, Value()), DateTime::fromDate(2024, 1, 1).ms,
                         DateTime::fromDate(2024, 3, 31, 23, 59, 59, 999).ms);
    QVERIFY(!e.rows.isEmpty());
    const StringGrid& g = *test::child<StringGrid>(*card, "sgCard");
    int operations = 0;
    for (int r = 0; r < g.rowCount(); ++r)
        operations += card->operationOfRow(r) ? 1 : 0;
    QCOMPARE(operations, int(e.rows.size()));
    bool closingShown = false;
    const QString figure =
        DisplayFormat::formatCurrency(Currency{e.bsnS2}, QStringLiteral("### ### ### ##0.00"));
    for (int r = 0; r < g.rowCount(); ++r)
        closingShown =
            closingShown || g.cell(1, r).startsWith("Исходящий остаток на 31.03.2024    " + figure + " ");
    QVERIFY(closingShown);
    QCOMPARE(test::child<QLineEdit>(*card, "edObjName")->text(), cash);
}

void tst_AccountOpeners::menuSettlementsPickerListsCounterparties_data() {
    QTest::addColumn<QString>("login");
    QTest::newRow("admin") << QStringLiteral("admin");
    QTest::newRow("user") << QStringLiteral("user");
}

// Catches the settlements' "..." from the main menu opening on no business at all (an empty list): the
// chooser offers the businesses the user sees, a business's group lists its counterparties, and the one
// chosen is the window's.
void tst_AccountOpeners::menuSettlementsPickerListsCounterparties() {
    QFETCH(QString, login);
    QWidget* shown = openFromMenu("aBalance_v2", qPrintable(login), Window::Settlements);
    QVERIFY(shown);
    auto* window = static_cast<TBalance_v2*>(shown);
    const QString supplier =
        m_fx.server
            ->scalar(QStringLiteral("SELECT Name FROM CA_ContrAgent WHERE id_ContrAgent = ?"), {Fx::Supplier})
            .toString();
    QStringList businesses;
    int listed = -1;
    ModalScript script;
    script.add([&](QDialog& d) {
        auto* tree = test::child<QTreeWidget>(d, "OrgTreeView");
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            businesses << tree->topLevelItem(i)->text(0);
        auto* navigator = test::child<TfCaNavigator>(d, "fCaNavigator1");
        // The full list of the first business, the trade one.
        QTreeWidgetItem* full = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it && !full; ++it)
            if ((*it)->text(0) == QStringLiteral("Полный список контрагентов"))
                full = *it;
        QVERIFY(full);
        tree->setCurrentItem(full);
        QTRY_VERIFY(navigator->counterparties()->active() && navigator->counterparties()->recordCount() > 0);
        listed = navigator->counterparties()->recordCount();
        QVERIFY(navigator->counterparties()->locate(QStringLiteral("id_ContrAgent"), Value(Fx::Supplier)));
        QTRY_VERIFY(test::child<QPushButton>(d, "btnOk")->isEnabled());
        test::child<QPushButton>(d, "btnOk")->click();
    });
    test::child<QToolButton>(*window, "BitBtn1")->click();
    QVERIFY2(!businesses.isEmpty(), "no business in the chooser");
    QVERIFY(listed > 0);
    QCOMPARE(test::child<QLineEdit>(*window, "edObjName")->text(), supplier);
    QCOMPARE(window->model().rows().param("@id_ContrAgent").toInt(), Fx::Supplier);
}

void tst_AccountOpeners::choosersOpenOverTheirWindow_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("placementKey");
    QTest::newRow("account") << "aAccCard_v2" << int(Window::Card) << "\\UnivSelector";
    QTest::newRow("counterparty") << "aBalance_v2" << int(Window::Settlements) << "\\CASelector";
}

// Catches a chooser that opens where it was last left (the screen's corner, or over another window) instead
// of over the window whose "..." opened it; it keeps the size the user gave it.
void tst_AccountOpeners::choosersOpenOverTheirWindow() {
    QFETCH(QString, command);
    QFETCH(int, kind);
    QFETCH(QString, placementKey);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect corner(area.topLeft(), QSize(520, 380));
    {
        QWidget remembered;
        remembered.setGeometry(corner);
        SaveFormPlacement(&remembered, RegKeyPath() + placementKey);
    }
    QWidget* shown = openFromMenu(qPrintable(command), "admin", static_cast<Window>(kind));
    QVERIFY(shown);
    shown->setGeometry(QRect(area.topLeft() + QPoint(160, 120), QSize(600, 420)));
    shown->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(shown));
    QSize size;
    QPoint middle;
    ModalScript script;
    script.add([&](QDialog& d) {
        size = d.size();
        middle = d.frameGeometry().center();
        d.reject();
    });
    test::child<QToolButton>(*shown, "BitBtn1")->click();
    QCOMPARE(size, corner.size());
    QCOMPARE(middle, shown->frameGeometry().center());
}

RAVEL_TEST_MAIN(tst_AccountOpeners)

} // namespace tst_accountopeners

#include "tst_accountopeners.moc"
