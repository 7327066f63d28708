#include "archive/frame/TfArc.h"
#include "archive/uFormApi_Arc.h"
#include "catalogs/currencies/TfCurSelector.h"
#include "core/input/TfBsnSelector.h"
#include "operations/finance/TOperEmpty.h"
#include "operations/finance/TOperFin.h"
#include "operations/finance/TOperOffset.h"
#include "operations/finance/TfOperEmpty.h"
#include "operations/finance/TfOperFin.h"
#include "operations/finance/TfOperOffset.h"
#include "operations/uFormApi_Oper.h"
#include "operations/ware/TOperWare.h"
#include "operations/ware/TfOperWare.h"
#include "operations/ware/WareEditors.h"
#include "platform/data/Field.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "tests/operations/MoneyFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QtTest>

namespace tst_relatedpages {

using namespace ravel;
using Fx = test::MoneyFixture;

// The editors' pages of related operations against the test server: the archive frame embedded in them
// lists the operations whose parent the edited one is, opens them by double click and follows their saves.
// Demo operations (see MoneyFixture): 3 a purchase of juice, 4 a payment of 4000 to the supplier, 5 a visaed
// sale, 6 the buyer's payment, 7 an expense from the cash desk, 8 a transfer, 9 an empty operation; the test
// adds 10, a reservation that the sale issued.

constexpr qint64 Reservation = 10;

QSet<qint64> operIds(ClientDataSet& ds) {
    QSet<qint64> ids;
    const int col = ds.fieldIndex("id_Oper");
    for (int row = 0; row < ds.visibleRowCount(); ++row)
        ids.insert(ds.valueAt(row, col).toInt());
    return ids;
}

double summOf(ClientDataSet& ds, qint64 oper) {
    for (int row = 0; row < ds.visibleRowCount(); ++row)
        if (ds.valueAt(row, ds.fieldIndex("id_Oper")).toInt() == oper)
            return ds.valueAt(row, ds.fieldIndex("SummOper")).toDouble();
    return -1;
}

template <typename W> W* editorOf(qint64 id) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<W*>(w);
            e && !e->testAttribute(Qt::WA_DeleteOnClose) && e->GetID_Oper() == id)
            return e;
    return nullptr;
}

void doubleClickRowOf(TfArc* arc, qint64 oper) {
    ClientDataSet& ds = *arc->model().dataSet();
    QVERIFY(ds.locate("id_Oper", Value(oper)));
    DataGrid* grid = test::child<DataGrid>(arc, "RxDBGrid1");
    QTableView* view = grid->view();
    const QRect cell = view->visualRect(view->model()->index(grid->currentRow(), 2));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, cell.center());
}

// The page's button pressed; the archive frame it made on the page.
TfArc* pressPageButton(QWidget* page) {
    auto* button = page->findChild<QPushButton*>();
    if (!button || !button->isEnabled())
        return nullptr;
    button->click();
    const QList<TfArc*> frames = page->findChildren<TfArc*>();
    return frames.size() == 1 ? frames.first() : nullptr;
}

class tst_RelatedPages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup() { m_fx.stop(); }
    void pagesListTheChildrenOfTheirKinds_data();
    void pagesListTheChildrenOfTheirKinds();
    void childOpensByDoubleClickAndItsSaveRefreshesThePage();
    void emptyOperationGathersTheChildrenMadeInItsPage();
    void newEmptyOperationOffersNoCreation();

private:
    QWidget* openPage(const QString& host, qint64 id);

    test::MoneyFixture m_fx;
};

void tst_RelatedPages::init() {
    m_fx.start();
    RegisterWareEditors();
    RegisterArchiveOpeners();
    m_fx.owner->resize(1000, 700);
}

// The editor of the host kind on the operation, shown; the page of its related operations.
QWidget* tst_RelatedPages::openPage(const QString& host, qint64 id) {
    TOperParamz p;
    p.id_Oper = static_cast<int>(id);
    if (host == "finance") {
        ShowOperFin(m_fx.owner.get(), p);
        TOperFin* e = editorOf<TOperFin>(id);
        return e ? test::child<QTabWidget>(test::child<TfOperFin>(e, "fOperFin1"), "pages")->widget(2)
                 : nullptr;
    }
    p.IsRez = host == "reservation";
    ShowOperWare(m_fx.owner.get(), p);
    TOperWare* e = editorOf<TOperWare>(id);
    if (!e)
        return nullptr;
    return test::child(test::child<TfOperWare>(e, "fOperWare1"), p.IsRez ? "tsOperList" : "tsOperList_Off");
}

void tst_RelatedPages::pagesListTheChildrenOfTheirKinds_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<qint64>("parent");
    QTest::addColumn<QList<qint64>>("listed");
    QTest::newRow("finance: generated finance operations") << "finance" << qint64(6) << QList<qint64>{7, 8};
    QTest::newRow("ware: generated finance operations")
        << "ware, generated" << qint64(3) << QList<qint64>{7, 8};
    QTest::newRow("reservation: ware operations made against it")
        << "reservation" << Reservation << QList<qint64>{5};
}

// Catches a page that lists nothing, lists operations of another parent or of the other kinds, or makes a
// second frame on a second press.
void tst_RelatedPages::pagesListTheChildrenOfTheirKinds() {
    QFETCH(QString, host);
    QFETCH(qint64, parent);
    QFETCH(QList<qint64>, listed);
    if (host == "reservation") {
        // A reservation of the sale's wares, which the sale then issued.
        m_fx.server->execute(
            "INSERT INTO op_Oper2 (id_Oper, id_business, OperVid, OperTypeIn, DateCreate, "
            "DateLocal, RealDataCreate, id_UserCreator, Id_CurrencyOper, RateOper, RateMain, "
            "id_Warehouse, id_Repr, id_ContrAgent, Koeff, OpComment) SELECT ?, id_business, "
            "201, 0, DateCreate - 3600000, DateLocal, RealDataCreate, id_UserCreator, "
            "Id_CurrencyOper, RateOper, RateMain, id_Warehouse, id_Repr, id_ContrAgent, 0, "
            "'Резерв' FROM op_Oper2 WHERE id_Oper = 5",
            {Reservation});
        m_fx.server->execute("INSERT INTO op_OperWare (id_Oper, id_Goods, id_Measure, RealKoef, AmountOper, "
                             "AmountOperBaseMS, PriceOper_m4, PriceInv_m4) SELECT ?, id_Goods, id_Measure, "
                             "RealKoef, AmountOper, AmountOperBaseMS, PriceOper_m4, PriceInv_m4 "
                             "FROM op_OperWare WHERE id_Oper = 5",
                             {Reservation});
    }
    // Children of both kinds under the host; 4 hangs under another operation.
    m_fx.server->execute(
        QStringLiteral("UPDATE op_Oper2 SET id_OperParent = %1 WHERE id_Oper IN (5, 7, 8)").arg(parent));
    m_fx.server->execute("UPDATE op_Oper2 SET id_OperParent = 1 WHERE id_Oper = 4");
    QWidget* page = openPage(host, parent);
    QVERIFY(page);
    TfArc* arc = pressPageButton(page);
    QVERIFY(arc);
    QVERIFY(test::child(arc, "ToolBar1")->isHidden());
    QVERIFY(test::child(arc, "pnDate")->isHidden());
    const QSet<qint64> expected(listed.begin(), listed.end());
    QCOMPARE(operIds(*arc->model().dataSet()), expected);

    // A child made later shows at the next press, in the same frame.
    m_fx.server->execute(
        QStringLiteral("UPDATE op_Oper2 SET id_OperParent = %1 WHERE id_Oper = 4").arg(parent));
    QCOMPARE(pressPageButton(page), arc);
    QVERIFY(operIds(*arc->model().dataSet()).contains(host == "reservation" ? 5 : 4));
    QCOMPARE(operIds(*arc->model().dataSet()).contains(4), host != "reservation");
}

// Catches a row that does not open, an editor opened without the frame as its owner, and a page that keeps
// the old figures after the child was saved.
void tst_RelatedPages::childOpensByDoubleClickAndItsSaveRefreshesThePage() {
    m_fx.server->execute("UPDATE op_Oper2 SET id_OperParent = 6 WHERE id_Oper IN (4, 8)");
    QWidget* page = openPage("finance", 6);
    QVERIFY(page);
    page->window()->resize(1000, 700);
    TfOperFin* host = test::child<TfOperFin>(editorOf<TOperFin>(6), "fOperFin1");
    test::child<QTabWidget>(host, "pages")->setCurrentWidget(page);
    TfArc* arc = pressPageButton(page);
    QVERIFY(arc);
    ClientDataSet& rows = *arc->model().dataSet();
    QCOMPARE(summOf(rows, 4), 4000.0);

    doubleClickRowOf(arc, 4);
    TOperFin* child = editorOf<TOperFin>(4);
    QVERIFY(child);
    QCOMPARE(child->owner(), arc);
    TfOperFin* f = test::child<TfOperFin>(child, "fOperFin1");
    QCOMPARE(f->model().value("OpComment").toString(), QStringLiteral("Оплата поставщику"));
    test::child<QLineEdit>(f, "edSum")->setText("4500");
    MessageScript boxes;
    boxes.answer(MessageButton::Yes); // the changed sum confirmed
    boxes.answer(MessageButton::No);  // no visa now
    test::child<QPushButton>(child, "btnOk")->click();
    Fx::settle();
    QTRY_COMPARE(summOf(rows, 4), 4500.0);
    QCOMPARE(boxes.pending(), 0);
    QCOMPARE(m_fx.column("PriceOper_m4", 4), QStringLiteral("45000000"));
    // The host's own window heard nothing: the child reported to the page that opened it.
    QVERIFY(m_fx.owner->heard.isEmpty());
    QCOMPARE(operIds(rows), (QSet<qint64>{4, 8}));
}

// Catches children created in the page without their parent, a page that does not show them once saved,
// and children of other operations among them.
void tst_RelatedPages::emptyOperationGathersTheChildrenMadeInItsPage() {
    m_fx.server->execute("UPDATE op_Oper2 SET id_OperParent = 3 WHERE id_Oper = 4");
    TOperParamz p;
    p.id_Oper = 9;
    ShowOperEmpty(m_fx.owner.get(), p);
    TOperEmpty* e = editorOf<TOperEmpty>(9);
    QVERIFY(e);
    TfOperEmpty* host = test::child<TfOperEmpty>(e, "fOperEmpty1");
    auto* arc = test::child<TfArc>(host, "fArc1");
    QVERIFY(arc);
    QCOMPARE(arc->model().dataSet(), &host->model().cdsEOpArc);
    QVERIFY(!test::child(arc, "ToolBar1")->isHidden());
    QCOMPARE(arc->model().dataSet()->recordCount(), 0);

    arc->actions().aNewFin->trigger();
    TOperFin* fin = editorOf<TOperFin>(-1);
    QVERIFY(fin);
    TfOperFin* f = test::child<TfOperFin>(fin, "fOperFin1");
    test::child<QComboBox>(f, "cbType")->setCurrentIndex(1);
    f->applyAccount(Fx::account(Fx::Cash, "Касса"));
    f->applyRecipient(Fx::supplier());
    test::child<QLineEdit>(f, "edSum")->setText("10");
    test::child<TfCurSelector>(f, "fCurSelector1")->SetCurID(Fx::Rub);
    {
        MessageScript boxes;
        boxes.answer(MessageButton::No); // no visa now
        test::child<QPushButton>(fin, "btnOk")->click();
        Fx::settle();
        QCOMPARE(boxes.pending(), 0);
    }
    const qint64 first = m_fx.lastOper();
    QTRY_COMPARE(operIds(*arc->model().dataSet()), (QSet<qint64>{first}));

    arc->actions().aNewZac->trigger();
    TOperOffset* offset = editorOf<TOperOffset>(-1);
    QVERIFY(offset);
    TfOperOffset* o = test::child<TfOperOffset>(offset, "fOperOffset1");
    o->applyRepr(Fx::buyer());
    test::child<QComboBox>(o, "cbType")->setCurrentIndex(0);
    test::child<QLineEdit>(o, "edSum")->setText("25");
    test::child<TfCurSelector>(o, "fCurSelector1")->SetCurID(Fx::Rub);
    {
        MessageScript boxes;
        boxes.answer(MessageButton::No); // no visa now
        test::child<QPushButton>(offset, "btnOk")->click();
        Fx::settle();
    }
    const qint64 second = m_fx.lastOper();
    QVERIFY(second > first);
    QTRY_COMPARE(operIds(*arc->model().dataSet()), (QSet<qint64>{first, second}));
    QCOMPARE(m_fx.column("id_OperParent", first), QStringLiteral("9"));
    QCOMPARE(m_fx.column("id_OperParent", second), QStringLiteral("9"));
    QCOMPARE(m_fx.server->scalar("SELECT COUNT(*) FROM op_Oper2 WHERE id_OperParent = 9").toInt(), qint64(2));
    QVERIFY(m_fx.owner->heard.isEmpty());
}

// Catches a child created under an empty operation that is not stored yet, which would lose its parent.
void tst_RelatedPages::newEmptyOperationOffersNoCreation() {
    ShowOperEmpty(m_fx.owner.get(), TOperParamz{});
    TOperEmpty* e = editorOf<TOperEmpty>(-1);
    QVERIFY(e);
    auto* arc = test::child<TfArc>(test::child<TfOperEmpty>(e, "fOperEmpty1"), "fArc1");
    QVERIFY(arc);
    QVERIFY(test::child(arc, "ToolBar1")->isHidden());
    QVERIFY(arc->model().FParentOper.isNull());
}

RAVEL_TEST_MAIN(tst_RelatedPages)

} // namespace tst_relatedpages

#include "tst_relatedpages.moc"
