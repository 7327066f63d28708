/*
 * Drives the operating-day dialog through its child widgets and checks each step twice: on screen,
 * by label, date and enabled controls, and in the server's DD_Day rows. Every test gets its own
 * server and TDM from init(), then logs in itself, because the user matters in some tests and one
 * adds rows first. Choosing a business in the selector makes the dialog show its state, so that
 * step comes before any button is clicked. In these rows State 1 is the open day and State 2 a
 * closed one.
 */
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/input/TfBsnSelector.h"
#include "operations/TOperDay.h"
#include "operations/model/OperDayTexts.h"
#include "platform/ui/DialogService.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace tst_opday {

using namespace ravel;
namespace T = OperDayTexts;

// The operating-day dialog over the stand-in server, driven through its widgets.
class tst_OpDay : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void dialogOpensRefusesClosesAndCancels();
    void noBusinessChosenOffersNothing_data();
    void noBusinessChosenOffersNothing();
    void yearEndOffersTheNextDayAndRefusesEarlierOnes();
    void openingRunsTheAccrualForItsHolderOnly_data();
    void openingRunsTheAccrualForItsHolderOnly();

private:
    void login(const QString& user) { QVERIFY(test::logIn(*m_dm, *m_server, user, user)); }
    // Packs the enabled flags into four digits in the order date field, open, close, cancel, each
    // bool printing as 1 or 0. With no day open the result is "1100", with an open day "0011", and
    // without a usable business "0000". One comparison thus catches a control left on as well as
    // one left off.
    QString buttons(const TOperDay& d) const {
        return QString("%1%2%3%4")
            .arg(test::child<QDateEdit>(&d, "DateEdit1")->isEnabled())
            .arg(test::child<QPushButton>(&d, "btnOpenDay")->isEnabled())
            .arg(test::child<QPushButton>(&d, "btnCloseDay")->isEnabled())
            .arg(test::child<QPushButton>(&d, "btnCNC")->isEnabled());
    }
    // The condition goes into the SQL as written, so the count spans every business unless the
    // text names one.
    qint64 days(const QString& where) {
        return m_server->scalar("SELECT COUNT(*) FROM DD_Day WHERE " + where).toInt();
    }

    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<TDM> m_dm;
};

// A fresh server for each test lets the row counts be exact: no day opened or closed by an earlier
// test remains.
void tst_OpDay::init() {
    m_server = std::make_unique<test::TestServer>();
    test::seedCatalogs(*m_server);
    m_dm = std::make_unique<TDM>();
}

void tst_OpDay::cleanup() {
    // The opener lives outside the test object and may still hold a lambda that refers to a local
    // list of the finished test, so it is cleared first. The TDM goes before the server it was
    // logged in to.
    Openers::get().ShowAPNOper.reset();
    m_dm.reset();
    m_server.reset();
}

// Catches a state shown from the wrong answer, buttons left on after a transition, a refused opening that
// changes the dialog or says something, and a confirmation answered No that still reaches the server.
void tst_OpDay::dialogOpensRefusesClosesAndCancels() {
    login("admin");
    const QDate today = QDate::currentDate();
    const QString todayText = today.toString("dd.MM.yyyy");
    TOperDay d;
    test::child<TfBsnSelector>(&d, "fBsnSelector1")->SetID_Bsn(Value(1));
    // With no closed day on record the label carries no date and the field offers today.
    QCOMPARE(test::child<QLabel>(&d, "Label1")->text(), T::TxtDayClosed);
    QCOMPARE(test::child<QDateEdit>(&d, "DateEdit1")->date(), today);
    QCOMPARE(buttons(d), QString("1100"));

    test::child<QPushButton>(&d, "btnOpenDay")->click();
    QCOMPARE(test::child<QLabel>(&d, "Label1")->text(), T::TxtDayOpen + todayText);
    QCOMPARE(buttons(d), QString("0011"));
    QCOMPARE(days("State = 1 AND id_business = 1"), 1ll);

    MessageScript script;
    script.answer(MessageButton::Yes);
    test::child<QPushButton>(&d, "btnCloseDay")->click();
    QCOMPARE(script.texts(), QStringList{T::TxtAskClose});
    QCOMPARE(script.log().first().caption, T::CapConfirmClose);
    QCOMPARE(test::child<QLabel>(&d, "Label1")->text(), T::TxtDayClosed + T::TxtLastClosed + todayText);
    // Closing moves the offer on by one day, so today closed gives tomorrow in the field.
    QCOMPARE(test::child<QDateEdit>(&d, "DateEdit1")->date(), today.addDays(1));
    QCOMPARE(buttons(d), QString("1100"));

    // The closed day itself passes the field; the server refuses it and the dialog stays as it was.
    test::child<QDateEdit>(&d, "DateEdit1")->setDate(today);
    QCOMPARE(test::child<QDateEdit>(&d, "DateEdit1")->date(), today);
    test::child<QPushButton>(&d, "btnOpenDay")->click();
    QCOMPARE(test::child<QLabel>(&d, "Label1")->text(), T::TxtDayClosed + T::TxtLastClosed + todayText);
    QCOMPARE(buttons(d), QString("1100"));
    QCOMPARE(days("State = 1"), 0ll);
    // The log still holds only the closing question, which shows that the refusal raised no
    // message box.
    QCOMPARE(script.log().size(), 1);

    test::child<QDateEdit>(&d, "DateEdit1")->setDate(today.addDays(1));
    test::child<QPushButton>(&d, "btnOpenDay")->click();
    QCOMPARE(test::child<QLabel>(&d, "Label1")->text(),
             T::TxtDayOpen + today.addDays(1).toString("dd.MM.yyyy"));
    script.answer(MessageButton::No);
    test::child<QPushButton>(&d, "btnCNC")->click();
    QCOMPARE(script.texts().last(), T::TxtAskCancel);
    // Answering No must leave the open row in place; the same click answered Yes then removes it.
    QCOMPARE(days("State = 1"), 1ll);
    script.answer(MessageButton::Yes);
    test::child<QPushButton>(&d, "btnCNC")->click();
    QCOMPARE(days("State = 1"), 0ll);
    // Cancelling deletes only tomorrow's open row. Today's closed row stays, so the label names
    // today as the last closed day again.
    QCOMPARE(days("State = 2"), 1ll);
    QCOMPARE(test::child<QLabel>(&d, "Label1")->text(), T::TxtDayClosed + T::TxtLastClosed + todayText);
    QCOMPARE(buttons(d), QString("1100"));
}

void tst_OpDay::noBusinessChosenOffersNothing_data() {
    QTest::addColumn<Value>("business");
    QTest::newRow("none") << Value();
    QTest::newRow("-1") << Value(-1);
    // This id is neither null nor negative, so only the server's answer can tell that there is no
    // such business.
    QTest::newRow("one the server does not know") << Value(999);
}

// Catches buttons left enabled (and so a call sent) with no business chosen.
void tst_OpDay::noBusinessChosenOffersNothing() {
    QFETCH(Value, business);
    login("admin");
    TOperDay d;
    test::child<TfBsnSelector>(&d, "fBsnSelector1")->SetID_Bsn(business);
    // An explicit refresh means the result does not depend on the selector reporting a change for
    // these values.
    d.RefreshState();
    QCOMPARE(test::child<QLabel>(&d, "Label1")->text(), T::TxtChooseBusiness);
    QCOMPARE(buttons(d), QString("0000"));
}

// Catches a year end counted wrong and a field that takes a day before the last closed one.
void tst_OpDay::yearEndOffersTheNextDayAndRefusesEarlierOnes() {
    // The closed day is stored before the dialog exists, so the dialog meets it as existing state
    // when the business is chosen.
    m_server->execute("INSERT INTO DD_Day (id_business, DayDate, State) VALUES (1, ?, 2)",
                      {DateTime::fromDate(2029, 12, 31).ms});
    login("admin");
    TOperDay d;
    test::child<TfBsnSelector>(&d, "fBsnSelector1")->SetID_Bsn(Value(1));
    QCOMPARE(test::child<QLabel>(&d, "Label1")->text(), T::TxtDayClosed + T::TxtLastClosed + "31.12.2029");
    QCOMPARE(test::child<QDateEdit>(&d, "DateEdit1")->date(), QDate(2030, 1, 1));
    test::child<QDateEdit>(&d, "DateEdit1")->setDate(QDate(2029, 12, 30));
    // The field's lower limit is the last closed day itself: 30 December is pulled up to the 31st,
    // not rejected. The model's accepts() draws the same line, leaving the refusal of the 31st to
    // the server.
    QCOMPARE(test::child<QDateEdit>(&d, "DateEdit1")->date(), QDate(2029, 12, 31));
    QVERIFY(!d.model().accepts(QDate(2029, 12, 30)));
    QVERIFY(d.model().accepts(QDate(2029, 12, 31)));
    // The field was left on the closed 31st, so it has to be moved to 1 January before the opening
    // can succeed.
    test::child<QDateEdit>(&d, "DateEdit1")->setDate(QDate(2030, 1, 1));
    test::child<QPushButton>(&d, "btnOpenDay")->click();
    QCOMPARE(test::child<QLabel>(&d, "Label1")->text(), T::TxtDayOpen + "01.01.2030");
}

void tst_OpDay::openingRunsTheAccrualForItsHolderOnly_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("runs");
    QTest::newRow("holder of the accrual right") << "admin" << true;
    QTest::newRow("user without it") << "user" << false;
}

// Catches an accrual run for a user who may not post accruals, or none after a successful opening.
void tst_OpDay::openingRunsTheAccrualForItsHolderOnly() {
    QFETCH(QString, user);
    QFETCH(bool, runs);
    login(user);
    QList<qint64> runFor;
    // A recorder replaces the real accrual window and must be set before the click that opens the
    // day. It notes the business of each call, so a second run would show up as well as a missing
    // one.
    Openers::get().ShowAPNOper.set([&runFor](QWidget*, int mode, qint64 business) {
        QCOMPARE(mode, -1);
        runFor << business;
    });
    TOperDay d;
    test::child<TfBsnSelector>(&d, "fBsnSelector1")->SetID_Bsn(Value(1));
    test::child<QPushButton>(&d, "btnOpenDay")->click();
    // The day opens for both users; the right decides only whether the accrual follows, giving {1}
    // for the holder and an empty list for the other.
    QCOMPARE(days("State = 1 AND id_business = 1"), 1ll);
    QCOMPARE(runFor, runs ? QList<qint64>{1} : QList<qint64>{});
}

RAVEL_TEST_MAIN(tst_OpDay)

} // namespace tst_opday

#include "tst_opday.moc"
