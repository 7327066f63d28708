#include "catalogs/admin/TfObjList.h"
#include "catalogs/counterparties/TfCAGroupList.h"
#include "catalogs/counterparties/TfCntrAgentList.h"
#include "common/Names.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "costing/movement/TMovCA.h"
#include "costing/movement/TMovCA_Adv.h"
#include "costing/movement/TMovWH.h"
#include "costing/movement/TMovWH_Adv.h"
#include "costing/movement/TfMov_Goods.h"
#include "costing/movement/TfMov_WareUn.h"
#include "platform/sheet/SpreadsheetOpener.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/grid/StringGrid.h"
#include "platform/ui/grid/TreeList.h"
#include "platform/ui/WindowMessage.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "tests/support/ClientCase.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"
#include "tests/support/WorkbookDump.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <atomic>
#include <memory>

namespace tst_movwindows {

using namespace ravel;
using ravel::test::child;

// The movement windows offscreen against the server over the demo operations of the trade business: its
// main warehouse received 100 kg of sugar and 200 kg of flour as an opening on 10.01.2024 and 50 packs of
// juice on 05.02, and sold 10 kg of sugar and 20 packs of juice on 12.02.

constexpr qint64 Trade = 1;
constexpr qint64 MainWarehouse = 151;
constexpr qint64 Sugar = 1;
constexpr qint64 Juice = 3;
constexpr qint64 Buyer = 1;

// The server's reads of the focused ware's operations, counted where they arrive.
std::atomic<int> arcWareReads{0};
std::atomic<bool> refuseArcWare{false};

QDate day(int month, int d) {
    return QDate(2024, month, d);
}

Value dayValue(int month, int d) {
    return Value(DateTime::fromQDate(day(month, d)));
}

// The frame's own date picker: the archive frame below it has pickers of the same names.
QDateEdit* frameDate(QWidget& frame, const char* name) {
    for (QDateEdit* e : frame.findChildren<QDateEdit*>(QLatin1String(name))) {
        bool inArchive = false;
        for (QObject* p = e->parent(); p && p != &frame; p = p->parent())
            inArchive = inArchive || p->objectName() == QLatin1String("fArc1");
        if (!inArchive)
            return e;
    }
    QTest::qFail(qPrintable(QStringLiteral("no date picker %1").arg(QLatin1String(name))), __FILE__,
                 __LINE__);
    return nullptr;
}

class tst_MovWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void oneWarehouseFromEachCaller_data();
    void oneWarehouseFromEachCaller();
    void tenFocusChangesReadTheOperationsOnce();
    void refusedOperationsReadIsShown();
    void treeAndListReadTheSameOperations();
    void previewPagesHoldEveryShownNode();
    void treeExportMatchesTheGoldenWorkbook();
    void severalWarehousesNeedAWarehouse();
    void oneCounterpartyLoadsAfterItsChoice();
    void counterpartyListFromEachCaller_data();
    void counterpartyListFromEachCaller();
    void refusedWithoutTheRight();
    void revaluationMessageReloadsInPlace();

private:
    TMovWH* openOne(const TParamBlnc& params);
    TMovWH* openMainWarehouse(const QDate& from);
    TreeListNode* nodeOfWare(TreeList& tree, qint64 ware) const;

    test::WindowCases m_cases;
};

void tst_MovWindows::initTestCase() {
    m_cases.startClass([](server::ServiceRegistry& reg) {
        auto* def = const_cast<server::ProviderDef*>(reg.provider(names::provider::dsArcWare));
        auto inner = def->open;
        def->open = [inner](server::Session& s, Params& p, server::RowSink& sink) {
            ++arcWareReads;
            if (refuseArcWare)
                throw server::ServerFault(QStringLiteral("Нет связи с хранилищем"));
            inner(s, p, sink);
        };
    });
}

void tst_MovWindows::cleanupTestCase() {
    m_cases.endClass();
}

void tst_MovWindows::init() {
    QVERIFY(m_cases.startCase());
}

void tst_MovWindows::cleanup() {
    test::deleteWindows<TMovWH>();
    test::deleteWindows<MovAdvForm>();
    test::deleteWindows<TMovCA>();
    Openers::get().ShowMovCA_Adv.reset();
    m_cases.endCase();
}

TMovWH* tst_MovWindows::openOne(const TParamBlnc& params) {
    ShowMovWH(params, true);
    return test::shownWindow<TMovWH>();
}

// The main warehouse from the date to the end of February.
TMovWH* tst_MovWindows::openMainWarehouse(const QDate& from) {
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_Warehouse = Value(MainWarehouse);
    p.DateFrom = Value(DateTime::fromQDate(from));
    p.DateTo = dayValue(2, 29);
    return openOne(p);
}

TreeListNode* tst_MovWindows::nodeOfWare(TreeList& tree, qint64 ware) const {
    const int col = tree.columnByField(QStringLiteral("id_Goods")) >= 0 ? tree.columnByField("id_Goods")
                                                                        : tree.columnByField("id_Ware");
    return tree.findNode([&](const TreeListNode* n) { return n->value(col).toInt() == ware; });
}

void tst_MovWindows::oneWarehouseFromEachCaller_data() {
    QTest::addColumn<QVariant>("business");
    QTest::addColumn<QVariant>("warehouse");
    QTest::addColumn<QDate>("date"); // DateFrom = DateTo; invalid: today
    QTest::addColumn<QVariant>("ware");
    QTest::addColumn<double>("wareOut"); // the focused ware's outgoing quantity
    const QVariant none;
    QTest::newRow("main window") << none << none << QDate() << none << 0.0;
    QTest::newRow("warehouses list") << none << QVariant(MainWarehouse) << QDate() << none << 0.0;
    QTest::newRow("ware catalog") << QVariant(Trade) << QVariant(MainWarehouse) << QDate() << QVariant(Sugar)
                                  << 0.0;
    QTest::newRow("archive row") << QVariant(Trade) << QVariant(MainWarehouse) << day(2, 12)
                                 << QVariant(Juice) << 20.0;
    QTest::newRow("light archive row")
        << QVariant(Trade) << QVariant(MainWarehouse) << day(2, 12) << QVariant(Sugar) << 10.0;
    QTest::newRow("balance selector") << none << QVariant(MainWarehouse) << day(1, 10) << none << 0.0;
    QTest::newRow("business balance") << none << QVariant(MainWarehouse) << day(2, 29) << none << 0.0;
}

// Would catch a caller's warehouse, day or ware lost on the way into the window: the wrong warehouse's names,
// a period other than the record's day, the ware left unfocused or focused without its operations.
void tst_MovWindows::oneWarehouseFromEachCaller() {
    QFETCH(QVariant, business);
    QFETCH(QVariant, warehouse);
    QFETCH(QDate, date);
    QFETCH(QVariant, ware);
    QFETCH(double, wareOut);
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_business = Value::fromVariant(business);
    p.id_Warehouse = Value::fromVariant(warehouse);
    p.id_Goods = Value::fromVariant(ware);
    if (date.isValid()) {
        p.DateFrom = Value(DateTime::fromQDate(date));
        p.DateTo = p.DateFrom;
    }
    const int readsBefore = arcWareReads;
    TMovWH* w = openOne(p);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Движение товаров/услуг"));
    const QDate shown = date.isValid() ? date : QDate::currentDate();
    QCOMPARE(frameDate(w->frame(), "dtFrom")->date(), shown);
    QCOMPARE(frameDate(w->frame(), "dtTo")->date(), shown);
    auto* tree = child<TreeList>(w->frame(), "dxDBTreeList1");
    if (warehouse.isNull()) {
        QCOMPARE(child<QLineEdit>(*w, "edWH")->text(), QString());
        QCOMPARE(tree->allNodes().size(), 0);
        return;
    }
    const QString names =
        m_cases.server
            ->scalar("SELECT b.Name || '/' || w.Name FROM WH_WareHouse w JOIN Bsn_Business b "
                     "ON b.id_business = w.id_business WHERE w.id_Warehouse = ?",
                     {MainWarehouse})
            .toString();
    QCOMPARE(child<QLineEdit>(*w, "edWH")->text(), names);
    QCOMPARE(w->model().business().toInt(), Trade);
    if (ware.isNull()) {
        QVERIFY(w->frame().FocusedKeys().ware == MovNodeKeys::None);
        return;
    }
    QCOMPARE(w->frame().FocusedKeys().ware, ware.toLongLong());
    TreeListNode* node = tree->currentNode();
    QCOMPARE(node->value(tree->columnByField("TotalAmountOut")).toDouble(), wareOut);
    w->frame().model().setOpersDelay(20);
    QTRY_VERIFY(!w->frame().model().opersPending());
    QCOMPARE(int(arcWareReads) - readsBefore, 1);
    QCOMPARE(w->frame().model().hasOpers(), wareOut > 0);
}

// Would catch the focused ware's operations read, refused by the server, unwinding through the delay's
// timer unseen: the user is shown the refusal once, and the export stays off.
void tst_MovWindows::refusedOperationsReadIsShown() {
    TMovWH* w = openMainWarehouse(day(1, 1));
    QVERIFY(w);
    auto* tree = child<TreeList>(w->frame(), "dxDBTreeList1");
    tree->expandAll();
    w->frame().model().setOpersDelay(20);
    QTRY_VERIFY(!w->frame().model().opersPending());
    TreeListNode* sugar = nodeOfWare(*tree, Sugar);
    QVERIFY(sugar);
    refuseArcWare = true;
    MessageScript script;
    script.answer(MessageButton::Ok);
    tree->setCurrentNode(sugar);
    QTRY_VERIFY(!w->frame().model().opersPending());
    refuseArcWare = false;
    QCOMPARE(script.texts().size(), 1);
    QVERIFY2(script.texts().first().contains(QStringLiteral("Нет связи с хранилищем")),
             qPrintable(script.texts().first()));
    QVERIFY(!w->frame().actions().aExportOpers->isEnabled());
}

// Would catch a read of the operations per row passed on the way: keyboard scrolling over ten rows would
// send ten requests.
void tst_MovWindows::tenFocusChangesReadTheOperationsOnce() {
    TMovWH* w = openMainWarehouse(day(1, 1));
    QVERIFY(w);
    auto* tree = child<TreeList>(w->frame(), "dxDBTreeList1");
    tree->expandAll();
    const QVector<TreeListNode*> nodes = tree->allNodes();
    QVERIFY(nodes.size() >= 3);
    w->frame().model().setOpersDelay(200);
    QTRY_VERIFY(!w->frame().model().opersPending());
    const int before = arcWareReads;
    TreeListNode* sugar = nodeOfWare(*tree, Sugar);
    QVERIFY(sugar);
    for (int i = 0; i < 9; ++i)
        tree->setCurrentNode(nodes[i % nodes.size()]);
    tree->setCurrentNode(sugar);
    QCOMPARE(int(arcWareReads), before);
    QTRY_VERIFY(!w->frame().model().opersPending());
    QCOMPARE(int(arcWareReads) - before, 1);
    QVERIFY(w->frame().model().hasOpers());
    QVERIFY(w->frame().actions().aExportOpers->isEnabled());
}

// The juice's receipt of 05.02 has no visa, its sale of 12.02 has. Would catch a list that leaves out an
// operation the tree counts (the receipt), or a list read over the period of the last load instead of the
// dates on screen.
void tst_MovWindows::treeAndListReadTheSameOperations() {
    TMovWH* w = openMainWarehouse(day(2, 1));
    QVERIFY(w);
    auto* tree = child<TreeList>(w->frame(), "dxDBTreeList1");
    TreeListNode* juice = nodeOfWare(*tree, Juice);
    QVERIFY(juice);
    QCOMPARE(juice->value(tree->columnByField("TotalAmountIn")).toDouble(), 50.0);
    QCOMPARE(juice->value(tree->columnByField("TotalAmountOut")).toDouble(), 20.0);
    MovGoodsModel& model = w->frame().model();
    model.setOpersDelay(20);
    const auto listed = [&] {
        QList<qint64> ids;
        ClientDataSet& opers = model.opers();
        for (int r = 0; opers.active() && r < opers.visibleRowCount(); ++r)
            ids << opers.valueAt(r, opers.fieldIndex(QStringLiteral("id_Oper"))).toInt();
        return ids;
    };
    tree->setCurrentNode(juice);
    QTRY_VERIFY(!model.opersPending());
    QCOMPARE(listed(), (QList<qint64>{3, 5}));
    // A later start on screen, the tree not read again: the list follows the dates shown.
    frameDate(w->frame(), "dtFrom")->setDate(day(2, 6));
    tree->setCurrentNode(nodeOfWare(*tree, Sugar));
    tree->setCurrentNode(juice);
    QTRY_VERIFY(!model.opersPending());
    QCOMPARE(listed(), (QList<qint64>{5}));
}

// Would catch a preview that drops the rows past a page break or prints collapsed rows the screen hides.
void tst_MovWindows::previewPagesHoldEveryShownNode() {
    TMovWH* w = openMainWarehouse(day(1, 1));
    QVERIFY(w);
    auto* tree = child<TreeList>(w->frame(), "dxDBTreeList1");
    tree->expandAll();
    {
        ModalScript modal;
        modal.add([](QDialog& dlg) {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(&dlg);
            QVERIFY(preview);
            QCOMPARE(preview->printer()->pageLayout().orientation(), QPageLayout::Landscape);
            dlg.reject();
        });
        w->frame().actions().aPreview->trigger();
    }
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("movement.pdf"));
    tree->print(&printer);
    int printed = 0;
    for (const TreeListPrintedPage& page : tree->printedPages())
        printed += page.rowCount;
    QCOMPARE(printed, tree->displayedNodes().size());
    QCOMPARE(tree->printedRows().size(), tree->allNodes().size());
    QVERIFY(tree->printedBands().size() >= 7);
}

// Would catch an export that loses the bands, the order of the tree, a branch or the figures.
void tst_MovWindows::treeExportMatchesTheGoldenWorkbook() {
    TMovWH* w = openMainWarehouse(day(2, 1));
    QVERIFY(w);
    QTemporaryDir docs;
    QStringList opened;
    SpreadsheetOpener::setDocumentsFolder(docs.path());
    SpreadsheetOpener::setAvailableOverride(true);
    SpreadsheetOpener::setOpenHook([&](const QString& path) { opened.append(path); });
    w->frame().actions().aExpandAll->trigger();
    w->frame().actions().aExport->trigger();
    SpreadsheetOpener::setOpenHook({});
    SpreadsheetOpener::setAvailableOverride(std::nullopt);
    SpreadsheetOpener::setDocumentsFolder({});
    QCOMPARE(opened.size(), 1);
    const QStringList lines = test::sheetTextLines(opened.first());
    QFile golden(QStringLiteral(RAVEL_TEST_DATA "/movement_export.txt"));
    QVERIFY2(golden.open(QIODevice::ReadOnly), "missing golden file movement_export.txt");
    QStringList want = QString::fromUtf8(golden.readAll()).split('\n');
    while (!want.isEmpty() && want.last().isEmpty())
        want.removeLast();
    if (lines != want)
        QFAIL(qPrintable("the export differs from movement_export.txt:\n" + lines.join('\n')));
}

// Would catch a movement read sent with no warehouse listed (every warehouse of the business), a refresh left
// off with only wares chosen, the business of a lone warehouse not found, or a state grid that stays empty.
void tst_MovWindows::severalWarehousesNeedAWarehouse() {
    TParamBlnc fresh;
    InitParamBlnc(fresh);
    fresh.id_business = Value(Trade);
    ShowMovWH_Adv(fresh);
    auto* w = test::shownWindow<TMovWH_Adv>();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Движение товаров и сырья по складу"));
    w->wares().model().addChosen(8, Value(Sugar), QStringLiteral("Сахар"));
    child<QTabWidget>(*w, "PageControl1")->setCurrentIndex(1);
    auto* refresh = child<QToolButton>(w->frame(), "BitBtn2");
    QVERIFY(refresh->isEnabled());
    {
        MessageScript script;
        script.answer(MessageButton::Ok);
        QTest::mouseClick(refresh, Qt::LeftButton);
        QCOMPARE(script.log().size(), 1);
        QCOMPARE(script.log().first().text, QStringLiteral("Не выбран ни один склад"));
        QCOMPARE(script.log().first().caption, QStringLiteral("Выберите склад"));
        QCOMPARE(script.log().first().kind, MessageKind::Confirmation);
    }
    QCOMPARE(child<QTabWidget>(*w, "PageControl1")->currentIndex(), 0);
    QVERIFY(!w->frame().model().rows().active());
    delete w;

    TParamBlnc fromWindow;
    InitParamBlnc(fromWindow);
    fromWindow.id_Warehouse = Value(MainWarehouse);
    ShowMovWH_Adv(fromWindow);
    w = test::shownWindow<TMovWH_Adv>();
    QVERIFY(w);
    QVERIFY(w->objects().Contains(3, Value(MainWarehouse)));
    QCOMPARE(w->objects().business().toInt(), Trade);
    // The state's own picker and button; the movement page has pickers and a button of the same names.
    auto* state = child<QWidget>(*w, "pnState");
    child<QDateEdit>(*state, "dtTo")->setDate(day(2, 29));
    QTest::mouseClick(child<QToolButton>(*state, "BitBtn2"), Qt::LeftButton);
    auto* grid = child<StringGrid>(*w, "AdvStringGrid1");
    QCOMPARE(grid->cell(1, 0), QStringLiteral("Сумма остатков"));
    QVERIFY(grid->rowCount() > 4);
    // The movement page loads the listed warehouse.
    child<QTabWidget>(*w, "PageControl1")->setCurrentIndex(1);
    QTest::mouseClick(child<QToolButton>(w->frame(), "BitBtn2"), Qt::LeftButton);
    auto* tree = child<TreeList>(w->frame(), "dxDBTreeList1");
    tree->expandAll();
    TreeListNode* sugar = nodeOfWare(*tree, Sugar);
    QVERIFY(sugar);
}

// Would catch the refresh offered before a counterparty is chosen, or the counterparty's movement read
// without its id.
void tst_MovWindows::oneCounterpartyLoadsAfterItsChoice() {
    TParamBlnc fresh;
    InitParamBlnc(fresh);
    ShowMovCA(0, fresh);
    auto* w = test::shownWindow<TMovCA>();
    QVERIFY(w);
    // Opened at its own size, the filter boxes read whole (the designed width cut them in this font).
    QCoreApplication::processEvents();
    for (const char* box : {"cbMove", "cbSumm"}) {
        auto* b = child<QCheckBox>(w->frame(), box);
        QVERIFY2(b->width() >= b->sizeHint().width(), box);
    }
    auto* refresh = child<QToolButton>(w->frame(), "BitBtn2");
    QVERIFY(!refresh->isEnabled());
    QCOMPARE(child<QLineEdit>(*w, "edCA")->text(), QString());
    TMovCA::counterpartyChooser() = [](QWidget*, TSelectedObj& s) {
        s.ID = Value(Buyer);
        s.id_Bsn = Value(Trade);
        s.Name = QStringLiteral("Покупатель");
        return true;
    };
    QTest::mouseClick(child<QToolButton>(*w, "btnCA"), Qt::LeftButton);
    TMovCA::counterpartyChooser() = nullptr;
    QCOMPARE(child<QLineEdit>(*w, "edCA")->text(), QStringLiteral("Покупатель"));
    QVERIFY(refresh->isEnabled());
    frameDate(w->frame(), "dtFrom")->setDate(day(2, 1));
    frameDate(w->frame(), "dtTo")->setDate(day(2, 29));
    QTest::mouseClick(refresh, Qt::LeftButton);
    auto* tree = child<TreeList>(w->frame(), "dxDBTreeList1");
    tree->expandAll();
    TreeListNode* juice = nodeOfWare(*tree, Juice);
    QVERIFY(juice);
    QCOMPARE(juice->value(tree->columnByField("TotalAmountOut")).toDouble(), 20.0);
    tree->setCurrentNode(juice);
    QVERIFY(w->frame().model().hasOpers());
}

void tst_MovWindows::counterpartyListFromEachCaller_data() {
    QTest::addColumn<int>("kind"); // the list kind the caller's row goes in as
    QTest::newRow("counterparty list") << 5;
    QTest::newRow("counterparty group tree") << 6;
}

// Would catch a catalog's "Движение товаров" that opens the window without the row it stands on, files a
// group as a counterparty (or the reverse), loses the business, or lists the row without it reaching the
// read.
void tst_MovWindows::counterpartyListFromEachCaller() {
    QFETCH(int, kind);
    Openers::get().ShowMovCA_Adv.set(ShowMovCA_Adv);
    const qint64 group =
        m_cases.server->scalar("SELECT id_CAGroup FROM CA_ContrAgent WHERE id_ContrAgent = ?", {Buyer})
            .toInt();
    QVERIFY(group > 0);
    QWidget host;
    if (kind == 5) {
        auto* list = new TfCntrAgentList(&host);
        list->Init(Value(Buyer), Value(Trade), Value(), Value(), Value(group), false, true);
        QCOMPARE(list->currentId().toInt(), Buyer);
        test::child<QAction>(list, "aMovGoods")->trigger();
    } else {
        auto* tree = new TfCAGroupList(&host, 0);
        tree->Init(Value(group), Value(Trade), Value(), false, true, true, true, true, -1, false);
        QTreeWidgetItem* node = tree->findNode(int(group));
        QVERIFY(node);
        test::child<QTreeWidget>(tree, "OrgTreeView")->setCurrentItem(node);
        test::child<QAction>(tree, "aMovGoods")->trigger();
    }
    auto* w = test::shownWindow<TMovCA_Adv>();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Движение товаров и сырья по контрагентам"));
    QCOMPARE(w->objects().business().toInt(), Trade);
    const qint64 listed = kind == 5 ? Buyer : group;
    QVERIFY(w->objects().Contains(kind, Value(listed)));
    QVERIFY(!w->objects().Contains(kind == 5 ? 6 : 5, Value(listed)));
    child<QTabWidget>(*w, "PageControl1")->setCurrentIndex(1);
    frameDate(w->frame(), "dtFrom")->setDate(day(2, 1));
    frameDate(w->frame(), "dtTo")->setDate(day(2, 29));
    QTest::mouseClick(child<QToolButton>(w->frame(), "BitBtn2"), Qt::LeftButton);
    auto* tree = child<TreeList>(w->frame(), "dxDBTreeList1");
    tree->expandAll();
    TreeListNode* juice = nodeOfWare(*tree, Juice);
    QVERIFY(juice);
    QCOMPARE(juice->value(tree->columnByField("TotalAmountOut")).toDouble(), 20.0);
}

// Would catch the window opened for a user without the right, or a refusal with another text.
void tst_MovWindows::refusedWithoutTheRight() {
    m_cases.server->execute("DELETE FROM Usr_GroupRight WHERE id_Func = 2010 AND id_Group = 2");
    QVERIFY(m_cases.logInAs("user"));
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_Warehouse = Value(MainWarehouse);
    MessageScript script;
    script.answer(MessageButton::Ok);
    QVERIFY_THROWS_EXCEPTION(SilentAbort, ShowMovWH(p, true));
    QCOMPARE(script.log().size(), 1);
    QVERIFY2(script.log().first().text.startsWith(QStringLiteral("У вас нет прав на операцию ")),
             qPrintable(script.log().first().text));
    QVERIFY(!test::shownWindow<TMovWH>());
}

// Would catch the wizard's notice ignored (stale figures), a reload that loses the user's row, or one that
// opens a new window instead of reading again in place.
void tst_MovWindows::revaluationMessageReloadsInPlace() {
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_business = Value(Trade);
    p.id_Warehouse = Value(MainWarehouse);
    p.id_Goods = Value(Sugar);
    p.DateFrom = dayValue(2, 1);
    p.DateTo = dayValue(2, 29);
    TMovWH* w = openOne(p);
    QVERIFY(w);
    auto* tree = child<TreeList>(w->frame(), "dxDBTreeList1");
    QCOMPARE(tree->currentNode()->value(tree->columnByField("TotalAmountOut")).toDouble(), 10.0);
    m_cases.server->execute(
        "UPDATE op_OperWare SET AmountOper = 25, AmountOperBaseMS = 25 WHERE id_Oper = 5 AND "
        "id_Goods = ?",
        {Sugar});
    sendWindowMessage(&w->frame(), WM_USER + 13, 5, 0);
    QCOMPARE(w->frame().FocusedKeys().ware, Sugar);
    QCOMPARE(tree->currentNode()->value(tree->columnByField("TotalAmountOut")).toDouble(), 25.0);
    QCOMPARE(test::shownWindow<TMovWH>(), w);
}

RAVEL_TEST_MAIN(tst_MovWindows)

} // namespace tst_movwindows

#include "tst_movwindows.moc"
