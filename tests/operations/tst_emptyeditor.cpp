/*
 * Drives the empty operation editor through its real widgets and checks the outcome in the
 * database behind the fixture. A test opens the window with ShowOperEmpty, finds its widgets by
 * object name and queues the answers to message boxes before the click that raises them. After
 * Fx::settle it compares the stored row, the boxes shown, whether the window survived and what the
 * owner heard. The fixture is the shared state: it holds the server and the owner, and it is
 * started and stopped around each test.
 */
#include "catalogs/currencies/TfCurSelector.h"
#include "core/input/TfBsnSelector.h"
#include "operations/finance/TOperEmpty.h"
#include "operations/finance/TOperFin.h"
#include "operations/finance/TfOperEmpty.h"
#include "operations/finance/TfOperFin.h"
#include "operations/finance/model/FinTexts.h"
#include "operations/model/OperTexts.h"
#include "operations/uFormApi_Oper.h"
#include "platform/ui/DialogService.h"
#include "tests/operations/MoneyFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace tst_emptyeditor {

using namespace ravel;
namespace F = FinTexts;
using Fx = test::MoneyFixture;

// The empty operation editor through its window, as user/user of the trade business (9 is the demo's
// empty operation).
class tst_EmptyEditor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init and cleanup around each data row too, so the SQL that one row runs
    // against the server is followed by a fresh start and no test undoes its own changes.
    void init() { m_fx.start(QStringLiteral("user")); }
    void cleanup() { m_fx.stop(); }
    void newOperationIsStored();
    void checks_data();
    void checks();
    void refusedStoreKeepsTheWindowAndText_data();
    void refusedStoreKeepsTheWindowAndText();
    void childOperationsAreListed();

private:
    // Opens the editor on default parameters, which name no stored operation. The result is null
    // when no editor is open, so callers check it or compare with it later.
    TOperEmpty* openNew();

    test::MoneyFixture m_fx;
};

TOperEmpty* tst_EmptyEditor::openNew() {
    ShowOperEmpty(m_fx.owner.get(), TOperParamz{});
    return Fx::editor<TOperEmpty>();
}

// Catches a text, business or creator lost on the way to the server.
void tst_EmptyEditor::newOperationIsStored() {
    TOperEmpty* e = openNew();
    QVERIFY(e);
    TfOperEmpty* f = test::child<TfOperEmpty>(e, "fOperEmpty1");
    // The business has to be chosen here: without it OK stops at TxtNoBusiness, as the first row
    // of checks shows.
    test::child<TfBsnSelector>(f, "fBsnSelector1")->SetID_Bsn(Fx::Trade);
    test::child<QLineEdit>(f, "edContract")->setText("Договор 5");
    test::child<QPlainTextEdit>(f, "memDescription")->setPlainText("Переговоры о поставке");
    test::child<QPushButton>(e, "btnOk")->click();
    Fx::settle();
    QVERIFY(!Fx::editor<TOperEmpty>());
    const qint64 id = m_fx.lastOper();
    // The columns are joined in SQL, where a NULL makes the whole result NULL, so one lost value
    // fails the comparison. The expected text reads: kind 0, business 1, the two typed texts,
    // creator 2.
    QCOMPARE(
        m_fx.column(
            "OperVid || '|' || id_business || '|' || Contract || '|' || OpComment || '|' || id_UserCreator",
            id),
        QStringLiteral("0|1|Договор 5|Переговоры о поставке|2"));
    // The whole list is compared, so a second notice to the owner would fail as well as a missing
    // one.
    QCOMPARE(m_fx.owner->messages(), QList<int>{WM_USER + 13});
}

void tst_EmptyEditor::checks_data() {
    QTest::addColumn<bool>("business");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("text");
    // Each row breaks one thing only: this one has a description, the next one a business, so the
    // box can come from the check under test alone.
    QTest::newRow("no business") << false << "Описание" << OperTexts::TxtNoBusiness;
    QTest::newRow("no description") << true << "" << F::TxtNoDescription;
}

// Catches a check missing or with other words, and anything stored past it.
void tst_EmptyEditor::checks() {
    QFETCH(bool, business);
    QFETCH(QString, description);
    QFETCH(QString, text);
    TOperEmpty* e = openNew();
    TfOperEmpty* f = test::child<TfOperEmpty>(e, "fOperEmpty1");
    if (business)
        test::child<TfBsnSelector>(f, "fBsnSelector1")->SetID_Bsn(Fx::Trade);
    test::child<QPlainTextEdit>(f, "memDescription")->setPlainText(description);
    // Taken before the click: if the last id is the same afterwards, no operation was added.
    const qint64 before = m_fx.lastOper();
    MessageScript boxes;
    // The answer is queued first because the box opens inside the click and waits there for it.
    boxes.answer(MessageButton::Ok);
    test::child<QPushButton>(e, "btnOk")->click();
    Fx::settle();
    QCOMPARE(boxes.texts(), QStringList{text});
    QCOMPARE(boxes.log()[0].caption, OperTexts::CapNotAll);
    // Compares the pointer, so the window must be the same one and not merely another editor of
    // the kind.
    QCOMPARE(Fx::editor<TOperEmpty>(), e);
    QCOMPARE(m_fx.lastOper(), before);
}

void tst_EmptyEditor::refusedStoreKeepsTheWindowAndText_data() {
    QTest::addColumn<qint64>("oper");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("visa");
    QTest::addColumn<QString>("reason");
    // The id -1 stands for a new operation. The literals carry ll because QFETCH needs the exact
    // type of the column, qint64.
    QTest::newRow("new, without the right of the kind, visa button")
        << -1ll << "DELETE FROM Usr_GroupRight WHERE id_Group = 2 AND id_Func = 1" << true
        << OperTexts::TxtSavePropError;
    QTest::newRow("visaed meanwhile, OK")
        << 9ll << "UPDATE op_Oper2 SET CheckDate = DateCreate WHERE id_Oper = 9" << false
        << OperTexts::TxtOperClosed;
}

// Catches the user's work lost on a refused store, the refusal kept silent, and a visa tried for an
// operation that was never created.
void tst_EmptyEditor::refusedStoreKeepsTheWindowAndText() {
    QFETCH(qint64, oper);
    QFETCH(QString, setup);
    QFETCH(bool, visa);
    QFETCH(QString, reason);
    TOperParamz p;
    p.id_Oper = static_cast<int>(oper);
    ShowOperEmpty(m_fx.owner.get(), p);
    TOperEmpty* e = Fx::editor<TOperEmpty>();
    QVERIFY(e);
    // The setup runs only once the window is open. Run earlier, it could change how the editor
    // opens, and the test would no longer reach a refusal at the moment of storing.
    m_fx.server->execute(setup);
    TfOperEmpty* f = test::child<TfOperEmpty>(e, "fOperEmpty1");
    test::child<TfBsnSelector>(f, "fBsnSelector1")->SetID_Bsn(Fx::Trade);
    auto* description = test::child<QPlainTextEdit>(f, "memDescription");
    description->setPlainText("Очень важный текст");
    const qint64 before = m_fx.lastOper();
    MessageScript boxes;
    // A stored operation first asks to confirm the changed text, so operation 9 raises two boxes
    // and a new one only the refusal. The refusal is the last box in both cases, hence
    // log().last() below.
    if (oper > 0)
        boxes.answer(MessageButton::Yes); // the change confirmation
    boxes.answer(MessageButton::Ok);
    test::child<QPushButton>(e, visa ? "btnVisa" : "btnOk")->click();
    Fx::settle();
    QCOMPARE(boxes.log().last().text, DialogService::withFullStop(F::TxtEmptySaveFailed + reason));
    QCOMPARE(Fx::editor<TOperEmpty>(), e);
    QCOMPARE(description->toPlainText(), QStringLiteral("Очень важный текст"));
    QCOMPARE(m_fx.lastOper(), before);
    // The owner is told of a store, as newOperationIsStored shows, so after a refusal it must have
    // heard nothing.
    QVERIFY(m_fx.owner->heard.isEmpty());
}

// Catches children missing from their parent's list, and a child created from the editor without its
// parent.
void tst_EmptyEditor::childOperationsAreListed() {
    // Operations 4 and 6 become children of 9 before the editor opens, so the count of 2 below
    // proves the list is filled on opening.
    m_fx.server->execute("UPDATE op_Oper2 SET id_OperParent = 9 WHERE id_Oper IN (4, 6)");
    TOperParamz p;
    p.id_Oper = 9;
    ShowOperEmpty(m_fx.owner.get(), p);
    TOperEmpty* e = Fx::editor<TOperEmpty>();
    QVERIFY(e);
    TfOperEmpty* parent = test::child<TfOperEmpty>(e, "fOperEmpty1");
    QCOMPARE(parent->model().cdsEOpArc.recordCount(), 2);

    TOperParamz child;
    // The parent id comes from the editor itself and not from a literal 9, so the comparison with
    // "9" further down also checks parentForChildren.
    child.id_OperParent = parent->parentForChildren();
    ShowOperFin(m_fx.owner.get(), child);
    TOperFin* fin = Fx::editor<TOperFin>();
    QVERIFY(fin);
    TfOperFin* f = test::child<TfOperFin>(fin, "fOperFin1");
    test::child<QComboBox>(f, "cbType")->setCurrentIndex(1);
    f->applyAccount(Fx::account(Fx::Cash, "Касса"));
    f->applyRecipient(Fx::supplier());
    test::child<QLineEdit>(f, "edSum")->setText("10");
    test::child<TfCurSelector>(f, "fCurSelector1")->SetCurID(Fx::Rub);
    MessageScript boxes;
    boxes.answer(MessageButton::No); // no visa now
    test::child<QPushButton>(fin, "btnOk")->click();
    Fx::settle();
    QCOMPARE(m_fx.column("id_OperParent", m_fx.lastOper()), QStringLiteral("9"));
    // The list is read again after the child was stored by another window: the two children set by
    // SQL and the new payment make 3.
    parent->model().refreshChildren();
    QCOMPARE(parent->model().cdsEOpArc.recordCount(), 3);
}

RAVEL_TEST_MAIN(tst_EmptyEditor)

} // namespace tst_emptyeditor

#include "tst_emptyeditor.moc"
