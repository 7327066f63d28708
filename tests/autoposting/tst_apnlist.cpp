/*
 * Drives the list of accrual groups and their lines through its actions, and checks the refusals
 * its dialogs give and the rows that reach APN_Obj and APN_AccList. Each test has its own client
 * case: init logs in and registers a picker that answers for the account selector, and cleanup
 * clears the registry before the case goes. Dialog handlers are queued before the action is
 * triggered, as the action returns only when its dialog closes. A handler calls accept()
 * repeatedly, and each refused attempt leaves the dialog open for the next correction.
 */
#include "autoposting/accruals/TfAPNList.h"
#include "autoposting/model/ApTexts.h"
#include "common/AccrualAnswer.h"
#include "core/Openers.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/editors/NumberField.h"
#include "tests/support/ClientCase.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace tst_apnlist {

using namespace ravel;
using ravel::test::child;

// The accrual groups and lines offscreen against the server, as the plain user who keeps them (right 10) in
// the trade business.
constexpr qint64 Trade = 1;
// The currency's id, both as the data of the currency box's items and as stored in Id_Currency.
constexpr int Rouble = 1;

class tst_ApnList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void groupsAreCheckedSavedAndDeleted();
    void aBusinessWithoutGroupsLeavesTheLinesClosed();
    void filterUpperCasesWhatIsTyped();
    void linesSendOnlyTheirKindsValues();
    void aSumThatIsNoNumberIsNeverSent();
    void runsAskedForWithoutTheRightAreRefusedInWords();

private:
    TfAPNList* openList(qint64 business);
    qint64 count(const QString& sql) const { return m_case->server->scalar(sql).toInt(); }

    std::unique_ptr<test::ClientCase> m_case;
    // The account the scripted picker returns; the tests look for the same id in the saved line.
    qint64 m_account = 0;
};

// Runs before each test. cleanup deletes no rows, so the tests rely on a new case starting without
// accrual groups.
void tst_ApnList::init() {
    m_case = std::make_unique<test::ClientCase>();
    QVERIFY(m_case->logIn(QStringLiteral("user")));
    m_account = m_case->server->scalar("SELECT MIN(id_Acc) FROM Acc_Acc WHERE id_business = 1").toInt();
    // The account selector answers with the trade business's first account.
    Openers::get()
        .picker(MainPicker::SelectUnivObject)
        .set([this](QWidget*, int, const Value&, int& id, QString& name) {
            id = static_cast<int>(m_account);
            name = QStringLiteral("Касса");
            return true;
        });
}

// The registered picker holds a pointer to this object and reads the account from it, so it is
// taken out of the global registry after each test.
void tst_ApnList::cleanup() {
    Openers::get().clear();
    m_case.reset();
}

// The host owns the list. A business must be set after construction, because until then the list
// has none and its commands stay off.
TfAPNList* tst_ApnList::openList(qint64 business) {
    auto* list = new TfAPNList(m_case->host.get());
    list->SetBusiness(business);
    return list;
}

void tst_ApnList::groupsAreCheckedSavedAndDeleted() {
    TfAPNList* list = openList(Trade);
    {
        ModalScript modal;
        modal.add([](QDialog& d) {
            MessageScript box;
            // Two answers for two refusals: the first OK has no name, the second has a name but no
            // day.
            box.answer(MessageButton::Ok).answer(MessageButton::Ok);
            d.accept();
            // The blanks around the name are there to be trimmed; the saved value is compared
            // without them further down.
            child<QLineEdit>(d, "edName")->setText(QStringLiteral("  Вклад  "));
            d.accept();
            QCOMPARE(box.texts(), (QStringList{aptext::NoName, aptext::NoDay}));
            QCOMPARE(box.log().first().caption, aptext::CapNotAllEntered);
            // The field takes a day of the month: a letter is refused as typed, naming the field; 45 and a
            // 0 are refused at OK.
            auto* day = child<QLineEdit>(d, "edDayNum");
            day->setFocus();
            // Typed key by key so that the field's own check runs on each: "x" is dropped and the
            // digits around it stay, leaving 45.
            QTest::keyClicks(day, QStringLiteral("4x5"));
            QCOMPARE(day->text(), QStringLiteral("45"));
            QCOMPARE(NumberField::note(day)->text(),
                     QStringLiteral("В поле «Число, когда начислять» допускается только целое число"));
            // Both values are whole numbers and pass the typing check, so only the range check at
            // OK can refuse them, with the same message for 45 and for 0.
            MessageScript outOfMonth;
            outOfMonth.answer(MessageButton::Ok).answer(MessageButton::Ok);
            d.accept();
            day->clear();
            QTest::keyClicks(day, QStringLiteral("0"));
            d.accept();
            QCOMPARE(outOfMonth.texts(),
                     (QStringList{accrualanswer::DayOutOfRange, accrualanswer::DayOutOfRange}));
            // The highest day accepted. With 45 and 0 refused above, this closes the dialog.
            day->setText(QStringLiteral("31"));
            d.accept();
        });
        list->actions().aAdd->trigger();
        // Shows that the handler was used; had no dialog opened, the checks inside it would have
        // been skipped unnoticed.
        QCOMPARE(modal.pending(), 0);
    }
    // The new group is the current row after saving, so its fields can be read without searching.
    QCOMPARE(list->rows().fieldByName(QStringLiteral("NAme"))->value().toString(), QStringLiteral("Вклад"));
    QCOMPARE(list->rows().fieldByName(QStringLiteral("DayNum"))->value().toInt(), 31);
    // A current group is enough to add a line or to run the accrual, even while the group has no
    // lines.
    QVERIFY(list->lineActions().aAddItem->isEnabled());
    QVERIFY(list->lineActions().aDoIt->isEnabled());
    {
        ModalScript modal;
        modal.add([](QDialog& d) {
            // The editor opens with the stored, trimmed name. Only the day is changed, so OK must
            // accept the rest as it was loaded.
            QCOMPARE(child<QLineEdit>(d, "edName")->text(), QStringLiteral("Вклад"));
            child<QLineEdit>(d, "edDayNum")->setText(QStringLiteral("15"));
            d.accept();
        });
        list->actions().aEdit->trigger();
    }
    // Reads the day itself, not a number of rows: the table holds this one group.
    QCOMPARE(count("SELECT DayNum FROM APN_Obj"), qint64(15));
    {
        MessageScript box;
        box.answer(MessageButton::Yes);
        list->actions().aDel->trigger();
        QCOMPARE(box.texts(), (QStringList{aptext::ApnAskDeleteGroup}));
    }
    QVERIFY(list->listEmpty());
    QCOMPARE(count("SELECT COUNT(*) FROM APN_Obj"), qint64(0));
}

void tst_ApnList::aBusinessWithoutGroupsLeavesTheLinesClosed() {
    {
        // With no business chosen the run over every group has nowhere to accrue.
        TfAPNList none(m_case->host.get());
        QVERIFY(!none.lineActions().aDoAll->isEnabled());
    }
    TfAPNList* list = openList(Trade);
    QVERIFY(list->actions().aAdd->isEnabled());
    QVERIFY(list->lineActions().aDoAll->isEnabled());
    // Without a current group the lines are not opened at all, which is different from being open
    // and empty.
    QVERIFY(!list->lines().active());
    const auto& a = list->lineActions();
    // These commands need a current group or line. The object name in the message tells which one
    // failed, since they share one check.
    for (QAction* action :
         {a.aDoIt, a.aAddItem, a.aEditItem, a.aDelItem, list->actions().aEdit, list->actions().aDel})
        QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));
    // A business of -1 means none: adding a group and running them all go off again after having
    // been on.
    list->SetBusiness(-1);
    QVERIFY(!list->actions().aAdd->isEnabled());
    QVERIFY(!list->lineActions().aDoAll->isEnabled());
}

void tst_ApnList::filterUpperCasesWhatIsTyped() {
    // Two names hold the same word in different case and the third does not, so two of the three
    // rows must remain.
    m_case->server->execute("INSERT INTO APN_Obj (id_business, NAme, DayNum, Disabled) VALUES "
                            "(1, 'Проценты банка', 1, 0), (1, 'Аренда', 5, 0), (1, 'ПРОЦЕНТЫ займа', 10, 0)");
    TfAPNList* list = openList(Trade);
    auto* filter = child<QLineEdit>(*list, "FilterEdit");
    // Key presses rather than setText, because the upper-casing belongs to typing. The letter is
    // carried as the event's text, so no key code or focus is needed.
    for (const QChar c : QStringLiteral("проц")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(filter, &press);
    }
    QCOMPARE(filter->text(), QStringLiteral("ПРОЦ"));
    QCOMPARE(list->rows().recordCount(), 2);
}

// A fixed sum goes with its currency and no percentage; switched to a percentage, the sum and currency go
// as Null.
void tst_ApnList::linesSendOnlyTheirKindsValues() {
    m_case->server->execute("INSERT INTO APN_Obj (id_APN_Obj, id_business, NAme, DayNum, Disabled) "
                            "VALUES (1, 1, 'Вклад', 1, 0)");
    TfAPNList* list = openList(Trade);
    {
        ModalScript modal;
        modal.add([](QDialog& d) {
            QCOMPARE(child<QComboBox>(d, "cbGroup")->currentText(), QStringLiteral("Вклад"));
            MessageScript box;
            box.answer(MessageButton::Ok).answer(MessageButton::Ok).answer(MessageButton::Ok);
            // The three OKs walk through the checks in order: no account, then an account but no
            // sum, then a sum of 100 but no currency. Each message appears only once the one
            // before it is settled.
            d.accept();
            // The button asks the picker registered in init, which answers at once with the test's
            // account and opens no window.
            child<QToolButton>(d, "btnAcc")->click();
            d.accept();
            child<QLineEdit>(d, "edSumm")->setText(QStringLiteral("100"));
            d.accept();
            QCOMPARE(box.texts(), (QStringList{aptext::NoAccount, aptext::NoSum, aptext::NoCurrency}));
            auto* cur = child<QComboBox>(d, "cbCurrency");
            cur->setCurrentIndex(cur->findData(Rouble));
            d.accept();
        });
        list->lineActions().aAddItem->trigger();
        QCOMPARE(modal.pending(), 0);
    }
    QCOMPARE(list->lines().recordCount(), 1);
    // ASumm_m4 keeps the sum in ten-thousandths, so 100 is stored as 100 × 10000 = 1000000.
    QCOMPARE(
        count(
            "SELECT COUNT(*) FROM APN_AccList WHERE ASumm_m4 = 1000000 AND Id_Currency = 1 AND APrc IS NULL "
            "AND id_Acc = " +
            QString::number(m_account)),
        qint64(1));
    {
        ModalScript modal;
        modal.add([](QDialog& d) {
            QVERIFY(!child<QLineEdit>(d, "edPrc")->isEnabled());
            // The second kind is the percentage. Switching closes the sum field and opens the
            // percentage field, which is still empty, so the first OK is refused.
            child<QComboBox>(d, "cbKind")->setCurrentIndex(1);
            QVERIFY(!child<QLineEdit>(d, "edSumm")->isEnabled());
            MessageScript box;
            box.answer(MessageButton::Ok);
            d.accept();
            QCOMPARE(box.texts(), (QStringList{aptext::NoPercent}));
            // The comma is the decimal separator the user types; the server must receive 12.5.
            child<QLineEdit>(d, "edPrc")->setText(QStringLiteral("12,5"));
            d.accept();
        });
        list->lineActions().aEditItem->trigger();
    }
    // The same row held 1000000 and currency 1 before this edit, so the Nulls show that the old
    // values were cleared and not just left out of the save.
    QCOMPARE(count("SELECT COUNT(*) FROM APN_AccList WHERE ASumm_m4 IS NULL AND Id_Currency IS NULL "
                   "AND APrc = 12.5"),
             qint64(1));
    {
        ModalScript modal;
        // A copy opens the line dialog already filled in, so it can be confirmed as it stands and
        // gives a second line.
        modal.accept();
        list->lineActions().aCopyItem->trigger();
    }
    QCOMPARE(list->lines().recordCount(), 2);
    {
        MessageScript box;
        box.answer(MessageButton::Yes);
        list->lineActions().aDelItem->trigger();
        QCOMPARE(box.texts(), (QStringList{aptext::ApnAskDeleteLine}));
    }
    QCOMPARE(list->lines().recordCount(), 1);
}

// Would catch a line's sum typed "1q00" saved as none, which the server refused in words about the account
// and the currency: the letter is refused as typed, and a sum half typed is named before anything is sent.
void tst_ApnList::aSumThatIsNoNumberIsNeverSent() {
    m_case->server->execute("INSERT INTO APN_Obj (id_APN_Obj, id_business, NAme, DayNum, Disabled) "
                            "VALUES (1, 1, 'Вклад', 1, 0)");
    // Taken before the dialog so that the last check compares with what was there, whatever number
    // of lines that is.
    const qint64 lines = count("SELECT COUNT(*) FROM APN_AccList");
    TfAPNList* list = openList(Trade);
    ModalScript modal;
    modal.add([](QDialog& d) {
        child<QToolButton>(d, "btnAcc")->click();
        auto* cur = child<QComboBox>(d, "cbCurrency");
        cur->setCurrentIndex(cur->findData(Rouble));
        auto* sum = child<QLineEdit>(d, "edSumm");
        // Shown here because a hidden window cannot hold the focus that typing needs, and because
        // its visibility is checked after the refusal.
        d.show();
        sum->setFocus();
        QTest::keyClicks(sum, QStringLiteral("1q00"));
        QCOMPARE(sum->text(), QStringLiteral("100"));
        QCOMPARE(NumberField::note(sum)->text(), QStringLiteral("В поле «Сумма» допускается только число"));
        // setText goes past the check made on typed keys, so this value reaches OK and must be
        // stopped there, before anything is sent.
        sum->setText(QStringLiteral("1 00"));
        MessageScript box;
        box.answer(MessageButton::Ok);
        d.accept();
        QCOMPARE(box.texts(), QStringList{QStringLiteral("Поле «Сумма»: \"1 00\" не является числом")});
        QVERIFY(d.isVisible());
        // The refused OK left the dialog open; cancelling it lets the triggered action return.
        d.reject();
    });
    list->lineActions().aAddItem->trigger();
    QCOMPARE(modal.pending(), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM APN_AccList"), lines);
}

// Would catch "Начислить" and "Начислить все" doing nothing and saying nothing for a user who keeps the
// groups but may not accrue (the run's own silence is for the main window's timer).
void tst_ApnList::runsAskedForWithoutTheRightAreRefusedInWords() {
    m_case->server->exec("INSERT INTO APN_Obj (id_business, NAme, DayNum) VALUES (1, 'Вклад', 1)");
    TfAPNList* list = openList(Trade);
    // The command is on even without the right to accrue: the refusal comes when it is run, so
    // that the user is told why.
    QVERIFY(list->lineActions().aDoIt->isEnabled());
    const QString refusal =
        QStringLiteral("У вас нет прав на операцию \"Начисление процентов\" в бизнесе ") +
        m_case->server->scalar("SELECT Name FROM Bsn_Business WHERE id_business = 1").toString();
    for (QAction* run : {list->lineActions().aDoIt, list->lineActions().aDoAll}) {
        // Nothing is queued, so a run window opening here would fail the test; only the refusal
        // box may appear.
        ModalScript none;
        MessageScript box;
        box.answer(MessageButton::Ok);
        run->trigger();
        QCOMPARE(box.texts(), QStringList{refusal});
        QCOMPARE(box.log().first().caption, QStringLiteral("Нет прав!!!"));
    }
    // Neither command may have recorded an accrual, even though the group itself exists.
    QCOMPARE(count("SELECT COUNT(*) FROM APN_Done"), qint64(0));
}

RAVEL_TEST_MAIN(tst_ApnList)

} // namespace tst_apnlist

#include "tst_apnlist.moc"
