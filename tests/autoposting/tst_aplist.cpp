/*
 * Drives the condition list, its picker, the template list and the template order through their
 * own actions and buttons, then checks what the widgets show, what the message boxes say and what
 * the server's tables hold. One logged-in client case serves all the tests, so they share a server
 * and a host widget, and cleanup removes the windows, frames and rows after each. Answers to
 * dialogs and message boxes are queued on ModalScript and MessageScript before the action that
 * opens them, because a modal call returns only once its dialog is closed. Helpers insert
 * conditions and templates straight into the tables, so a list has to be loaded after them to show
 * them.
 */
#include "autoposting/AutopostingOpeners.h"
#include "autoposting/accruals/TAPNList.h"
#include "autoposting/conditions/TAPCond.h"
#include "autoposting/conditions/TAPList.h"
#include "autoposting/conditions/TAPListSelector.h"
#include "autoposting/conditions/TfAPList.h"
#include "autoposting/constants/TCnstItem.h"
#include "autoposting/model/ApTexts.h"
#include "autoposting/templates/TAPOperSort.h"
#include "autoposting/templates/TfAPListOper.h"
#include "core/Openers.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "tests/autoposting/ApWindowCase.h"
#include "tests/support/ClientCase.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace tst_aplist {

using namespace ravel;
using ravel::test::child;

// The condition list, its picker, the template list and the order of templates offscreen against the
// server, as the plain user who keeps conditions (right 10) in the trade business.
constexpr qint64 Trade = 1;

class tst_APList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void aSavedConditionBecomesTheCurrentRowOfItsListOnly();
    void conditionTitlesReadAsWords();
    void deletesExactlyTheMarkedRowsAndReportsRefusals();
    void deletingTemplatesAsksAboutTemplates();
    void pickerConfirmsOnlyARowThatExists();
    void templateFilterFiltersByName();
    void orderMovesTheSelectedTemplatesDown();
    void theMainWindowsCommandOpensOneWindow();
    void reopeningRestoresTheConditionsHeight();
    void eachMainCommandOpensOneWindowThatCloses_data();
    void eachMainCommandOpensOneWindowThatCloses();

private:
    qint64 addCondition(const QString& name) const;
    qint64 addTemplate(qint64 cond, const QString& name, int ord) const;
    TfAPList* openList() const;
    QStringList names(TCatalogFrame& list, const char* field) const;
    // Reads any query whose first value is an integer, not only counts: the insert helpers use it
    // for the highest id.
    qint64 count(const QString& sql) const { return m_case->server->scalar(sql).toInt(); }

    // Made once in initTestCase and shared by the tests; whatever a test leaves on its server or
    // host is seen by the next unless cleanup removes it.
    std::unique_ptr<test::ClientCase> m_case;
};

void tst_APList::initTestCase() {
    m_case = std::make_unique<test::ClientCase>();
    QVERIFY(m_case->logIn(QStringLiteral("user")));
}

// The opener registry is global and outlives the case, so it is emptied while the client its
// commands work on still exists.
void tst_APList::cleanupTestCase() {
    Openers::get().clear();
    m_case.reset();
}

// QtTest calls this after a failed test as well, so a check that returns early leaves nothing
// behind. Windows and frames go before the rows they show.
void tst_APList::cleanup() {
    test::deleteTopLevels<TAPCond, TAPList, TAPNList, TCnstItem>();
    // Direct children only: a frame nested in another is deleted by its parent, and a recursive
    // search would put both in the list and delete the inner one twice.
    qDeleteAll(m_case->host->findChildren<TCatalogFrame*>(QString(), Qt::FindDirectChildrenOnly));
    // Templates refer to their condition through id_AP_Obj, so they are deleted before the
    // conditions.
    for (const char* table : {"AP_ObjItem", "AP_Cond", "AP_Obj"})
        m_case->server->execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
}

// Inserts the row behind the client's back, into business 1, which is Trade. The new id is read
// back as the highest one, which holds because the tests insert one row at a time.
qint64 tst_APList::addCondition(const QString& name) const {
    m_case->server->execute("INSERT INTO AP_Obj (id_business, Name, Deleted) VALUES (1, ?, 0)", {name});
    return count("SELECT MAX(id_AP_Obj) FROM AP_Obj");
}

// The ord value goes to OrdNum, the stored position of the template. Tests that do not look at the
// order may give several templates the same one.
qint64 tst_APList::addTemplate(qint64 cond, const QString& name, int ord) const {
    m_case->server->execute(
        "INSERT INTO AP_ObjItem (id_AP_Obj, OperVid, OperTypeIn, Correct, OpName, OrdNum) "
        "VALUES (?, 2, 1, 0, ?, ?)",
        {cond, name, ord});
    return count("SELECT MAX(id_ObjItem) FROM AP_ObjItem");
}

// The list belongs to the host, so the caller must not delete it; cleanup finds it there.
TfAPList* tst_APList::openList() const {
    auto* list = new TfAPList(m_case->host.get());
    list->Load(Trade);
    return list;
}

// Walks the list's own data set, so the current row changes: afterwards it is the last one. Check
// anything about the current row before calling this.
QStringList tst_APList::names(TCatalogFrame& list, const char* field) const {
    QStringList out;
    ClientDataSet& rows = list.rows();
    // Record numbers run from 1 up to and including the count; an empty list skips the loop and
    // gives an empty result.
    for (int i = 1; i <= rows.recordCount(); ++i) {
        rows.setRecNo(i);
        out.append(rows.fieldByName(QLatin1String(field))->value().toString());
    }
    return out;
}

// The editor tells the list that opened it, which rereads and moves to the new condition; another list of
// the same business is not told.
void tst_APList::aSavedConditionBecomesTheCurrentRowOfItsListOnly() {
    // "Б" is there first, so the new "А" has to appear above an existing row and become current,
    // not merely be appended.
    addCondition(QStringLiteral("Б"));
    TfAPList* list = openList();
    TfAPList* other = openList();
    list->actions().aAdd->trigger();
    // The editor is not modal: the trigger returns with it open, so it is looked up among the
    // shown windows instead of being scripted.
    auto* editor = test::shownWindow<TAPCond>();
    QVERIFY(editor);
    child<QLineEdit>(*editor, "Edit1")->setText(QStringLiteral("А"));
    child<QPushButton>(*editor, "btnOk")->click();
    // Compared before names() below, which moves the current row.
    QCOMPARE(list->currentName(), QStringLiteral("А"));
    QCOMPARE(names(*list, "Name"), (QStringList{"А", "Б"}));
    QCOMPARE(names(*other, "Name"), QStringList{"Б"});
}

// Would catch a misspelt column title ("Дата созданеия") in front of the user.
void tst_APList::conditionTitlesReadAsWords() {
    TfAPList* list = openList();
    auto* grid = child<DataGrid>(*list, "grid");
    QStringList titles;
    // Hidden columns are skipped, so the comparison covers the titles a user sees, in their order
    // on screen.
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->isColumnVisible(c))
            titles << grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    QCOMPARE(titles, (QStringList{"Название", "Вид", "Приход/Расход", "Дата создания", "Создал"}));
}

void tst_APList::deletesExactlyTheMarkedRowsAndReportsRefusals() {
    QVector<qint64> ids;
    for (const char* n : {"А", "Б", "В", "Г"})
        ids.append(addCondition(QString::fromUtf8(n)));
    TfAPList* list = openList();
    auto* grid = child<DataGrid>(*list, "grid");
    grid->selectAllRows();
    // The current row is put on the second record after all four are marked: the deletion has to
    // go by the marks, not by the row the cursor is on.
    list->rows().setRecNo(2);
    // One of the marked rows is gone on the server meanwhile: its refusal is reported, not hidden.
    m_case->server->execute("UPDATE AP_Obj SET Deleted = 1 WHERE Name = 'Г'");
    {
        MessageScript box;
        box.answer(MessageButton::Yes).answer(MessageButton::Ok);
        list->actions().aDel->trigger();
        // All four marked rows are asked about; three are deleted and "Г" is refused, so the
        // second box counts 1.
        QCOMPARE(box.texts(), (QStringList{aptext::CondAskDeleteMany.arg(4), aptext::CondNotDeleted.arg(1)}));
        QCOMPARE(box.log().first().caption, aptext::CapConfirmDelete);
    }
    // "Г" was flagged as deleted by the statement above and the other three by the action, so no
    // live condition remains.
    QCOMPARE(count("SELECT COUNT(*) FROM AP_Obj WHERE Deleted = 0"), qint64(0));
    QVERIFY(list->listEmpty());
    // With the last row gone there is nothing to delete or copy, and both actions must go off
    // without a reload by the test.
    QVERIFY(!list->actions().aDel->isEnabled());
    QVERIFY(!list->listActions().aCopy->isEnabled());
}

// The template list asks about templates: asked "Удалить условие?", a user feared for the condition.
void tst_APList::deletingTemplatesAsksAboutTemplates() {
    const qint64 cond = addCondition(QStringLiteral("Условие"));
    for (const char* n : {"А", "Б", "В"})
        addTemplate(cond, QString::fromUtf8(n), 0);
    auto* list = new TfAPListOper(m_case->host.get());
    list->LoadCondition(cond, Trade);
    {
        MessageScript box;
        box.answer(MessageButton::Yes);
        // Nothing is marked here, so the action takes the current row and asks in the singular.
        list->actions().aDel->trigger();
        QCOMPARE(box.texts(), QStringList{aptext::ItemAskDeleteOne});
    }
    child<DataGrid>(*list, "grid")->selectAllRows();
    {
        MessageScript box;
        box.answer(MessageButton::Yes);
        list->actions().aDel->trigger();
        // One of the three templates went in the step before, so marking all the rows now gives 2.
        QCOMPARE(box.texts(), QStringList{aptext::ItemAskDeleteMany.arg(2)});
    }
    QCOMPARE(count("SELECT COUNT(*) FROM AP_ObjItem"), qint64(0));
    // The condition that held the templates must survive the deletion of all of them.
    QCOMPARE(count("SELECT COUNT(*) FROM AP_Obj WHERE Deleted = 0"), qint64(1));
}

// A double click on an empty picker confirms nothing; on a row it picks that row.
void tst_APList::pickerConfirmsOnlyARowThatExists() {
    Value id;
    // A marker value: after a cancelled choice the name must still be this one and the id still
    // null, which shows that the picker writes its results only on confirmation.
    QString name = QStringLiteral("было");
    {
        ModalScript modal;
        modal.add([](QDialog& d) {
            QVERIFY(!child<QPushButton>(d, "btnOk")->isEnabled());
            auto* grid = child<DataGrid>(d, "grid");
            // Sent to the viewport because an item view receives its mouse events there, not on
            // its outer frame.
            QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, QPoint(10, 40));
            QVERIFY(d.result() != QDialog::Accepted);
            // Ends the dialog so that the call outside can return; the double click must have left
            // it open.
            d.reject();
        });
        QVERIFY(!SelectAPCond(id, name, Trade));
    }
    QVERIFY(id.isNull());
    QCOMPARE(name, QStringLiteral("было"));
    addCondition(QStringLiteral("Первое"));
    const qint64 second = addCondition(QStringLiteral("Второе"));
    // The picker is called with this id already set and OK is pressed without moving, so it has to
    // open on that condition and give the same id back, with its name replacing the old one.
    id = second;
    {
        ModalScript modal;
        modal.add([](QDialog& d) { child<QPushButton>(d, "btnOk")->click(); });
        QVERIFY(SelectAPCond(id, name, Trade));
    }
    QCOMPARE(id, Value(second));
    QCOMPARE(name, QStringLiteral("Второе"));
}

void tst_APList::templateFilterFiltersByName() {
    const qint64 cond = addCondition(QStringLiteral("Условие"));
    // Two names contain the same letters in different case and one does not, so the filter must
    // ignore case in Cyrillic as well.
    addTemplate(cond, QStringLiteral("Комиссия банка"), 0);
    addTemplate(cond, QStringLiteral("Налог"), 1);
    addTemplate(cond, QStringLiteral("КОМИССИЯ агента"), 2);
    auto* list = new TfAPListOper(m_case->host.get());
    list->LoadCondition(cond, Trade);
    QVERIFY(list->actions().aAdd->isEnabled());
    QVERIFY(list->operActions().aSort->isEnabled());
    auto* filter = child<QLineEdit>(*list, "FilterEdit");
    // The letters go in as key presses because the field upper-cases what is typed. Each event
    // carries its letter as text, without a matching key code, and sendEvent delivers it whether
    // or not the field has the focus.
    for (const QChar c : QStringLiteral("комис")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(filter, &press);
    }
    QCOMPARE(filter->text(), QStringLiteral("КОМИС"));
    QCOMPARE(names(*list, "OpName"), (QStringList{"Комиссия банка", "КОМИССИЯ агента"}));
    // Blanks alone count as no filter, so all three templates come back.
    filter->setText(QStringLiteral("   "));
    QCOMPARE(list->rows().recordCount(), 3);
    // Id 0 stands for no condition: a new template would have nothing to belong to, so adding goes
    // off.
    list->LoadCondition(0, Trade);
    QVERIFY(!list->actions().aAdd->isEnabled());
}

// The first and third of four templates moved down become the second and fourth; the order is stored.
void tst_APList::orderMovesTheSelectedTemplatesDown() {
    const qint64 cond = addCondition(QStringLiteral("Условие"));
    // Positions are stored from 0 and names numbered from 1: "Шаблон 1" has OrdNum 0 and "Шаблон
    // 4" has 3.
    for (int i = 0; i < 4; ++i)
        addTemplate(cond, QStringLiteral("Шаблон %1").arg(i + 1), i);
    {
        ModalScript modal;
        modal.add([](QDialog& d) {
            auto* list = child<QListWidget>(d, "lbOper");
            QCOMPARE(list->count(), 4);
            // Nothing chosen yet: the arrows would move nothing.
            QVERIFY(!child<QToolButton>(d, "btnDown")->isEnabled());
            list->item(0)->setSelected(true);
            list->item(2)->setSelected(true);
            // The selection includes the top row, which has nowhere to go, so moving up is off for
            // the whole selection.
            QVERIFY(!child<QToolButton>(d, "btnUp")->isEnabled());
            child<QToolButton>(d, "btnDown")->click();
            QStringList shown;
            for (int i = 0; i < list->count(); ++i)
                shown << list->item(i)->text();
            // From 1, 2, 3, 4 with 1 and 3 selected, 1 changes places with 2 and 3 with 4, giving
            // 2, 1, 4, 3.
            QCOMPARE(shown, (QStringList{"Шаблон 2", "Шаблон 1", "Шаблон 4", "Шаблон 3"}));
            // The selection travels with the moved templates, so another click would go on moving
            // the same ones. They now include the last row, which turns the down arrow off and the
            // up arrow on.
            QVERIFY(list->item(1)->isSelected() && list->item(3)->isSelected());
            QVERIFY(!child<QToolButton>(d, "btnDown")->isEnabled());
            QVERIFY(child<QToolButton>(d, "btnUp")->isEnabled());
            child<QPushButton>(d, "btnOk")->click();
        });
        QVERIFY(ShowAPOperSort(cond));
    }
    // The inner query sorts by the stored position and the outer one joins the names, so a single
    // string shows the whole order.
    QCOMPARE(m_case->server
                 ->scalar("SELECT group_concat(OpName, ',') FROM (SELECT OpName FROM AP_ObjItem "
                          "ORDER BY OrdNum)")
                 .toString(),
             QStringLiteral("Шаблон 2,Шаблон 1,Шаблон 4,Шаблон 3"));
    {
        ModalScript modal;
        modal.reject();
        QVERIFY(!ShowAPOperSort(cond));
    }
    // A template gone meanwhile refuses its position: nothing of the new order is stored, and it is said.
    {
        ModalScript modal;
        modal.add([this](QDialog& d) {
            auto* list = child<QListWidget>(d, "lbOper");
            // Index 3 holds "Шаблон 3" after the first save. Moving it up shows 2, 1, 3, 4, and
            // then "Шаблон 1" disappears on the server before OK.
            list->item(3)->setSelected(true);
            child<QToolButton>(d, "btnUp")->click();
            m_case->server->execute("DELETE FROM AP_ObjItem WHERE OpName = 'Шаблон 1'");
            child<QPushButton>(d, "btnOk")->click();
        });
        MessageScript box;
        box.answer(MessageButton::Ok);
        QVERIFY(!ShowAPOperSort(cond));
        QCOMPARE(box.texts(), QStringList{aptext::SortFailed.arg(aptext::SaveFailed)});
    }
    // The stored order was 2, 1, 4, 3; without the deleted "Шаблон 1" it reads 2, 4, 3. Had part
    // of the refused order been stored, "Шаблон 3" could stand before "Шаблон 4".
    QCOMPARE(m_case->server
                 ->scalar("SELECT group_concat(OpName, ',') FROM (SELECT OpName FROM AP_ObjItem "
                          "ORDER BY OrdNum)")
                 .toString(),
             QStringLiteral("Шаблон 2,Шаблон 4,Шаблон 3"));
    // A condition without templates lists nothing and stores nothing.
    const qint64 empty = addCondition(QStringLiteral("Пусто"));
    ModalScript modal;
    modal.add([](QDialog& d) {
        QVERIFY(!child<QToolButton>(d, "btnUp")->isEnabled());
        QVERIFY(!child<QToolButton>(d, "btnDown")->isEnabled());
        d.accept();
    });
    // Confirming an empty list still counts as success, unlike a cancelled or refused order.
    QVERIFY(ShowAPOperSort(empty));
}

// "Генерация" opens the conditions window; the template list follows the current condition.
void tst_APList::theMainWindowsCommandOpensOneWindow() {
    const qint64 cond = addCondition(QStringLiteral("Условие"));
    addTemplate(cond, QStringLiteral("Шаблон"), 0);
    // Fills the registry with the area's commands; without it the lookups below have nothing to
    // run.
    RegisterAutopostingOpeners();
    Openers::get().command(MainCommand::aAPList)(m_case->host.get());
    TAPList* w = TAPList::instance();
    QVERIFY(w);
    Openers::get().command(MainCommand::aAPList)(m_case->host.get());
    // The second command must find the open window rather than replace it, so the pointer stays
    // the same.
    QCOMPARE(TAPList::instance(), w);
    // Loading only the upper list must be enough: its current condition is passed on to the
    // template list, which loads that condition's one template.
    w->conditions().Load(Trade);
    QCOMPARE(w->templates().condition(), cond);
    QCOMPARE(w->templates().rows().recordCount(), 1);
    // A business of -1 means none is chosen. The template list must then drop its condition to 0
    // instead of keeping the last one.
    w->conditions().Load(-1);
    QVERIFY(!w->conditions().actions().aAdd->isEnabled());
    QCOMPARE(w->templates().condition(), qint64(0));
    QVERIFY(!w->templates().actions().aAdd->isEnabled());
}

void tst_APList::reopeningRestoresTheConditionsHeight() {
    ShowAPList();
    TAPList* w = TAPList::instance();
    QVERIFY(w);
    auto* splitter = child<QSplitter>(*w, "splitter");
    splitter->setSizes({123, 400});
    // The height is read back instead of expecting 123, since a splitter fits the requested sizes
    // to the room and the minimum sizes it has.
    const int height = w->conditionsHeight();
    // Destroying the window has to both keep the height and clear the instance; otherwise the next
    // call would not build a new window from the stored value.
    delete w;
    QVERIFY(!TAPList::instance());
    ShowAPList();
    w = TAPList::instance();
    QVERIFY(w);
    QCOMPARE(w->conditionsHeight(), height);
}

// Each of the area's main commands opens its one window however often it is given; closed, the window is
// gone and the command opens a new one.
void tst_APList::eachMainCommandOpensOneWindowThatCloses_data() {
    // Rows for the test of the same name, which runs once for each. The command travels as an int
    // and is cast back there.
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("title");
    QTest::newRow("conditions") << int(MainCommand::aAPList) << aptext::CondListCaption;
    QTest::newRow("constants") << int(MainCommand::aCnstItem) << aptext::CnstCaption;
    QTest::newRow("accruals") << int(MainCommand::aAPNList) << aptext::ApnListCaption;
}

void tst_APList::eachMainCommandOpensOneWindowThatCloses() {
    QFETCH(int, command);
    QFETCH(QString, title);
    RegisterAutopostingOpeners();
    const auto open = [this, command] { Openers::get().command(MainCommand(command))(m_case->host.get()); };
    // Finds windows by title, so one test serves three window classes. Hidden top-level windows
    // are listed too, which is why visibility is checked separately.
    const auto shown = [&title] {
        QList<QWidget*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowTitle() == title)
                out.append(w);
        return out;
    };
    open();
    open();
    QCOMPARE(shown().size(), 1);
    // Becomes null when the window is destroyed, which tells a window that is gone from one that
    // is merely hidden.
    QPointer<QWidget> first = shown().first();
    QVERIFY(first->isVisible());
    QVERIFY(first->close());
    // Deletion on close may wait for the event loop, so the check keeps processing events until
    // the pointer clears or the time runs out.
    QTRY_VERIFY(first.isNull());
    QVERIFY(shown().isEmpty());
    open();
    QCOMPARE(shown().size(), 1);
}

RAVEL_TEST_MAIN(tst_APList)

} // namespace tst_aplist

#include "tst_aplist.moc"
