#include "autoposting/accruals/TAPNOper.h"
#include "autoposting/model/ApTexts.h"
#include "autoposting/model/ApnRunModel.h"
#include "common/AccrualAnswer.h"
#include "core/TDM.h"
#include "core/model/RegKeyPath.h"
#include "operations/finance/FinanceEditors.h"
#include "platform/data/ClientDataSet.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/grid/DataGrid.h"
#include "tests/support/ClientCase.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QTableView>
#include <QtTest>
#include <memory>

namespace tst_apnrun {

using namespace ravel;
using ravel::test::child;

// The accrual run offscreen against the server: a group of the trade business due today with a fixed-sum
// line of 250 roubles, a 12 % line and a fixed-sum line of 100, written by the fixture.
constexpr qint64 Trade = 1;
constexpr qint64 Rouble = 1;

class tst_ApnRun : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void checksThenAccruesEachLineOnceAndVisas();
    void aLineDroppedFromTheRunWaitsForTheNextDueDate();
    void aRefusedLineStopsTheRunAtItsRow();
    void layoutIsKeptPerBusinessAndSetByTheSettingsDialog();
    void withoutRight5000NothingHappens();
    void twoRunsOfOneBusinessAccrueEachLineOnce();

private:
    void seedGroup();
    qint64 count(const QString& sql) const { return m_case->server->scalar(sql).toInt(); }

    std::unique_ptr<test::ClientCase> m_case;
    qint64 m_account = 0;
};

void tst_ApnRun::init() {
    // The store outlives the case: a layout kept by an earlier one would freeze columns under this one.
    RegistryKey().deleteKey(RegKeyPath() + QStringLiteral("\\qTAPNOper1"));
    RegistryKey().deleteKey(RegKeyPath() + QStringLiteral("\\APNOper"));
    m_case = std::make_unique<test::ClientCase>();
    RegisterFinanceEditors();
    seedGroup();
}

void tst_ApnRun::cleanup() {
    m_case.reset();
}

void tst_ApnRun::seedGroup() {
    m_account = m_case->server->scalar("SELECT MIN(id_Acc) FROM Acc_Acc WHERE id_business = 1").toInt();
    QVERIFY(m_account > 0);
    m_case->server->execute(
        "INSERT INTO APN_Obj (id_APN_Obj, id_business, NAme, OperTypeIn, Disabled, DayNum) "
        "VALUES (1, 1, 'Проценты по вкладу', 1, 0, 1)");
    m_case->server->execute(
        "INSERT INTO APN_AccList (id_APN_AccList, id_APN_Obj, id_Acc, ASumm_m4, Id_Currency, APrc) "
        "VALUES (1, 1, ?, 2500000, 1, NULL), (2, 1, ?, NULL, NULL, 12), "
        "(3, 1, ?, 1000000, 1, NULL)",
        {m_account, m_account, m_account});
}

// The percentage line stops the run first for its base sum, then for its currency; completed, every line
// becomes one operation of kind 102 with its sum, visaed, the run says so, and the next run finds nothing
// due.
void tst_ApnRun::checksThenAccruesEachLineOnceAndVisas() {
    QVERIFY(m_case->logIn(QStringLiteral("admin")));
    {
        ModalScript modal;
        modal.add([](QDialog& d) {
            auto& run = static_cast<TAPNOper&>(d);
            ClientDataSet& rows = run.model().rows();
            QCOMPARE(rows.recordCount(), 3);
            // The percentage line's base sum and currency cells are framed in red, the fixed line's not.
            QTableView* view = child<DataGrid>(d, "grid")->view();
            const QImage shot = view->viewport()->grab().toImage();
            auto leftEdge = [&](int row, const QString& field) {
                const QRect r = view->visualRect(
                    view->model()->index(row, child<DataGrid>(d, "grid")->columnOfField(field)));
                return shot.pixelColor(r.left(), r.center().y());
            };
            QCOMPARE(leftEdge(1, apnfield::Base), QColor(Qt::red));
            QCOMPARE(leftEdge(1, apnfield::CurrencyName2), QColor(Qt::red));
            QVERIFY(leftEdge(0, apnfield::Base) != QColor(Qt::red));
            MessageScript box;
            box.answer(MessageButton::Ok).answer(MessageButton::Ok).answer(MessageButton::Ok);
            run.actions().aCreate->trigger();
            QCOMPARE(rows.recNo(), 2);
            rows.edit();
            rows.fieldByName(apnfield::Base)->setValue(1500.0);
            rows.post();
            QCOMPARE(rows.fieldByName(apnfield::Accrued)->value().toDouble(), 180.0);
            auto* grid = child<DataGrid>(d, "grid");
            grid->setCurrentColumn(grid->columnOfField(apnfield::Accrued));
            QCOMPARE(child<QLabel>(d, "lbSum")->text(), QStringLiteral("Сумма: 180,00"));
            run.actions().aCreate->trigger();
            QCOMPARE(box.texts(), (QStringList{aptext::NoSum, aptext::NoCurrency}));
            QCOMPARE(box.log().first().caption, aptext::CapRunError);
            auto* cb = child<QComboBox>(d, "cbCurrency2");
            QVERIFY(cb->isEnabled());
            const int rub = cb->findData(static_cast<int>(Rouble));
            cb->setCurrentIndex(rub);
            Q_EMIT cb->activated(rub);
            QCOMPARE(rows.fieldByName(apnfield::AccruedCurrencyName)->value().toString(),
                     QStringLiteral("руб."));
            run.actions().aCreate->trigger();
            QCOMPARE(d.result(), int(QDialog::Accepted));
            QCOMPARE(box.texts().last(), aptext::CreatedCount.arg(3).arg(3));
            QCOMPARE(box.log().last().caption, aptext::ApnOperCaption);
        });
        ShowAPNOper(nullptr, -1, Trade);
        QCOMPARE(modal.pending(), 0);
    }
    const QString ops = QStringLiteral("FROM op_Oper2 WHERE OpComment = 'автоначисление' AND OperVid = 102 "
                                       "AND id_Acc = %1")
                            .arg(m_account);
    QCOMPARE(count("SELECT COUNT(*) " + ops), qint64(3));
    QCOMPARE(count("SELECT COUNT(*) " + ops + " AND id_UserChecker IS NOT NULL"), qint64(3));
    QCOMPARE(count("SELECT COUNT(*) FROM APN_Done"), qint64(3));
    QVERIFY(!m_case->server->scalar("SELECT WDate FROM APN_Obj WHERE id_APN_Obj = 1").isNull());
    // Nothing due any more: no window (a dialog here would fail the script).
    ModalScript none;
    ShowAPNOper(nullptr, -1, Trade);
    ShowAPNOper(nullptr, 1, Trade);
}

void tst_ApnRun::aLineDroppedFromTheRunWaitsForTheNextDueDate() {
    QVERIFY(m_case->logIn(QStringLiteral("admin")));
    ModalScript modal;
    modal.add([](QDialog& d) {
        auto& run = static_cast<TAPNOper&>(d);
        run.model().rows().setRecNo(2);
        MessageScript box;
        box.answer(MessageButton::Yes).answer(MessageButton::Ok);
        run.actions().aDel->trigger();
        QCOMPARE(box.texts(), (QStringList{aptext::AskDeleteOperation}));
        QCOMPARE(run.model().rows().recordCount(), 2);
        run.actions().aCreate->trigger();
        QCOMPARE(box.texts().last(), aptext::CreatedCount.arg(2).arg(2));
    });
    ShowAPNOper(nullptr, 1, Trade);
    QCOMPARE(count("SELECT COUNT(*) FROM op_Oper2 WHERE OpComment = 'автоначисление'"), qint64(2));
    QCOMPARE(count("SELECT COUNT(*) FROM APN_Done WHERE id_APN_AccList = 2"), qint64(0));
    ModalScript none;
    ShowAPNOper(nullptr, -1, Trade);
}

// A fourth line; the user drops the percentage line, and the third is deleted on the server while the window
// is open. The run accrues and visas the first, stops at the third with its message and what it made,
// leaves the fourth due and the window open.
void tst_ApnRun::aRefusedLineStopsTheRunAtItsRow() {
    m_case->server->execute(
        "INSERT INTO APN_AccList (id_APN_AccList, id_APN_Obj, id_Acc, ASumm_m4, Id_Currency) "
        "VALUES (4, 1, ?, 400000, 1)",
        {m_account});
    QVERIFY(m_case->logIn(QStringLiteral("admin")));
    ModalScript modal;
    modal.add([this](QDialog& d) {
        auto& run = static_cast<TAPNOper&>(d);
        QCOMPARE(run.model().rows().recordCount(), 4);
        run.model().rows().setRecNo(2);
        MessageScript box;
        box.answer(MessageButton::Yes).answer(MessageButton::Ok);
        run.actions().aDel->trigger();
        m_case->server->execute("DELETE FROM APN_AccList WHERE id_APN_AccList = 3");
        run.actions().aCreate->trigger();
        const QString account =
            m_case->server->scalar("SELECT Name FROM Acc_Acc WHERE id_Acc = ?", {m_account}).toString();
        QCOMPARE(box.texts(), (QStringList{aptext::AskDeleteOperation,
                                           aptext::AccrualRefused.arg("Проценты по вкладу", account) +
                                               "\r\n" + aptext::CreatedCount.arg(1).arg(1)}));
        const bool stayed = d.isVisible() && d.result() != int(QDialog::Accepted);
        d.reject();
        QVERIFY(stayed);
    });
    ShowAPNOper(nullptr, -1, Trade);
    QCOMPARE(modal.pending(), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM op_Oper2 WHERE OpComment = 'автоначисление' AND PriceOper_m4 = "
                   "2500000 AND id_UserChecker IS NOT NULL"),
             qint64(1));
    QCOMPARE(count("SELECT COUNT(*) FROM op_Oper2 WHERE OpComment = 'автоначисление'"), qint64(1));
    QCOMPARE(count("SELECT GROUP_CONCAT(id_APN_AccList) FROM APN_Done"), qint64(1));
}

// The window's place and size, a column widened and the frozen columns chosen in "Настройка" come back
// with the next run of the business.
void tst_ApnRun::layoutIsKeptPerBusinessAndSetByTheSettingsDialog() {
    QVERIFY(m_case->logIn(QStringLiteral("admin")));
    const QRect placed(30, 40, 730, 330);
    ModalScript modal;
    modal.add([&placed](QDialog& d) {
        auto& run = static_cast<TAPNOper&>(d);
        auto* grid = child<DataGrid>(d, "grid");
        QCOMPARE(grid->frozenColumns(), 0);
        grid->setColumnWidth(grid->columnOfField("NAme"), 211);
        d.setGeometry(placed);
        run.actions().aSet->trigger();
        QCOMPARE(grid->frozenColumns(), 2);
        d.reject();
    });
    modal.add([](QDialog& settings) {
        child<QDoubleSpinBox>(settings, "spFrozen")->setValue(2);
        settings.accept();
    });
    modal.add([&placed](QDialog& d) {
        auto* grid = child<DataGrid>(d, "grid");
        QCOMPARE(grid->columnWidth(grid->columnOfField("NAme")), 211);
        QCOMPARE(grid->frozenColumns(), 2);
        QCOMPARE(d.geometry(), placed);
        d.reject();
    });
    ShowAPNOper(nullptr, -1, Trade);
    ShowAPNOper(nullptr, 1, Trade);
    QCOMPARE(modal.pending(), 0);
    QCOMPARE(modal.log().size(), 3);
}

void tst_ApnRun::withoutRight5000NothingHappens() {
    QVERIFY(m_case->logIn(QStringLiteral("user")));
    ModalScript none;
    ShowAPNOper(nullptr, -1, Trade);
    ShowAPNOper(nullptr, -1, 0);
    QCOMPARE(count("SELECT COUNT(*) FROM APN_Done"), qint64(0));
}

// Two clients read the same due lines and drop the percentage line; the one that accrues second is told the
// lines are no longer due and creates nothing.
void tst_ApnRun::twoRunsOfOneBusinessAccrueEachLineOnce() {
    QVERIFY(m_case->logIn(QStringLiteral("admin")));
    ApnRunModel first(*m_case->dm);
    ApnRunModel second(*m_case->dm);
    first.load(-1, Trade);
    second.load(1, Trade);
    QCOMPARE(second.rows().recordCount(), 3);
    for (ApnRunModel* run : {&first, &second}) {
        run->rows().setRecNo(2);
        run->rows().deleteRecord();
    }
    const QList<qint64> made = first.accrueAll();
    QCOMPARE(made.size(), 2);
    QVERIFY(made[0] > 0 && made[1] > 0);
    QCOMPARE(second.accrueAll(), (QList<qint64>{accrualanswer::NotDue, accrualanswer::NotDue}));
    QCOMPARE(count("SELECT COUNT(*) FROM op_Oper2 WHERE OpComment = 'автоначисление'"), qint64(2));
}

RAVEL_TEST_MAIN(tst_ApnRun)

} // namespace tst_apnrun

#include "tst_apnrun.moc"
