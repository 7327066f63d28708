#include "core/Openers.h"
#include "core/input/InputBoxes.h"
#include "operations/TfBJByOper.h"
#include "operations/TfExtDataVal.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "tests/operations/OperFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>

namespace tst_operdataframes {

using namespace ravel;
using Fx = test::OperFixture;

// What only the frames do: the edit dialog of the row's type and its answer, the paste from the
// clipboard, hiding the editing for a read-only editor, and the budget tree chooser with its answer.
class tst_OperDataFrames : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { fx.start(); }
    void cleanup() {
        Openers::get().SelectBJTreeNode.reset();
        fx.stop();
    }

    void editOpensTheBoxOfTheRowsType();
    void pasteTakesTheClipboard();
    void readOnlyEditorHidesTheEditing();
    void itemIsChosenInTheBudgetTree();

private:
    test::OperFixture fx;
};

// Catches the edit dialog opened with the wrong caption or starting value, and its answer not reaching
// the row.
void tst_OperDataFrames::editOpensTheBoxOfTheRowsType() {
    QWidget window;
    TfExtDataVal frame(&window);
    frame.LoadExtDataVal(Value(), Value(Fx::Trade));
    QVERIFY(test::actionOf(frame, "aEdit")->isEnabled());
    QVERIFY(frame.model().cdsExtData.locate("Type;NumPrm", {2, 1}));
    ModalScript dialogs;
    QString caption;
    dialogs.add([&caption](QDialog& d) {
        auto* box = qobject_cast<TFrmInputBoxStr*>(&d);
        QVERIFY(box);
        caption = box->windowTitle();
        QCOMPARE(test::child<QLabel>(box, "Label1")->text(), QStringLiteral("Значение"));
        QCOMPARE(test::child<QLineEdit>(box, "Edit1")->maxLength(), 100);
        test::child<QLineEdit>(box, "Edit1")->setText(QStringLiteral("Д-21"));
        test::child<QPushButton>(box, "btnOK")->click();
    });
    Q_EMIT test::child<ravel::DataGrid>(&frame, "grdExtData")
        ->rowActivated(frame.model().cdsExtData.currentRow());
    QCOMPARE(dialogs.pending(), 0);
    QCOMPARE(caption, QStringLiteral("Значение параметра Номер договора"));
    QCOMPARE(frame.model().currentValue(), Value("Д-21"));
}

// Catches a paste that reads something else than the clipboard.
void tst_OperDataFrames::pasteTakesTheClipboard() {
    QWidget window;
    TfExtDataVal frame(&window);
    frame.LoadExtDataVal(Value(), Value(Fx::Trade));
    QVERIFY(frame.model().cdsExtData.locate("Type;NumPrm", {2, 1}));
    QGuiApplication::clipboard()->setText(QStringLiteral("из буфера"));
    test::actionOf(frame, "aPost")->trigger();
    QCOMPARE(frame.model().currentValue(), Value("из буфера"));
}

// Catches an editor that must not change the operation still offering the edit (a double click too).
void tst_OperDataFrames::readOnlyEditorHidesTheEditing() {
    QWidget window;
    TfExtDataVal frame(&window);
    frame.LoadExtDataVal(Value(), Value(Fx::Trade));
    frame.setEditable(false);
    QVERIFY(!test::child<QToolBar>(&frame, "ToolBar1")->isVisibleTo(&window));
    QVERIFY(!test::actionOf(frame, "aEdit")->isVisible() && !test::actionOf(frame, "Action1")->isVisible());
    ModalScript dialogs; // a box opened now would be a script failure
    Q_EMIT test::child<ravel::DataGrid>(&frame, "grdExtData")->rowActivated(0);
    QVERIFY(dialogs.log().isEmpty());
}

// Catches the chooser opened on another budget or without the current item, and its answer (the node,
// Null after its delete button) not put into the line with "NotUse" cleared.
void tst_OperDataFrames::itemIsChosenInTheBudgetTree() {
    QWidget window;
    TfBJByOper frame(&window);
    frame.Load(-1, Fx::Trade, -1);
    QVERIFY(!test::actionOf(frame, "aChooseItem")->isEnabled()); // no budget tree linked
    qint64 askedBudget = 0;
    Value askedNode;
    Value answer = Value(2);
    Openers::get().SelectBJTreeNode.set(
        [&](Value& node, QString& name, qint64 budget, const Value& business) {
            askedBudget = budget;
            askedNode = node;
            [&] { QCOMPARE(business, Value(Fx::Trade)); }();
            node = answer;
            name = answer.isNull() ? QString() : QStringLiteral("Зарплата");
            return true;
        });
    frame.MarkAllNotUse();
    QVERIFY(frame.model().cdsBJ_ByOper.locate("id_BJ_Obj", Value(1)));
    QVERIFY(test::actionOf(frame, "aChooseItem")->isEnabled());
    test::actionOf(frame, "aChooseItem")->trigger();
    QCOMPARE(askedBudget, qint64(1));
    QCOMPARE(askedNode.toInt(), qint64(0));
    QCOMPARE(frame.model().currentItem(), Value(2));
    QCOMPARE(frame.model().cdsBJ_ByOper.fieldByName("Name")->asString(), QStringLiteral("Зарплата"));
    QVERIFY(!frame.model().notUseAt(frame.model().cdsBJ_ByOper.currentRow()));
    answer = Value();
    test::actionOf(frame, "aChooseItem")->trigger();
    QCOMPARE(askedNode.toInt(), qint64(-2));
    QVERIFY(frame.model().currentItem().isNull());
}

RAVEL_TEST_MAIN(tst_OperDataFrames)

} // namespace tst_operdataframes

#include "tst_operdataframes.moc"
