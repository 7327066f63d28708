/*
 * Drives the modal choosers for counterparties, counterparty groups and the groups of other kinds
 * against a demo server started for each test. A chooser returns only when its dialog closes, so a
 * test first queues a ModalScript step that works the dialog from inside, then calls the chooser
 * and checks its result and output arguments. Values that a chooser must leave alone are filled
 * with markers beforehand. Settings go to a temporary directory shared by the whole run, so the
 * test that writes sizes there also deletes them.
 */
#include "catalogs/counterparties/TfCAGroupList.h"
#include "catalogs/counterparties/TfCaNavigator.h"
#include "catalogs/counterparties/TfCntrAgentList.h"
#include "catalogs/counterparties/uFormApi_CA.h"
#include "catalogs/explorer/TCAGroupSelect.h"
#include "catalogs/explorer/TCASelector.h"
#include "catalogs/explorer/TUnGroupSelect.h"
#include "catalogs/explorer/uFormApi_Obj.h"
#include "catalogs/places/TfAccGroup.h"
#include "core/Openers.h"
#include "core/model/RegKeyPath.h"
#include "core/TDM.h"
#include "platform/data/ClientDataSet.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DialogService.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/catalogs/ObjTestEnv.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace tst_choosers {

using namespace ravel;

constexpr qint64 Trade = server::DemoSeed::TradeBusinessId;

// Walks the whole tree depth first and returns the first match, or null. The caption may carry a
// count, so "Банки" matches "Банки" and "Банки (3)", but not a longer name that merely begins with
// it.
QTreeWidgetItem* findText(QTreeWidget* tree, const QString& text) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->text(0) == text || (*it)->text(0).startsWith(text + " ("))
            return *it;
    }
    return nullptr;
}

// The counterparty chooser, the counterparty group chooser and the group chooser of the other kinds.
class tst_Choosers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void counterpartyStartsOnPreselection();
    void counterpartyCancelKeepsRecord();
    void counterpartyPickerKeepsItsListsRoom();
    void counterpartyGroupChoices_data();
    void counterpartyGroupChoices();
    void accountGroupExcludedKeepsOkDisabled();
    void unknownGroupKind();
    void hooksReachTheChoosers();

private:
    QTemporaryDir m_store;
    // Started in init and stopped in cleanup, so it is seeded again for each test function and
    // each data row.
    test::ObjTestEnv m_env;
};

void tst_Choosers::initTestCase() {
    // Done before the first dialog exists, so that no window reads or writes the settings of the
    // user running the tests.
    UserStore::setCurrentDirectory(m_store.path());
}

void tst_Choosers::init() {
    QVERIFY(m_env.start("admin", {server::DemoSeed::seedCounterparties, server::DemoSeed::seedGroupTrees}));
}

void tst_Choosers::cleanup() {
    // Hooks registered by one test would otherwise still be set in the next.
    Openers::get().clear();
    m_env.stop();
}

// A preselected counterparty: its business and group are found, its row is current, OK at once returns it.
void tst_Choosers::counterpartyStartsOnPreselection() {
    TSelectedObj obj;
    // Only the id is given; the business and group arguments below are null. BsnName is a marker
    // that must come back unchanged.
    obj.ID = Value(2);
    obj.BsnName = "не трогать";
    ModalScript script;
    // Runs while SelectCA is waiting. The cast is unchecked and holds only because the next dialog
    // opened is this chooser.
    script.add([](QDialog& d) {
        auto& dlg = static_cast<TCASelector&>(d);
        QPushButton* ok = test::child<QPushButton>(dlg, "btnOk");
        QCOMPARE(dlg.windowTitle(), QString("Выбор контрагента"));
        QCOMPARE(test::child<QLabel>(dlg, "Label2")->text(), QString("Выберите контрагента"));
        // Polled, because the button may be enabled only after some turns of the event loop.
        QTRY_VERIFY(ok->isEnabled());
        QCOMPARE(test::child<QLabel>(dlg, "lbCA")->text(), QString("Выбран контрагент ЗАО «Поставщик»"));
        ok->click();
    });
    QVERIFY(SelectCA(nullptr, obj, Value(), Value(), -1));
    QCOMPARE(obj.ID, Value(2));
    QCOMPARE(obj.Name, QString("ЗАО «Поставщик»"));
    QCOMPARE(obj.id_Bsn, Value(Trade));
    // An accepted choice sets 5; after a cancel the field is still 0, as
    // counterpartyCancelKeepsRecord checks.
    QCOMPARE(obj.ObjType, quint8(5));
    QCOMPARE(obj.BsnName, QString("не трогать"));
}

// Would catch the one tree width every counterparty navigator keeps carried from the wide catalogs window
// into the picker as it stood: a tree of 520 px left the counterparties and representatives beside it about
// 170 px there; or the picker's narrower tree (or shorter list) written back over the catalogs window's,
// where a width the user drags the picker's tree to is the one kept.
void tst_Choosers::counterpartyPickerKeepsItsListsRoom() {
    const QString key = RegKeyPath() + QStringLiteral("\\TfCaNavigator");
    const QString width = QStringLiteral("fCAGroupList1Width");
    const QString height = QStringLiteral("fCntrAgentList1Height");
    // These two values stand for the catalogs window's sizes and must survive a picker that is
    // opened and closed without a drag.
    RegistryKey(key, true).writeInteger(width, 520);
    RegistryKey(key, true).writeInteger(height, 330);
    // A QVERIFY in here returns from the lambda only, so the caller goes on after a failure.
    const auto open = [](TCASelector& picker) {
        picker.start(Value(), Value(), Value(Trade), -1);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        // The width is given once the splitter has its size, a turn of the event loop after it is shown.
        QCoreApplication::processEvents();
        // A second pass handles events posted while the first one ran.
        QCoreApplication::processEvents();
    };
    {
        // The picker dies with this block, so the settings are read back after anything it writes
        // on closing.
        TCASelector picker;
        open(picker);
        const QWidget* tree = test::child<QWidget>(picker, "fCAGroupList1");
        const QWidget* lists = test::child<QWidget>(picker, "Panel2");
        // The tree may take at most half of the shared width: with a tree of 240 px the lists need
        // 240 px or more.
        QVERIFY2(tree->width() >= 200 && lists->width() >= tree->width(),
                 qPrintable(QStringLiteral("tree %1, lists %2").arg(tree->width()).arg(lists->width())));
    }
    QCOMPARE(RegistryKey(key, false).readInteger(width), qint64(520));
    QCOMPARE(RegistryKey(key, false).readInteger(height), qint64(330));

    int dragged = 0;
    {
        TCASelector picker;
        open(picker);
        // Handle 1 lies between the first and second panes; Qt keeps handle 0 hidden.
        QSplitterHandle* handle = test::child<QSplitter>(picker, "Splitter2")->handle(1);
        const QPoint from = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, from);
        QTest::mouseMove(handle, from - QPoint(60, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, from - QPoint(60, 0));
        dragged = test::child<QWidget>(picker, "fCAGroupList1")->width();
        // Loose bounds only, since styles and minimum sizes affect the result; the exact width is
        // compared with the stored one below.
        QVERIFY2(dragged > 100 && dragged < 320, qPrintable(QString::number(dragged)));
    }
    QCOMPARE(RegistryKey(key, false).readInteger(width), qint64(dragged));
    RegistryKey(key, true).deleteValue(width);
    RegistryKey(key, true).deleteValue(height);
}

void tst_Choosers::counterpartyCancelKeepsRecord() {
    TSelectedObj obj;
    obj.ID = Value();
    obj.Name = "прежнее";
    ModalScript script;
    script.reject();
    QVERIFY(!SelectCA(nullptr, obj, Value(), Value(Trade), -1));
    QVERIFY(obj.ID.isNull());
    QCOMPARE(obj.Name, QString("прежнее"));
    QCOMPARE(obj.ObjType, quint8(0));
}

// An empty node means the first top-level item. The last two columns are the expected results:
// "Без группы" gives -1, a real group its id, and a business node -2 with an empty name.
void tst_Choosers::counterpartyGroupChoices_data() {
    QTest::addColumn<QVariant>("business");
    QTest::addColumn<QString>("node");
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("name");
    QTest::newRow("no group") << QVariant(int(Trade)) << "Без группы" << -1 << "Без группы";
    QTest::newRow("a group") << QVariant(int(Trade)) << "Поставщики" << 5 << "Поставщики";
    QTest::newRow("business node") << QVariant(-13) << "" << -2 << "";
}

void tst_Choosers::counterpartyGroupChoices() {
    QFETCH(QVariant, business);
    QFETCH(QString, node);
    QFETCH(int, group);
    QFETCH(QString, name);
    Value chosen;
    QString chosenName = "прежнее";
    ModalScript script;
    script.add([&](QDialog& d) {
        auto& dlg = static_cast<TCAGroupSelect&>(d);
        QPushButton* ok = test::child<QPushButton>(dlg, "btnOk");
        QCOMPARE(dlg.windowTitle(), QString("Выбор категории"));
        QTreeWidget* tree = test::child<QTreeWidget>(dlg, "OrgTreeView");
        // The current item is cleared first, so OK is seen disabled even if the dialog opened on a
        // selected node. The handler is called by hand here; for the real choice below the dialog
        // must notice the change itself, hence the polling.
        tree->setCurrentItem(nullptr);
        dlg.selectionChanged();
        QVERIFY(!ok->isEnabled());
        QTreeWidgetItem* item = node.isEmpty() ? tree->topLevelItem(0) : findText(tree, node);
        QVERIFY(item);
        tree->setCurrentItem(item);
        QTRY_VERIFY(ok->isEnabled());
        ok->click();
    });
    QVERIFY(SelectCAGroup(Value(business.toInt()), chosen, chosenName, true, true, true));
    QCOMPARE(chosen, Value(group));
    QCOMPARE(chosenName, name);
}

// The excluded account group and the groups below it can never be confirmed.
void tst_Choosers::accountGroupExcludedKeepsOkDisabled() {
    // Opened on the running server's own file: the child group must exist before the dialog loads
    // its tree.
    server::Database db;
    db.open(m_env.server->dbPath());
    const qint64 banks = db.scalar("SELECT id_Group FROM Obj_Group WHERE GrpKind = 0 AND id_business = ? AND "
                                   "Name = 'Банки'",
                                   {Trade})
                             .toInt();
    // The insert bypasses the server's methods, so NameKey, the upper-case name, is filled by
    // hand. PID places the group under "Банки".
    db.execute("INSERT INTO Obj_Group (GrpKind, id_business, Name, NameKey, PID) VALUES (0, ?, 'Валютные', "
               "'ВАЛЮТНЫЕ', ?)",
               {Trade, banks});
    Value group;
    QString name;
    ModalScript script;
    script.add([&](QDialog& d) {
        auto& dlg = static_cast<TUnGroupSelect&>(d);
        QPushButton* ok = test::child<QPushButton>(dlg, "btnOk");
        QCOMPARE(dlg.windowTitle(), QString("Выбор группы"));
        QTreeWidget* tree = test::child<QTreeWidget>(test::child<TfAccGroup>(dlg, "tree"), "OrgTreeView");
        for (const QString text : {"Банки", "Валютные"}) {
            QTreeWidgetItem* item = findText(tree, text);
            QVERIFY2(item, qPrintable(text));
            tree->setCurrentItem(item);
            dlg.treeChanged();
            QVERIFY2(!ok->isEnabled(), qPrintable(text));
        }
        // A group outside the excluded branch enables OK, which shows that the refusals above came
        // from the exclusion and not from a button that is never enabled.
        tree->setCurrentItem(findText(tree, "Кассы"));
        dlg.treeChanged();
        QVERIFY(ok->isEnabled());
        ok->click();
    });
    // The last argument is the excluded group's id.
    QVERIFY(SelectUnGroup(10, Value(Trade), group, name, true, true, int(banks)));
    QCOMPARE(name, QString("Кассы"));
    QCOMPARE(group, Value(2));
}

void tst_Choosers::unknownGroupKind() {
    Value group(7);
    QString name = "x";
    ModalScript script;
    script.accept();
    // Accepting with kind 14 overwrites the 7 and "x" passed in with 0 and an empty name, so the
    // old values cannot pass for a choice.
    QVERIFY(SelectUnGroup(14, Value(Trade), group, name, true, true));
    QCOMPARE(group, Value(0));
    QVERIFY(name.isEmpty());
}

// The catalog windows and the main window reach the choosers through their hooks once registered.
void tst_Choosers::hooksReachTheChoosers() {
    RegisterObjectCommands();
    // The hooks are checked for presence only, except SelectUnGroup, which is called below to see
    // that kind 11 reaches the dialog and that a cancel leaves group at -1.
    QVERIFY(Openers::get().SelectUnGroup);
    QVERIFY(Openers::get().SelectCAGroup);
    QVERIFY(Openers::get().SelectCA);
    QVERIFY(Openers::get().command(MainCommand::aCatalogs));
    QVERIFY(Openers::get().command(MainCommand::aNewObj));
    QVERIFY(Openers::get().picker(MainPicker::SelectUnivObject));
    Value group(-1);
    QString name;
    ModalScript script;
    script.add([](QDialog& d) {
        auto& dlg = static_cast<TUnGroupSelect&>(d);
        QVERIFY(test::child<QPushButton>(dlg, "btnOk"));
        QCOMPARE(dlg.kind(), quint8(11));
        d.reject();
    });
    QVERIFY(!Openers::get().SelectUnGroup(11, Value(Trade), group, name, true, true, -1));
    QCOMPARE(group, Value(-1));
}

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included below, after
// the definition.
RAVEL_TEST_MAIN(tst_Choosers)

} // namespace tst_choosers

#include "tst_choosers.moc"
