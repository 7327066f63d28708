/*
 * Opens the archive window on the demo business for the year 2024 and works its filter strip as a
 * user would: a column is picked in the pmColumns menu, then a value is typed into the editor the
 * strip shows for it. The results are read from the frame's own ClientDataSet, whose visible rows
 * follow the filter. Expected rows are worked out from the unfiltered data first, so a test must
 * collect them before it types anything. ArcStoreCase is started and stopped around each test.
 */
#include "archive/TArc.h"
#include "archive/frame/TfArc.h"
#include "archive/uFormApi_Arc.h"
#include "core/TDM.h"
#include "core/grid/TEhGridFilter.h"
#include "core/model/OptionFlags.h"
#include "platform/data/Field.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/grid/DataGrid.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/archive/ArcStoreCase.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_arcfilterstrip {

using namespace ravel;
using ravel::test::child;

// The archive window's filter strip over the archive rows the test server sends: what its menu offers,
// how typing into it narrows the rows to what a user expects, the row it keeps, and its column kept when
// the business changes.

TParamBlnc yearOf(qint64 business) {
    // InitParamBlnc fills the whole record first. The business and the period are set after it, or
    // they would be overwritten.
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_business = business;
    p.DateFrom = Value(DateTime::fromDate(2024, 1, 1));
    p.DateTo = Value(DateTime::fromDate(2024, 12, 31));
    return p;
}

// Sends the characters as text with no key code. QTest::keyClicks passes them through Latin-1,
// which would lose the Cyrillic letters of the names typed here.
void type(QWidget* w, const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Walks the captions down the submenus: {"Участники", "Контрагент"} finds the first in the menu,
// descends into its submenu and returns the second. The result is null when a caption is missing,
// an inner item has no submenu or the path is empty. If captions repeat within one menu, the last
// match wins.
QAction* menuItem(QMenu* menu, const QStringList& path) {
    QMenu* at = menu;
    for (int l = 0; l < path.size(); ++l) {
        QAction* found = nullptr;
        for (QAction* a : at->actions())
            if (a->text() == path[l])
                found = a;
        if (!found || l + 1 == path.size())
            return found;
        at = found->menu();
        if (!at)
            return nullptr;
    }
    return nullptr;
}

// The operation keys of the rows shown, each once, ascending.
QList<qint64> shownOpers(const ClientDataSet& ds) {
    // An operation may show as several rows, so repeated keys are dropped. Sorting makes the
    // comparison independent of the order of the rows in the grid.
    QList<qint64> ids;
    const int f = ds.fieldIndex(QStringLiteral("id_Oper"));
    for (int r = 0; r < ds.visibleRowCount(); ++r)
        if (!ids.contains(ds.valueAt(r, f).toInt()))
            ids << ds.valueAt(r, f).toInt();
    std::sort(ids.begin(), ids.end());
    return ids;
}

class tst_ArcFilterStrip : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void menuLeavesTheKindOut();
    void typedNameNarrowsTheRows();
    void amountAndRowKept();
    void columnKeptThroughBusinessChange();

private:
    TfArc* openArchive(qint64 business);

    test::ArcStoreCase m_case;
};

void tst_ArcFilterStrip::init() {
    QVERIFY(m_case.start());
}

void tst_ArcFilterStrip::cleanup() {
    m_case.stop();
}

TfArc* tst_ArcFilterStrip::openArchive(qint64 business) {
    // The window is reached through TArc::instance() after the call. Null comes back when there is
    // none, so callers verify the frame before using it.
    ShowArcWithParams(yearOf(business));
    return TArc::instance() ? child<TfArc>(TArc::instance(), "fArc1") : nullptr;
}

void tst_ArcFilterStrip::menuLeavesTheKindOut() {
    TfArc* frame = openArchive(server::DemoSeed::TradeBusinessId);
    QVERIFY(frame);
    auto* strip = child<TEhGridFilter>(frame, "EhGridFilter1");
    QVERIFY(strip->isVisible());
    QMenu* menu = child<QMenu>(strip, "pmColumns");
    QVERIFY(menuItem(menu, {QStringLiteral("Номер")}));
    QVERIFY(menuItem(menu, {QStringLiteral("Участники"), QStringLiteral("Контрагент")}));
    QVERIFY(menuItem(menu, {QStringLiteral("Виза")}));
    QVERIFY(!menuItem(menu, {QStringLiteral("Тип")}));
}

void tst_ArcFilterStrip::typedNameNarrowsTheRows() {
    TfArc* frame = openArchive(server::DemoSeed::TradeBusinessId);
    QVERIFY(frame);
    // A reference to the model's data set, not a copy: the later counts see the filter and the
    // refresh at work.
    ClientDataSet& ds = *frame->model().dataSet();
    const int all = ds.visibleRowCount();
    QVERIFY(all > 2);
    // Three letters of some counterparty's name, typed in lower case: the rows a user expects are those
    // whose counterparty's name holds them in any case.
    const int nameField = ds.fieldIndex(QStringLiteral("ContrAgentName"));
    QString name;
    // Stops at the first name of four letters or more; shorter ones could not give three letters
    // from the second on.
    for (int r = 0; r < all && name.size() < 4; ++r)
        name = ds.valueAt(r, nameField).toString();
    QVERIFY(name.size() >= 4);
    // Starting at the second letter tests a match inside the name, not only at its beginning:
    // "Ромашка" would give "ома".
    const QString typed = name.mid(1, 3).toLower();
    QList<qint64> expected;
    for (int r = 0; r < all; ++r)
        if (ds.valueAt(r, nameField).toString().contains(typed, Qt::CaseInsensitive) &&
            !expected.contains(ds.valueAt(r, ds.fieldIndex(QStringLiteral("id_Oper"))).toInt()))
            expected << ds.valueAt(r, ds.fieldIndex(QStringLiteral("id_Oper"))).toInt();
    std::sort(expected.begin(), expected.end());

    auto* strip = child<TEhGridFilter>(frame, "EhGridFilter1");
    menuItem(child<QMenu>(strip, "pmColumns"), {QStringLiteral("Участники"), QStringLiteral("Контрагент")})
        ->trigger();
    type(child<QLineEdit>(strip, "edText"), typed);
    QCOMPARE(shownOpers(ds), expected);
    // Guards against a fragment found in every name, with which a filter that does nothing would
    // pass too.
    QVERIFY(ds.visibleRowCount() < all);
    DataGrid* grid = child<DataGrid>(frame, "RxDBGrid1");
    // The title of the filtered column turns red while the condition holds.
    QCOMPARE(grid->column(grid->columnOfField(QStringLiteral("ContrAgentName"))).titleColor, QColor(Qt::red));
    // A refresh reads the rows again under the same condition.
    frame->Refresh(-1, false);
    QCOMPARE(shownOpers(ds), expected);
    child<QLineEdit>(strip, "edText")->clear();
    QCOMPARE(ds.visibleRowCount(), all);
}

void tst_ArcFilterStrip::amountAndRowKept() {
    TfArc* frame = openArchive(server::DemoSeed::TradeBusinessId);
    QVERIFY(frame);
    ClientDataSet& ds = *frame->model().dataSet();
    const int summField = ds.fieldIndex(QStringLiteral("SummOper"));
    // The operation with the largest amount stays current through a filter that keeps it.
    double largest = 0;
    qint64 oper = 0;
    // Starting from 0 with a strict comparison passes over rows without a positive amount and
    // keeps the first of equal ones. If no amount is positive, oper stays 0 and the check below
    // fails.
    for (int r = 0; r < ds.visibleRowCount(); ++r)
        if (ds.valueAt(r, summField).toDouble() > largest) {
            largest = ds.valueAt(r, summField).toDouble();
            oper = ds.valueAt(r, ds.fieldIndex(QStringLiteral("id_Oper"))).toInt();
        }
    QVERIFY(oper > 0);
    QVERIFY(ds.locate(QStringLiteral("id_Oper"), Value(oper)));
    ds.first();
    QVERIFY(ds.locate(QStringLiteral("id_Oper"), Value(oper)));

    auto* strip = child<TEhGridFilter>(frame, "EhGridFilter1");
    // The path names a submenu and an item inside it that bear the same caption.
    menuItem(child<QMenu>(strip, "pmColumns"), {QStringLiteral("Сумма"), QStringLiteral("Сумма")})->trigger();
    auto* ops = child<QComboBox>(strip, "cbOperator");
    ops->setCurrentIndex(ops->findText(QStringLiteral(">=")));
    // Rounding down leaves digits only, so no decimal separator has to be typed, and the row still
    // passes: an amount of 1234.56 is typed as 1234, and 1234.56 >= 1234.
    QTest::keyClicks(child<QLineEdit>(strip, "edNumber"), QString::number(qFloor(largest)));
    for (int r = 0; r < ds.visibleRowCount(); ++r)
        QVERIFY(ds.valueAt(r, summField).toDouble() >= qFloor(largest));
    QVERIFY(ds.visibleRowCount() >= 1);
    // fieldByName reads the current record, so this checks that the cursor stayed on the
    // operation, not merely that its row is still shown.
    QCOMPARE(ds.fieldByName(QStringLiteral("id_Oper"))->value().toInt(), oper);
}

void tst_ArcFilterStrip::columnKeptThroughBusinessChange() {
    TfArc* frame = openArchive(server::DemoSeed::TradeBusinessId);
    QVERIFY(frame);
    auto* strip = child<TEhGridFilter>(frame, "EhGridFilter1");
    menuItem(child<QMenu>(strip, "pmColumns"), {QStringLiteral("Комментарий")})->trigger();
    // The text is meant to match no comment. With zero rows expected, a condition lost on the way
    // shows up at once as rows appearing.
    QTest::keyClicks(child<QLineEdit>(strip, "edText"), QStringLiteral("zzzz-none"));
    ClientDataSet& ds = *frame->model().dataSet();
    QCOMPARE(ds.visibleRowCount(), 0);
    // Another business and back: each brings its own layout of the columns.
    for (const qint64 business : {qint64(2), qint64(server::DemoSeed::TradeBusinessId)}) {
        frame->SetBusiness(Value(business));
        frame->Refresh(-1, false);
        // The editor kind, its text and the row count are checked separately: the strip could keep
        // its text and yet no longer filter the newly read rows.
        QCOMPARE(strip->currentEditor(), GridFilterEditor::Text);
        QCOMPARE(child<QLineEdit>(strip, "edText")->text(), QStringLiteral("zzzz-none"));
        QCOMPARE(ds.visibleRowCount(), 0);
    }
    // Rows coming back prove that the zero counts came from the filter and not from an empty
    // archive.
    child<QLineEdit>(strip, "edText")->clear();
    QVERIFY(ds.visibleRowCount() > 0);
}

RAVEL_TEST_MAIN(tst_ArcFilterStrip)

} // namespace tst_arcfilterstrip

#include "tst_arcfilterstrip.moc"
