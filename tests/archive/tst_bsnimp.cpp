/*
 * Drives the catalog copy window TBsnImp against a server built anew for each case and looks at
 * the result in that server's database. A copying case logs in a user whose rights in business 51
 * it chooses, sets the target, then the source, ticks the parts and runs the copy button. Message
 * boxes and modal dialogs are answered by scripts queued before the action that opens them, since
 * such a call returns only once the box is closed. What the window said and what business 51 holds
 * are checked separately.
 */
#include "archive/TBsnImp.h"
#include "archive/model/BsnImpModel.h"
#include "archive/model/BsnImpTexts.h"
#include "core/TDM.h"
#include "core/input/TBsnSelector.h"
#include "core/input/TPrgForm.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/DialogService.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace tst_bsnimp {

using namespace ravel;
namespace T = BsnImpTexts;

// Two businesses of the copier's; a third he has no right in. The source has an account group with one
// account and one account outside groups, a measure and a ware in a category under another.
const char* const Businesses = R"SQL(
INSERT INTO Bsn_Business (id_business, Name, NameKey, Num, Disabled) VALUES
    (50, 'Источник', 'ИСТОЧНИК', 'И', 0), (51, 'Приемник', 'ПРИЕМНИК', 'П', 0),
    (52, 'Чужой', 'ЧУЖОЙ', 'Ч', 0);
INSERT INTO Obj_Group (id_Group, GrpKind, id_business, Name, NameKey, ShowInRoot) VALUES
    (900, 0, 50, 'Банки', 'БАНКИ', 1);
INSERT INTO Acc_Acc (id_business, Name, NameKey, Disabled, ShowInRoot, id_Acc_Group) VALUES
    (50, 'Касса', 'КАССА', 0, 1, NULL), (50, 'Расчетный', 'РАСЧЕТНЫЙ', 0, 0, 900);
INSERT INTO PL_Measure (id_Measure, Name, NameKey, ShortName, id_BaseMeasure, Koef, Disabled) VALUES
    (900, 'килограмм', 'КИЛОГРАММ', 'кг', NULL, 1, 0);
INSERT INTO PL_MeasureBsn (id_Measure, id_business) VALUES (900, 50);
INSERT INTO PL_ctg_Goods (id_Ctg_Goods, id_business, id_BaseCtg_Goods, Name, NameKey, Disabled) VALUES
    (900, 50, NULL, 'Продукты', 'ПРОДУКТЫ', 0), (901, 50, 900, 'Молочные', 'МОЛОЧНЫЕ', 0);
INSERT INTO PL_Goods (id_business, id_Ctg_Goods, Name, NameKey, id_Measure, Disabled) VALUES
    (50, 901, 'Творог', 'ТВОРОГ', 900, 0);
)SQL";

// The catalog copy window over the stand-in server, driven through its widgets.
class tst_BsnImp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void elapsedTimeIsMinutesAndSeconds_data();
    void elapsedTimeIsMinutesAndSeconds();
    void optionsOpenStepByStep();
    void copyStoppedBeforeTheServer_data();
    void copyStoppedBeforeTheServer();
    void copiedThroughTheWindow_data();
    void copiedThroughTheWindow();
    void copyShowsItsPassesAndFailsWhole();
    void targetChooserOffersTheUsersBusinessesOnly();
    void closingAsks();

private:
    // The rights in the source are fixed, those in the target are the caller's choice, and
    // business 52 is left out, so the user has no part in it.
    void addCopier(const QVector<int>& targetFuncs);
    // The seed gives business 51 no accounts, so zero means nothing was copied and two means that
    // both accounts of the source arrived.
    qint64 targetAccounts() {
        return m_server->scalar("SELECT COUNT(*) FROM Acc_Acc WHERE id_business = 51").toInt();
    }

    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<TDM> m_dm;
};

// The seed has to be in the database before a case logs in. The data module starts without a
// login; cases that copy call addCopier first.
void tst_BsnImp::init() {
    m_server = std::make_unique<test::TestServer>();
    m_server->exec(QString::fromUtf8(Businesses));
    m_dm = std::make_unique<TDM>();
}

// The data module goes before the server it may still be logged in to.
void tst_BsnImp::cleanup() {
    m_dm.reset();
    m_server.reset();
}

void tst_BsnImp::addCopier(const QVector<int>& targetFuncs) {
    m_server->addUser(QStringLiteral("copier"), QStringLiteral("Копия"), QString(),
                      {{50, {10}}, {51, targetFuncs}});
    QVERIFY(test::logIn(*m_dm, *m_server, "copier", "copier"));
}

void tst_BsnImp::elapsedTimeIsMinutesAndSeconds_data() {
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    // The remainder below a second is dropped, not rounded: 999 ms stays 00:00.
    QTest::newRow("under a second") << 999ll << "00:00";
    QTest::newRow("a minute and a second") << 61000ll << "01:01";
    // A day's fraction read as hours and minutes turns 24 minutes into nothing.
    QTest::newRow("24 minutes 5 seconds") << 1445000ll << "24:05";
    // 3725 s is 3600 + 2 * 60 + 5. The hour part appears only from an hour on and is not padded,
    // while minutes and seconds keep two digits.
    QTest::newRow("over an hour") << 3725000ll << "1:02:05";
}

// Catches the elapsed time shown modulo 24 minutes, or as hours and minutes.
void tst_BsnImp::elapsedTimeIsMinutesAndSeconds() {
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(BsnImpModel::elapsedText(ms), text);
}

// Catches options offered before both businesses are chosen and group boxes that ignore their catalog.
void tst_BsnImp::optionsOpenStepByStep() {
    TBsnImp w;
    QVERIFY(!test::child<QWidget>(w, "pnlSource")->isEnabled());
    QVERIFY(!test::child<QWidget>(w, "pnlOptions")->isEnabled());
    w.setTarget(51, "Приемник");
    QVERIFY(test::child<QWidget>(w, "pnlSource")->isEnabled());
    QVERIFY(!test::child<QWidget>(w, "pnlOptions")->isEnabled());
    w.setSource(50, "Источник");
    QVERIFY(test::child<QWidget>(w, "pnlOptions")->isEnabled());
    QVERIFY(!test::child<QCheckBox>(w, "cbAccGrp")->isEnabled());
    // setChecked works on a disabled box too, so the group tick is set while accounts are off, and
    // parts() has to leave it out: it gives 0 until cbAcc is ticked as well.
    test::child<QCheckBox>(w, "cbAccGrp")->setChecked(true);
    QCOMPARE(w.parts(), 0);
    test::child<QCheckBox>(w, "cbAcc")->setChecked(true);
    QVERIFY(test::child<QCheckBox>(w, "cbAccGrp")->isEnabled());
    QCOMPARE(w.parts(), BsnImpModel::Accounts | BsnImpModel::AccountGroups);
    // Taking the account tick away closes the group box again. The test does not touch the group
    // tick itself, yet parts() must fall back to 0 instead of leaving AccountGroups alone.
    test::child<QCheckBox>(w, "cbAcc")->setChecked(false);
    QVERIFY(!test::child<QCheckBox>(w, "cbAccGrp")->isEnabled());
    QCOMPARE(w.parts(), 0);
    for (const char* never : {"cbAccState", "cbAccCrn", "cbCAState", "cbCACrn", "cbWareState"})
        QVERIFY(!w.findChild<QCheckBox*>(never)->isEnabled());
}

void tst_BsnImp::copyStoppedBeforeTheServer_data() {
    QTest::addColumn<bool>("target");
    QTest::addColumn<qint64>("source");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    // Source 0 stands for no source chosen, as the test calls setSource only for a nonzero id.
    QTest::newRow("no target") << false << 50ll << T::CapNotAllData << T::TxtNoTarget;
    QTest::newRow("no source") << true << 0ll << T::CapNotAllData << T::TxtNoSource;
    QTest::newRow("the same business")
        << true << 51ll << T::CapError << "Нельзя импортировать данные в бизнес Приемник из бизнеса Приемник";
}

// Catches a copy sent without both businesses, or from a business into itself.
void tst_BsnImp::copyStoppedBeforeTheServer() {
    QFETCH(bool, target);
    QFETCH(qint64, source);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    addCopier({10});
    TBsnImp w;
    if (target)
        w.setTarget(51, "Приемник");
    if (source)
        w.setSource(source, source == 51 ? "Приемник" : "Источник");
    test::child<QCheckBox>(w, "cbAcc")->setChecked(true);
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    // Without a source the button is off; the handler checks on its own all the same.
    w.RxSpeedButton2Click();
    QCOMPARE(boxes.texts(), QStringList{text});
    QCOMPARE(boxes.log().first().caption, caption);
    QCOMPARE(targetAccounts(), 0ll);
}

void tst_BsnImp::copiedThroughTheWindow_data() {
    QTest::addColumn<QVector<int>>("targetFuncs");
    QTest::addColumn<bool>("groups");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("accounts"); // name:group of the target's accounts
    // Each account is written as name:group, with '-' for no group. 'Касса' has none in the
    // source; 'Расчетный' keeps its group only when the group box is ticked.
    QTest::newRow("with groups") << QVector<int>{10} << true << T::TxtDone << "Касса:-,Расчетный:Банки";
    QTest::newRow("without groups") << QVector<int>{10} << false << T::TxtDone << "Касса:-,Расчетный:-";
    QTest::newRow("target the user may not write")
        << QVector<int>{1} << true << T::TxtRefused.arg("Приемник") << "";
}

// Catches a copy the server should refuse reported as done, and group choices that do not reach it.
void tst_BsnImp::copiedThroughTheWindow() {
    QFETCH(QVector<int>, targetFuncs);
    QFETCH(bool, groups);
    QFETCH(QString, message);
    QFETCH(QString, accounts);
    addCopier(targetFuncs);
    TBsnImp w;
    w.setTarget(51, "Приемник");
    w.setSource(50, "Источник");
    test::child<QCheckBox>(w, "cbAcc")->setChecked(true);
    test::child<QCheckBox>(w, "cbAccGrp")->setChecked(groups);
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    // click() does nothing on a disabled button, so the box counted below also shows that the
    // button was enabled.
    test::child<QPushButton>(w, "RxSpeedButton2")->click();
    QCOMPARE(boxes.log().size(), 1);
    // The elapsed time closes the success message; only its form is checked.
    const QString shown = boxes.log().first().text;
    QVERIFY2(shown.startsWith(message), qPrintable(shown));
    // The success text is a fixed part followed by the elapsed time, for example 00:00 for a copy
    // under a second; a refusal has to match as a whole.
    if (message == T::TxtDone)
        QVERIFY2(QRegularExpression("^\\d\\d:\\d\\d$").match(shown.mid(message.size())).hasMatch(),
                 qPrintable(shown));
    else
        QCOMPARE(shown, message);
    QVERIFY(w.isEnabled());
    QStringList got;
    server::Database db;
    db.open(m_server->dbPath());
    // The left join keeps accounts without a group, and sorting by name fixes the order for the
    // comparison. For a refused copy there are no rows, and the joined text is empty.
    for (const Row& r : db.query("SELECT a.Name, COALESCE(g.Name, '-') FROM Acc_Acc a LEFT JOIN Obj_Group g "
                                 "ON g.id_Group = a.id_Acc_Group WHERE a.id_business = 51 ORDER BY a.Name"))
        got << r[0].toString() + ':' + r[1].toString();
    QCOMPARE(got.join(','), accounts);
}

// Catches a copy that runs without telling its passes, groups and categories, and a copy failing half way
// that keeps what its first steps wrote.
void tst_BsnImp::copyShowsItsPassesAndFailsWhole() {
    addCopier({10});
    TBsnImp w;
    w.setTarget(51, "Приемник");
    w.setSource(50, "Источник");
    for (const char* box : {"cbAcc", "cbAccGrp", "cbWare"})
        test::child<QCheckBox>(w, box)->setChecked(true);
    QStringList passes;
    QTimer watch;
    // An interval of 0 fires whenever events are processed, so the pass texts are seen only if the
    // copy lets events run while it works. A text is noted when it differs from the last one,
    // which drops repeated readings of the same pass.
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, this, [&passes] {
        if (PrgForm()) {
            const QString text = ravel::test::child<QLabel>(PrgForm(), "Label1")->text();
            if (passes.isEmpty() || passes.last() != text)
                passes << text;
        }
    });
    // The ware fails: nothing of the copy stays, the accounts written before it neither.
    m_server->exec("CREATE TRIGGER tr_fail BEFORE INSERT ON PL_Goods WHEN NEW.id_business = 51 "
                   "BEGIN SELECT RAISE(ABORT, 'сбой записи'); END;");
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    watch.start();
    test::child<QPushButton>(w, "RxSpeedButton2")->click();
    watch.stop();
    // One account group and one account outside groups in the seed make the two account passes.
    // The parent category comes before its child, and the ware that fails lies in the last
    // category named.
    QCOMPARE(passes,
             (QStringList{"Импорт счетов группа 1 из 2", "Импорт счетов группа 2 из 2",
                          "Импорт единиц измерения", "Получение списка категорий товаров...",
                          "Импорт каталога товаров \"Продукты\"", "Импорт каталога товаров \"Молочные\""}));
    QVERIFY(!PrgForm());
    QCOMPARE(boxes.log().size(), 1);
    QVERIFY2(boxes.log().first().text.contains("сбой записи"), qPrintable(boxes.log().first().text));
    // RAISE(ABORT) undoes only the failing INSERT; rows of earlier statements go only when the
    // whole transaction is rolled back. Zero accounts and zero categories show that this happened.
    QCOMPARE(targetAccounts(), 0ll);
    QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM PL_ctg_Goods WHERE id_business = 51").toInt(), 0ll);
    QVERIFY(w.isEnabled());

    m_server->exec("DROP TRIGGER tr_fail");
    passes.clear();
    boxes.clear();
    boxes.answer(MessageButton::Ok);
    test::child<QPushButton>(w, "RxSpeedButton2")->click();
    QVERIFY2(boxes.log().first().text.startsWith(T::TxtDone), qPrintable(boxes.log().first().text));
    QCOMPARE(targetAccounts(), 2ll);
    // The query climbs from the copied ware to its category and on to that category's base, so
    // 'Продукты' comes back only if the copy kept both links.
    QCOMPARE(
        m_server
            ->scalar("SELECT p.Name FROM PL_Goods g JOIN PL_ctg_Goods c ON c.id_Ctg_Goods = g.id_Ctg_Goods "
                     "JOIN PL_ctg_Goods p ON p.id_Ctg_Goods = c.id_BaseCtg_Goods WHERE g.id_business = 51")
            .toString(),
        QStringLiteral("Продукты"));
}

// Catches a target list that offers businesses the user has no part in.
void tst_BsnImp::targetChooserOffersTheUsersBusinessesOnly() {
    addCopier({10});
    TBsnImp w;
    QStringList offered;
    ModalScript dialogs;
    dialogs.add([&offered](QDialog& d) {
        auto* chooser = qobject_cast<TBsnSelector*>(&d);
        QVERIFY(chooser);
        ClientDataSet& ds = chooser->businesses();
        for (ds.first(); !ds.eof(); ds.next())
            offered << ds.fieldByName("Name")->value().toString();
        // The walk above leaves the dataset at its end, so it goes back to the first row before
        // looking for 51; the eof test ends the search if 51 is not offered.
        ds.first();
        while (!ds.eof() && chooser->currentId().toInt() != 51)
            ds.next();
        d.accept();
    });
    test::child<QToolButton>(w, "Button1")->click();
    // Nothing pending means the button did open the chooser; otherwise the checks inside the
    // script would not have run.
    QCOMPARE(dialogs.pending(), 0);
    // Sorted, because the order of the list is not what this case checks. 'Чужой' must be missing.
    offered.sort();
    QCOMPARE(offered, QStringList({"Источник", "Приемник"}));
    QCOMPARE(test::child<QLineEdit>(w, "edName")->text(), QString("Приемник"));
    QVERIFY(test::child<QWidget>(w, "pnlSource")->isEnabled());
}

// Catches a window that closes without asking, or stays when the user said yes.
void tst_BsnImp::closingAsks() {
    TBsnImp w;
    w.show();
    MessageScript boxes;
    boxes.answer(MessageButton::No);
    test::child<QPushButton>(w, "btnCancel")->click();
    QVERIFY(w.isVisible());
    QCOMPARE(boxes.texts(), QStringList{T::TxtAskClose});
    // No is the default, so pressing Enter at once keeps the window open.
    QCOMPARE(boxes.log().first().defaultButton, MessageButton::No);
    boxes.answer(MessageButton::Yes);
    test::child<QPushButton>(w, "btnCancel")->click();
    QVERIFY(!w.isVisible());
}

RAVEL_TEST_MAIN(tst_BsnImp)

} // namespace tst_bsnimp

#include "tst_bsnimp.moc"
