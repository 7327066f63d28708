/*
 * Opens the light archive frame over nine seeded operations and checks what it shows for a balance
 * cell. cell() builds the period, LoadBlnDetail() loads it, and rowsOf() reduces the visible rows
 * to a count per operation and mirror flag, which is compared with the archive provider's rows or
 * with fixed lists. The menus' local filter and the filter strip narrow that same data set. init()
 * makes a new store, server, login and host window for each case, and openFrame() is then called
 * once.
 */
#include "archive/frame/TfArcLite.h"
#include "common/Names.h"
#include "core/TDM.h"
#include "core/grid/TEhGridFilter.h"
#include "core/model/OptionFlags.h"
#include "core/model/RegKeyPath.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/grid/DataGrid.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace tst_oplistarclite {

using namespace ravel;

// The light archive frame in a host window over the demo operations of the trade business (1 to 9,
// February 2024): its rows against the archive's, its local filter and its stored layout.

class LiteHost : public QWidget {
    Q_OBJECT
};

using Rows = QMap<QPair<qint64, bool>, int>;

// Counts the rows the filters let through, so a lost or doubled row changes the result while row
// order does not. The map is sorted by key, so callers walking it meet the operation ids in
// ascending order.
Rows rowsOf(ClientDataSet& ds) {
    Rows out;
    for (int row = 0; row < ds.visibleRowCount(); ++row)
        ++out[{ds.valueAt(row, ds.fieldIndex("id_Oper")).toInt(),
               ds.valueAt(row, ds.fieldIndex("is_Mirr")).toBool()}];
    return out;
}

// DateTo is the plain last day; extending it to cover that whole day is left to the frame.
TBlnDetailData cell(const QDate& from, const QDate& to) {
    TBlnDetailData d;
    InitBlnDetailData(d);
    d.id_business = Value(server::DemoSeed::TradeBusinessId);
    d.DateFrom = Value(DateTime::fromQDate(from));
    d.DateTo = Value(DateTime::fromQDate(to));
    return d;
}

class tst_OpListArcLite : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void rowsEqualTheArchiveRows_data();
    void rowsEqualTheArchiveRows();
    void localFilter_data();
    void localFilter();
    void storedLayoutAndMenus();
    void filterStripOverTheLocalFilter();

private:
    TfArcLite* openFrame();
    Rows archiveRows(const QDate& from, const QDate& to);

    std::unique_ptr<QTemporaryDir> m_store;
    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<TDM> m_dm;
    LiteHost* m_host = nullptr;
};

void tst_OpListArcLite::init() {
    // Layouts and choices stored by one case never reach the next.
    m_store = std::make_unique<QTemporaryDir>();
    UserStore::setCurrentDirectory(m_store->path());
    m_server = std::make_unique<test::TestServer>();
    test::seedOperations(*m_server);
    m_dm = std::make_unique<TDM>();
    QVERIFY(test::logIn(*m_dm, *m_server, "admin", "admin"));
    Options() = OptionFlags{};
    m_host = new LiteHost;
}

void tst_OpListArcLite::cleanup() {
    // The frame is a child of the host, so this deletes it too, while the data module still
    // exists.
    delete m_host;
    m_dm.reset();
    m_server.reset();
}

// Call this once per host, since a widget takes a single layout. The host is shown because a child
// counts as visible only while its parents are, which the filter strip case relies on.
TfArcLite* tst_OpListArcLite::openFrame() {
    auto* frame = new TfArcLite(m_host);
    auto* layout = new QVBoxLayout(m_host);
    layout->addWidget(frame);
    m_host->resize(1000, 500);
    m_host->show();
    frame->SetupExtDataColumns(Value(server::DemoSeed::TradeBusinessId));
    return frame;
}

// Asks the archive provider directly, without the frame, so the expected rows come from another
// path than the tested ones.
Rows tst_OpListArcLite::archiveRows(const QDate& from, const QDate& to) {
    ClientDataSet arc;
    arc.setProvider(m_dm->rsCA, names::provider::dsArc2);
    arc.setParam("@id_business", Value(server::DemoSeed::TradeBusinessId));
    arc.setParam("@DateFrom", Value(DateTime::fromQDate(from)));
    arc.setParam("@DateTo", Value(DateTime::fromQDate(to).dayEnd()));
    arc.open();
    return rowsOf(arc);
}

void tst_OpListArcLite::rowsEqualTheArchiveRows_data() {
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("operations");
    QTest::newRow("the year") << QDate(2024, 1, 1) << QDate(2024, 12, 31) << 9;
    QTest::newRow("February") << QDate(2024, 2, 1) << QDate(2024, 2, 29) << 7;
    // With both ends on one day the period must still cover that day; read as midnight to midnight
    // it would be empty.
    QTest::newRow("one day: the sale") << QDate(2024, 2, 12) << QDate(2024, 2, 12) << 1;
    QTest::newRow("a day without operations") << QDate(2024, 2, 11) << QDate(2024, 2, 11) << 0;
}

// A fault here: a balance cell's period read a day short or long, or rows lost against the archive.
void tst_OpListArcLite::rowsEqualTheArchiveRows() {
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, operations);
    TfArcLite* frame = openFrame();
    frame->LoadBlnDetail(cell(from, to));
    ClientDataSet& ds = *frame->model().dataSet();
    QCOMPARE(ds.param("@DateFrom").toDateTime().date(), from);
    // The frame moves the upper bound to the next day: a period ending on 12 February has 13
    // February here.
    QCOMPARE(ds.param("@DateTo").toDateTime().date(), to.addDays(1));
    const Rows expected = archiveRows(from, to);
    QSet<qint64> opers;
    for (auto it = expected.begin(); it != expected.end(); ++it)
        opers.insert(it.key().first);
    // The fixed number keeps two empty results from passing as equal. A set is used because one
    // operation can have several rows.
    QCOMPARE(opers.size(), operations);
    QCOMPARE(rowsOf(ds), expected);
    QCOMPARE(frame->statusText(0), QString("Всего записей: %1").arg(ds.recordCount()));
    QCOMPARE(frame->actions().aProperty->isEnabled(), operations > 0);
}

void tst_OpListArcLite::localFilter_data() {
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qint64>>("operations");
    // The text starts with (1=1), so conditions can simply be appended with AND. Switching off
    // miWH excludes kinds 1 and 101, which leaves 1, 4, 6, 7, 8 and 9 of the nine operations.
    // Operation 5 is the one visaed, with user 1 as its checker, so it answers both "visaed only"
    // and "own only", and nothing is left for assigned but not visaed.
    QTest::newRow("everything") << QStringList() << "(1=1)" << QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("no ware operations") << QStringList{"miWH"} << "(1=1) AND (OperVid<>1) AND (OperVid<>101)"
                                        << QList<qint64>{1, 4, 6, 7, 8, 9};
    QTest::newRow("no finance, no empty")
        << QStringList{"miFin", "miEmpty"} << "(1=1) AND (OperVid<>2) AND (OperVid<>102) AND (OperVid<>0)"
        << QList<qint64>{2, 3, 5};
    QTest::newRow("visaed only") << QStringList{"miViza"} << "(1=1) AND (CheckDate IS NOT NULL)"
                                 << QList<qint64>{5};
    QTest::newRow("assigned only, not visaed")
        << QStringList{"miSeted", "miNonViza"}
        << "(1=1) AND (id_UserChecker IS NOT NULL) AND (CheckDate IS NULL)" << QList<qint64>{};
    QTest::newRow("own only") << QStringList{"miSelf"} << "(1=1) AND (id_UserChecker=1)" << QList<qint64>{5};
}

// A fault here: a menu item that narrows the wrong kinds, or a text that says otherwise than the rows.
void tst_OpListArcLite::localFilter() {
    QFETCH(QStringList, items);
    QFETCH(QString, text);
    QFETCH(QList<qint64>, operations);
    TfArcLite* frame = openFrame();
    frame->LoadBlnDetail(cell(QDate(2024, 1, 1), QDate(2024, 12, 31)));
    for (const QString& item : items) {
        QAction* a = ravel::test::actionOf(*frame, qPrintable(item));
        QVERIFY(a);
        // An item in an action group is chosen by checking it. A free one is flipped from its
        // initial state, so naming miWH switches ware operations off.
        if (a->isCheckable() && a->actionGroup())
            a->setChecked(true);
        else
            a->toggle();
    }
    QCOMPARE(frame->ApplyLocalFilter(), text);
    QList<qint64> shown;
    // An operation with both a plain and a mirror row gives two keys, hence the check before
    // appending.
    for (const auto& key : rowsOf(*frame->model().dataSet()).keys())
        if (!shown.contains(key.first))
            shown.append(key.first);
    QCOMPARE(shown, operations);
}

// A fault here: a negative stored count freezing columns, or menu choices lost between two windows.
void tst_OpListArcLite::storedLayoutAndMenus() {
    // The frame keys its choices by its window's class name.
    const QString key =
        RegKeyPath() + "\\" + QLatin1String(LiteHost::staticMetaObject.className()) + "\\pmOperFilter";
    {
        RegistryKey reg(key, true);
        reg.writeInteger("FrozenColCnt", -3);
        reg.writeBool("miWH", false);
        reg.closeKey();
    }
    {
        TfArcLite* frame = openFrame();
        // The stored -3 must end as no frozen columns, both in the field and in the grid.
        QCOMPARE(frame->FFrozenCols, 0);
        QCOMPARE(test::child<DataGrid>(frame, "RxDBGrid1")->frozenColumns(), 0);
        QVERIFY(!frame->actions().miWH->isChecked());
        frame->LoadBlnDetail(cell(QDate(2024, 1, 1), QDate(2024, 12, 31)));
        QVERIFY(!rowsOf(*frame->model().dataSet()).contains({3, false}));
        frame->actions().miWH->setChecked(true);
        frame->actions().miNonViza->setChecked(true);
        frame->FFrozenCols = 2;
        // The frame's choices must be in the store once it is gone, which the reads below check.
        // Deleting it also takes it out of the host's children, so cleanup() does not delete it
        // again.
        delete frame;
    }
    RegistryKey reg;
    QVERIFY(reg.openKey(key, false));
    QCOMPARE(reg.readInteger("FrozenColCnt"), qint64(2));
    QVERIFY(reg.readBool("miWH"));
    QVERIFY(reg.readBool("miNonViza"));
    QVERIFY(!reg.readBool("miAll"));
}

// The strip stands hidden until a host shows it, and narrows what the frame's own menus let through.
void tst_OpListArcLite::filterStripOverTheLocalFilter() {
    TfArcLite* frame = openFrame();
    frame->LoadBlnDetail(cell(QDate(2024, 1, 1), QDate(2024, 12, 31)));
    auto* strip = test::child<TEhGridFilter>(frame, "EhGridFilter1");
    QVERIFY(!strip->isVisible());
    frame->setFilterStripVisible(true);
    QVERIFY(strip->isVisible());
    ClientDataSet& ds = *frame->model().dataSet();
    // The operations whose rows reach 1000, of every kind and of those not ware operations.
    QList<qint64> large, largeNotWare;
    // The expected lists are worked out from the rows before the strip filters them. An operation
    // is taken once, at its first row of 1000 or more.
    for (int r = 0; r < ds.visibleRowCount(); ++r) {
        const qint64 oper = ds.valueAt(r, ds.fieldIndex("id_Oper")).toInt();
        const qint64 kind = ds.valueAt(r, ds.fieldIndex("OperVid")).toInt();
        if (ds.valueAt(r, ds.fieldIndex("SummOper")).toDouble() < 1000 || large.contains(oper))
            continue;
        large.append(oper);
        if (kind != 1 && kind != 101)
            largeNotWare.append(oper);
    }
    std::sort(large.begin(), large.end());
    std::sort(largeNotWare.begin(), largeNotWare.end());
    // Were the two lists equal, switching miWH below could not show that both filters hold at
    // once.
    QVERIFY(largeNotWare.size() < large.size() && !largeNotWare.isEmpty());

    // The field is set first, then the operator, then the number is typed as a user would;
    // condition and limit match those of the loop above.
    strip->SetField(ds.fieldByName("SummOper"));
    auto* ops = test::child<QComboBox>(strip, "cbOperator");
    ops->setCurrentIndex(ops->findText(">="));
    QTest::keyClicks(test::child<QLineEdit>(strip, "edNumber"), "1000");
    auto shown = [&ds] {
        QList<qint64> opers;
        for (const auto& key : rowsOf(ds).keys())
            if (!opers.contains(key.first))
                opers.append(key.first);
        std::sort(opers.begin(), opers.end());
        return opers;
    };
    QCOMPARE(shown(), large);
    // The menu must take ware operations out of the strip's result, and switching it back must
    // return them without setting the strip again.
    frame->actions().miWH->toggle();
    frame->ApplyLocalFilter();
    QCOMPARE(shown(), largeNotWare);
    frame->actions().miWH->toggle();
    frame->ApplyLocalFilter();
    QCOMPARE(shown(), large);
}

RAVEL_TEST_MAIN(tst_OpListArcLite)

} // namespace tst_oplistarclite

#include "tst_oplistarclite.moc"
