#include "common/Funcs.h"
#include "common/Names.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/model/OptionFlags.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/GridLayout.h"
#include "costing/invreports/MaterialNormsExport.h"
#include "costing/invreports/TInvDict.h"
#include "costing/invreports/TInvRep.h"
#include "costing/invreports/TInvRepList.h"
#include "costing/orders/TInvMain.h"
#include "costing/orders/model/TInvObj.h"
#include "platform/data/Field.h"
#include "platform/settings/UserStore.h"
#include "platform/sheet/SpreadsheetOpener.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/grid/DataGridHeader.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/FlatStyle.h"
#include "platform/ui/editors/NumberSpinBox.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/grid/StringGrid.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/ClientCase.h"
#include "tests/support/DmFixture.h"
#include "tests/support/ShownNumber.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"
#include "tests/support/WorkbookDump.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace tst_invrepwindows {

using namespace ravel;
using ravel::test::child;

constexpr qint64 Costing = names::id::CostingBusiness;
const QDate First(2030, 6, 1);
const QDate Last(2030, 6, 3);

// The comparison table, the loss report and the tariffs offscreen against the server. Three orders of June
// 2030: 801 lost 10 a unit on 5 made and 1 on its cliché, its fact visaed; 802 made a profit; 803 lost
// 0.004, which is no loss, and its fact was sent on.
class tst_InvRepWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void tableMarksAndFiltersLosses();
    void tableShowsVisaedCostsAndStageHours();
    void columnsReadTheVisaedOrder();
    void ordersOpenThroughTheCostingOpener();
    void unvisaAsksFirst();
    void exportWritesTheTable();
    void lossReportSumsThePeriod();
    void tariffsReadAndWrittenTogether();
    void refusedWithoutTheRights();
    void materialNormsNeedTheReport();
    void tableKeepsItsSizeAcrossAReopening();
    void escapeClosesTheTable();

private:
    qint64 order(int number, const QString& set);
    TInvRepList* openTable();
    int rowOf(TInvRepList& w, int number);
    void logInAs(const QString& user);

    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<QTemporaryDir> m_store;
    QHash<int, qint64> m_orders;
};

qint64 tst_InvRepWindows::order(int number, const QString& set) {
    m_server->execute(QStringLiteral("INSERT INTO Inv_Project (id_business, PrjNum, PrjDate, Name) "
                                     "VALUES (?, ?, ?, 'Пакет')"),
                      {Costing, number, DateTime::fromQDate(First.addDays(number % 3)).ms});
    const qint64 id = m_server->scalar(QStringLiteral("SELECT MAX(id_Project) FROM Inv_Project")).toInt();
    m_server->execute(QStringLiteral("UPDATE Inv_Project SET %1 WHERE id_Project = ?").arg(set), {id});
    return id;
}

void tst_InvRepWindows::initTestCase() {
    FlatStyle::install();
    m_server = std::make_unique<test::TestServer>();
    {
        server::Database db;
        db.open(m_server->dbPath());
        server::DemoSeed::seedCosting(db);
    }
    const QString day = QString::number(DateTime::fromQDate(First).ms);
    m_orders[801] = order(801, QStringLiteral("Amount2 = 5, Inv_Prev_m4 = 1000000, Inv_Real_m4 = 1100000, "
                                              "KL_PRev_m4 = 20000, KL_Real_m4 = 30000, CheckDate = %1, "
                                              "CheckDateFact = %1")
                                   .arg(day));
    m_orders[802] = order(802, QStringLiteral("Amount2 = 10, Inv_Prev_m4 = 500000, Inv_Real_m4 = 400000"));
    m_orders[803] =
        order(803, QStringLiteral("Amount2 = 1, Inv_Prev_m4 = 100000, Inv_Real_m4 = 100040, CheckDate = %1, "
                                  "CheckDateFact = %1, SendFact = %1")
                       .arg(day));
    // The plain user sees the costing business and may compare costs, but not edit orders.
    for (int f : {7, func::CostComparison})
        m_server->execute(
            QStringLiteral("INSERT INTO Usr_GroupRight (id_Group, id_Business, id_Func) VALUES (?, ?, ?)"),
            {server::DemoSeed::UserGroupId, Costing, f});
}

void tst_InvRepWindows::cleanupTestCase() {
    m_server.reset();
}

void tst_InvRepWindows::init() {
    m_store = test::startWindowCase();
    logInAs(QStringLiteral("admin"));
}

void tst_InvRepWindows::cleanup() {
    test::deleteWindows<TInvRepList>();
    test::deleteWindows<TInvRep>();
    test::deleteWindows<TInvMain>();
    Openers::get().ShowInvMain.reset();
    m_dm.reset();
    m_store.reset();
    setScriptFailureHandler({});
}

void tst_InvRepWindows::logInAs(const QString& user) {
    m_dm.reset();
    m_dm = std::make_unique<TDM>();
    QVERIFY(test::logIn(*m_dm, *m_server, user, user));
}

TInvRepList* tst_InvRepWindows::openTable() {
    ShowInvRepList(-1, First, Last);
    return test::shownWindow<TInvRepList>();
}

int tst_InvRepWindows::rowOf(TInvRepList& w, int number) {
    ClientDataSet& ds = w.model().rows();
    for (int i = 0; i < ds.recordCount(); ++i)
        if (ds.valueAt(i, ds.fieldIndex(QStringLiteral("PrjNum"))).toInt() == number)
            return i;
    return -1;
}

// Would catch a loss drawn plainly or a profit drawn as one, a filter box wired to the wrong filter,
// footers that do not follow the filter, and grid settings that leave the order number scrolling away.
void tst_InvRepWindows::tableMarksAndFiltersLosses() {
    TInvRepList* w = openTable();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Сравнительная таблица по себестоимости"));
    auto* grid = child<DataGrid>(*w, "RxDBGrid1");
    auto* filter = child<QComboBox>(*w, "cbFilter");
    QCOMPARE(grid->dataSet()->recordCount(), 3);
    const int loss = grid->columnOfField(QStringLiteral("INV_DeltaVal"));
    const int cliche = grid->columnOfField(QStringLiteral("KL_Delta"));
    QVERIFY(w->cellMarked(rowOf(*w, 801), loss));
    QVERIFY(w->cellMarked(rowOf(*w, 801), cliche));
    QVERIFY(!w->cellMarked(rowOf(*w, 801), grid->columnOfField(QStringLiteral("Inv2"))));
    QVERIFY(!w->cellMarked(rowOf(*w, 802), loss));
    QVERIFY(!w->cellMarked(rowOf(*w, 803), loss));
    const int amount = grid->columnOfField(QStringLiteral("Amount2"));
    QCOMPARE(grid->footerText(amount, 0), QStringLiteral("16,00"));
    for (const auto& [index, rows] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{0, 3}}) {
        filter->setCurrentIndex(index);
        QCOMPARE(grid->dataSet()->recordCount(), rows);
    }
    filter->setCurrentIndex(1);
    QCOMPARE(rowOf(*w, 801), 0);
    QCOMPARE(grid->footerText(amount, 0), QStringLiteral("5,00"));
    // Read again over the same days, the filter still holds.
    child<QDateEdit>(*w, "dtFrom")->setDate(First);
    child<QDateEdit>(*w, "dtTo")->setDate(Last);
    w->actions().aRefresh->trigger();
    QCOMPARE(grid->dataSet()->recordCount(), 1);
    // Whatever the settings leave frozen, the order number stays in view, still marked.
    grid->setFrozenColumns(3);
    ModalScript dialogs;
    dialogs.accept();
    w->actions().aSettings->trigger();
    QCOMPARE(dialogs.log().size(), 1);
    QCOMPARE(grid->frozenColumns(), 1);
    QVERIFY(w->cellMarked(0, loss));
}

// An order of July 2030 whose plan visa stored a unit cost of 33.57 (its own "Inv1", the semi-finished
// lines' plan, is 0) and whose time lines hold plan and fact hours: plate-making 4 + 1 planned, 5 + 0.5
// made; printing 1 day 6 hours planned, 29.98 hours made. Would catch the grid's calculated fields shown as
// columns before the table's own, the stored semi-finished sum shown as the plan cost, hours read as 0, a
// difference under 0.05 shown, and a layout saved with those extra columns scattering the table.
void tst_InvRepWindows::tableShowsVisaedCostsAndStageHours() {
    const QDate july(2030, 7, 1);
    m_server->execute(QStringLiteral("INSERT INTO Inv_Project (id_business, PrjNum, PrjDate, Name, Amount1, "
                                     "Amount2, Inv1_m4, Inv_Prev_m4, Inv_Real_m4, CheckDate) "
                                     "VALUES (?, 810, ?, 'Пакет', 1000, 900, 0, 335700, 340000, ?)"),
                      {Costing, DateTime::fromQDate(july).ms, DateTime::fromQDate(july).ms});
    const qint64 id = m_server->scalar(QStringLiteral("SELECT MAX(id_Project) FROM Inv_Project")).toInt();
    const qint64 ole = DateTime::fromOle(0).ms;
    const auto time = [&](int section, int extId, double planHours, double factHours) {
        m_server->execute(
            QStringLiteral(
                "INSERT INTO Inv_TimeItem (id_Project, id_TimeDict, id_Lines, ExtID, ValPlan, Val) "
                "SELECT ?, d.id_TimeDict, d.id_Lines, d.ExtID, ?, ? FROM Inv_TimeDict d JOIN "
                "Inv_Lines l ON l.id_Lines = d.id_Lines WHERE l.Section = ? AND d.ExtID = ?"),
            {id, ole + qint64(planHours * 3600000), ole + qint64(factHours * 3600000), section, extId});
    };
    time(1, 0, 4, 5);
    time(1, 1, 1, 0.5);
    time(2, 0, 30, 29.98);
    // The layout as the window saved it while the calculated fields came first.
    {
        RegistryKey stored(EhGridLayoutKey(RegKeyPath() + QStringLiteral("\\TInvRepListttt3")), true);
        stored.writeInteger(QStringLiteral("Column_RecNum"), 64);
        stored.writeInteger(QStringLiteral("IndexColumn_RecNum"), 0);
        stored.writeInteger(QStringLiteral("IndexColumn_№ заказа"), 16);
        stored.closeKey();
    }
    ShowInvRepList(id, july, july);
    auto* w = test::shownWindow<TInvRepList>();
    QVERIFY(w);
    auto* grid = child<DataGrid>(*w, "RxDBGrid1");
    QCOMPARE(grid->columnCount(), 39);
    QCOMPARE(grid->columnTitle(0), QStringLiteral("№ заказа"));
    QCOMPARE(grid->columnPosition(0), 0);
    QCOMPARE(grid->dataSet()->recordCount(), 1);
    const auto cell = [&](const char* field) {
        const int c = grid->columnOfField(QString::fromLatin1(field));
        return c < 0 ? QStringLiteral("no column") : grid->model()->index(0, c).data().toString();
    };
    const QStringList fields{"PrjNum",       "Inv1",         "Inv2",        "INV_Delta",     "INV_DeltaVal",
                             "Time_Form1_v", "Time_Form2_v", "T_FormDelta", "Time_Print1_v", "Time_Print2_v",
                             "T_PrintDelta", "Time_Lam1_v",  "Time_Rez2_v"};
    QStringList shown;
    for (const QString& f : fields)
        shown << cell(qPrintable(f));
    QCOMPARE(shown, (QStringList{"810", "33,57", "34,00", "-0,43", "-387,00", "5,00", "5,50", "-0,50",
                                 "30,00", "29,98", "", "0,00", "0,00"}));
    QVERIFY(w->cellMarked(0, grid->columnOfField(QStringLiteral("T_FormDelta"))));
}

// The demo's order 1001 of 1 000 bags, planned: plate-making 4 hours and 1 of mounting at 300 with two plates
// at 500; printing 100 of film at 210 and 4 + 1 hours at 1 200; lamination and cutting 4 + 1 hours at 800 and
// 500. Its plates made in 5 hours, its plan visaed through the costing window. Every column of its row read
// by hand: the plan cliché cost is the preliminary page's 1 000 + 4 × 300 = 2 200, the fact one 5 × 300 =
// 1 500; the plan unit cost (21 000 + 5 × 1 200 + 5 × 800 + 5 × 500 + 1 × 300) / 1 000 + 0,52 = 34,32, none
// made; each stage's planned raw material less the none made. Would catch a column showing another stored
// figure than its title names (the order's own "Klishe_Inv1", 1 500), a never written one, or titles and
// footer drawn plainly.
void tst_InvRepWindows::columnsReadTheVisaedOrder() {
    const qint64 id =
        m_server->scalar(QStringLiteral("SELECT id_Project FROM Inv_Project WHERE PrjNum = 1001")).toInt();
    const QDate day =
        m_server->scalar(QStringLiteral("SELECT PrjDate FROM Inv_Project WHERE id_Project = ?"), {id})
            .toDateTime()
            .toQDateTime()
            .date();
    ShowInvMain(nullptr, id, false, false);
    auto* order = test::shownWindow<TInvMain>();
    QVERIFY(order);
    child<QTabWidget>(*order, "PageControl1")->setCurrentWidget(child<QWidget>(*order, "tsPred"));
    auto* plan = child<StringGrid>(*order, "asgPrev");
    const int clicheRow = plan->findRow(1, QStringLiteral("Себестоимость клише"));
    QVERIFY(clicheRow > 0);
    QCOMPARE(plan->cell(2, clicheRow), test::shown("2 200.00"));
    ClientDataSet& times = order->model().times();
    times.first();
    QCOMPARE(times.fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Изготовление форм"));
    times.edit();
    times.fieldByName(QStringLiteral("Val2"))->setValue(Value(5.0));
    times.post();
    child<QPushButton>(*order, "btnCalcInv")->click();
    {
        MessageScript script;
        script.answer(MessageButton::Yes);
        order->actions().aVisa->trigger();
        QCOMPARE(script.texts(), QStringList{TInvMain::TxtSaveBeforeVisa});
    }
    QCOMPARE(test::shownWindow<TInvMain>(), nullptr);

    ShowInvRepList(id, day, day);
    auto* w = test::shownWindow<TInvRepList>();
    QVERIFY(w);
    auto* grid = child<DataGrid>(*w, "RxDBGrid1");
    QCOMPARE(grid->dataSet()->recordCount(), 1);
    QStringList shown;
    for (int c = 0; c < grid->columnCount(); ++c)
        shown << grid->columnTitle(c).section(QLatin1Char('|'), -2) + QStringLiteral(" = ") +
                     grid->model()->index(0, c).data().toString();
    const QStringList expected{
        "№ заказа = 1001",
        "Наименование = Пакет 20×30 с логотипом",
        "Композиция = ПП 30 мкм / ламинат",
        "Заказчик = ООО «Заказчик»",
        "Количество|Предварительное = 1\u00A0000,00",
        "Количество|Фактическое = 0,00",
        "Себестоимость|Предварительная = 34,32",
        "Себестоимость|Фактическая = 0,00",
        "Себестоимость|Разница = 34,32",
        "Себестоимость|Разница на валу = 0,00",
        "Отпускная цена = ",
        "КЛИШЕ|Предвар. себест = 2\u00A0200,00",
        "КЛИШЕ|Фактическая себестоимость = 1\u00A0500,00",
        "КЛИШЕ|Разница = 700,00",
        "КЛИШЕ|Отпускная цена = 0,00",
        "Формный|Предварительное время = 5,00",
        "Формный|Фактическое время = 5,00",
        "Формный|Разница = ",
        "Печати|Предварительное время = 5,00",
        "Печати|Фактическое время = 0,00",
        "Печати|Разница = 5,00",
        "Ламинирования|Предварительное время = 5,00",
        "Ламинирования|Фактическое время = 0,00",
        "Ламинирования|Разница = 5,00",
        "Резка|Предварительное время = 5,00",
        "Резка|Фактическое время = 0,00",
        "Резка|Разница = 5,00",
        "Формный|Предварительное сырье = 1\u00A0000,00",
        "Формный|Фактическое сырье = 0,00",
        "Формный|Разница = 1\u00A0000,00",
        "Печати|Предварительное сырье = 21\u00A0000,00",
        "Печати|Фактическое сырье = 0,00",
        "Печати|Разница = 21\u00A0000,00",
        "Ламинирования|Предварительное сырье = ",
        "Ламинирования|Фактическое сырье = 0,00",
        "Ламинирования|Разница = 0,00",
        "Резка|Предварительное сырье = ",
        "Резка|Фактическое сырье = 0,00",
        "Резка|Разница = 0,00",
    };
    QCOMPARE(shown, expected);
    // The titles the table sets apart, and its footer on grey.
    QStringList bold;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->model()->headerData(c, Qt::Horizontal, DataGridHeader::BoldTitleRole).toBool())
            bold << grid->column(c).fieldName;
    QCOMPARE(bold,
             (QStringList{"Price", "Klishe_Price", "T_FormDelta", "T_PrintDelta", "T_LamDelta", "T_RezDelta",
                          "Raw_FormDelta", "Raw_PrintDelta", "Raw_LamDelta", "Raw_RezDelta"}));
    QCOMPARE(grid->footerColor(), QColor(218, 218, 218));
}

// Would catch the order opened by its number instead of its id, from the wrong row, or a command offered
// while no costing window can open.
void tst_InvRepWindows::ordersOpenThroughTheCostingOpener() {
    TInvRepList* w = openTable();
    QVERIFY(w);
    QVERIFY(!w->actions().aEdit->isEnabled());
    test::deleteWindows<TInvRepList>();
    QVector<qint64> opened;
    QWidget* notified = nullptr;
    Openers::get().ShowInvMain.set([&](QWidget* notify, qint64 id, bool copy, bool automatic) {
        QVERIFY(!copy && !automatic);
        notified = notify;
        opened << id;
    });
    w = openTable();
    QVERIFY(w->actions().aEdit->isVisible() && w->actions().aEdit->isEnabled());
    auto* grid = child<DataGrid>(*w, "RxDBGrid1");
    grid->setCurrentRow(rowOf(*w, 802));
    w->actions().aEdit->trigger();
    Q_EMIT grid->rowActivated(rowOf(*w, 803));
    QCOMPARE(opened.first(), m_orders[802]);
    QCOMPARE(opened.size(), 2);
    QCOMPARE(notified, w);
}

// Would catch a fact visa taken back without asking, one whose fact was sent on offered at all, or a
// refusal of the server passed over in silence.
void tst_InvRepWindows::unvisaAsksFirst() {
    TInvRepList* w = openTable();
    QVERIFY(w);
    // The table reads again over the days its pickers show.
    child<QDateEdit>(*w, "dtFrom")->setDate(First);
    child<QDateEdit>(*w, "dtTo")->setDate(Last);
    auto* grid = child<DataGrid>(*w, "RxDBGrid1");
    grid->setCurrentRow(rowOf(*w, 803));
    QVERIFY(!w->actions().aUnvisa->isEnabled());
    grid->setCurrentRow(rowOf(*w, 801));
    QVERIFY(w->actions().aUnvisa->isEnabled());
    const auto visaed = [&] {
        return !m_server
                    ->scalar(QStringLiteral("SELECT CheckDateFact FROM Inv_Project WHERE id_Project = ?"),
                             {m_orders[801]})
                    .isNull();
    };
    MessageScript script;
    script.answer(MessageButton::No).answer(MessageButton::Yes);
    w->actions().aUnvisa->trigger();
    QVERIFY(visaed());
    w->actions().aUnvisa->trigger();
    QVERIFY(!visaed());
    QCOMPARE(script.log().size(), 2);
    QCOMPARE(script.log().first().text, QStringLiteral("Снять визирование?"));
    QCOMPARE(script.log().first().caption, QStringLiteral("Подтвердите визирование"));
    QCOMPARE(w->model().table().currentOrder(), m_orders[801]);
    // Visaed again and sent on behind the table's back: the server keeps the visa and the user is told.
    m_server->execute(
        QStringLiteral(
            "UPDATE Inv_Project SET CheckDateFact = CheckDate, SendFact = CheckDate WHERE id_Project = ?"),
        {m_orders[801]});
    script.answer(MessageButton::Yes).answer(MessageButton::Ok);
    w->actions().aUnvisa->trigger();
    QVERIFY(visaed());
    QCOMPARE(script.log().size(), 4);
    QVERIFY2(script.log().last().text.startsWith(QStringLiteral("Визирование фактических данных не снято")),
             qPrintable(script.log().last().text));
    QVERIFY(!w->actions().aUnvisa->isEnabled());
    m_server->execute(QStringLiteral("UPDATE Inv_Project SET SendFact = NULL WHERE id_Project = ?"),
                      {m_orders[801]});
}

// Would catch an export without the period in its title or without the rows the table shows.
void tst_InvRepWindows::exportWritesTheTable() {
    TInvRepList* w = openTable();
    QVERIFY(w);
    child<QDateEdit>(*w, "dtFrom")->setDate(First);
    child<QDateEdit>(*w, "dtTo")->setDate(Last);
    child<QComboBox>(*w, "cbFilter")->setCurrentIndex(1);
    QTemporaryDir docs;
    QStringList opened;
    SpreadsheetOpener::setDocumentsFolder(docs.path());
    SpreadsheetOpener::setAvailableOverride(true);
    SpreadsheetOpener::setOpenHook([&](const QString& path) { opened.append(path); });
    w->actions().aExport->trigger();
    SpreadsheetOpener::setOpenHook({});
    SpreadsheetOpener::setAvailableOverride(std::nullopt);
    SpreadsheetOpener::setDocumentsFolder({});
    QCOMPARE(opened.size(), 1);
    QVERIFY2(QFileInfo(opened.first())
                 .fileName()
                 .startsWith(QStringLiteral("Сравнительная таблица по себестоимости 01-06-2030-03-06-2030")),
             qPrintable(opened.first()));
    const QString all = test::sheetTextLines(opened.first()).join('\n');
    QVERIFY2(all.contains(QStringLiteral("801")) && !all.contains(QStringLiteral("802")), qPrintable(all));
}

// Would catch sums of the wrong filter, a total that is not their sum, or figures not shown as "0.00".
void tst_InvRepWindows::lossReportSumsThePeriod() {
    ShowInvRep();
    auto* w = test::shownWindow<TInvRep>();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Отчет по убыточным заказам"));
    const auto edits = [w] {
        return QStringList{child<QLineEdit>(*w, "edV1")->text(), child<QLineEdit>(*w, "edV2")->text(),
                           child<QLineEdit>(*w, "edSSS")->text()};
    };
    // The last 30 days hold no order.
    QCOMPARE(edits(), (QStringList{"0,00", "0,00", "0,00"}));
    child<QDateEdit>(*w, "dtFrom")->setDate(First);
    child<QDateEdit>(*w, "dtTo")->setDate(Last);
    QTest::mouseClick(child<QPushButton>(*w, "btnCalc"), Qt::LeftButton);
    QCOMPARE(edits(), (QStringList{"-50,00", "-1,00", "-51,00"}));
}

// Would catch an unknown tariff shown as anything but 0, a tariff written to the wrong code, a cancel that
// writes, and a markup the next costing does not take.
void tst_InvRepWindows::tariffsReadAndWrittenTogether() {
    m_server->execute(QStringLiteral("DELETE FROM Inv_Form WHERE id_business = ? AND Code = 11"), {Costing});
    ModalScript dialogs;
    dialogs.add([](QDialog& d) {
        QCOMPARE(child<NumberSpinBox>(d, "ceLent")->value(), 0.0);
        QCOMPARE(child<NumberSpinBox>(d, "ceSkob")->value(), 0.02);
        QCOMPARE(child<NumberSpinBox>(d, "ceSkob")->decimals(), 12);
        // By the program's one number format: no trailing zeros of the twelve decimals, thousands grouped.
        QCOMPARE(child<NumberSpinBox>(d, "ceSkob")->text(), QStringLiteral("0,02"));
        QCOMPARE(child<NumberSpinBox>(d, "cePrint")->text(), QStringLiteral("1\u00A0200,00"));
        QCOMPARE(child<NumberSpinBox>(d, "ceDiv")->value(), 500.0);
        child<NumberSpinBox>(d, "ceFNR_Delta")->setValue(0.3);
        child<NumberSpinBox>(d, "ceDiv")->setValue(640);
        QTest::mouseClick(child<QPushButton>(d, "btnOk"), Qt::LeftButton);
    });
    dialogs.add([](QDialog& d) {
        child<NumberSpinBox>(d, "ceFNR_Delta")->setValue(0.9);
        QTest::mouseClick(child<QPushButton>(d, "btnCancel"), Qt::LeftButton);
    });
    QVERIFY(ShowInvDict(Costing));
    QVERIFY(!ShowInvDict(Costing));
    const auto stored = [this](int code) {
        return m_server
            ->scalar(QStringLiteral("SELECT Val FROM Inv_Form WHERE id_business = ? AND Code = ?"),
                     {Costing, code})
            .toDouble();
    };
    QCOMPARE(stored(11), 0.0);
    QCOMPARE(stored(1003), 640.0);
    QCOMPARE(stored(-13), 0.3);
    TInvObj costing;
    costing.load(*m_dm->rsCA);
    QCOMPARE(costing.markup, 0.3);
    m_server->execute(QStringLiteral("UPDATE Inv_Form SET Val = 0.52 WHERE id_business = ? AND Code = -13"),
                      {Costing});
    // Tapes at the demo's 0,015 a unit read as typed, not as the binary fraction's 0,01499999….
    m_server->execute(QStringLiteral("UPDATE Inv_Form SET Val = 0.015 WHERE id_business = ? AND Code = 11"),
                      {Costing});
    dialogs.add([](QDialog& d) {
        QCOMPARE(child<NumberSpinBox>(d, "ceLent")->text(), QStringLiteral("0,015"));
        QTest::mouseClick(child<QPushButton>(d, "btnOk"), Qt::LeftButton);
    });
    QVERIFY(ShowInvDict(Costing));
    QCOMPARE(stored(11), 0.015);
}

// Would catch a window opened without its right, or order commands offered to a user who may not edit
// orders.
void tst_InvRepWindows::refusedWithoutTheRights() {
    logInAs(QStringLiteral("user"));
    TInvRepList* w = openTable();
    QVERIFY(w);
    QVERIFY(!w->actions().aEdit->isVisible());
    QVERIFY(!w->actions().aUnvisa->isVisible());
    MessageScript script;
    script.answer(MessageButton::Ok).answer(MessageButton::Ok);
    QVERIFY_THROWS_EXCEPTION(SilentAbort, ShowInvRep());
    QVERIFY_THROWS_EXCEPTION(SilentAbort, ShowInvDict(Costing));
    QCOMPARE(script.log().size(), 2);
    QVERIFY(!test::shownWindow<TInvRep>());
    m_server->execute(QStringLiteral("DELETE FROM Usr_GroupRight WHERE id_Group = ? AND id_Func = ?"),
                      {server::DemoSeed::UserGroupId, func::CostComparison});
    logInAs(QStringLiteral("user"));
    test::deleteWindows<TInvRepList>();
    script.answer(MessageButton::Ok);
    QVERIFY_THROWS_EXCEPTION(SilentAbort, ShowInvRepList(-1, First, Last));
    QVERIFY(!test::shownWindow<TInvRepList>());
    m_server->execute(
        QStringLiteral("INSERT INTO Usr_GroupRight (id_Group, id_Business, id_Func) VALUES (?, ?, ?)"),
        {server::DemoSeed::UserGroupId, Costing, func::CostComparison});
}

// Would catch the norms written before "Пересчитать" read the report, or started without a spreadsheet
// program.
void tst_InvRepWindows::materialNormsNeedTheReport() {
    ClientDataSet materials;
    MaterialNormsInput in;
    in.materials = &materials;
    MessageScript script;
    script.answer(MessageButton::Ok).answer(MessageButton::Ok);
    ShowMaterialNorms(in, nullptr);
    materials.addField(QStringLiteral("GName"), FieldType::String, 255);
    materials.createDataSet();
    SpreadsheetOpener::setAvailableOverride(false);
    QVERIFY_THROWS_EXCEPTION(SilentAbort, ShowMaterialNorms(in, nullptr));
    SpreadsheetOpener::setAvailableOverride(std::nullopt);
    QCOMPARE(script.log().size(), 2);
    QVERIFY2(script.log().first().text.startsWith(QStringLiteral("Сначала нажмите \"Пересчитать\"")),
             qPrintable(script.log().first().text));
    QVERIFY2(script.log().last().text.startsWith(QStringLiteral("Excel не установлен!")),
             qPrintable(script.log().last().text));
}

// Would catch the comparison table opening at the size it was made with every time (703x264) rather than
// the one the user gave it when it was last closed.
void tst_InvRepWindows::tableKeepsItsSizeAcrossAReopening() {
    QPointer<TInvRepList> w = openTable();
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w.data()));
    const QSize given(720, 450);
    w->resize(given);
    QCoreApplication::processEvents();
    w->close();
    QTRY_VERIFY(w.isNull());
    w = openTable();
    QVERIFY(w);
    QCOMPARE(w->size(), given);
}

// Would catch the comparison table, which has no close button, deaf to Escape while its rows have the focus.
void tst_InvRepWindows::escapeClosesTheTable() {
    QPointer<TInvRepList> w = openTable();
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w.data()));
    auto* grid = child<DataGrid>(*w, "RxDBGrid1");
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Escape);
    QTRY_VERIFY(w.isNull());
}

RAVEL_TEST_MAIN(tst_InvRepWindows)

} // namespace tst_invrepwindows

#include "tst_invrepwindows.moc"
