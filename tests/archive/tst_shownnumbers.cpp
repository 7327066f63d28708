#include "archive/TArcSumm.h"
#include "archive/frame/TfArc.h"
#include "operations/uFormApi_Oper.h"
#include "operations/ware/TOperWare.h"
#include "operations/ware/WareEditors.h"
#include "platform/data/ClientDataSet.h"
#include "platform/settings/UserStore.h"
#include "platform/sheet/SheetReader.h"
#include "platform/sheet/SpreadsheetOpener.h"
#include "platform/ui/grid/DataGrid.h"
#include "tests/archive/ArcFrameHost.h"
#include "tests/archive/ArcOperFixture.h"
#include "tests/support/ClientCase.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QApplication>
#include <QPointer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_shownnumbers {

using namespace ravel;

// One figure is one text wherever the client shows it, under the C and the Russian locale alike (the folder
// runs its tests under both): the purchase of juice, 50 × 80 roubles (demo operation 3), in the archive's
// grid and footer, the sums window over that grid and the lines of the ware editor.
class tst_ShownNumbers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        UserStore::setCurrentDirectory(m_store.path());
        RegisterWareEditors();
    }
    void init() {
        m_fx.start();
        m_host = new QWidget;
    }
    void cleanup() {
        QList<QPointer<QWidget>> open;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TOperWare*>(w) || qobject_cast<TArcSumm*>(w))
                open.append(w);
        qDeleteAll(open);
        delete m_host;
        m_fx.stop();
    }

    void archiveSumsWindowAndEditorAgree();
    void exportsKeepTheFigureANumber();

private:
    // The archive over the trading year, filtered to the purchase's one row.
    DataGrid* purchaseInTheArchive(TfArc** frame);

    ArcOperFixture m_fx;
    QWidget* m_host = nullptr;
    QTemporaryDir m_store;
};

// Would catch any of the four windows formatting the figure its own way: a separator from the locale, a
// point for the decimals, no grouping, or a plain blank where the others put a no-break space.
DataGrid* tst_ShownNumbers::purchaseInTheArchive(TfArc** frame) {
    *frame = test::hostArcFrame(m_host);
    auto* grid = test::child<DataGrid>(*frame, "RxDBGrid1");
    grid->setFilterText(grid->columnOfField("OpComment"), QStringLiteral("Закупка сока"));
    return grid->dataSet()->recordCount() == 1 ? grid : nullptr;
}

void tst_ShownNumbers::archiveSumsWindowAndEditorAgree() {
    const QString shown = QStringLiteral("4\u00A0000,00");

    TfArc* frame = nullptr;
    DataGrid* grid = purchaseInTheArchive(&frame);
    QVERIFY(grid);
    const int summ = grid->columnOfField("SummOper");
    QCOMPARE(grid->model()->data(grid->model()->index(0, summ), Qt::DisplayRole).toString(), shown);
    QCOMPARE(grid->footerText(summ, 0), shown);

    frame->actions().Action1->trigger();
    auto* sums = test::shownWindow<TArcSumm>();
    QVERIFY(sums);
    auto* totals = test::child<QTableWidget>(sums, "grdTotals");
    QString total;
    for (int row = 0; row < totals->rowCount(); ++row)
        if (totals->item(row, 0)->text() == grid->columnTitle(summ))
            total = totals->item(row, 1)->text();
    QCOMPARE(total, shown);

    TOperParamz p;
    p.id_Oper = 3;
    ShowOperWare(nullptr, p);
    auto* editor = test::shownWindow<TOperWare>();
    QVERIFY(editor);
    auto* lines = test::child<DataGrid>(editor, "DBGridEh1");
    QCOMPARE(lines->dataSet()->recordCount(), 1);
    const int lineSum = lines->columnOfField("SummOper2");
    QCOMPARE(lines->model()->data(lines->model()->index(0, lineSum), Qt::DisplayRole).toString(), shown);
}

// Would catch an export that writes the figure as the text it shows (a sheet then cannot sum it): the
// archive's grid and the sums window write 4000 as a number, and its shown text nowhere.
void tst_ShownNumbers::exportsKeepTheFigureANumber() {
    QTemporaryDir docs;
    QStringList opened;
    SpreadsheetOpener::setDocumentsFolder(docs.path());
    SpreadsheetOpener::setAvailableOverride(true);
    SpreadsheetOpener::setOpenHook([&opened](const QString& path) { opened.append(path); });
    TfArc* frame = nullptr;
    DataGrid* grid = purchaseInTheArchive(&frame);
    QVERIFY(grid);
    frame->actions().aGreedToExcel->trigger();
    frame->actions().Action1->trigger();
    auto* sums = test::shownWindow<TArcSumm>();
    QVERIFY(sums);
    sums->ExportToExcel();
    SpreadsheetOpener::setOpenHook({});
    SpreadsheetOpener::setAvailableOverride(std::nullopt);
    SpreadsheetOpener::setDocumentsFolder({});
    QCOMPARE(opened.size(), 2);
    for (const QString& path : opened) {
        int numbers = 0;
        for (const Row& row : SheetReader::read(path))
            for (const Value& cell : row) {
                QVERIFY2(!cell.toString().contains(QStringLiteral("000,00")), qPrintable(cell.toString()));
                if (cell.kind() == Value::Kind::Float && cell.asFloat() == 4000.0)
                    ++numbers;
            }
        QVERIFY2(numbers > 0, qPrintable(path));
    }
}

RAVEL_TEST_MAIN(tst_ShownNumbers)

} // namespace tst_shownnumbers

#include "tst_shownnumbers.moc"
