/*
 * Drives the measure catalog's windows as a user would and checks the grid, the action states and
 * the database rows behind them. Each test opens its own CatalogSession and reaches widgets by
 * object name. Answers to message boxes go into a MessageScript and handlers for modal dialogs
 * into a ModalScript. Both must be queued before the call that opens the box or dialog, because
 * the checks after that call expect it to be closed already.
 */
#include "catalogs/base/TCatalogForm.h"
#include "catalogs/places/TMeasureDetailForm.h"
#include "catalogs/places/TMeasureSelector.h"
#include "catalogs/places/TMeasuresForm.h"
#include "catalogs/places/TMeasuresFrame.h"
#include "catalogs/places/uFormApi_Catalogs.h"
#include "common/Names.h"
#include "core/input/TfBsnSelector.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "tests/catalogs/GroupCatalogFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace tst_measures {

using namespace ravel;

class tst_Measures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // QFAIL records the failure and returns from the lambda alone, so the running test goes on
        // after a script failure but is still reported as failed.
        setScriptFailureHandler([](const QString& what) { QFAIL(qPrintable(what)); });
    }

    void measureCreatedEditedDeleted();
    void noBusinessListsOrphansAndCannotAdd();
    void readOnlyFrameEditsOnlyRightAfterOpening();
    void usedMeasureIsKeptAndTheUserTold();
    void childWindowIsSingleAndPickerSeparate();
    void pickerHandsBackTheChoiceOnlyOnOk();
};

void tst_Measures::measureCreatedEditedDeleted() {
    test::CatalogSession s;
    TMeasuresForm form;
    form.Init(1, false, true, false);
    TMeasuresFrame* frame = test::child<TMeasuresFrame>(form, "fMeasures");
    QVERIFY(frame->actions().aAdd->isEnabled());
    const int before = frame->rows().recordCount();
    MessageScript boxes;
    ModalScript dialogs;
    // Runs later, inside the modal dialog that aAdd opens, so it may capture boxes by reference:
    // both scripts live until the test ends.
    dialogs.add([&](QDialog& d) {
        auto* f = qobject_cast<TMeasureDetailForm*>(&d);
        QCOMPARE(f->windowTitle(), QStringLiteral("Добавление новой единицы измерения"));
        boxes.answer(MessageButton::Ok);
        f->OkClick();
        // Comparing the whole list proves that one box appeared and that it names just the one
        // required field, although the short name has not been filled in either.
        QCOMPARE(boxes.texts(), QStringList{"Не заполнены следующие поля: \r\n\"Наименование\""});
        QCOMPARE(test::child<QLineEdit>(f, "NameEdit")->palette().color(QPalette::Base),
                 TDetailForm::RequiredColor());
        test::child<QLineEdit>(f, "NameEdit")->setText("м");
        test::child<QLineEdit>(f, "ShortNameEdit")->setText("метр");
        // The first OkClick must have left the dialog open; with the name filled in, this one
        // saves and closes it.
        f->OkClick();
    });
    frame->actions().aAdd->trigger();
    QCOMPARE(frame->rows().recordCount(), before + 1);
    // The cursor has to land on the new row, since the id read from it serves the SQL checks and
    // the edit and delete steps below.
    QCOMPARE(frame->currentName(), QStringLiteral("м"));
    const Value id = frame->currentId();
    // Saved as a base measure of business 1 (the business number followed by one comma).
    QCOMPARE(s.scalar("SELECT id_business FROM PL_MeasureBsn WHERE id_Measure = ?", {id}).toInt(), 1);
    QCOMPARE(s.scalar("SELECT Koef FROM PL_Measure WHERE id_Measure = ?", {id}).toDouble(), 1.0);

    dialogs.add([](QDialog& d) {
        auto* f = qobject_cast<TMeasureDetailForm*>(&d);
        QCOMPARE(f->windowTitle(), QStringLiteral("Редактирование единицы измерения"));
        QCOMPARE(test::child<QLineEdit>(f, "ShortNameEdit")->text(), QStringLiteral("метр"));
        test::child<QLineEdit>(f, "NameEdit")->setText("метр");
        f->OkClick();
    });
    frame->actions().aEdit->trigger();
    QCOMPARE(s.scalar("SELECT Name FROM PL_Measure WHERE id_Measure = ?", {id}).toString(),
             QStringLiteral("метр"));
    QCOMPARE(frame->currentId().toInt(), id.toInt());

    boxes.answer(MessageButton::Yes);
    frame->actions().aDel->trigger();
    QCOMPARE(boxes.texts().last(), QStringLiteral("Вы действительно хотите удалить запись?"));
    QCOMPARE(boxes.log().last().caption, QStringLiteral("Подтвердите удаление"));
    // scalar yields Null when no row matches, so this shows the record is gone from the table and
    // not just from the grid.
    QVERIFY(s.scalar("SELECT id_Measure FROM PL_Measure WHERE id_Measure = ?", {id}).isNull());
    QCOMPARE(frame->rows().recordCount(), before);
}

void tst_Measures::noBusinessListsOrphansAndCannotAdd() {
    test::CatalogSession s;
    s.execute("INSERT INTO PL_Measure (Name, NameKey, Koef) VALUES ('ничей', 'НИЧЕЙ', 1)");
    TMeasuresForm form;
    form.Init(Value(), false, true, false);
    TMeasuresFrame* frame = test::child<TMeasuresFrame>(form, "fMeasures");
    // A Null business is held in the frame as -333, its value while it lists measures without a
    // business.
    QCOMPARE(frame->business.toInt(), -333);
    QVERIFY(!frame->actions().aAdd->isEnabled());
    QCOMPARE(frame->rows().recordCount(), 1);
    QCOMPARE(frame->currentName(), QStringLiteral("ничей"));
    // The coefficient column stays hidden in the catalog window; the picker panel only in picker mode.
    const auto* grid = test::child<ravel::DataGrid>(frame, "grid");
    QVERIFY(!grid->isColumnVisible(grid->columnOfField("Koef")));
    QVERIFY(!test::child(form, "okPanel")->isVisibleTo(&form));
}

void tst_Measures::readOnlyFrameEditsOnlyRightAfterOpening() {
    test::CatalogSession s;
    TMeasuresForm form;
    form.Init(1, true, true, false);
    TMeasuresFrame* frame = test::child<TMeasuresFrame>(form, "fMeasures");
    QVERIFY(frame->actions().aEdit->isEnabled());
    QVERIFY(!frame->actions().aDel->isEnabled());
    QVERIFY(!frame->actions().aAdd->isEnabled());
    // Edit is available on the row the form opens on; moving the cursor a single row takes it
    // away.
    frame->rows().next();
    QVERIFY(!frame->actions().aEdit->isEnabled());
    // Typing into the filter upper-cases and filters; the states follow the list.
    test::typeText(test::child<QLineEdit>(frame, "FilterEdit"), "шт");
    QCOMPARE(test::child<QLineEdit>(frame, "FilterEdit")->text(), QStringLiteral("ШТ"));
    QCOMPARE(frame->rows().recordCount(), 1);
    // Filtering undoes the effect of next(): Edit is available again, as it was right after
    // opening.
    QVERIFY(frame->actions().aEdit->isEnabled());
}

void tst_Measures::usedMeasureIsKeptAndTheUserTold() {
    test::CatalogSession s;
    TMeasuresForm form;
    form.Init(1, false, true, false);
    TMeasuresFrame* frame = test::child<TMeasuresFrame>(form, "fMeasures");
    QVERIFY(frame->rows().locate("id_Measure", 1)); // "кг": wares and "г" use it
    MessageScript boxes;
    // Answers are used up in order: Yes confirms the deletion, Ok closes the notice that it was
    // refused.
    boxes.answer(MessageButton::Yes).answer(MessageButton::Ok);
    frame->actions().aDel->trigger();
    QCOMPARE(boxes.texts().last(), TxtDeleteRefused);
    QVERIFY(frame->rows().locate("id_Measure", 1));
    // A user without the right in the measure's businesses is refused by the server too.
    test::CatalogSession other("user");
    // Plain SQL sets up measure 500 and ties it to business 2 alone, a business in which this
    // login lacks the right.
    other.execute(
        "INSERT INTO PL_Measure (id_Measure, Name, NameKey, Koef) VALUES (500, 'тонна', 'ТОННА', 1)");
    other.execute("INSERT INTO PL_MeasureBsn (id_Measure, id_business) VALUES (500, 2)");
    // A refusal for lack of rights comes back as -1 and not as an exception, so a caller has to
    // look at the result.
    QCOMPARE(
        other.dm->rsCA->call(names::method::SetMeasureDetail, {1, 500, "т", "т", Value(), 2, 1.0, false, ""})
            .toInt(),
        -1);
    QCOMPARE(other.dm->rsCA
                 ->call(names::method::SetMeasureDetail,
                        {2, 500, Value(), Value(), Value(), Value(), Value(), Value(), Value()})
                 .toInt(),
             -1);
    QCOMPARE(other.dm->rsCA->call(names::method::SetMeasureBusiness, {3, "2,"}).toInt(), -1);
    // Text that is not a list of business numbers is a different case from a missing right: it
    // raises ServerError instead of returning -1.
    QVERIFY_THROWS_EXCEPTION(ServerError,
                             other.dm->rsCA->call(names::method::SetMeasureBusiness, {3, "1;DROP"}));
}

void tst_Measures::childWindowIsSingleAndPickerSeparate() {
    test::CatalogSession s;
    Value id;
    QString name;
    // In child mode the call returns false without a choice, and no dialog handler has to be
    // queued for it.
    QVERIFY(!ShowMeasures(1, id, name, false, true, false, false));
    // Taken after the first call, so it already counts the child window; the second call must
    // reuse that window and add none.
    QWidgetList before = QApplication::topLevelWidgets();
    QVERIFY(!ShowMeasures(1, id, name, false, true, false, false));
    QCOMPARE(QApplication::topLevelWidgets().size(), before.size());
    TMeasuresForm* child = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TMeasuresForm*>(w))
            child = f;
    QVERIFY(child && !child->isPicker());

    // A picker is a window of its own; the child stays the registered one.
    ModalScript dialogs;
    dialogs.add([&](QDialog& d) {
        auto* picker = qobject_cast<TMeasuresForm*>(&d);
        QVERIFY(picker && picker != child && picker->isPicker());
        QVERIFY(test::child(picker, "okPanel")->isVisibleTo(picker));
        test::child<TfBsnSelector>(picker, "fBsnSelector1")->SetID_Bsn(1);
        test::child<TMeasuresFrame>(picker, "fMeasures")->Load(1);
        QVERIFY(test::child<TMeasuresFrame>(picker, "fMeasures")->rows().locate("id_Measure", 99));
        d.accept();
    });
    // Starts on another measure, so finding 99 afterwards shows that the picker's choice was
    // written back.
    Value picked = 1;
    QVERIFY(ShowMeasures(1, picked, name, true, true, true, false));
    QCOMPARE(picked.toInt(), 99);
    QCOMPARE(name, QStringLiteral("шт"));
    // The child window outlives ShowMeasures, so the test deletes it while the session it was
    // opened in still exists.
    delete child;
}

void tst_Measures::pickerHandsBackTheChoiceOnlyOnOk() {
    test::CatalogSession s;
    // Starting values for a picker that is cancelled: the name must stay as it is, and the id
    // decides which row the picker opens on.
    Value id = 2;
    QString name = "было";
    ModalScript dialogs;
    dialogs.add([](QDialog& d) {
        auto* picker = qobject_cast<TMeasureSelector*>(&d);
        QCOMPARE(picker->windowTitle(), QStringLiteral("Выбор единицы измерения"));
        QCOMPARE(picker->pickedId().toInt(), 2); // placed on the measure it was given
        d.reject();
    });
    QVERIFY(!SelectMeasure(1, id, name));
    QCOMPARE(name, QStringLiteral("было"));
    // An empty list offers no OK: no measure 0 comes back.
    dialogs.add([](QDialog& d) {
        auto* picker = qobject_cast<TMeasureSelector*>(&d);
        QVERIFY(!test::child<QPushButton>(picker, "btnOk")->isEnabled());
        d.reject();
    });
    QVERIFY(!SelectMeasure(-5, id, name));
    dialogs.add([](QDialog& d) {
        auto* picker = qobject_cast<TMeasureSelector*>(&d);
        picker->measures().locate("id_Measure", 99);
        d.accept();
    });
    QVERIFY(SelectMeasure(1, id, name));
    QCOMPARE(id.toInt(), 99);
    QCOMPARE(name, QStringLiteral("шт"));
}

RAVEL_TEST_MAIN(tst_Measures)

} // namespace tst_measures

#include "tst_measures.moc"
