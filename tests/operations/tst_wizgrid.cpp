#include "operations/wizards/TWizBackFromCA.h"
#include "operations/wizards/TWizBackToCA.h"
#include "operations/wizards/TWizReVal.h"
#include "operations/wizards/TfWizBackFromCA.h"
#include "operations/wizards/TfWizBackToCA.h"
#include "operations/wizards/TfWizReVal.h"
#include "operations/wizards/WizLineDelegate.h"
#include "operations/wizards/uFormApi_Wiz.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"
#include "platform/ui/grid/DataGrid.h"
#include "tests/operations/WizFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QLineEdit>
#include <QTableView>
#include <QtTest>

namespace tst_wizgrid {

using namespace ravel;
using Fx = test::WizFixture;

// The line grids of the revaluation, return-to-supplier and shipment return wizards, driven by keys on the
// real grid: the running number, the red frame round the cell that must not stay 0, the decimal mark typed
// either way, and Enter posting the line and moving on.

enum class Wizard { ReVal, BackToCA, BackFromCA };

struct Grid {
    DataGrid* grid = nullptr;
    ClientDataSet* ds = nullptr;
    QString field; // the cell the user types the line's figure into
};

class tst_WizGrid : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_fx.start(); }
    void cleanup() { m_fx.stopClosingWizards(); }
    void typedFigurePostsTheLineAndMovesOn_data();
    void typedFigurePostsTheLineAndMovesOn();
    void zeroFigureIsFramedAndLinesNumbered_data();
    void zeroFigureIsFramedAndLinesNumbered();

private:
    Grid open(Wizard wizard);
    /// Types text into the line's figure cell of row through the grid's editor; the editor before Enter.
    static QString type(const Grid& g, int row, const QString& text);
    static bool framedRed(const Grid& g, int row);

    test::WizFixture m_fx;
};

Grid tst_WizGrid::open(Wizard wizard) {
    Grid g;
    QWidget* window = nullptr;
    switch (wizard) {
    case Wizard::ReVal: {
        ShowWizReVal(m_fx.owner.get(), Value(Fx::Warehouse), false, Fx::Sugar);
        auto* w = Fx::wizard<TWizReVal>();
        if (!w)
            return g;
        test::child<TfWizReVal>(w, "fWizReVal1")
            ->model()
            .AddWare(Value(Fx::Juice), QStringLiteral("Сок яблочный"));
        g = {test::child<DataGrid>(w, "DBGridEh1"),
             &test::child<TfWizReVal>(w, "fWizReVal1")->model().cdsOperWare, QStringLiteral("SSPrice")};
        window = w;
        break;
    }
    case Wizard::BackToCA: {
        ShowWizBackToCA(m_fx.owner.get(), Fx::Receipt);
        auto* w = Fx::wizard<TWizBackToCA>();
        if (!w)
            return g;
        g = {test::child<DataGrid>(w, "DBGridEh1"),
             &test::child<TfWizBackToCA>(w, "fWizBackToCA1")->model().cdsOperWare,
             QStringLiteral("BackAmount")};
        window = w;
        break;
    }
    case Wizard::BackFromCA: {
        ShowWizBackFromCA(m_fx.owner.get(), Fx::Sale);
        auto* w = Fx::wizard<TWizBackFromCA>();
        if (!w)
            return g;
        g = {test::child<DataGrid>(w, "DBGridEh1"),
             &test::child<TfWizBackFromCA>(w, "fWizBackFromCA1")->model().cdsOperWare,
             QStringLiteral("BackAmount")};
        window = w;
        break;
    }
    }
    window->resize(1000, 600);
    Fx::settle();
    return g;
}

QString tst_WizGrid::type(const Grid& g, int row, const QString& text) {
    QTableView* view = g.grid->view();
    g.grid->setCurrentRow(row);
    g.grid->setCurrentColumn(g.grid->columnOfField(g.field));
    // The first key opens the editor, as any key does on an editable cell.
    QTest::keyClicks(view, text.left(1));
    auto* editor = view->viewport()->findChild<QLineEdit*>();
    if (!editor)
        return QStringLiteral("no editor");
    editor->selectAll();
    QTest::keyClicks(editor, text);
    const QString shown = editor->text();
    QTest::keyClick(editor, Qt::Key_Return);
    Fx::settle();
    return shown;
}

bool tst_WizGrid::framedRed(const Grid& g, int row) {
    QTableView* view = g.grid->view();
    const QModelIndex cell = view->model()->index(row, g.grid->columnOfField(g.field));
    const QRect r = view->visualRect(cell);
    const QImage image = view->viewport()->grab().toImage();
    return QColor(image.pixel(r.left(), r.center().y())) == QColor(Qt::red) &&
           QColor(image.pixel(r.center().x(), r.top())) == QColor(Qt::red);
}

void tst_WizGrid::typedFigurePostsTheLineAndMovesOn_data() {
    QTest::addColumn<Wizard>("wizard");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("value");
    for (const auto& [name, wizard] : {std::pair{"revaluation", Wizard::ReVal},
                                       {"return to supplier", Wizard::BackToCA},
                                       {"shipment return", Wizard::BackFromCA}}) {
        QTest::addRow("%s, point", name) << wizard << "7.5" << 7.5;
        QTest::addRow("%s, comma", name) << wizard << "7,5" << 7.5;
        QTest::addRow("%s, whole", name) << wizard << "6" << 6.0;
    }
}

// Catches a decimal mark the grid refuses or reads as a thousands separator, a figure left unposted in the
// line after Enter, and Enter staying on the line instead of moving on to the next.
void tst_WizGrid::typedFigurePostsTheLineAndMovesOn() {
    QFETCH(Wizard, wizard);
    QFETCH(QString, typed);
    QFETCH(double, value);
    const Grid g = open(wizard);
    QVERIFY(g.grid);
    const int lines = g.ds->visibleRowCount();
    QVERIFY(lines >= 1);
    const QString shown = type(g, 0, typed);
    const QString mark = DisplayFormat::DecimalMark;
    QCOMPARE(shown, QString(typed).replace(u',', mark).replace(u'.', mark));
    QCOMPARE(g.ds->state(), DataSetState::Browse);
    QCOMPARE(g.ds->valueAt(0, g.ds->fieldIndex(g.field)).toDouble(), value);
    QCOMPARE(g.grid->currentRow(), std::min(1, lines - 1));
    QCOMPARE(g.grid->currentColumn(), g.grid->columnOfField(g.field));
}

void tst_WizGrid::zeroFigureIsFramedAndLinesNumbered_data() {
    QTest::addColumn<Wizard>("wizard");
    QTest::newRow("revaluation") << Wizard::ReVal;
    QTest::newRow("return to supplier") << Wizard::BackToCA;
    QTest::newRow("shipment return") << Wizard::BackFromCA;
}

// Catches a frame missing round a 0 the save would refuse or misuse, a frame left after the figure is
// mended, frames on other lines, and a "№№" column left blank.
void tst_WizGrid::zeroFigureIsFramedAndLinesNumbered() {
    QFETCH(Wizard, wizard);
    const Grid g = open(wizard);
    QVERIFY(g.grid);
    const int lines = g.ds->visibleRowCount();
    auto* delegate = qobject_cast<WizLineDelegate*>(g.grid->view()->itemDelegate());
    QVERIFY(delegate);
    const int numb = g.grid->columnOfField(QStringLiteral("Numb"));
    for (int row = 0; row < lines; ++row) {
        QCOMPARE(delegate->cellText(g.grid->view()->model()->index(row, numb)), QString::number(row + 1));
        QVERIFY(!framedRed(g, row));
    }
    type(g, 0, QStringLiteral("0"));
    QCOMPARE(g.ds->valueAt(0, g.ds->fieldIndex(g.field)).toDouble(), 0.0);
    QVERIFY(framedRed(g, 0));
    for (int row = 1; row < lines; ++row)
        QVERIFY(!framedRed(g, row));
    type(g, 0, QStringLiteral("3"));
    QVERIFY(!framedRed(g, 0));
}

RAVEL_TEST_MAIN(tst_WizGrid)

} // namespace tst_wizgrid

#include "tst_wizgrid.moc"
