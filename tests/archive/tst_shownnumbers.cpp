#include "archive/TArcSumm.h"
#include "archive/frame/TfArc.h"
#include "operations/uFormApi_Oper.h"
#include "operations/ware/TOperWare.h"
#include "operations/ware/WareEditors.h"
#include "platform/data/ClientDataSet.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DataGrid.h"
#include "tests/archive/ArcFrameHost.h"
#include "tests/archive/ArcOperFixture.h"
#include "tests/support/ClientCase.h"
#include "tests/support/Widgets.h"

#include <QApplication>
#include <QPointer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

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

private:
    ArcOperFixture m_fx;
    QWidget* m_host = nullptr;
    QTemporaryDir m_store;
};

// Would catch any of the four windows formatting the figure its own way: a separator from the locale, a
// point for the decimals, no grouping, or a plain blank where the others put a no-break space.
void tst_ShownNumbers::archiveSumsWindowAndEditorAgree() {
    const QString shown = QStringLiteral("4\u00A0000,00");

    TfArc* frame = test::hostArcFrame(m_host);
    auto* grid = test::child<DataGrid>(frame, "RxDBGrid1");
    grid->setFilterText(grid->columnOfField("OpComment"), QStringLiteral("Закупка сока"));
    QCOMPARE(grid->dataSet()->recordCount(), 1);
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

QTEST_MAIN(tst_ShownNumbers)
#include "tst_shownnumbers.moc"
