/*
 * Drives the approval window through its own widgets and actions, then checks both the reloaded
 * list and the database tables behind it. Every test runs between init() and cleanup(), which
 * start and stop a seeded environment, so rows approved, deleted or relinked in one test are back
 * for the next. The settings directory is set once and shared by the whole run, so a business
 * chosen in one test can still be remembered in a later one. Scripts that answer modal dialogs
 * have to exist before the action is triggered, because their handlers run while that call is
 * still waiting.
 */
#include "catalogs/explorer/TNewObj.h"
#include "catalogs/explorer/TReLink.h"
#include "catalogs/explorer/TUnivSelector.h"
#include "catalogs/explorer/TfEForm.h"
#include "catalogs/explorer/TfNewObj.h"
#include "platform/ui/FlowToolBar.h"
#include "catalogs/explorer/model/NewObjModel.h"
#include "catalogs/explorer/uFormApi_Obj.h"
#include "catalogs/places/TWareHouseFrame.h"
#include "common/Names.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/input/TfBsnSelector.h"
#include "platform/data/ClientDataSet.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DialogService.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/catalogs/ObjTestEnv.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_approval {

using namespace ravel;

constexpr qint64 Trade = server::DemoSeed::TradeBusinessId;

// Reads by row index instead of stepping through the records, so the current row, which several
// tests check afterwards, is not moved by the helper itself.
QStringList column(const ClientDataSet* ds, const QString& field) {
    QStringList out;
    for (int i = 0; i < ds->recordCount(); ++i)
        out << ds->valueAt(i, ds->fieldIndex(field)).toString();
    return out;
}

// The approval window against the real server: marks and their approval, deletion, relinking, the kinds
// acted on, and the business remembered between openings.
class tst_Approval : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test gives these three names a special role: initTestCase() runs once, init() and
    // cleanup() around each test function and data row. The other slots run in the order declared
    // here.
    void initTestCase();
    void init();
    void cleanup();
    void listsNewObjectsOfChosenBusiness();
    void marksAndSaveApproveOnlyMarkedRows();
    void deleteAsksThenRemovesRow();
    void relinkThroughSelector();
    void relinkWithoutChoiceCallsNothing();
    void kindsWithoutRelinkOrEditor_data();
    void kindsWithoutRelinkOrEditor();
    void businessRemembered();
    void opensThroughMainWindowCommand();
    void narrowWindowWrapsItsBarKeepingDelete();

private:
    qint64 scalar(const QString& sql, std::initializer_list<Value> args = {}) {
        return m_env.scalar(sql, args);
    }
    // The business is set before Refresh() because the list is read for the business the selector
    // holds; with none, it stays closed.
    void chooseTrade(TfNewObj& frame) {
        test::child<TfBsnSelector>(frame, "fBsnSelector1")->SetID_Bsn(Value(Trade));
        frame.Refresh();
    }

    QTemporaryDir m_store;
    test::ObjTestEnv m_env;
};

void tst_Approval::initTestCase() {
    UserStore::setCurrentDirectory(m_store.path());
}

void tst_Approval::init() {
    // If the environment does not start, this check fails inside init() and Qt Test skips the test
    // function instead of running it without a server.
    QVERIFY(m_env.start("user", {server::DemoSeed::seedCounterparties, server::DemoSeed::seedNewObjects}));
}

void tst_Approval::cleanup() {
    m_env.stop();
}

void tst_Approval::listsNewObjectsOfChosenBusiness() {
    TNewObj form;
    QCOMPARE(form.windowTitle(), QString("Визирование объектов"));
    QCOMPARE(test::child<TfNewObj>(form, "fNewObj1")->actions().aSelAll->text(), QString("Выбрать все"));
    TfNewObj& f = *test::child<TfNewObj>(form, "fNewObj1");
    // The business is cleared explicitly, since the frame may open with one remembered in the
    // settings.
    test::child<TfBsnSelector>(f, "fBsnSelector1")->SetID_Bsn(Value());
    f.Refresh();
    QVERIFY(!f.newObjects().active()); // no business: the list stays closed
    QVERIFY(!f.actions().aEdit->isEnabled());
    chooseTrade(f);
    // This order fixes the record numbers used by the other tests: 1 is "Касса 2", 2 "Склад на
    // Заречной", 3 "Ромашка ООО", 4 "Сахар-песок" and 5 "Кондитерские изделия".
    QCOMPARE(column(&f.newObjects(), "Name"), (QStringList{"Касса 2", "Склад на Заречной", "Ромашка ООО",
                                                       "Сахар-песок", "Кондитерские изделия"}));
    const TfNewObj::Actions& act = f.actions();
    for (QAction* a : {act.aEdit, act.aDel, act.aReLink, act.aSelOne, act.aUnSelOne})
        QVERIFY(a->isEnabled());
    // Upper-case "САХ" has to find "Сахар-песок", so the match must ignore case for Cyrillic
    // letters too.
    test::child<QLineEdit>(f, "FilterEdit")->setText("САХ");
    f.FilterEditChange();
    QCOMPARE(column(&f.newObjects(), "Name"), QStringList{"Сахар-песок"});
    QCOMPARE(TfNewObj::KindImage(8), 6);
    QCOMPARE(TfNewObj::KindImage(4), 2);
    QCOMPARE(TfNewObj::KindImage(13), 9);
    // A kind with no picture gives -1, not some other kind's index.
    QCOMPARE(TfNewObj::KindImage(20), -1);
}

// Marks live in the client; saving sends one approval per marked row, in list order, and approved
// objects do not come back. The current row keeps its number after marking all.
void tst_Approval::marksAndSaveApproveOnlyMarkedRows() {
    TfNewObj f;
    chooseTrade(f);
    f.newObjects().setRecNo(2);
    f.actions().aSelOne->trigger();
    f.actions().aSelOne->trigger(); // twice: unmarked again
    QVERIFY(!f.newObjects().fieldByName("Flag")->asBoolean());
    f.actions().aSelAll->trigger();
    QCOMPARE(f.newObjects().recNo(), 2);
    QCOMPARE(column(&f.newObjects(), "Flag"), (QStringList{"True", "True", "True", "True", "True"}));
    f.actions().aUnSelAll->trigger();
    // Records 1 and 4 are marked and the cursor is then left on record 3, which is unmarked and so
    // survives the save. Once 1 and 4 are gone, "Ромашка ООО" moves from position 3 to 2, so the
    // check on the current name fails if only the record number is restored.
    f.newObjects().setRecNo(1);
    f.ToggleFlag();
    f.newObjects().setRecNo(4);
    f.ToggleFlag();
    f.newObjects().setRecNo(3);
    f.actions().aSave->trigger();
    QCOMPARE(column(&f.newObjects(), "Name"),
             (QStringList{"Склад на Заречной", "Ромашка ООО", "Кондитерские изделия"}));
    // The pair is found again.
    QCOMPARE(f.newObjects().fieldByName("Name")->asString(), QString("Ромашка ООО"));
    // Looks past the reloaded list into the tables: after the save no row in either of them may
    // still have a null ID_Main.
    QCOMPARE(scalar("SELECT COUNT(*) FROM Acc_Acc WHERE ID_Main IS NULL"), 0);
    QCOMPARE(scalar("SELECT COUNT(*) FROM PL_Goods WHERE ID_Main IS NULL"), 0);

    // Nothing marked: nothing is approved and the list is read again.
    f.actions().aSave->trigger();
    QCOMPARE(f.newObjects().recordCount(), 3);
}

void tst_Approval::deleteAsksThenRemovesRow() {
    TfNewObj f;
    chooseTrade(f);
    f.newObjects().setRecNo(2);
    {
        // The block ends this script, and its "No" answer, before the second script below is
        // created. The prompt is compared exactly, including the space before the closing quote.
        MessageScript msg;
        msg.answer(MessageButton::No);
        f.actions().aDel->trigger();
        QCOMPARE(msg.log()[0].text, QString("Удалить \"Склад на Заречной \"?"));
        QCOMPARE(msg.log()[0].caption, QString("Подтвердите удаление"));
    }
    QCOMPARE(f.newObjects().recordCount(), 5);
    MessageScript msg;
    msg.answer(MessageButton::Yes);
    f.actions().aDel->trigger();
    QCOMPARE(f.newObjects().recordCount(), 4);
    // A shorter list alone could come from the client's copy, so the table itself is checked for
    // the deleted warehouse.
    QCOMPARE(scalar("SELECT COUNT(*) FROM WH_WareHouse WHERE Name = 'Склад на Заречной'"), 0);
}

// "Переназначить" on the new warehouse: the dialog's "..." opens the selector limited to warehouses; the
// chosen warehouse takes over and the row leaves the list.
void tst_Approval::relinkThroughSelector() {
    TfNewObj f;
    chooseTrade(f);
    f.newObjects().setRecNo(2);
    // The ID is taken now because the row is no longer in the list after relinking, when the final
    // query needs it.
    const qint64 newWh = f.newObjects().fieldByName("ID")->asInteger();
    ModalScript script;
    // The two handlers nest. The click on "BitBtn3" opens the selector, the second handler runs
    // and accepts it, and only then does click() return, so the next line can already read the
    // chosen name from "edNew".
    script.add([&](QDialog& d) {
        auto& relink = static_cast<TReLink&>(d);
        QCOMPARE(relink.windowTitle(), QString("Переназначение"));
        QCOMPARE(test::child<QLineEdit>(relink, "Edit2")->text(), QString("Склад на Заречной"));
        test::child<QPushButton>(relink, "BitBtn3")->click();
        QCOMPARE(test::child<QLineEdit>(relink, "edNew")->text(), QString("Основной склад"));
        test::child<QPushButton>(relink, "btnOk")->click();
    });
    script.add([&](QDialog& d) {
        auto& sel = static_cast<TUnivSelector&>(d);
        TfEForm* explorer = test::child<TfEForm>(sel, "fEForm1");
        // 0x8 has only bit 3 set (1 << 3 = 8), and 3 is the relink kind that RelinkKind() gives
        // for a warehouse, object kind 4.
        QCOMPARE(explorer->mask(), ObjKinds(0x8));
        QCOMPARE(explorer->GetSelectedID(), Value(newWh)); // starts on the object itself
        // The list shows the new warehouse's group; the frame moves to the main warehouse's one.
        test::child<TWareHouseFrame>(explorer, "fWareHouse")
            ->Init(Value(server::DemoSeed::MainWarehouseId), Value(Trade), false, true);
        QCOMPARE(explorer->GetSelectedID(), Value(server::DemoSeed::MainWarehouseId));
        // click() does nothing on a disabled QPushButton, so the actions are brought up to date
        // with the new selection before OK is pressed.
        sel.updateActions();
        test::child<QPushButton>(sel, "btnOk")->click();
    });
    f.actions().aReLink->trigger();
    // Checks that both dialogs really opened. Without it, a handler that never ran would take its
    // comparisons with it unnoticed.
    QCOMPARE(script.pending(), 0);
    QCOMPARE(f.newObjects().recordCount(), 4);
    QCOMPARE(scalar("SELECT COUNT(*) FROM WH_WareHouse WHERE id_Warehouse = ?", {newWh}), 0);
}

void tst_Approval::relinkWithoutChoiceCallsNothing() {
    TfNewObj f;
    chooseTrade(f);
    f.newObjects().setRecNo(1);
    ModalScript script;
    // The dialog is accepted with its initial target, which is the object being relinked. All five
    // rows must remain and "Касса 2" must still exist exactly once, so the object is not merged
    // into itself.
    script.accept(); // OK at once: the object itself
    f.actions().aReLink->trigger();
    QCOMPARE(f.newObjects().recordCount(), 5);
    QCOMPARE(scalar("SELECT COUNT(*) FROM Acc_Acc WHERE Name = 'Касса 2'"), 1);
}

// Each row gives an object kind, the relink kind expected for it and the server method expected
// for that relink kind. The two numberings differ: a representative is object kind 5 but relink
// kind 7.
void tst_Approval::kindsWithoutRelinkOrEditor_data() {
    QTest::addColumn<int>("objId");
    QTest::addColumn<int>("relinkKind");
    QTest::addColumn<QString>("method");
    QTest::newRow("account") << 2 << 2 << QString(names::method::LNK_Acc);
    QTest::newRow("warehouse") << 4 << 3 << QString(names::method::LNK_Warehouse);
    QTest::newRow("representative") << 5 << 7 << QString(names::method::LNK_Repr);
    QTest::newRow("manufacture") << 6 << 4 << QString(names::method::LNK_Manufact);
    QTest::newRow("ware") << 8 << 8 << QString(names::method::LNK_Goods);
    // Relink kind 0 stands for an object that cannot be relinked, and its method name is empty. Qt
    // Test stores the plain literal as a QString, which matches the column type.
    QTest::newRow("kind 1") << 1 << 0 << "";
    QTest::newRow("kind 3") << 3 << 0 << "";
    QTest::newRow("ware category") << 12 << 0 << "";
}

void tst_Approval::kindsWithoutRelinkOrEditor() {
    QFETCH(int, objId);
    QFETCH(int, relinkKind);
    QFETCH(QString, method);
    QCOMPARE(int(TfNewObj::RelinkKind(objId)), relinkKind);
    QCOMPARE(NewObjModel::relinkMethod(static_cast<quint8>(relinkKind)), method);
}

// The last business chosen is offered again next time; 0 or less is not stored.
void tst_Approval::businessRemembered() {
    {
        TfNewObj f;
        chooseTrade(f);
    }
    {
        TfNewObj f;
        QCOMPARE(test::child<TfBsnSelector>(f, "fBsnSelector1")->GetID_Bsn(), Value(Trade));
        // Setting 0 must leave the stored value alone. This frame is destroyed at the end of the
        // block, so the next one can only get Trade from the settings.
        test::child<TfBsnSelector>(f, "fBsnSelector1")->SetID_Bsn(Value(0));
    }
    TfNewObj f;
    QCOMPARE(test::child<TfBsnSelector>(f, "fBsnSelector1")->GetID_Bsn(), Value(Trade));
}

// "Визирование данных каталога" of the main window opens the window on the last business, list loaded.
void tst_Approval::opensThroughMainWindowCommand() {
    {
        TfNewObj f;
        chooseTrade(f);
    }
    RegisterObjectCommands();
    // Starts at -1 so that the final comparison with 5 also fails if the window never opens.
    int rows = -1;
    ModalScript script;
    script.add([&](QDialog& d) {
        auto& form = static_cast<TNewObj&>(d);
        rows = test::child<TfNewObj>(form, "fNewObj1")->newObjects().recordCount();
        QCOMPARE(test::child<QPushButton>(form, "btnSave")->text(), QString("Сохранить и обновить"));
        // Closes the modal window so that the command below can return; the row count has been
        // saved by then, as the form may not outlive the call.
        d.reject();
    });
    Openers::get().command(MainCommand::aNewObj)(nullptr);
    // The command registry is global, so it is emptied to keep these commands from reaching later
    // tests.
    Openers::get().clear();
    QCOMPARE(rows, 5);
}

// Would catch «Удалить» and «Выход» hidden behind an overflow arrow when the window is narrower than the bar.
void tst_Approval::narrowWindowWrapsItsBarKeepingDelete() {
    TNewObj form;
    TfNewObj& f = *test::child<TfNewObj>(form, "fNewObj1");
    auto* bar = test::child<ravel::FlowToolBar>(f, "ToolBar1");
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Leaves room for about one button: with a size hint of 100 pixels the window is asked to be
    // 130 wide, so the bar has to wrap.
    const int narrowest = bar->widgetForAction(f.actions().aEdit)->sizeHint().width() + 30;
    for (int width : {800, narrowest}) {
        form.resize(width, 500);
        // Lets the resize and layout events be handled before button positions are read.
        QCoreApplication::processEvents();
        for (QAction* command : {f.actions().aEdit, f.actions().aDel, f.actions().aExit}) {
            QWidget* button = bar->widgetForAction(command);
            // Names the width and the command in a failure message, since the same checks run for
            // six combinations.
            const QString at = QString::number(width) + QLatin1Char(' ') + command->text();
            QVERIFY2(button && button->isVisible(), qPrintable(at));
            // The button's corner is converted to frame coordinates, because a button can count as
            // visible and still lie outside the frame. QRect::bottomRight() is the last pixel
            // inside, so a button flush with the edge passes.
            QVERIFY2(f.rect().contains(button->mapTo(&f, button->rect().bottomRight())), qPrintable(at));
        }
    }
}

RAVEL_TEST_MAIN(tst_Approval)

} // namespace tst_approval

#include "tst_approval.moc"
