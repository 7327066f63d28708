#include "core/model/RegKeyPath.h"
#include "core/settings/FormPlacement.h"
#include "operations/finance/MoneyEditorWindow.h"
#include "operations/finance/TOperCrnCh.h"
#include "operations/finance/TOperEmpty.h"
#include "operations/finance/TOperFin.h"
#include "operations/finance/TOperFin_FFF.h"
#include "operations/finance/TOperOffset.h"
#include "operations/finance/TfOperCrnCh.h"
#include "operations/finance/TfOperEmpty.h"
#include "operations/finance/TfOperFin.h"
#include "operations/finance/TfOperFin_FFF.h"
#include "operations/finance/TfOperOffset.h"
#include "operations/finance/model/FinTexts.h"
#include "operations/model/OperTexts.h"
#include "operations/uFormApi_Oper.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/SilentAbort.h"
#include "tests/operations/MoneyFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_relatedmoneyrights {

using namespace ravel;
namespace F = FinTexts;
using Fx = test::MoneyFixture;

// The money editors' read-only state and automatic visa by rights, and their stored window placement, as
// user/user of the trade business. Beside the demo operations (see MoneyFixture) the test adds 20, an
// offset with the buyer, and 21, a rate difference on the buyer's debt.

constexpr qint64 Offset = 20;
constexpr qint64 RateDifference = 21;

// The editor of the operation's kind, opened on it by the owner.
IOper* open(QWidget* owner, const QString& editor, qint64 id, bool autoViza = false, bool readOnly = false) {
    TOperParamz p;
    p.id_Oper = static_cast<int>(id);
    p.AutoViza = autoViza;
    p.ReadOnly = readOnly;
    if (editor == "finance")
        ShowOperFin(owner, p);
    else if (editor == "offset")
        ShowOperOffset(owner, p);
    else if (editor == "opening balance")
        ShowOperFin_FFF(owner, p);
    else if (editor == "rate difference")
        ShowOperCrnCh(owner, p);
    else
        ShowOperEmpty(owner, p);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<IOper*>(w);
            e && !w->testAttribute(Qt::WA_DeleteOnClose) && e->GetID_Oper() == id)
            return e;
    return nullptr;
}

QPushButton* okButton(IOper* e) {
    return test::child<QPushButton>(qobject_cast<MoneyEditorWindow*>(e), "btnOk");
}

QPlainTextEdit* commentOf(IOper* e) {
    return test::child<QPlainTextEdit>(qobject_cast<MoneyEditorWindow*>(e),
                                       qobject_cast<TOperEmpty*>(e) ? "memDescription" : "memComment");
}

class tst_RelatedMoneyRights : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { UserStore::setCurrentDirectory(m_store.path()); }
    void init();
    void cleanup() { m_fx.stop(); }
    void readOnlyWithoutTheKindsRightOrOnceVisaed_data();
    void readOnlyWithoutTheKindsRightOrOnceVisaed();
    void openedReadOnlySaysWhatItSaves_data();
    void openedReadOnlySaysWhatItSaves();
    void automaticVisaFollowsTheVisaRight_data();
    void automaticVisaFollowsTheVisaRight();
    void placementIsStoredAndRestored_data();
    void placementIsStoredAndRestored();

private:
    QTemporaryDir m_store;
    test::MoneyFixture m_fx;
};

void tst_RelatedMoneyRights::init() {
    m_fx.start(QStringLiteral("user"));
    const QString copy = QStringLiteral(
        "INSERT INTO op_Oper2 (id_Oper, id_business, OperVid, OperTypeIn, DateCreate, DateLocal, "
        "RealDataCreate, id_UserCreator, Id_CurrencyOper, PriceOper_m4, RateOper, RateMain, id_Repr, "
        "id_ContrAgent, Koeff, OpComment) SELECT ?, id_business, ?, OperTypeIn, DateCreate, DateLocal, "
        "RealDataCreate, id_UserCreator, Id_CurrencyOper, PriceOper_m4, RateOper, RateMain, id_Repr, "
        "id_ContrAgent, 0, ? FROM op_Oper2 WHERE id_Oper = 6");
    m_fx.server->execute(copy, {Offset, 4, QStringLiteral("Зачет")});
    m_fx.server->execute(copy, {RateDifference, -1, QStringLiteral("Переоценка долга")});
}

void tst_RelatedMoneyRights::readOnlyWithoutTheKindsRightOrOnceVisaed_data() {
    QTest::addColumn<QString>("editor");
    QTest::addColumn<qint64>("oper");
    QTest::addColumn<int>("revoked"); // the kind's right taken from the user's group; 0: none
    QTest::addColumn<bool>("visaed");
    const struct {
        const char* editor;
        qint64 oper;
        int right;
    } kinds[] = {
        {"finance", 4, 2},
        {"offset", Offset, 4},
        {"opening balance", 1, 11},
        {"rate difference", RateDifference, 1},
        {"empty", 9, 1},
    };
    for (const auto& k : kinds) {
        QTest::addRow("%s without right %d", k.editor, k.right) << k.editor << k.oper << k.right << false;
        QTest::addRow("%s visaed", k.editor) << k.editor << k.oper << 0 << true;
    }
}

// Catches an editor that lets a user change what the server will refuse to store: an operation of a kind
// the user may not write, or one already visaed. Its OK stays disabled, its caption says so, and closing it
// after a change neither asks to save nor stores anything.
void tst_RelatedMoneyRights::readOnlyWithoutTheKindsRightOrOnceVisaed() {
    QFETCH(QString, editor);
    QFETCH(qint64, oper);
    QFETCH(int, revoked);
    QFETCH(bool, visaed);
    if (revoked)
        m_fx.server->execute("DELETE FROM Usr_GroupRight WHERE id_Group = 2 AND id_Func = ?", {revoked});
    if (visaed)
        m_fx.server->execute(
            "UPDATE op_Oper2 SET CheckDate = DateCreate, id_UserChecker = 1 WHERE id_Oper = ?", {oper});
    const QString before = m_fx.column("OpComment", oper);
    IOper* e = open(m_fx.owner.get(), editor, oper);
    QVERIFY(e);
    QVERIFY2(e->windowTitle().endsWith(OperTexts::CapReadOnly), qPrintable(e->windowTitle()));
    QVERIFY(!okButton(e)->isEnabled());
    commentOf(e)->setPlainText(QStringLiteral("Чужая правка"));
    MessageScript boxes;
    e->close();
    Fx::settle();
    QCOMPARE(boxes.log().size(), 0);
    QCOMPARE(m_fx.column("OpComment", oper), before);
}

void tst_RelatedMoneyRights::openedReadOnlySaysWhatItSaves_data() {
    QTest::addColumn<QString>("editor");
    QTest::addColumn<qint64>("oper");
    QTest::addColumn<QString>("ending");
    QTest::newRow("finance") << "finance" << qint64(4) << OperTexts::CapObjectsLocked;
    QTest::newRow("offset") << "offset" << Offset << OperTexts::CapObjectsLocked;
    QTest::newRow("opening balance") << "opening balance" << qint64(1) << OperTexts::CapObjectsLocked;
    QTest::newRow("empty") << "empty" << qint64(9) << QString();
}

// Catches a window opened read-only (as a card opens its operations) that says "только чтение" while its
// OK still stores the comment: the caption says what it still saves, and OK saves it.
void tst_RelatedMoneyRights::openedReadOnlySaysWhatItSaves() {
    QFETCH(QString, editor);
    QFETCH(qint64, oper);
    QFETCH(QString, ending);
    IOper* e = open(m_fx.owner.get(), editor, oper, false, true);
    QVERIFY(e);
    QVERIFY2(!e->windowTitle().contains(OperTexts::CapReadOnly), qPrintable(e->windowTitle()));
    if (!ending.isEmpty())
        QVERIFY2(e->windowTitle().endsWith(ending), qPrintable(e->windowTitle()));
    QVERIFY(okButton(e)->isEnabled());
    commentOf(e)->setPlainText(QStringLiteral("Пояснение к операции"));
    MessageScript boxes;
    // The changes are confirmed; a visa question, where one comes, is declined.
    boxes.answer(MessageButton::Yes).answer(MessageButton::No);
    okButton(e)->click();
    Fx::settle();
    QVERIFY(!boxes.log().isEmpty());
    QVERIFY2(boxes.log().first().text.startsWith(QStringLiteral("Были изменены следующие данные")),
             qPrintable(boxes.log().first().text));
    QCOMPARE(m_fx.column("OpComment", oper), QStringLiteral("Пояснение к операции"));
}

void tst_RelatedMoneyRights::automaticVisaFollowsTheVisaRight_data() {
    QTest::addColumn<QString>("editor");
    QTest::addColumn<qint64>("oper");
    QTest::addColumn<int>("revoked");
    QTest::addColumn<bool>("visaed");
    const struct {
        const char* editor;
        qint64 oper;
        int visaRight;
    } kinds[] = {{"opening balance", 1, 23}, {"empty", 9, 5}, {"rate difference", RateDifference, 1}};
    for (const auto& k : kinds) {
        QTest::addRow("%s with right %d", k.editor, k.visaRight) << k.editor << k.oper << 0 << true;
        QTest::addRow("%s without right %d", k.editor, k.visaRight)
            << k.editor << k.oper << k.visaRight << false;
    }
}

// Catches the automatic visa of the kinds that visa without a check (opening balance, empty operation,
// rate difference) skipping the visa right, or refusing a user who holds it. The visa is read back from the
// server, and the owner hears of it only when it happened.
void tst_RelatedMoneyRights::automaticVisaFollowsTheVisaRight() {
    QFETCH(QString, editor);
    QFETCH(qint64, oper);
    QFETCH(int, revoked);
    QFETCH(bool, visaed);
    if (revoked)
        m_fx.server->execute("DELETE FROM Usr_GroupRight WHERE id_Group = 2 AND id_Func = ?", {revoked});
    MessageScript boxes;
    if (visaed) {
        open(m_fx.owner.get(), editor, oper, true);
    } else {
        boxes.answer(MessageButton::Ok);
        QVERIFY_THROWS_EXCEPTION(SilentAbort, open(m_fx.owner.get(), editor, oper, true));
        QCOMPARE(boxes.log().size(), 1);
        // The operation is named by its number and date when its editor has its header.
        const QString text = boxes.log().first().text;
        QVERIFY2(text == OperTexts::TxtCannotVisa ||
                     (text.startsWith(OperTexts::TxtCannotVisa + QStringLiteral(" № ")) &&
                      text.endsWith(QStringLiteral("Нет прав на визирование операции"))),
                 qPrintable(text));
    }
    Fx::settle();
    QCOMPARE(!m_fx.server->scalar("SELECT CheckDate FROM op_Oper2 WHERE id_Oper = ?", {oper}).isNull(),
             visaed);
    QCOMPARE(m_fx.owner->messages().contains(WM_USER + 13), visaed);
    QCOMPARE(boxes.pending(), 0);
}

void tst_RelatedMoneyRights::placementIsStoredAndRestored_data() {
    QTest::addColumn<QString>("editor");
    QTest::addColumn<qint64>("oper");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("commentKey"); // where the comment's height is kept; empty: not kept
    QTest::newRow("finance") << "finance" << qint64(4) << "\\qz267TOperFin"
                             << "\\TfOperFinTOperFin";
    QTest::newRow("offset") << "offset" << Offset << "\\qz267TOperOffset"
                            << "\\TfOperOffsetTOperOffset";
    QTest::newRow("opening balance") << "opening balance" << qint64(1) << "\\qTOperFin_FFF" << QString();
    QTest::newRow("rate difference") << "rate difference" << RateDifference << "\\TOperCrnCh" << QString();
}

// Catches a window that forgets where the user left it, or keeps it under another window's key.
void tst_RelatedMoneyRights::placementIsStoredAndRestored() {
    QFETCH(QString, editor);
    QFETCH(qint64, oper);
    QFETCH(QString, key);
    QFETCH(QString, commentKey);
    IOper* e = open(m_fx.owner.get(), editor, oper);
    QVERIFY(e);
    QVERIFY(QTest::qWaitForWindowExposed(e));
    const QRect placed(120, 90, 760, 540);
    e->setGeometry(placed);
    const QSize size = e->size();
    auto* split = qobject_cast<QSplitter*>(commentOf(e)->parentWidget()->parentWidget());
    const int commentHeight = split ? split->sizes().value(0) : -1;
    {
        MessageScript boxes;
        e->close();
        Fx::settle();
    }
    RegistryKey stored;
    QVERIFY(stored.openKey(RegKeyPath() + key, false));
    QCOMPARE(stored.readInteger(QStringLiteral("Width")), qint64(size.width()));
    QCOMPARE(stored.readInteger(QStringLiteral("Height")), qint64(size.height()));
    if (!commentKey.isEmpty()) {
        RegistryKey comment;
        QVERIFY(comment.openKey(RegKeyPath() + commentKey, false));
        QVERIFY(commentHeight > 0);
        QCOMPARE(comment.readInteger(QStringLiteral("GroupBox4Height5")), qint64(commentHeight));
    }

    e = open(m_fx.owner.get(), editor, oper);
    QVERIFY(e);
    QVERIFY(QTest::qWaitForWindowExposed(e));
    QCOMPARE(e->size(), size);
}

RAVEL_TEST_MAIN(tst_RelatedMoneyRights)

} // namespace tst_relatedmoneyrights

#include "tst_relatedmoneyrights.moc"
