/*
 * Checks how an operation's properties are listed, how a pending revision is accepted or rejected,
 * and how the lines look in the grid. Every test starts on a freshly seeded server with a
 * logged-in TDM; the models and the dialog work through the global DM, while results are read back
 * by SQL straight from m_server. A revision here is a second op_Oper2 row with HidedOper = 1 whose
 * id_OperEdit names the operation it would change. The decision tests therefore add that row
 * before they load a model or open the dialog.
 */
#include "core/TDM.h"
#include "operations/TChangeOper.h"
#include "operations/TfOperOldData.h"
#include "operations/model/ChangeOperModel.h"
#include "operations/model/OperTexts.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/grid/StringGrid.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace tst_revisions {

using namespace ravel;

// The property list of an operation and the revisions dialog over the stand-in server. Revisions are
// written by an import built later: the test puts operation 4's revision straight into the database.
class tst_Revisions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void propertyLinesFollowTheKind_data();
    void propertyLinesFollowTheKind();
    void revisionAcceptedAndRejected_data();
    void revisionAcceptedAndRejected();
    void dialogButtonsDecide_data();
    void dialogButtonsDecide();
    void frameShowsAwaitingObjectsBoldRed();

private:
    qint64 addRevision();
    // Tells which side won: the revision carries its own comment text, so an accepted one replaces
    // operation 4's text and a rejected one leaves it. The tests below call it through this->
    // because a fetched local of the same name hides it.
    QString comment() {
        return m_server->scalar("SELECT OpComment FROM op_Oper2 WHERE id_Oper = 4").toString();
    }

    // Declared before m_dm so that, even without cleanup(), members destroyed in reverse order
    // drop the client before its server.
    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<TDM> m_dm;
};

// The order matters: the database is seeded before the login, and the login needs both the server
// and the TDM.
void tst_Revisions::init() {
    m_server = std::make_unique<test::TestServer>();
    test::seedOperations(*m_server);
    m_dm = std::make_unique<TDM>();
    QVERIFY(test::logIn(*m_dm, *m_server, "user", "user"));
}

void tst_Revisions::cleanup() {
    // The client goes first, while the server it is logged in to still exists.
    m_dm.reset();
    m_server.reset();
}

// Copies operation 4 and changes only what the tests look at: the price, the comment and the two
// fields that make the row a revision. PriceOper_m4 holds ten-thousandths, so 45000000 is read
// back as 4500.0 against the original 4000.0.
qint64 tst_Revisions::addRevision() {
    m_server->execute("INSERT INTO op_Oper2 (id_business, OperVid, OperTypeIn, DateCreate, DateLocal, "
                      "id_UserCreator, Id_CurrencyOper, PriceOper_m4, RateOper, RateMain, id_Acc, id_Repr, "
                      "id_ContrAgent, Koeff, OpComment, HidedOper, id_OperEdit) "
                      "SELECT id_business, OperVid, OperTypeIn, DateCreate, DateLocal, id_UserCreator, "
                      "Id_CurrencyOper, 45000000, RateOper, RateMain, id_Acc, id_Repr, id_ContrAgent, Koeff, "
                      "'Исправлено в филиале', 1, id_Oper FROM op_Oper2 WHERE id_Oper = 4");
    // The insert leaves id_Oper to the database and nothing else writes in between, so the highest
    // id is the new row's.
    return m_server->scalar("SELECT MAX(id_Oper) FROM op_Oper2").toInt();
}

void tst_Revisions::propertyLinesFollowTheKind_data() {
    QTest::addColumn<qint64>("oper");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("lines"); // "label=value", "label=value*" when highlighted
    QTest::newRow("empty operation: no correction, no sum, no source")
        << 9ll << "" << QStringList{"Вид=Пустая", "Тип=Приход", "Создал=Иванов Иван Иванович"};
    QTest::newRow("finance: the account under Счет, the sum")
        << 4ll << ""
        << QStringList{"Вид=Финансовая", "Тип=Расход", "Коррекция=Нет", "Счет=Расчетный счет",
                       "Сумма=4000 руб."};
    QTest::newRow("account awaiting approval is highlighted")
        << 4ll << "UPDATE Acc_Acc SET ID_Main = NULL WHERE id_Acc = 2" << QStringList{"Счет=Расчетный счет*"};
    QTest::newRow("ware: warehouse, ware, amount, price and cost")
        << 5ll << "" << QStringList{"Вид=Складская", "Склад=Основной склад", "Наименование=Сахар",
                                    "Кол-во=10 кг",  "за единицу=95 руб.",    "Себестоимость единицы=60 руб."};
    // Three spaces are a stored value, so the line appears with the "не задано" text. The missing
    // contract is covered by the other rows, whose setup never mentions Contract.
    QTest::newRow("blank contract shows, missing contract does not")
        << 4ll << "UPDATE op_Oper2 SET Contract = '   ' WHERE id_Oper = 4"
        << QStringList{"Договор=не задано"};
}

// Catches a line shown for a kind it does not belong to, a wrong source label, a missing highlight of an
// object awaiting approval and a stored blank text dropped.
void tst_Revisions::propertyLinesFollowTheKind() {
    QFETCH(qint64, oper);
    QFETCH(QString, setup);
    QFETCH(QStringList, lines);
    // Must run before the model loads, because the model is filled once from the server's current
    // state.
    if (!setup.isEmpty())
        m_server->exec(setup);
    OperOldDataModel model(*DM->rsCA);
    model.LoadOperOldData(static_cast<int>(oper));
    QStringList got;
    QStringList labels;
    for (const OperPropRow& r : model.rows()) {
        got << r.label + '=' + r.value + (r.highlighted ? "*" : "");
        labels << r.label;
    }
    // value(0) gives an empty string for an empty list, so a model without rows fails here instead
    // of reading out of range.
    QCOMPARE(labels.value(0), OperTexts::LblBusiness);
    // Only presence is checked: a row of test data may name just the lines it cares about, in any
    // order.
    for (const QString& line : lines)
        QVERIFY2(got.contains(line), qPrintable(line + " not in " + got.join(" | ")));
    // The kind comes from the database rather than the test data: 0 is the empty operation,
    // without correction and sum, and 1 is the ware operation, the one kind with an amount.
    const int kind =
        static_cast<int>(m_server->scalar("SELECT OperVid FROM op_Oper2 WHERE id_Oper = ?", {oper}).toInt());
    QCOMPARE(labels.contains(OperTexts::LblCorrect), kind != 0);
    QCOMPARE(labels.contains(OperTexts::LblSumm), kind != 0);
    QCOMPARE(labels.contains(OperTexts::LblAmount), kind == 1);
    QCOMPARE(labels.contains(OperTexts::LblContract), setup.contains("Contract"));
}

void tst_Revisions::revisionAcceptedAndRejected_data() {
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("comment");
    QTest::newRow("accepted") << true << "Исправлено в филиале";
    QTest::newRow("rejected") << false << "Оплата поставщику";
}

// Catches the two sides loaded from the wrong ids, and a decision that does not reach the server or leaves
// the revision pending.
void tst_Revisions::revisionAcceptedAndRejected() {
    QFETCH(bool, accept);
    QFETCH(QString, comment);
    const qint64 rev = addRevision();
    ChangeOperModel model(*DM);
    model.InitChangeOper(4);
    QCOMPARE(model.idOper(), 4);
    QCOMPARE(model.idRevision(), int(rev));
    QVERIFY(model.fDataOld.rows().size() > 3);
    QCOMPARE(model.fDataOld.cdsOperNewData.fieldByName("SummOper")->value().toDouble(), 4000.0);
    QCOMPARE(model.fDataNew.cdsOperNewData.fieldByName("SummOper")->value().toDouble(), 4500.0);
    // Just one of the two decisions runs, and it must report success.
    QVERIFY(accept ? model.ChangeOperOk() : model.ChangeOperCancel());
    QCOMPARE(this->comment(), comment);
    // Either decision has to use up the hidden row, so none may remain in the whole table.
    QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM op_Oper2 WHERE HidedOper = 1").toInt(), 0ll);
    // A second decision on the same revision fails instead of passing silently.
    QVERIFY_THROWS_EXCEPTION(Error, model.ChangeOperOk());
}

void tst_Revisions::dialogButtonsDecide_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<int>("pending");
    QTest::newRow("Принять изменения") << "btnOk" << true << "Исправлено в филиале" << 0;
    QTest::newRow("Оставить без изменений") << "btnCancel" << true << "Оплата поставщику" << 0;
    // Closing returns false and leaves the revision waiting, hence one pending row and the old
    // comment.
    QTest::newRow("Закрыть") << "btnClose" << false << "Оплата поставщику" << 1;
}

// Catches a button wired to the other decision, and "Закрыть" deciding anything.
void tst_Revisions::dialogButtonsDecide() {
    QFETCH(QString, button);
    QFETCH(bool, answer);
    QFETCH(QString, comment);
    QFETCH(int, pending);
    addRevision();
    ModalScript script;
    // Queued before ShowChangeOper, which does not return until the dialog is closed; the script
    // clicks the button from inside that call.
    script.add([&](QDialog& d) {
        auto* dialog = qobject_cast<TChangeOper*>(&d);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), OperTexts::CapChangeOper);
        test::child<QPushButton>(dialog, qPrintable(button))->click();
    });
    QCOMPARE(ShowChangeOper(4), answer);
    QCOMPARE(this->comment(), comment);
    QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM op_Oper2 WHERE HidedOper = 1").toInt(), qint64(pending));
}

// Catches the highlight lost between the model and the grid, and a grid without its title row.
void tst_Revisions::frameShowsAwaitingObjectsBoldRed() {
    TfOperOldData frame;
    frame.setRows({{"Бизнес", "Торговый дом", false}, {"Счет", "Расчетный счет", true}});
    StringGrid* g = frame.grid();
    // Two property rows plus the title row.
    QCOMPARE(g->rowCount(), 3);
    QCOMPARE(g->fixedRows(), 1);
    QCOMPARE(g->cell(0, 0), OperTexts::ColParam);
    QCOMPARE(g->cell(1, 2), QStringLiteral("Расчетный счет"));
    // The view's model takes row then column and counts the title row, while cell() takes column
    // then row: index(2, 1) is the same cell as cell(1, 2), the value of the highlighted line.
    const QModelIndex plain = g->view()->model()->index(1, 1);
    const QModelIndex marked = g->view()->model()->index(2, 1);
    // A cell that supplies no font yields a default QFont, which is not bold, so an unset role
    // passes too.
    QVERIFY(!plain.data(Qt::FontRole).value<QFont>().bold());
    QVERIFY(marked.data(Qt::FontRole).value<QFont>().bold());
    QCOMPARE(marked.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
}

RAVEL_TEST_MAIN(tst_Revisions)

} // namespace tst_revisions

#include "tst_revisions.moc"
