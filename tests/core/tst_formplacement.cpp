#include "core/model/RegKeyPath.h"
#include "core/settings/FormPlacement.h"
#include "core/settings/KeptPlacement.h"
#include "platform/settings/UserStore.h"
#include "tests/support/TestMain.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_formplacement {

using namespace ravel;

const QString kKey = QStringLiteral("\\Test\\TFormUnderTest");

// A restart: what is pending is written, and the next run reads the file afresh.
void restart() {
    QVERIFY(UserStore::current().flush());
    UserStore::current().reload();
}

// A frame-like component whose owner window is found through the parent chain.
class TPickFrame : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};

class TPickWindow : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};

class tst_FormPlacement : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void maximisedWindowKeepsItsNormalBounds();
    void absentKeyChangesNothing();
    void minimisedWindowOpensAtItsNormalSize_data();
    void minimisedWindowOpensAtItsNormalSize();
    void minimisedSubWindowKeepsItsBounds();
    void chooserOpensOverItsOwner();
    void splitterWithHiddenOrDisabledPaneIsNotKept();
    void splitterSizeSurvivesARestart();
    void degenerateSplitterSizeIsRefused_data();
    void degenerateSplitterSizeIsRefused();
    void sharedPaneTakesAtMostHalf_data();
    void sharedPaneTakesAtMostHalf();
    void placementThatNoLongerFitsIsRefused_data();
    void placementThatNoLongerFitsIsRefused();
    void menuChecks();
    void stringListReadsAtMostNineItems();
    void comboHistoryHoldsTenNewestFirst();
    void regVariant_data();
    void regVariant();
    void nullRemovesTheValue();
    void selectorValueIsKeptUnderBothClassNames();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_FormPlacement::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    UserStore::setCurrentDirectory(m_dir->path());
}

void tst_FormPlacement::cleanup() {
    UserStore::setCurrentDirectory(QString());
    m_dir.reset();
}

void tst_FormPlacement::maximisedWindowKeepsItsNormalBounds() {
    {
        QWidget w;
        w.setGeometry(40, 50, 300, 200);
        SaveFormPlacement(&w, kKey);
        w.setWindowState(Qt::WindowMaximized);
        SaveFormPlacement(&w, kKey);
    }
    restart();
    RegistryKey key(kKey, false);
    QCOMPARE(key.readInteger("WindowState"), 2);
    QCOMPARE(key.readInteger("Width"), 300); // the maximised save left the bounds alone

    QWidget again;
    LoadFormPlacement(&again, kKey);
    QVERIFY(again.windowState().testFlag(Qt::WindowMaximized));
    again.setWindowState(Qt::WindowNoState);
    QCOMPARE(again.geometry(), QRect(40, 50, 300, 200));
}

void tst_FormPlacement::absentKeyChangesNothing() {
    QWidget w;
    w.setGeometry(1, 2, 123, 45);
    LoadFormPlacement(&w, kKey + "\\Missing");
    QCOMPARE(w.geometry(), QRect(1, 2, 123, 45));
    QVERIFY(!RegistryKey().keyExists(kKey + "\\Missing"));
}

// Would catch a window closed minimised coming back minimised at the next start: its menu command would seem
// to do nothing. Read by a window placing itself as it is made and by one whose placement is kept for it.
void tst_FormPlacement::minimisedWindowOpensAtItsNormalSize_data() {
    QTest::addColumn<bool>("wasMaximised"); // minimised from maximised
    QTest::addColumn<bool>("kept");         // placed by KeptPlacement as it is shown
    QTest::addColumn<int>("storedState");
    QTest::newRow("minimised, placed as made") << false << false << 1;
    QTest::newRow("minimised, kept placement") << false << true << 1;
    QTest::newRow("minimised from maximised, placed as made") << true << false << 2;
    QTest::newRow("minimised from maximised, kept placement") << true << true << 2;
}

void tst_FormPlacement::minimisedWindowOpensAtItsNormalSize() {
    QFETCH(bool, wasMaximised);
    QFETCH(bool, kept);
    QFETCH(int, storedState);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect normal(area.left() + 40, area.top() + 50, 300, 200);
    {
        QWidget w;
        w.setGeometry(normal);
        SaveFormPlacement(&w, kKey);
        w.setWindowState(wasMaximised ? Qt::WindowMaximized | Qt::WindowMinimized : Qt::WindowMinimized);
        SaveFormPlacement(&w, kKey);
    }
    restart();
    RegistryKey key(kKey, false);
    QCOMPARE(key.readInteger("WindowState"), storedState);
    QCOMPARE(key.readInteger("Width"), 300);

    QWidget again;
    again.setGeometry(area.left() + 10, area.top() + 10, 200, 150);
    std::unique_ptr<KeptPlacement> placement;
    if (kept) {
        placement = std::make_unique<KeptPlacement>(&again, kKey);
        again.show();
    } else {
        LoadFormPlacement(&again, kKey);
    }
    QVERIFY(!again.isMinimized());
    QCOMPARE(again.isMaximized(), wasMaximised);
    again.setWindowState(Qt::WindowNoState);
    QCOMPARE(again.geometry(), normal);
    placement.reset();
}

// Would catch a sub-window minimised in the main window keeping the bounds of its title bar: the next time
// it would open as a strip, or, refused as too small, where it was never placed.
void tst_FormPlacement::minimisedSubWindowKeepsItsBounds() {
    QMdiArea mdi;
    mdi.resize(800, 600);
    mdi.show();
    auto* form = new QWidget;
    QMdiSubWindow* sub = mdi.addSubWindow(form);
    sub->show();
    sub->setGeometry(20, 30, 400, 300);
    SaveFormPlacement(form, kKey);
    sub->showMinimized();
    QVERIFY(sub->isMinimized());
    SaveFormPlacement(form, kKey);
    restart();
    RegistryKey key(kKey, false);
    QCOMPARE(key.readInteger("WindowState"), 1);
    QCOMPARE(key.readInteger("Width"), 400);
    QCOMPARE(key.readInteger("Height"), 300);
}

// A chooser restored its remembered place, which may be over another window or in the screen's corner: with
// a shown owner it opens over the owner at its remembered size; without one it keeps its remembered place.
void tst_FormPlacement::chooserOpensOverItsOwner() {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect remembered(area.topLeft() + QPoint(0, 40), QSize(300, 200));
    {
        QWidget w;
        w.setGeometry(remembered);
        SaveFormPlacement(&w, kKey);
    }
    QWidget owner;
    owner.setGeometry(QRect(area.topLeft() + QPoint(150, 120), QSize(500, 360)));
    owner.show();
    QDialog owned(&owner);
    owned.resize(120, 80);
    LoadDialogPlacement(&owned, kKey);
    QCOMPARE(owned.size(), remembered.size());
    QCOMPARE(owned.frameGeometry().center(), owner.frameGeometry().center());
    // Opened from a control of the window, the window is the owner.
    auto* panel = new QWidget(&owner);
    QDialog fromControl(panel);
    LoadDialogPlacement(&fromControl, kKey);
    QCOMPARE(fromControl.frameGeometry().center(), owner.frameGeometry().center());

    QDialog ownerless;
    LoadDialogPlacement(&ownerless, kKey);
    QCOMPARE(ownerless.geometry(), remembered);
    // An owner not on the screen gives no place to stand over.
    QWidget hidden;
    QDialog overHidden(&hidden);
    LoadDialogPlacement(&overHidden, kKey);
    QCOMPARE(overHidden.geometry(), remembered);
}

void tst_FormPlacement::splitterWithHiddenOrDisabledPaneIsNotKept() {
    QSplitter s(Qt::Horizontal);
    s.setObjectName("spl");
    auto* left = new QLabel("l", &s);
    new QLabel("r", &s);
    s.resize(400, 100);
    left->hide();
    SaveSplitter(&s, kKey);
    left->show();
    left->setEnabled(false);
    SaveSplitter(&s, kKey);
    QVERIFY(!RegistryKey().keyExists(kKey));

    RegistryKey(kKey, true).writeInteger("spl_Val2", 77);
    const QList<int> before = s.sizes();
    LoadSplitter(&s, kKey);
    QCOMPARE(s.sizes(), before);
}

void tst_FormPlacement::splitterSizeSurvivesARestart() {
    int saved = 0;
    {
        QSplitter s(Qt::Vertical);
        s.setObjectName("splTop");
        new QLabel("t", &s);
        new QLabel("b", &s);
        s.resize(100, 400);
        s.show();
        s.setSizes({150, 250});
        saved = s.sizes().first();
        SaveSplitter(&s, kKey);
    }
    restart();
    QCOMPARE(RegistryKey(kKey, false).readInteger("splTop_Val2"), saved);
    QSplitter s(Qt::Vertical);
    s.setObjectName("splTop");
    new QLabel("t", &s);
    new QLabel("b", &s);
    s.resize(100, 400);
    s.setSizes({200, 200});
    LoadSplitter(&s, kKey); // before the splitter has its size: applied once it is shown
    s.show();
    QTRY_COMPARE(s.sizes().first(), saved);
}

// Would catch a collapsed pane coming back on every start: a list of 0 px, a tree of 70 px, or a pane so
// wide that its neighbour vanishes.
void tst_FormPlacement::degenerateSplitterSizeIsRefused_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("fallback");
    QTest::addColumn<int>("expected"); // -1: the sizes the splitter had
    QTest::newRow("usable") << 150 << 0 << 150;
    QTest::newRow("collapsed") << 0 << 0 << -1;
    QTest::newRow("a sliver") << 48 << 0 << -1;
    QTest::newRow("narrow tree") << 70 << 0 << -1;
    QTest::newRow("neighbour gone") << 590 << 0 << -1;
    QTest::newRow("negative") << -20 << 0 << -1;
    QTest::newRow("refused, the window's default instead") << 70 << 200 << 200;
}

void tst_FormPlacement::degenerateSplitterSizeIsRefused() {
    QFETCH(int, stored);
    QFETCH(int, fallback);
    QFETCH(int, expected);
    QSplitter s(Qt::Horizontal);
    s.setObjectName("spl");
    new QLabel("l", &s);
    new QLabel("r", &s);
    s.resize(600, 100);
    s.show();
    s.setSizes({300, 300});
    QCoreApplication::processEvents();
    const int before = s.sizes().first();
    QVERIFY(before > 250);
    RegistryKey(kKey, true).writeInteger("spl_Val2", stored);
    if (fallback > 0)
        RestorePaneSize(&s, 0, stored, fallback);
    else
        LoadSplitter(&s, kKey);
    QCoreApplication::processEvents();
    QCOMPARE(s.sizes().first(), expected < 0 ? before : expected);
}

void tst_FormPlacement::sharedPaneTakesAtMostHalf_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("expected"); // -1: the sizes the splitter had; 0: half the splitter
    QTest::newRow("fits") << 150 << 150;
    QTest::newRow("kept in a wider window") << 420 << 0;
    QTest::newRow("degenerate") << 60 << -1;
}

// Would catch a tree's width kept for every window of its frame taking a narrow window's splitter past
// half (its lists squeezed beside it), or a width that fits there cut all the same.
void tst_FormPlacement::sharedPaneTakesAtMostHalf() {
    QFETCH(int, stored);
    QFETCH(int, expected);
    QSplitter s(Qt::Horizontal);
    new QLabel("tree", &s);
    new QLabel("lists", &s);
    s.resize(600, 100);
    s.show();
    s.setSizes({250, 350});
    QCoreApplication::processEvents();
    const QList<int> before = s.sizes();
    RestoreSharedPaneSize(&s, 0, stored);
    QCoreApplication::processEvents();
    const int total = before[0] + before[1];
    QCOMPARE(s.sizes().first(), expected < 0 ? before[0] : expected == 0 ? total / 2 : expected);
}

// Would catch bounds kept from a larger or a removed screen, or a collapsed window, being applied: the
// window would come up off the screen, past its edges or too small to use.
void tst_FormPlacement::placementThatNoLongerFitsIsRefused_data() {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect start(area.left() + 10, area.top() + 10, 200, 150);
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<QRect>("expected");
    const QRect usable(area.left() + 40, area.top() + 50, 300, 200);
    QTest::newRow("fits") << usable << usable;
    QTest::newRow("larger than the screen") << QRect(area.topLeft(), area.size() + QSize(400, 300)) << start;
    QTest::newRow("off every screen") << QRect(area.left() - 6000, area.top() - 5000, 300, 200) << start;
    QTest::newRow("collapsed") << QRect(area.left() + 40, area.top() + 50, 30, 12) << start;
    QTest::newRow("partly below the screen") << QRect(area.left() + 40, area.bottom() - 50, 300, 200)
                                             << QRect(area.left() + 40, area.bottom() + 1 - 200, 300, 200);
    // Kept as the client area at the screen's top, the window would come up with its title bar off the
    // screen and could not be moved.
    const int title = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    QTest::newRow("title bar above the screen") << QRect(area.left() + 40, area.top(), 300, 200)
                                                << QRect(area.left() + 40, area.top() + title, 300, 200);
}

void tst_FormPlacement::placementThatNoLongerFitsIsRefused() {
    QFETCH(QRect, stored);
    QFETCH(QRect, expected);
    {
        RegistryKey key(kKey, true);
        key.writeInteger("Left", stored.left());
        key.writeInteger("Top", stored.top());
        key.writeInteger("Width", stored.width());
        key.writeInteger("Height", stored.height());
        key.writeInteger("WindowState", 0);
    }
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget w;
    w.setGeometry(area.left() + 10, area.top() + 10, 200, 150);
    LoadFormPlacement(&w, kKey);
    QCOMPARE(w.geometry(), expected);
}

void tst_FormPlacement::menuChecks() {
    QMenu menu;
    QAction* a = menu.addAction("a");
    a->setObjectName("miShowAll");
    a->setCheckable(true);
    a->setChecked(true);
    QAction* b = menu.addAction("b");
    b->setObjectName("miHideOld");
    b->setCheckable(true);
    SaveMenuChecks(&menu, kKey);
    a->setChecked(false);
    b->setChecked(true);
    QAction* c = menu.addAction("c");
    c->setObjectName("miNew");
    c->setCheckable(true);
    c->setChecked(true);
    LoadMenuChecks(&menu, kKey);
    QVERIFY(a->isChecked());
    QVERIFY(!b->isChecked());
    QVERIFY(c->isChecked()); // no stored value: left as it is
}

void tst_FormPlacement::stringListReadsAtMostNineItems() {
    QStringList twelve;
    for (int i = 0; i < 12; ++i)
        twelve << QStringLiteral("строка %1").arg(i);
    {
        RegistryKey key(kKey, true);
        SaveStrings(key, twelve, "Hist");
        SaveStrings(key, {"x", "y"}, "Hist"); // a shorter list leaves the later values in place
    }
    restart();
    RegistryKey key(kKey, false);
    QStringList read{"kept"};
    LoadStrings(key, read, "Hist");
    QCOMPARE(read.size(), 10);
    QCOMPARE(read.mid(1, 3), (QStringList{"x", "y", "строка 2"}));
    QCOMPARE(read.last(), QStringLiteral("строка 8"));
}

void tst_FormPlacement::comboHistoryHoldsTenNewestFirst() {
    QComboBox combo;
    for (int i = 0; i < 12; ++i)
        AddComboHistory(&combo, QString::number(i));
    QCOMPARE(combo.count(), 10);
    QCOMPARE(combo.itemText(0), QStringLiteral("11"));
    QCOMPARE(combo.itemText(9), QStringLiteral("2"));
    AddComboHistory(&combo, "5"); // moved to the top, not repeated
    QCOMPARE(combo.count(), 10);
    QCOMPARE(combo.itemText(0), QStringLiteral("5"));
    QCOMPARE(combo.findText("5"), 0);
    QCOMPARE(combo.currentIndex(), 0);
    AddComboHistory(&combo, QString());
    QCOMPARE(combo.itemText(0), QStringLiteral("5"));
}

void tst_FormPlacement::regVariant_data() {
    QTest::addColumn<Value>("written");
    QTest::addColumn<int>("storedType");
    QTest::addColumn<Value>("read");
    QTest::newRow("integer") << Value(42) << int(RegValueType::Integer) << Value(qint64(42));
    QTest::newRow("float") << Value(2.5) << int(RegValueType::Binary) << Value(2.5);
    QTest::newRow("currency as float") << Value(Currency{15000}) << int(RegValueType::Binary) << Value(1.5);
    QTest::newRow("date as float") << Value(DateTime::fromDate(1899, 12, 31)) << int(RegValueType::Binary)
                                   << Value(1.0);
    QTest::newRow("text") << Value("Текст") << int(RegValueType::String) << Value("Текст");
    QTest::newRow("boolean as text") << Value(true) << int(RegValueType::String) << Value("True");
}

void tst_FormPlacement::regVariant() {
    QFETCH(Value, written);
    QFETCH(int, storedType);
    QFETCH(Value, read);
    WriteRegVariant(written, kKey, "V");
    restart();
    QCOMPARE(int(RegistryKey(kKey, false).valueType("V")), storedType);
    Value v("stale");
    ReadRegVariant(v, kKey, "V");
    QVERIFY2(v == read, qPrintable(v.debugText()));
}

void tst_FormPlacement::nullRemovesTheValue() {
    WriteRegVariant(Value(7), kKey, "V");
    WriteRegVariant(Value(), kKey, "V");
    QVERIFY(!RegistryKey(kKey, false).valueExists("V"));
    Value v(5);
    ReadRegVariant(v, kKey, "V");
    QVERIFY(v.isNull());
    ReadRegVariant(v, kKey + "\\Nowhere", "V");
    QVERIFY(v.isNull());
}

void tst_FormPlacement::selectorValueIsKeptUnderBothClassNames() {
    TPickWindow window;
    auto* frame = new TPickFrame(&window);
    SaveSelectorValue(frame, Value(1), "FollowArc");
    QCOMPARE(SelectorKeyPath(frame), RegKeyPath() + "\\TPickWindowTPickFrame");
    Value v;
    LoadSelectorValue(frame, v, "FollowArc");
    QCOMPARE(v.toInt(), 1);

    QObject loose; // no owning window: nothing is kept
    SaveSelectorValue(&loose, Value(1), "FollowArc");
    QVERIFY(SelectorKeyPath(&loose).isEmpty());
    Value none(3);
    LoadSelectorValue(&loose, none, "FollowArc");
    QCOMPARE(none.toInt(), 3);
}

RAVEL_TEST_MAIN(tst_FormPlacement)

} // namespace tst_formplacement

#include "tst_formplacement.moc"
