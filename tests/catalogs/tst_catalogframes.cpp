/*
 * Drives the account, warehouse and manufacture catalogs through their frames and detail forms,
 * then checks both the widgets and the rows left in the database. Each test creates its own
 * CatalogSession ahead of the widgets, so the session is destroyed after them. Modal work is
 * scripted: a ModalScript handler or a MessageScript answer is queued first, then the action or
 * opener that shows the dialog is called, and its results are checked once it returns. In group
 * arguments -2 selects the full list and -1 stands for no group, while an id of -1 asks an opener
 * for a new record.
 */
#include "catalogs/places/TAccDetailsForm.h"
#include "catalogs/places/TAccsFrame.h"
#include "catalogs/places/TManufactDetailForm.h"
#include "catalogs/places/TManufactFrame.h"
#include "catalogs/places/TWareHouseDetailForm.h"
#include "catalogs/places/TWareHouseFrame.h"
#include "catalogs/places/TfAccGroup.h"
#include "catalogs/places/uFormApi_Catalogs.h"
#include "common/Names.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/editors/DigitsOnly.h"
#include "platform/ui/grid/DataGrid.h"
#include "tests/catalogs/GroupCatalogFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <QtTest>

namespace tst_catalogframes {

using namespace ravel;

// The caption of the group tree's node whose name starts with name ("Кассы (2)").
QString nodeCaption(QWidget& frame, const QString& name) {
    // Matches by prefix because a node may carry a count after its name, as in "Вспомогательное
    // (1)". The first match in tree order wins, and an empty string comes back when no node fits.
    auto* tree = test::child<QTreeWidget>(&frame, "OrgTreeView");
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0).startsWith(name))
            return (*it)->text(0);
    return {};
}

// Keeps the order of the data set, so comparing the result checks sorting as well as filtering.
QStringList shownNames(const ClientDataSet& ds) {
    QStringList out;
    const int f = ds.fieldIndex("Name");
    for (int i = 0; i < ds.recordCount(); ++i)
        out << ds.valueAt(i, f).toString();
    return out;
}

// Base is the palette role used as the background of text entry widgets, which is where the forms
// paint their highlight.
QColor baseOf(const QWidget* w) {
    return w->palette().color(QPalette::Base);
}

class tst_CatalogFrames : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // Since QFAIL leaves just this lambda, a script failure marks the test as failed without
        // stopping the function that was running.
        setScriptFailureHandler([](const QString& what) { QFAIL(qPrintable(what)); });
    }

    void accountsOpenOnTheirGroupAndFilterUpperCases();
    void disabledRowsAreGreyAndStruckOut();
    void accountCreatedEditedDeletedThroughItsForm();
    void accountNumbersTakeDigitsOnly_data();
    void accountNumbersTakeDigitsOnly();
    void requiredFieldsAreListedPaintedAndFocused_data();
    void requiredFieldsAreListedPaintedAndFocused();
    void refusedSaveKeepsTheFormOpenWithTheInput();
    void warehouseAndManufactureThroughTheirForms();
    void deletingMarkedRowsAsksThePluralAndReportsRefusals();
    void regroupSendsNullForNoGroup();
    void restrictedUserAddsOnlyInsideGroups();
    void layoutsAreKeptAcrossARestart();
    void groupToolBarShowsEveryButton_data();
    void groupToolBarShowsEveryButton();
};

void tst_CatalogFrames::accountsOpenOnTheirGroupAndFilterUpperCases() {
    test::CatalogSession s;
    QWidget window;
    window.setObjectName("EForm");
    TAccsFrame frame(&window);
    // No account: the accounts without a group, not the full list.
    frame.Init(Value(), 1, false, true);
    QCOMPARE(frame.selectedGroup().toInt(), -1);
    QVERIFY(frame.rows().isEmpty());
    // An account: its group is selected and the list placed on it.
    frame.Init(2, Value(), false, true);
    QCOMPARE(frame.selectedGroup().toInt(), 1);
    QCOMPARE(frame.currentId().toInt(), 2);

    // Switches from the account's own group to the full list, so the filter and sort checks below
    // have two rows to work on.
    frame.selectGroup(-2);
    QCOMPARE(shownNames(frame.rows()), (QStringList{"Касса", "Расчетный счет"}));
    auto* filter = test::child<QLineEdit>(frame, "FilterEdit");
    // Typed in lower case on purpose: the edit must turn the text into capitals and still find the
    // mixed-case name "Касса".
    test::typeText(filter, "касс");
    QCOMPARE(filter->text(), QStringLiteral("КАСС"));
    QCOMPARE(shownNames(frame.rows()), QStringList{"Касса"});
    // A filter made of blanks counts as no filter, so both accounts return.
    filter->setText("   ");
    QCOMPARE(frame.rows().recordCount(), 2);
    // A title click sorts by that column, a second one the other way.
    auto* grid = test::child<ravel::DataGrid>(frame, "grid");
    const int nameColumn = grid->columnOfField("Name");
    // The signal is emitted directly instead of clicking the header. The first emission sorts
    // ascending and the second descending, which puts "Расчетный счет" ahead of "Касса".
    Q_EMIT grid->titleClicked(nameColumn, Qt::NoModifier);
    Q_EMIT grid->titleClicked(nameColumn, Qt::NoModifier);
    QCOMPARE(shownNames(frame.rows()), (QStringList{"Расчетный счет", "Касса"}));
}

void tst_CatalogFrames::disabledRowsAreGreyAndStruckOut() {
    test::CatalogSession s;
    // Done before the frame loads its rows, so the list already sees the flag.
    s.execute("UPDATE WH_WareHouse SET Disabled = 1 WHERE id_Warehouse = 152");
    TManufactFrame manufactures;
    TWareHouseFrame frame;
    frame.Init(Value(), 2, false, true);
    frame.selectGroup(-2);
    QCOMPARE(frame.rows().recordCount(), 2);
    const auto* grid = test::child<ravel::DataGrid>(frame, "grid");
    // Both rows are checked against the same flag: the disabled warehouse must be grey and struck
    // out, and the other one must be neither.
    for (int row = 0; row < 2; ++row) {
        const QModelIndex cell = grid->model()->index(row, 0);
        const bool disabled = grid->model()->data(cell, Qt::DisplayRole).toString() == "Склад сырья";
        const QFont font = grid->model()->data(cell, Qt::FontRole).value<QFont>();
        QCOMPARE(font.strikeOut(), disabled);
        const QColor colour = grid->model()->data(cell, Qt::ForegroundRole).value<QBrush>().color();
        QCOMPARE(colour == QColor(Qt::gray), disabled);
    }
}

void tst_CatalogFrames::accountCreatedEditedDeletedThroughItsForm() {
    test::CatalogSession s;
    TAccsFrame frame;
    frame.Init(Value(), 1, false, true);
    frame.selectGroup(2);
    // Both scripts are set up before the first trigger, because the action returns only after its
    // form has closed and nothing after it could answer the form.
    MessageScript boxes;
    ModalScript dialogs;
    dialogs.add([](QDialog& d) {
        auto* form = qobject_cast<TAccDetailsForm*>(&d);
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), QStringLiteral("Добавление нового счета - бизнес \"Торговый дом\""));
        // The new account takes the group selected in the tree, here group 2, and the business
        // given to Init, which the user cannot change in the form.
        QCOMPARE(test::child<QLineEdit>(form, "GroupEdit")->text(), QStringLiteral("Кассы"));
        QVERIFY(test::child<QCheckBox>(form, "cbNeedSend")->isChecked());
        QVERIFY(!test::child<QLineEdit>(form, "BusinessEdit")->isEnabled());
        test::child<QLineEdit>(form, "NameEdit")->setText("Касса №2");
        test::child<QLineEdit>(form, "INNEdit")->setText("7701000009");
        form->OkClick();
    });
    frame.actions().aAdd->trigger();
    QCOMPARE(boxes.log().size(), 0);
    // The id is read from the database and then compared with the frame's current row, which
    // proves that the list moved to the record just added.
    const Value id = s.scalar("SELECT id_Acc FROM Acc_Acc WHERE Name = 'Касса №2'");
    QCOMPARE(s.scalar("SELECT id_Acc_Group FROM Acc_Acc WHERE id_Acc = ?", {id}).toInt(), 2);
    QCOMPARE(frame.currentId().toInt(), id.toInt());

    dialogs.add([](QDialog& d) {
        auto* form = qobject_cast<TAccDetailsForm*>(&d);
        QCOMPARE(form->windowTitle(), QStringLiteral("Редактирование счета"));
        QCOMPARE(test::child<QLineEdit>(form, "NameEdit")->text(), QStringLiteral("Касса №2"));
        QCOMPARE(test::child<QLineEdit>(form, "INNEdit")->text(), QStringLiteral("7701000009"));
        test::child<QLineEdit>(form, "BankEdit")->setText("Банк");
        form->OkClick();
    });
    frame.actions().aEdit->trigger();
    QCOMPARE(s.scalar("SELECT Bank FROM Acc_Acc WHERE id_Acc = ?", {id}).toString(), QStringLiteral("Банк"));

    // The answer has to be waiting before the delete action asks its question. The log then holds
    // that question alone, so adding and editing raised no box.
    boxes.answer(MessageButton::Yes);
    frame.actions().aDel->trigger();
    QCOMPARE(boxes.texts(), QStringList{"Удалить счет?"});
    // A scalar query that finds no row yields Null, which is how the deletion is recognised.
    QVERIFY(s.scalar("SELECT id_Acc FROM Acc_Acc WHERE id_Acc = ?", {id}).isNull());
    QCOMPARE(shownNames(frame.rows()), QStringList{"Касса"});
}

void tst_CatalogFrames::accountNumbersTakeDigitsOnly_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("label");
    QTest::newRow("settlement account") << "PrsnAccNameEdit"
                                        << "Расч. счет";
    QTest::newRow("correspondent account") << "CorrAccNameEdit"
                                           << "Корр. счет";
    QTest::newRow("taxpayer number") << "INNEdit"
                                     << "ИНН";
    QTest::newRow("bank code") << "BIKEdit"
                               << "БИК";
}

// Would catch "77xy01" taken into a number of a fixed kind, typed or pasted, and a letter stored before
// the rule saved again without a word.
void tst_CatalogFrames::accountNumbersTakeDigitsOnly() {
    QFETCH(QString, edit);
    QFETCH(QString, label);
    test::CatalogSession s;
    // Writes a letter into all four number columns straight through SQL, bypassing the form, to
    // imitate values stored before the digits rule applied.
    s.execute("UPDATE Acc_Acc SET INN = '77x1', BIK = '04y5', PrsnAccName = '40z7', CorrAccName = '30w1'");
    const QString refusal = QStringLiteral("В поле «%1» допускаются только цифры").arg(label);
    TAccsFrame frame;
    frame.Init(Value(), 1, false, true);
    frame.selectGroup(-2);
    // Remembered before the form opens, so the final query reads the very account that was edited.
    const Value id = frame.currentId();
    MessageScript boxes;
    ModalScript dialogs;
    dialogs.add([&](QDialog& d) {
        auto* form = qobject_cast<TAccDetailsForm*>(&d);
        auto* field = test::child<QLineEdit>(form, qPrintable(edit));
        // A stored letter is shown as it came, and OK refuses it naming the first such field.
        QVERIFY(!test::child<QLineEdit>(form, "INNEdit")->text().isEmpty());
        // Every number field still holds a letter at this point, so the refusal names the
        // settlement account, the first of them, whichever field the current row tests.
        boxes.answer(MessageButton::Ok);
        form->OkClick();
        QVERIFY(form->isVisible());
        QCOMPARE(boxes.texts(), QStringList{"В поле «Расч. счет» допускаются только цифры"});
        boxes.clear();
        // Gives all four fields a valid digit, otherwise the letters stored in the other three
        // would block the final OK. The tested field is then emptied for typing.
        for (const char* other : {"PrsnAccNameEdit", "CorrAccNameEdit", "INNEdit", "BIKEdit"})
            test::child<QLineEdit>(form, other)->setText(QStringLiteral("1"));
        field->clear();
        field->setFocus();
        // Refused in place: no box takes the keys typed after the letter, a note under the field says why.
        QTest::keyClicks(field, QStringLiteral("77xy01"));
        QCOMPARE(field->text(), QStringLiteral("7701"));
        // A paste containing a letter is refused as a whole: the text stays "7701" and does not
        // become "77015". Typing differs, since there the letters alone are dropped.
        QGuiApplication::clipboard()->setText(QStringLiteral("5a"));
        field->paste();
        QCOMPARE(field->text(), QStringLiteral("7701"));
        QCOMPARE(boxes.texts(), QStringList());
        // The note may be null, so the pointer is tested before its visibility and text are read.
        const QLabel* note = DigitsOnly::note(field);
        QVERIFY(note && note->isVisible());
        QCOMPARE(note->text(), refusal);
        // Digits are still accepted after a refusal: "7701" plus "23" gives "770123", the value
        // expected in the database.
        QTest::keyClicks(field, QStringLiteral("23"));
        form->OkClick();
    });
    frame.actions().aEdit->trigger();
    // Proves that the handler really ran; if the form had never opened, none of the checks inside
    // it would have been made.
    QCOMPARE(dialogs.pending(), 0);
    // Translates the edit's object name into its table column. The settlement account's edit and
    // column names differ by more than a suffix rule worth relying on, so each pair is spelled
    // out.
    const QString column = edit == "PrsnAccNameEdit"   ? "PrsnAccName"
                           : edit == "CorrAccNameEdit" ? "CorrAccName"
                           : edit == "INNEdit"         ? "INN"
                                                       : "BIK";
    QCOMPARE(s.scalar(QStringLiteral("SELECT %1 FROM Acc_Acc WHERE id_Acc = ?").arg(column), {id}).toString(),
             QStringLiteral("770123"));
}

void tst_CatalogFrames::requiredFieldsAreListedPaintedAndFocused_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QColor>("highlight");
    QTest::addColumn<QString>("nameLabel");
    // The kind picks the form: 0 for accounts, 3 for warehouses and 2 for manufactures. The
    // warehouse form has its own highlight, red instead of pale yellow.
    QTest::newRow("account") << 0 << QColor(255, 255, 159) << "Название";
    QTest::newRow("warehouse") << 3 << QColor(Qt::red) << "Наименование";
    QTest::newRow("manufacture") << 2 << QColor(255, 255, 159) << "Наименование";
}

// The message names an empty field by the label the form shows beside it.
void tst_CatalogFrames::requiredFieldsAreListedPaintedAndFocused() {
    QFETCH(int, kind);
    QFETCH(QColor, highlight);
    QFETCH(QString, nameLabel);
    test::CatalogSession s;
    // Owns whichever form is built, through the common base class. The name edit is looked up
    // before that, while the concrete type is at hand, and belongs to the form.
    std::unique_ptr<TDetailForm> form;
    QLineEdit* name = nullptr;
    if (kind == 0) {
        auto* f = new TAccDetailsForm;
        name = test::child<QLineEdit>(f, "NameEdit");
        form.reset(f);
    } else {
        auto* f = kind == 3 ? static_cast<TPlaceDetailForm*>(new TWareHouseDetailForm)
                            : static_cast<TPlaceDetailForm*>(new TManufactDetailForm);
        name = test::child<QLineEdit>(f, "NameEdit");
        form.reset(f);
    }
    // The label on the form ends in a colon, while the message below quotes it without one:
    // "Название:" becomes "Название".
    QCOMPARE(form->fieldLabel(name), nameLabel + QLatin1Char(':'));
    // A new object without a business: both fields are missing.
    form->business = -1;
    form->LoadData();
    QVERIFY(test::child<QLineEdit>(form.get(), "BusinessEdit")->isEnabled());
    form->show();
    // QApplication::focusWidget() reports a widget only in the active window, so the focus check
    // below depends on this call.
    QApplication::setActiveWindow(form.get());
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    form->OkClick();
    QCOMPARE(boxes.texts(),
             QStringList{"Не заполнены следующие поля: \r\n\"Бизнес\"\r\n\"" + nameLabel + "\""});
    // Zero is QDialog::Rejected, the value a dialog has until it is accepted, so OK did not
    // complete the form.
    QCOMPARE(form->result(), 0);
    QCOMPARE(baseOf(name), highlight);
    QCOMPARE(baseOf(test::child<QLineEdit>(form.get(), "BusinessEdit")), highlight);
    // Focus goes to the name although the business comes first in the message.
    QCOMPARE(QApplication::focusWidget(), name);

    // Filled fields go back to the window colour; a business still missing stays listed alone.
    name->setText("Объект");
    boxes.answer(MessageButton::Ok);
    form->OkClick();
    // The log keeps earlier messages, so the second refusal is its last entry.
    QCOMPARE(boxes.texts().last(), QStringLiteral("Не заполнены следующие поля: \r\n\"Бизнес\""));
    QCOMPARE(baseOf(name), QApplication::palette(name).color(QPalette::Base));
    QCOMPARE(s.scalar("SELECT COUNT(*) FROM WH_WareHouse WHERE Name = 'Объект'").toInt(), 0);
}

void tst_CatalogFrames::refusedSaveKeepsTheFormOpenWithTheInput() {
    test::CatalogSession s;
    TWareHouseFrame frame;
    frame.Init(Value(), 1, false, true);
    frame.selectGroup(3);
    MessageScript boxes;
    // Serves the refusal box that OK raises inside the handler below.
    boxes.answer(MessageButton::Ok);
    ModalScript dialogs;
    dialogs.add([&](QDialog& d) {
        auto* form = qobject_cast<TWareHouseDetailForm*>(&d);
        QCOMPARE(test::child<QComboBox>(form, "GroupCombo")->currentText(),
                 QStringLiteral("Основные склады"));
        test::child<QLineEdit>(form, "NameEdit")
            ->setText("основной склад"); // taken in the business, whatever the case
        test::child<QPlainTextEdit>(form, "AddrEdit")->setPlainText("Адрес");
        form->OkClick();
        // The refusal names what is taken.
        QCOMPARE(boxes.texts(),
                 QStringList{"Склад «основной склад» в этом бизнесе уже существует. Измените название"});
        QVERIFY(d.isVisible());
        QCOMPARE(test::child<QLineEdit>(form, "NameEdit")->text(), QStringLiteral("основной склад"));
        // The id is still -1, so the refused save did not turn the form into one that edits an
        // existing record.
        QCOMPARE(form->id.toInt(), -1);
        // A refused OK leaves the form open, so the handler must close it itself or the opener
        // below would not return.
        d.reject();
    });
    // Passed by reference: the opener replaces it with the new record's id on success and must
    // leave -1 in place when the form is cancelled.
    Value id = -1;
    QVERIFY(!EditWareHouseDetails(id, false, 1, 3));
    QCOMPARE(id.toInt(), -1);
    // The business still has just the warehouse it started with.
    QCOMPARE(s.scalar("SELECT COUNT(*) FROM WH_WareHouse WHERE id_business = 1").toInt(), 1);
}

void tst_CatalogFrames::warehouseAndManufactureThroughTheirForms() {
    test::CatalogSession s;
    ModalScript dialogs;
    // A new warehouse: the opener's group, two address lines joined by one line feed.
    dialogs.add([](QDialog& d) {
        auto* form = qobject_cast<TWareHouseDetailForm*>(&d);
        QCOMPARE(form->windowTitle(), QStringLiteral("Добавление нового склада - бизнес \"Торговый дом\""));
        test::child<QLineEdit>(form, "NameEdit")->setText("Склад №2");
        test::child<QPlainTextEdit>(form, "AddrEdit")->setPlainText("ул. Новая, 1\nкорпус 2");
        form->OkClick();
    });
    // From here on the same variable carries the new warehouse: the first opener call fills it in,
    // and the second call edits the record it names.
    Value id = -1;
    QVERIFY(EditWareHouseDetails(id, false, 1, 203));
    QCOMPARE(s.scalar("SELECT Addr FROM WH_WareHouse WHERE id_Warehouse = ?", {id}).toString(),
             QStringLiteral("ул. Новая, 1\nкорпус 2"));
    QCOMPARE(s.scalar("SELECT id_Warehouse_Group FROM WH_WareHouse WHERE id_Warehouse = ?", {id}).toInt(),
             203);
    // Editing: "без группы" goes as Null; the business shown is the record's own, locked.
    dialogs.add([](QDialog& d) {
        auto* form = qobject_cast<TWareHouseDetailForm*>(&d);
        QCOMPARE(form->windowTitle(), QStringLiteral("Редактирование склада"));
        QCOMPARE(test::child<QLineEdit>(form, "BusinessEdit")->text(), QStringLiteral("Торговый дом"));
        QVERIFY(!test::child<QLineEdit>(form, "BusinessEdit")->isEnabled());
        QCOMPARE(test::child<QPlainTextEdit>(form, "AddrEdit")->toPlainText(),
                 QStringLiteral("ул. Новая, 1\nкорпус 2"));
        // Index 0 is the entry for no group. Saving it must write Null to the column, not -1.
        test::child<QComboBox>(form, "GroupCombo")->setCurrentIndex(0);
        form->OkClick();
    });
    // Passes business 2 although the record belongs to business 1. An existing record keeps its
    // own business, which the last query confirms.
    QVERIFY(EditWareHouseDetails(id, false, 2, -1));
    QVERIFY(s.scalar("SELECT id_Warehouse_Group FROM WH_WareHouse WHERE id_Warehouse = ?", {id}).isNull());
    QCOMPARE(s.scalar("SELECT id_business FROM WH_WareHouse WHERE id_Warehouse = ?", {id}).toInt(), 1);

    // A manufacture created, renamed and deleted from its frame; read only shows it with OK disabled.
    TManufactFrame frame;
    frame.Init(Value(), 2, false, true);
    frame.selectGroup(205);
    dialogs.add([](QDialog& d) {
        auto* form = qobject_cast<TManufactDetailForm*>(&d);
        QCOMPARE(test::child<QComboBox>(form, "GroupCombo")->currentText(),
                 QStringLiteral("Вспомогательное"));
        test::child<QLineEdit>(form, "NameEdit")->setText("Цех №3");
        form->OkClick();
    });
    // The group's count in the tree follows what is added and deleted.
    QCOMPARE(nodeCaption(frame, "Вспомогательное"), QStringLiteral("Вспомогательное"));
    frame.actions().aAdd->trigger();
    QCOMPARE(frame.currentName(), QStringLiteral("Цех №3"));
    QCOMPARE(nodeCaption(frame, "Вспомогательное"), QStringLiteral("Вспомогательное (1)"));
    // Kept for the checks after deletion, when the frame no longer has a current row to ask.
    const Value mn = frame.currentId();
    dialogs.add([](QDialog& d) {
        auto* form = qobject_cast<TManufactDetailForm*>(&d);
        QVERIFY(!test::child<QPushButton>(form, "btnOk")->isEnabled());
        QCOMPARE(test::child<QLineEdit>(form, "NameEdit")->text(), QStringLiteral("Цех №3"));
        d.reject();
    });
    // A copy, because the opener takes its id by reference and the original is needed for
    // comparison.
    Value same = mn;
    // The second argument opens the form read only. Cancelling returns false and leaves the id
    // alone.
    QVERIFY(!EditManufactDetails(same, true, -1, -1));
    QCOMPARE(same.toInt(), mn.toInt());
    MessageScript boxes;
    boxes.answer(MessageButton::Yes);
    frame.actions().aDel->trigger();
    QCOMPARE(boxes.texts(), QStringList{"Удалить производство?"});
    QVERIFY(s.scalar("SELECT id_Manufact FROM MN_Manufact WHERE id_Manufact = ?", {mn}).isNull());
    QVERIFY(frame.rows().isEmpty());
    QCOMPARE(nodeCaption(frame, "Вспомогательное"), QStringLiteral("Вспомогательное"));
}

void tst_CatalogFrames::deletingMarkedRowsAsksThePluralAndReportsRefusals() {
    test::CatalogSession s;
    // A permit still names the settlement account: the server keeps it.
    s.execute("INSERT INTO Usr_Permit (id_Group, id_business, id_Acc) VALUES (2, 1, 2)");
    // NameKey holds the name in capitals. The insert goes around the form, so the key has to be
    // supplied here.
    s.execute("INSERT INTO Acc_Acc (id_business, Name, NameKey) VALUES (1, 'Лишний', 'ЛИШНИЙ')");
    TAccsFrame frame;
    frame.Init(Value(), 1, false, true);
    frame.selectGroup(-2);
    QCOMPARE(frame.rows().recordCount(), 3);
    test::child<ravel::DataGrid>(frame, "grid")->selectAllRows();
    MessageScript boxes;
    // Answers are used in order: Yes for the question about deleting, then Ok for the report on
    // the row that was refused.
    boxes.answer(MessageButton::Yes).answer(MessageButton::Ok);
    frame.actions().aDel->trigger();
    QCOMPARE(boxes.texts().first(), QStringLiteral("Удалить 3 счетов?"));
    QCOMPARE(boxes.texts().last(), TxtDeleteRefused);
    // One refusal does not undo the rest: of three marked accounts two are gone, and the one named
    // by the permit remains.
    QCOMPARE(shownNames(frame.rows()), QStringList{"Расчетный счет"});
}

void tst_CatalogFrames::regroupSendsNullForNoGroup() {
    test::CatalogSession s;
    QList<int> kinds;
    // Replaces the group picker with a function that answers at once, so no window opens. It
    // records the kind it was asked for, to show that it was called exactly once.
    Openers::get().SelectUnGroup.set(
        [&](int kind, const Value& bsn, Value& group, QString& name, bool full, bool noGroup, int) {
            kinds << kind;
            // QVERIFY expands to a bare return on failure, which does not compile in a function
            // returning bool. The inner lambda returns void and so gives it a place to live.
            [&] { QVERIFY(!full && noGroup && bsn.toInt() == 1 && group.toInt() == -1); }();
            group = -1;
            name = "Без группы";
            // True means that a choice was made; the group of -1 set above is what must reach the
            // table as Null.
            return true;
        });
    TAccsFrame frame;
    frame.Init(Value(), 1, false, true);
    frame.selectGroup(1);
    QVERIFY(frame.groupedActions().aSetGrp->isEnabled());
    frame.groupedActions().aSetGrp->trigger();
    QCOMPARE(kinds, QList<int>{10});
    QVERIFY(s.scalar("SELECT id_Acc_Group FROM Acc_Acc WHERE id_Acc = 2").isNull());
    // The tree was rebuilt on the same group, whose list is now empty.
    QCOMPARE(frame.selectedGroup().toInt(), 1);
    QVERIFY(frame.rows().isEmpty());
}

void tst_CatalogFrames::restrictedUserAddsOnlyInsideGroups() {
    test::CatalogSession s("user");
    // The restriction is set in the user table and on the session's own object, because the test
    // exercises both the frame's check and the server's.
    s.execute("UPDATE Usr_User SET isPPP = 1 WHERE id_User = 2");
    s.dm->isPPP = true;
    // A permit for group 2 alone, which is why the full list shows "Касса" and leaves out the
    // account of group 1.
    s.execute("INSERT INTO Usr_Permit (id_Group, id_business, id_Acc_Group) VALUES (2, 1, 2)");
    TAccsFrame frame;
    frame.Init(Value(), 1, false, true);
    frame.selectGroup(-2);
    QCOMPARE(shownNames(frame.rows()), QStringList{"Касса"});
    {
        // Scoped so that this script is gone before the next one is created further down. The full
        // list is no group of the user's own, so adding from it is refused.
        MessageScript refused;
        refused.answer(MessageButton::Ok);
        frame.actions().aAdd->trigger();
        QCOMPARE(refused.texts(), QStringList{DialogService::withFullStop(TxtOnlyOwnGroups)});
    }
    // The server refuses it as well.
    QCOMPARE(
        s.dm->rsCA
            ->call(names::method::Acc_Edit, {-1, "Вне группы", "", 1, "", "", "", "", false, true, -1, false})
            .toInt(),
        -1);
    // A missing right stops the detail opener before any window opens.
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    // Takes away one right while the permit on the group stays, so the refusal below can come only
    // from the missing right.
    s.execute("DELETE FROM Usr_GroupRight WHERE id_Group = 2 AND id_Func = 10");
    Value id = -1;
    // The opener shows one box and then throws, so the caller gets no return value to test; the
    // box count is checked separately.
    QVERIFY_THROWS_EXCEPTION(SilentAbort, EditAccDetails(id, false, 1, 2));
    QCOMPARE(boxes.log().size(), 1);
}

void tst_CatalogFrames::layoutsAreKeptAcrossARestart() {
    test::CatalogSession s;
    {
        // The block ends the life of the first window and its frame, which stands in for closing
        // the program. The widths must be stored by the time it ends.
        QWidget window;
        window.setObjectName("EForm");
        auto* frame = new TWareHouseFrame(&window);
        frame->Init(Value(), 1, false, true);
        auto* grid = test::child<ravel::DataGrid>(frame, "grid");
        grid->setColumnWidth(grid->columnOfField("GroupName"), 177);
        frame->setPanel2Width(233);
    }
    // Carries the same object name as the first window. Init is not called on the new frame, so
    // the widths must already be restored by its constructor.
    QWidget window;
    window.setObjectName("EForm");
    auto* frame = new TWareHouseFrame(&window);
    const auto* grid = test::child<ravel::DataGrid>(frame, "grid");
    QCOMPARE(grid->columnWidth(grid->columnOfField("GroupName")), 177);
    QCOMPARE(frame->Panel2Width(), 233);
}

void tst_CatalogFrames::groupToolBarShowsEveryButton_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("accounts") << 0;
    QTest::newRow("warehouses") << 3;
    QTest::newRow("manufactures") << 2;
}

// Catches a group tool bar wider than its tree panel: buttons hidden behind the tool bar's extension arrow
// even with the window maximised.
void tst_CatalogFrames::groupToolBarShowsEveryButton() {
    QFETCH(int, kind);
    test::CatalogSession s;
    QWidget window;
    window.setObjectName("EForm");
    auto* layout = new QVBoxLayout(&window);
    TGroupedListFrame* frame = kind == 0   ? static_cast<TGroupedListFrame*>(new TAccsFrame(&window))
                               : kind == 3 ? static_cast<TGroupedListFrame*>(new TWareHouseFrame(&window))
                                           : static_cast<TGroupedListFrame*>(new TManufactFrame(&window));
    // Put in a layout so that the frame takes the window's full width; without it the size set
    // below would not reach the tool bar.
    layout->addWidget(frame);
    frame->Init(Value(), 1, false, true);
    window.resize(1280, 800);
    window.show();
    // Visibility and geometry are reliable only after the window has been exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QToolBar* bar = test::child<QToolBar>(frame, "ToolBar1");
    // Qt gives this name to the button that opens the actions a tool bar has no room for. It may
    // be absent or hidden, and either means that everything fits.
    const auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    QVERIFY(!more || !more->isVisible());
    int buttons = 0;
    for (QAction* a : bar->actions()) {
        // Separators are actions too, but they are not buttons and have no tool tip to check.
        if (a->isSeparator())
            continue;
        const QWidget* button = bar->widgetForAction(a);
        QVERIFY(button && button->isVisible());
        QVERIFY(!button->toolTip().isEmpty());
        ++buttons;
    }
    // The count guards against an action being dropped from the bar, which the loop alone would
    // not notice.
    QCOMPARE(buttons, 4);
}

RAVEL_TEST_MAIN(tst_CatalogFrames)

} // namespace tst_catalogframes

#include "tst_catalogframes.moc"
