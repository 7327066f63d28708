/*
 * Drives the filter conditions editor offscreen against a test server, both as a bare TUFFrame and
 * inside its dialog TfShowFlt. sourceTask() loads the universe into a task, tests may put
 * conditions in it with AddCondition, and frameOver() opens a frame that edits a copy. From there
 * a test picks a tree node, adds a condition, chooses its kind and works the editors built for
 * that kind, then compares the model's stored value with the texts shown. Only OK in
 * ShowFilterConditions carries the copy back to the task. MessageScript and ModalScript stand in
 * for the user in message boxes and modal dialogs and must be set up beforehand.
 */
#include "common/Names.h"
#include "common/OutsideKinds.h"
#include "core/Openers.h"
#include "core/mainwindow/TMainForm.h"
#include "filter/TUFFrame.h"
#include "filter/TfShowFlt.h"
#include "filter/model/UFConditionEdit.h"
#include "filter/model/UniverseFilter.h"
#include "filter/model/UniverseFilterUnit2.h"
#include "platform/net/SocketConnection.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/editors/NumberField.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"
#include "tests/support/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace tst_showflt {

using namespace ravel;
using server::DemoSeed;
using test::child;

// The conditions dialog offscreen against the test server: the editors a condition gets, the values they
// write, the commands over the list, the object choice, and what OK and "Закрыть" leave in the task.

constexpr int Univ = 1;
// Ids from the universe that the tests load. AddCondition names a target by property and relation,
// or by object and relation, with an empty Value for the part that does not apply.
constexpr int RelOper = 1;
constexpr int RelCA = 9;
constexpr int ObjCA = 5;
constexpr int PSumm = 10;
constexpr int PComment = 14;

// Follows the shown texts level by level and gives null at the first step without a match. When
// siblings share a text the first one is taken.
QTreeWidgetItem* treeNode(QTreeWidget& view, const QStringList& path) {
    QTreeWidgetItem* at = view.invisibleRootItem();
    for (const QString& step : path) {
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < at->childCount() && !next; ++i)
            if (at->child(i)->text(0) == step)
                next = at->child(i);
        if (!next)
            return nullptr;
        at = next;
    }
    return at;
}

// A view reports a double click on the item it was pressed on.
void doubleClick(QAbstractItemView& view, const QPoint& at) {
    // The events go to the viewport, because item rectangles from visualItemRect() are in its
    // coordinates.
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, at);
}

// A row without an item still yields an empty entry, so positions in the result equal row numbers.
QStringList gridTexts(const QTableWidget& grid) {
    QStringList out;
    for (int r = 0; r < grid.rowCount(); ++r)
        out << (grid.item(r, 0) ? grid.item(r, 0)->text() : QString());
    return out;
}

QStringList listTexts(const QListWidget& list) {
    QStringList out;
    for (int r = 0; r < list.count(); ++r)
        out << list.item(r)->text();
    return out;
}

class tst_ShowFlt : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void emptyTaskLeavesNothingToEdit();
    void kindBuildsItsEditors_data();
    void kindBuildsItsEditors();
    void dateTimeIsTheDaysFraction();
    void anotherKindKeepsOrEmptiesTheValue_data();
    void anotherKindKeepsOrEmptiesTheValue();
    void numberFieldTakesWhatReadsAsANumber();
    void objectListShowsNamesAndKeepsIds();
    void objectChoiceWithoutBusinessIsRefused();
    void handlerThatGoesOnOpensTheChoiceBox();
    void everyObjectOpensTheCatalogOfItsKind();
    void propertyListTakesTypedValues_data();
    void propertyListTakesTypedValues();
    void commandsFollowTheList();
    void extraDataParameterOnlyOnce();
    void treeDropAddsWhatAddingAllows_data();
    void treeDropAddsWhatAddingAllows();
    void okWithoutKindNamesTheCondition();
    void okCopiesBackCloseLeavesTheTask_data();
    void okCopiesBackCloseLeavesTheTask();
    void refusedUniverseReachesTheCaller();
    void conditionTheTaskCannotHoldEndsTheCall();
    void lostServerIsSaidAndTheKindTaken();
    void leftPanelAndPlacementAreKept();

private:
    // A task of the universe as the filter window holds one, without conditions.
    std::unique_ptr<TTaskMasterClass>& sourceTask();
    // A frame over the task, as the dialog makes it.
    std::unique_ptr<TUFFrame> frameOver(const TTaskMasterClass& task,
                                        int business = DemoSeed::TradeBusinessId,
                                        const TSelectObjectEvent& onSelect = {});
    // Selects the tree node and adds a condition for it; the new condition's index.
    int addFromTree(TUFFrame& frame, const QStringList& path);
    void chooseKind(TUFFrame& frame, int code);
    QString caName(qint64 id) const;

    // Belongs to the test object and not to a single test: settings written by one test are still
    // there for the next, and the directory is removed at the very end.
    QTemporaryDir m_store;
    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<SocketConnection> m_flt;
    // Keeps a raw pointer to m_flt, so it must be dropped before the connection.
    std::unique_ptr<TTaskMasterClass> m_task;
    // Two different counterparties of the trade business, the lowest and the highest id; init()
    // fails when the seed does not provide both.
    qint64 m_ca1 = 0;
    qint64 m_ca2 = 0;
};

// User settings are pointed at the temporary directory before any frame is created, so the tests
// read and write there.
void tst_ShowFlt::init() {
    QVERIFY(m_store.isValid());
    UserStore::setCurrentDirectory(m_store.path());
    m_server = std::make_unique<test::TestServer>();
    m_flt = m_server->loginFilter("admin");
    QVERIFY(m_flt);
    m_ca1 = m_server
                ->scalar("SELECT MIN(id_ContrAgent) FROM CA_ContrAgent WHERE id_business = ?",
                         {Value(DemoSeed::TradeBusinessId)})
                .toInt();
    m_ca2 = m_server
                ->scalar("SELECT MAX(id_ContrAgent) FROM CA_ContrAgent WHERE id_business = ?",
                         {Value(DemoSeed::TradeBusinessId)})
                .toInt();
    QVERIFY(m_ca1 > 0 && m_ca2 > m_ca1);
}

// Reverse order of dependence: the task uses the connection, the connection uses the server.
void tst_ShowFlt::cleanup() {
    m_task.reset();
    m_flt.reset();
    m_server.reset();
}

// Each call replaces the task of the previous one, so a reference obtained earlier is dead after
// the next call. A test that needs a single task calls this once and keeps the reference.
std::unique_ptr<TTaskMasterClass>& tst_ShowFlt::sourceTask() {
    m_task = std::make_unique<TTaskMasterClass>(m_flt.get());
    LoadFilterObjects(*m_flt, Univ, *m_task);
    return m_task;
}

// Conditions must be in the task before this call, since the frame takes them over in Init and
// edits its own copy. A business of 0 stands for none chosen. The frame is given a size and shown,
// because several tests depend on visibility and on item positions.
std::unique_ptr<TUFFrame> tst_ShowFlt::frameOver(const TTaskMasterClass& task, int business,
                                                 const TSelectObjectEvent& onSelect) {
    auto frame = std::make_unique<TUFFrame>();
    frame->resize(760, 480);
    frame->Init(*m_flt, Univ, business, task, onSelect);
    frame->show();
    return frame;
}

// Works through the tree and the add command as a user would. Failures have their own answers, -2
// for a missing node and -3 for a node that does not allow adding, so they stay distinct from the
// model's -1 for no current condition and a failed comparison tells which step broke.
int tst_ShowFlt::addFromTree(TUFFrame& frame, const QStringList& path) {
    auto* view = child<QTreeWidget>(frame, "ObjView");
    QTreeWidgetItem* node = treeNode(*view, path);
    if (!node)
        return -2;
    view->setCurrentItem(node);
    if (!frame.actions().aAdd->isEnabled())
        return -3;
    frame.actions().aAdd->trigger();
    return frame.model().Current();
}

// Picks by the code stored with the entry, not by its text or position. A code the current
// condition does not offer gives index -1, which leaves the box without a choice.
void tst_ShowFlt::chooseKind(TUFFrame& frame, int code) {
    auto* kind = child<QComboBox>(frame, "TypeCondBox");
    kind->setCurrentIndex(kind->findData(code));
}

// Reads the name straight from the database, so it can confirm what the frame obtained through the
// filter server.
QString tst_ShowFlt::caName(qint64 id) const {
    return m_server->scalar("SELECT Name FROM CA_ContrAgent WHERE id_ContrAgent = ?", {Value(id)}).toString();
}

// With no condition the editing half must be dead: box disabled, no kinds offered, no label, every
// command off.
void tst_ShowFlt::emptyTaskLeavesNothingToEdit() {
    TTaskMasterClass& task = *sourceTask();
    auto frame = frameOver(task);
    QCOMPARE(child<QTableWidget>(*frame, "CondGrid")->rowCount(), 0);
    QCOMPARE(frame->model().Current(), -1);
    QVERIFY(!child<QGroupBox>(*frame, "CondBox")->isEnabled());
    QCOMPARE(child<QComboBox>(*frame, "TypeCondBox")->count(), 0);
    QVERIFY(child<QLabel>(*frame, "ParLabel1")->text().isEmpty());
    const TUFFrame::Actions& a = frame->actions();
    for (QAction* action : {a.aAdd, a.aDel, a.aClear, a.aUp, a.aDown})
        QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
    // Choosing a property in the tree is what enables adding.
    child<QTreeWidget>(*frame, "ObjView")
        ->setCurrentItem(treeNode(*child<QTreeWidget>(*frame, "ObjView"), {"Операция", "Сумма"}));
    QVERIFY(a.aAdd->isEnabled());
    // Deleting depends on the condition list, which is still empty, and not on the tree.
    QVERIFY(!a.aDel->isEnabled());
}

// Each row gives a target, a kind code, the labels, the complete set of editors and the values the
// condition starts with. "today" is a placeholder that the test replaces when it runs, so no row
// holds a date.
void tst_ShowFlt::kindBuildsItsEditors_data() {
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("label1");
    QTest::addColumn<QString>("label2");
    QTest::addColumn<QStringList>("editors"); // object names of the value editors
    QTest::addColumn<QString>("par1");
    QTest::addColumn<QString>("par2");

    const QStringList summ{"Операция", "Сумма"};
    QTest::newRow("number between: two fields at 0")
        << summ << 9 << "1-е значение"
        << "2-е значение" << QStringList{"edPar1", "edPar2"} << "0"
        << "0";
    QTest::newRow("number not between") << summ << 10 << "1-е значение"
                                        << "2-е значение" << QStringList{"edPar1", "edPar2"} << "0"
                                        << "0";
    QTest::newRow("number greater: one field at 0") << summ << 5 << "Значение"
                                                    << "" << QStringList{"edPar1"} << "0"
                                                    << "";
    QTest::newRow("number empty: nothing to type") << summ << 11 << ""
                                                   << "" << QStringList{} << ""
                                                   << "";
    QTest::newRow("number in list") << summ << 19 << "Значение"
                                    << "" << QStringList{"lbList", "btnListAdd"} << ""
                                    << "";
    QTest::newRow("text equal") << QStringList{"Операция", "Комментарий"} << 3 << "Значение"
                                << "" << QStringList{"edPar1"} << ""
                                << "";
    QTest::newRow("Boolean yes") << QStringList{"Операция", "Приход"} << 1 << ""
                                 << "" << QStringList{} << ""
                                 << "";
    QTest::newRow("object equal") << QStringList{"Операция", "Контрагент"} << 3 << "Значение"
                                  << "" << QStringList{"edObject", "btnObject"} << ""
                                  << "";
    QTest::newRow("object not in list") << QStringList{"Операция", "Контрагент"} << 20 << "Значение"
                                        << "" << QStringList{"lbList", "btnListAdd"} << ""
                                        << "";
    QTest::newRow("date between") << QStringList{"Операция", "Дата"} << 9 << "1-е значение"
                                  << "2-е значение"
                                  << QStringList{"dtPar1", "chTime1", "tmPar1", "dtPar2", "chTime2", "tmPar2"}
                                  << "today"
                                  << "today";
}

// Adds one condition, picks its kind and checks editors, labels, starting values and the list row
// together. The editors are checked both ways: each known name must exist exactly when the row
// lists it, so a leftover from another kind fails as well.
void tst_ShowFlt::kindBuildsItsEditors() {
    QFETCH(QStringList, path);
    QFETCH(int, code);
    QFETCH(QString, label1);
    QFETCH(QString, label2);
    QFETCH(QStringList, editors);
    QFETCH(QString, par1);
    QFETCH(QString, par2);
    TTaskMasterClass& task = *sourceTask();
    auto frame = frameOver(task);
    QCOMPARE(addFromTree(*frame, path), 0);
    // A new condition has no kind yet: the kinds are offered, no value editor is there.
    QCOMPARE(child<QComboBox>(*frame, "TypeCondBox")->currentIndex(), -1);
    QVERIFY(child<QGroupBox>(*frame, "CondBox")->isEnabled());
    QVERIFY(!frame->findChild<QLineEdit*>("edPar1"));

    chooseKind(*frame, code);
    // Refers to the condition inside the model, not to a copy.
    const TFilterData& f = *frame->model().CurrentCondition();
    // The code is stored in a narrower type, so it is widened to int: QCOMPARE wants both sides of
    // the same type.
    QCOMPARE(int(f.CondCode), code);
    QCOMPARE(child<QLabel>(*frame, "ParLabel1")->text(), label1);
    QCOMPARE(child<QLabel>(*frame, "ParLabel2")->text(), label2);
    const QStringList all{"edPar1", "edPar2", "edObject", "btnObject", "dtPar1", "chTime1",
                          "tmPar1", "dtPar2", "chTime2",  "tmPar2",    "lbList", "btnListAdd"};
    for (const QString& name : all) {
        QWidget* w = frame->findChild<QWidget*>(name);
        QVERIFY2((w != nullptr) == editors.contains(name), qPrintable(name));
        // Asks whether the widget is hidden within the frame, which does not depend on the state
        // of the windows around it.
        if (w)
            QVERIFY2(w->isVisibleTo(frame.get()), qPrintable(name));
    }
    // Formatted with the same function as the editor's value, so the row needs no knowledge of the
    // stored form of a date.
    const QString today = DateValueText(QDate::currentDate(), false, QTime());
    QCOMPARE(f.Par1, par1 == "today" ? today : par1);
    QCOMPARE(f.Par2, par2 == "today" ? today : par2);
    // The starting 0 has to appear in the field too, not only in the condition, or the user would
    // see an empty field with a value behind it.
    if (editors.contains("edPar1") && par1 == "0")
        QCOMPARE(child<QLineEdit>(*frame, "edPar1")->text(), QStringLiteral("0"));
    if (editors.contains("edPar2"))
        QCOMPARE(child<QLineEdit>(*frame, "edPar2")->text(), QStringLiteral("0"));
    // The list row shows the description with the values the editors start from.
    QCOMPARE(gridTexts(*child<QTableWidget>(*frame, "CondGrid")),
             QStringList{ConditionDescription(*frame->model().CurrentCondition(), m_flt.get())});
}

// A date is stored as an OLE day number with the time as its fraction: 15.03.2024 is 45366, and
// 18:00 adds 18/24 = 0.75, giving 45366.75. The check box decides whether that fraction is part of
// the value.
void tst_ShowFlt::dateTimeIsTheDaysFraction() {
    TTaskMasterClass& task = *sourceTask();
    auto frame = frameOver(task);
    QCOMPARE(addFromTree(*frame, {"Операция", "Дата"}), 0);
    chooseKind(*frame, condcode::Equal);
    auto* date = child<QDateEdit>(*frame, "dtPar1");
    auto* check = child<QCheckBox>(*frame, "chTime1");
    auto* time = child<QTimeEdit>(*frame, "tmPar1");
    QVERIFY(!check->isChecked());
    QVERIFY(!time->isEnabled());
    // Stays bound to the live condition, so the later comparisons see each edit without fetching
    // it again.
    const TFilterData& f = *frame->model().CurrentCondition();
    const double day = DateTime::fromDate(2024, 3, 15).toOle();

    date->setDate(QDate(2024, 3, 15));
    QCOMPARE(f.Par1, QString::number(day, 'g', 15));
    time->setTime(QTime(18, 0));
    // An unchecked time is no part of the value.
    QCOMPARE(f.Par1, QString::number(day, 'g', 15));
    check->setChecked(true);
    QVERIFY(time->isEnabled());
    QCOMPARE(f.Par1, QString::number(day + 0.75, 'g', 15));
    // Reading the text back must give the same number; 0.75 has an exact binary form, so equality
    // can be demanded.
    QCOMPARE(ValueToDateNumber(f.Par1), day + 0.75);
    QVERIFY2(f.Caption.endsWith("15.03.2024 18:00:00"), qPrintable(f.Caption));
    check->setChecked(false);
    // Taking the tick away drops the fraction again and leaves the whole day.
    QCOMPARE(f.Par1, QString::number(day, 'g', 15));

    // Made current again, the editors read the day and the time back from the value.
    frame->SelectCondition(-1);
    QVERIFY(!frame->findChild<QDateEdit*>("dtPar1"));
    frame->SelectCondition(0);
    QCOMPARE(child<QDateEdit>(*frame, "dtPar1")->date(), QDate(2024, 3, 15));
    QVERIFY(!child<QCheckBox>(*frame, "chTime1")->isChecked());
    QVERIFY(!child<QTimeEdit>(*frame, "tmPar1")->isEnabled());
    child<QCheckBox>(*frame, "chTime1")->setChecked(true);
    child<QTimeEdit>(*frame, "tmPar1")->setTime(QTime(8, 0));
    frame->SelectCondition(-1);
    frame->SelectCondition(0);
    QVERIFY(child<QCheckBox>(*frame, "chTime1")->isChecked());
    QVERIFY(child<QTimeEdit>(*frame, "tmPar1")->isEnabled());
    // Eight o'clock is a third of a day, which neither binary nor the 15 digits of the stored text
    // can hold exactly: 45366.3333333333 falls just short of 8:00. The time must be rounded when
    // read back, or it would miss this value.
    QCOMPARE(child<QTimeEdit>(*frame, "tmPar1")->time(), QTime(8, 0));
}

// Kinds that take one value hand it on to each other; kinds that take none drop it. The rows also
// tell the typed form from the stored one: "12,5" goes into the field, "12.5" into the condition.
void tst_ShowFlt::anotherKindKeepsOrEmptiesTheValue_data() {
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("par1");
    QTest::addColumn<QString>("field"); // the first editor's text after the switch; "-" for none

    const QStringList comment{"Операция", "Комментарий"};
    const QStringList summ{"Операция", "Сумма"};
    QTest::newRow("equal to contains keeps the text") << comment << 3 << "сок" << 13 << "сок"
                                                      << "сок";
    QTest::newRow("contains to empty drops it") << comment << 13 << "сок" << 11 << ""
                                                << "-";
    QTest::newRow("number to between keeps the first") << summ << 5 << "12,5" << 9 << "12.5"
                                                       << "12,5";
    QTest::newRow("number to not empty drops it") << summ << 5 << "12,5" << 12 << ""
                                                  << "-";
}

void tst_ShowFlt::anotherKindKeepsOrEmptiesTheValue() {
    QFETCH(QStringList, path);
    QFETCH(int, from);
    QFETCH(QString, typed);
    QFETCH(int, to);
    QFETCH(QString, par1);
    QFETCH(QString, field);
    TTaskMasterClass& task = *sourceTask();
    auto frame = frameOver(task);
    QCOMPARE(addFromTree(*frame, path), 0);
    chooseKind(*frame, from);
    // Setting the text is enough for the condition to take it; no separate confirmation step is
    // needed before the kind changes.
    child<QLineEdit>(*frame, "edPar1")->setText(typed);
    chooseKind(*frame, to);
    const TFilterData& f = *frame->model().CurrentCondition();
    QCOMPARE(f.Par1, par1);
    // Looked up only after the switch, since the kind decides which editors exist. A missing field
    // is a valid outcome here and is turned into "-" for the comparison.
    auto* edit = frame->findChild<QLineEdit*>("edPar1");
    QCOMPARE(edit ? edit->text() : QStringLiteral("-"), field);
    // value(0) gives an empty string when the grid has no row, so that case ends in a failed
    // comparison and not in an index out of range.
    QCOMPARE(gridTexts(*child<QTableWidget>(*frame, "CondGrid")).value(0), f.Caption);
}

// Three states are traced: a text that is no number, the same text corrected, and an empty field.
// Only the second may leave a value in the condition.
void tst_ShowFlt::numberFieldTakesWhatReadsAsANumber() {
    TTaskMasterClass& task = *sourceTask();
    auto frame = frameOver(task);
    QCOMPARE(addFromTree(*frame, {"Операция", "Сумма"}), 0);
    chooseKind(*frame, condcode::Greater);
    auto* edit = child<QLineEdit>(*frame, "edPar1");
    QCOMPARE(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // The field starts at 0; selecting it lets the typed keys replace that digit instead of
    // joining it.
    edit->selectAll();
    QTest::keyClicks(edit, "-1 2x34.5.6");
    // A letter is refused as it is typed; a second decimal mark stays as typed, and the condition takes no
    // value from a text that is no number (never "-1234.56" of "-1 234.5.6").
    QCOMPARE(edit->text(), QStringLiteral("-1 234.5.6"));
    // The note names the property, so the user learns which field refuses the input.
    QCOMPARE(NumberField::note(edit)->text(), QStringLiteral("В поле «Сумма» допускается только число"));
    const TFilterData& f = *frame->model().CurrentCondition();
    QCOMPARE(f.Par1, QString());
    // Two steps back remove "6" and the second mark, leaving "-1 234.5"; the next key makes it "-1
    // 234.56", which reads as a number again.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, "6");
    QCOMPARE(edit->text(), QStringLiteral("-1 234.56"));
    // The stored value has neither the group space nor a comma, while the list row shows the same
    // number with a comma.
    QCOMPARE(f.Par1, QStringLiteral("-1234.56"));
    QCOMPARE(gridTexts(*child<QTableWidget>(*frame, "CondGrid")).value(0),
             QStringLiteral("Сумма Больше  -1234,56"));
    // A field emptied leaves no value, and the condition is incomplete.
    edit->clear();
    QCOMPARE(f.Par1, QString());
    QCOMPARE(frame->model().CheckComplete(), 0);
}

// Follows one object list through adding, rebuilding, editing and deleting, with the selection
// handler replaced by a recorder. The condition keeps ids joined by semicolons; names exist for
// display only and come from the handler at first and from the server later.
void tst_ShowFlt::objectListShowsNamesAndKeepsIds() {
    // What the handler was given on each call, kept for checking after the commands have run.
    struct Call {
        int id;
        Value objType;
        Value business;
    };
    QList<Call> calls;
    // Served from the front, one per call. The higher id comes first, so a list that sorted its
    // ids would be noticed. takeFirst() needs an entry, which is why the list is refilled before
    // the edit further down.
    QList<qint64> answers{m_ca2, m_ca1};
    TSelectObjectEvent onSelect = [&](QWidget*, int& id, QString& name, bool& goOn, bool& selected,
                                      const Value& objType, const Value& business) {
        calls.append({id, objType, business});
        id = static_cast<int>(answers.takeFirst());
        name = QStringLiteral("имя из окна");
        // With goOn false the built-in choice box stays shut, and selected true says that id and
        // name hold the user's choice.
        goOn = false;
        selected = true;
    };
    TTaskMasterClass& task = *sourceTask();
    auto frame = frameOver(task, DemoSeed::TradeBusinessId, onSelect);
    QCOMPARE(addFromTree(*frame, {"Операция", "Контрагент"}), 0);
    chooseKind(*frame, condcode::InList);
    auto* list = child<QListWidget>(*frame, "lbList");
    QCOMPARE(list->count(), 0);
    QVERIFY(!frame->actions().aListEdit->isEnabled());
    QVERIFY(!frame->actions().aListDel->isEnabled());

    frame->actions().aListAdd->trigger();
    frame->actions().aListAdd->trigger();
    QCOMPARE(calls.size(), 2);
    // Adding asks with no id; the handler learns the object's outside kind and the business.
    QCOMPARE(calls[0].id, -1);
    QCOMPARE(calls[0].objType.toInt(), qint64(outsidekind::byName(u"Counterparty")->code));
    QCOMPARE(calls[0].business.toInt(), DemoSeed::TradeBusinessId);
    const TFilterData& f = *frame->model().CurrentCondition();
    // The ids stand in the order of adding, the second after the first.
    QCOMPARE(f.Par1, QStringLiteral("%1;%2").arg(m_ca2).arg(m_ca1));
    QCOMPARE(listTexts(*list), (QStringList{"имя из окна", "имя из окна"}));
    QCOMPARE(f.Caption, QStringLiteral("Контрагент :  имя из окна;имя из окна"));
    // The entry just added becomes the current one, which is also what makes the delete command
    // available.
    QCOMPARE(list->currentRow(), 1);
    QVERIFY(frame->actions().aListDel->isEnabled());

    // Chosen again, the list shows the names the filter server gives for the ids.
    frame->SelectCondition(-1);
    frame->SelectCondition(0);
    // Selecting the condition again builds a new list widget, so the old pointer is replaced.
    list = child<QListWidget>(*frame, "lbList");
    QCOMPARE(listTexts(*list), (QStringList{caName(m_ca2), caName(m_ca1)}));
    QCOMPARE(list->currentRow(), 0);

    // Editing hands the entry's id to the handler; deleting takes the entry out of the ids.
    answers = {m_ca1};
    frame->actions().aListEdit->trigger();
    QCOMPARE(calls.last().id, int(m_ca2));
    // The first entry now has the same id as the second, and both remain: the list does not merge
    // duplicates.
    QCOMPARE(f.Par1, QStringLiteral("%1;%1").arg(m_ca1));
    list->setCurrentRow(0);
    frame->actions().aListDel->trigger();
    QCOMPARE(f.Par1, QString::number(m_ca1));
    QCOMPARE(list->count(), 1);
    // No row is chosen between the two deletions, so the remaining entry must have become current
    // by itself.
    frame->actions().aListDel->trigger();
    QCOMPARE(f.Par1, QString());
    QVERIFY(!frame->actions().aListDel->isEnabled());
}

// An object can only be picked within a business. With 0 the click ends in a message, neither the
// handler nor the built-in box is reached, and the condition stays without a value.
void tst_ShowFlt::objectChoiceWithoutBusinessIsRefused() {
    int calls = 0;
    TSelectObjectEvent onSelect = [&](QWidget*, int&, QString&, bool&, bool&, const Value&, const Value&) {
        ++calls;
    };
    TTaskMasterClass& task = *sourceTask();
    auto frame = frameOver(task, 0, onSelect);
    QCOMPARE(addFromTree(*frame, {"Операция", "Контрагент"}), 0);
    chooseKind(*frame, condcode::Equal);
    MessageScript messages;
    messages.answer(MessageButton::Ok);
    // Nothing is scripted here, and the empty log at the end proves that no dialog was opened.
    ModalScript modal; // no choice box may open
    child<QToolButton>(*frame, "btnObject")->click();
    QCOMPARE(calls, 0);
    QCOMPARE(messages.log().size(), 1);
    QCOMPARE(messages.log().first().kind, MessageKind::Error);
    QCOMPARE(messages.log().first().caption, QStringLiteral("Сначала выберите бизнес"));
    QCOMPARE(messages.log().first().text, QStringLiteral("Не выбран бизнес"));
    QVERIFY(modal.log().isEmpty());
    QVERIFY(frame->model().CurrentCondition()->Par1.isEmpty());
}

// The handler may leave the choice to the frame: it keeps goOn and selected as they came, and the
// built-in box opens after it. The id it wrote on the way must have no effect.
void tst_ShowFlt::handlerThatGoesOnOpensTheChoiceBox() {
    int calls = 0;
    TSelectObjectEvent onSelect = [&](QWidget*, int& id, QString&, bool&, bool&, const Value&, const Value&) {
        ++calls;
        id = 777; // ignored: the handler lets the box choose
    };
    TTaskMasterClass& task = *sourceTask();
    // The empty first Value means that the condition is on the object itself and not on one of its
    // properties.
    QVERIFY(
        AddCondition(task, Value(), Value(ObjCA), Value(RelCA), condcode::Equal, QString::number(m_ca1), {}));
    auto frame = frameOver(task, DemoSeed::TradeBusinessId, onSelect);
    // The field shows the name of the object in the value.
    QCOMPARE(child<QLineEdit>(*frame, "edObject")->text(), caName(m_ca1));
    QVERIFY(child<QLineEdit>(*frame, "edObject")->isReadOnly());

    ModalScript modal;
    // The box is answered by cancelling it, so the value must remain the id placed in the task.
    modal.reject();
    child<QToolButton>(*frame, "btnObject")->click();
    QCOMPARE(calls, 1);
    QCOMPARE(modal.log().size(), 1);
    QVERIFY2(modal.log().first().startsWith("TFrmInputBoxObj"), qPrintable(modal.log().first()));
    // A choice given up changes nothing.
    QCOMPARE(frame->model().CurrentCondition()->Par1, QString::number(m_ca1));
    QCOMPARE(child<QLineEdit>(*frame, "edObject")->text(), caName(m_ca1));
}

// Three texts are typed per row: two additions, then a replacement of the first entry. For numbers
// "1234,5" and "7" become "0.25;7" once "0,25" replaces the first. Dates are stored as day
// numbers: 31.12.2023 is 45291, and 01.04.2024 lies 92 days later at 45383.
void tst_ShowFlt::propertyListTakesTypedValues_data() {
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QString>("caption");   // the box's: the property's full name
    QTest::addColumn<QStringList>("typed"); // into the box's field: two added, then the first edited
    QTest::addColumn<QString>("par1");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("description");

    QTest::newRow("number") << QStringList{"Операция", "Сумма"} << "Сумма"
                            << QStringList{"1234,5", "7", "0,25"} << "0.25;7" << QStringList{"0,25", "7"}
                            << "Сумма кроме:  0,25;7";
    QTest::newRow("date") << QStringList{"Операция", "Дата"} << "Дата"
                          << QStringList{"15.03.2024", "01.04.2024", "31.12.2023"} << "45291;45383"
                          << QStringList{"31.12.2023", "01.04.2024"} << "Дата кроме:  31.12.2023;01.04.2024";
    QTest::newRow("text of an object")
        << QStringList{"Операция", "Контрагент", "Адрес"} << "Контрагент.Адрес"
        << QStringList{"ул. Ленина", "пр. Мира", "пер. Тихий"} << "пер. Тихий;пр. Мира"
        << QStringList{"пер. Тихий", "пр. Мира"} << "Контрагент.Адрес кроме:  пер. Тихий;пр. Мира";
}

void tst_ShowFlt::propertyListTakesTypedValues() {
    QFETCH(QStringList, path);
    QFETCH(QString, caption);
    QFETCH(QStringList, typed);
    QFETCH(QString, par1);
    QFETCH(QStringList, shown);
    QFETCH(QString, description);
    TTaskMasterClass& task = *sourceTask();
    auto frame = frameOver(task);
    QCOMPARE(addFromTree(*frame, path), 0);
    chooseKind(*frame, condcode::NotInList);
    // Each box is answered by typing into its one field, as the property's type chooses the box.
    auto typeInto = [&](const QString& text) {
        return [&, text](QDialog& d) {
            // The title is checked in every box, so an object's property must appear with its full
            // name. After that the field that is found tells which box was opened: date, number or
            // plain text.
            QCOMPARE(d.windowTitle(), caption);
            if (auto* date = d.findChild<QDateEdit*>("DateEdit1"))
                date->setDate(QDate::fromString(text, "dd.MM.yyyy"));
            else if (auto* number = d.findChild<QLineEdit*>("RxCalcEdit1"))
                number->setText(text);
            else
                child<QLineEdit>(d, "Edit1")->setText(text);
            // Accepting ends the modal loop, so this comes after the field is filled.
            d.accept();
        };
    };
    ModalScript modal;
    // All three answers are queued in advance and used in order: two for the add commands, the
    // last for the double click.
    for (const QString& text : typed)
        modal.add(typeInto(text));
    frame->actions().aListAdd->trigger();
    frame->actions().aListAdd->trigger();
    // A double click edits the entry under it.
    auto* list = child<QListWidget>(*frame, "lbList");
    // Taken after both additions, when the list holds its final rows, and in the viewport
    // coordinates the click needs.
    const QRect firstRow = list->visualItemRect(list->item(0));
    doubleClick(*list, firstRow.center());
    QCOMPARE(modal.pending(), 0);
    const TFilterData& f = *frame->model().CurrentCondition();
    // The query reads the values; the list and the description show them as people write them.
    QCOMPARE(f.Par1, par1);
    QCOMPARE(listTexts(*list), shown);
    QCOMPARE(f.Caption, description);
    QCOMPARE(gridTexts(*child<QTableWidget>(*frame, "CondGrid")).value(0), description);
    // The filter server's query reads every value the list wrote.
    QVERIFY(!SqlConditionText(f.Target->DataType, f.CondCode, f.Par1, {}).isEmpty());
}

// Three conditions are enough to show the edges: the first cannot go up, the last cannot go down.
// The test then moves, deletes and clears while watching that model, grid row and editor stay in
// step.
void tst_ShowFlt::commandsFollowTheList() {
    TTaskMasterClass& task = *sourceTask();
    QVERIFY(AddCondition(task, Value(PSumm), Value(), Value(RelOper), condcode::Greater, "1", {}));
    QVERIFY(AddCondition(task, Value(PSumm), Value(), Value(RelOper), condcode::Less, "2", {}));
    QVERIFY(AddCondition(task, Value(PComment), Value(), Value(RelOper), condcode::Contains, "x", {}));
    auto frame = frameOver(task);
    const TUFFrame::Actions& a = frame->actions();
    auto* grid = child<QTableWidget>(*frame, "CondGrid");
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(frame->model().Current(), 0);
    QCOMPARE(grid->currentRow(), 0);
    QVERIFY(!a.aUp->isEnabled());
    QVERIFY(a.aDown->isEnabled());
    QVERIFY(a.aDel->isEnabled());

    // A click on a row makes its condition current.
    grid->setCurrentCell(2, 0);
    QCOMPARE(frame->model().Current(), 2);
    QCOMPARE(child<QLineEdit>(*frame, "edPar1")->text(), QStringLiteral("x"));
    QVERIFY(a.aUp->isEnabled());
    QVERIFY(!a.aDown->isEnabled());

    // Up exchanges with the one above; the row stays and shows the condition now there.
    const QStringList before = gridTexts(*grid);
    // The order Greater, Less, Contains becomes Greater, Contains, Less. Index 2 stays current but
    // now holds the Less condition, so the editor must change from "x" to "2".
    a.aUp->trigger();
    QCOMPARE(gridTexts(*grid), (QStringList{before[0], before[2], before[1]}));
    QCOMPARE(frame->model().Current(), 2);
    QCOMPARE(grid->currentRow(), 2);
    QCOMPARE(child<QLineEdit>(*frame, "edPar1")->text(), QStringLiteral("2"));

    MessageScript messages;
    // The answers are used in order: the first delete is declined and must keep all three rows,
    // the second is confirmed.
    messages.answer(MessageButton::No).answer(MessageButton::Yes);
    a.aDel->trigger();
    QCOMPARE(grid->rowCount(), 3);
    a.aDel->trigger();
    QCOMPARE(messages.log().size(), 2);
    const MessageRecord& ask = messages.log().first();
    QCOMPARE(ask.text, QStringLiteral("Удалить условие?"));
    QCOMPARE(ask.caption, QStringLiteral("Подтвердите удаление"));
    QCOMPARE(ask.kind, MessageKind::Confirmation);
    QCOMPARE(ask.buttons, MessageButton::Yes | MessageButton::No);
    // No is the default, so a hasty Enter keeps the condition.
    QCOMPARE(ask.defaultButton, MessageButton::No);
    // The last row went: the one above it is current.
    QCOMPARE(gridTexts(*grid), (QStringList{before[0], before[2]}));
    QCOMPARE(frame->model().Current(), 1);
    QCOMPARE(grid->currentRow(), 1);

    // Empties the record, so that the next check sees only the question about clearing.
    messages.clear();
    messages.answer(MessageButton::Yes);
    a.aClear->trigger();
    QCOMPARE(messages.texts(), QStringList{"Очистить список условий?"});
    QCOMPARE(grid->rowCount(), 0);
    QCOMPARE(frame->model().Current(), -1);
    QVERIFY(!child<QGroupBox>(*frame, "CondBox")->isEnabled());
    // aAdd is left out on purpose of the loop: it follows the tree's selection and not the list.
    for (QAction* action : {a.aDel, a.aClear, a.aUp, a.aDown})
        QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
}

// An extra-data parameter may stand in one condition at most. The first double click adds it; the
// second, on the same node, adds nothing and gives a warning in its place.
void tst_ShowFlt::extraDataParameterOnlyOnce() {
    TTaskMasterClass& task = *sourceTask();
    auto frame = frameOver(task);
    auto* view = child<QTreeWidget>(*frame, "ObjView");
    QTreeWidgetItem* node = treeNode(*view, {"Операция", "Доп. число 1"});
    QVERIFY(node);
    // The node has to be inside the visible part of the tree before its rectangle is taken, or the
    // click would land outside the viewport.
    view->scrollToItem(node);
    view->setCurrentItem(node);
    const QPoint at = view->visualItemRect(node).center();
    doubleClick(*view, at);
    QCOMPARE(frame->model().Count(), 1);
    // Once used, the parameter cannot be added again: the tree says why.
    QVERIFY(!frame->actions().aAdd->isEnabled());
    // Set up only now, because the first double click is expected to ask nothing.
    MessageScript messages;
    messages.answer(MessageButton::Ok);
    doubleClick(*view, at);
    QCOMPARE(frame->model().Count(), 1);
    QCOMPARE(messages.log().size(), 1);
    QCOMPARE(messages.log().first().kind, MessageKind::Warning);
    QCOMPARE(messages.log().first().text,
             QStringLiteral("Параметр \"Доп. число 1\" можно выбрать только один раз"));
}

// The empty text marks nodes that cannot become a condition: details and property groups. They are
// refused by dragging just as they are by the add command.
void tst_ShowFlt::treeDropAddsWhatAddingAllows_data() {
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QString>("added"); // the description of the condition added; empty for none

    QTest::newRow("property") << QStringList{"Операция", "Сумма"} << "Сумма";
    QTest::newRow("property of an object")
        << QStringList{"Операция", "Контрагент", "Адрес"} << "Контрагент.Адрес";
    QTest::newRow("object") << QStringList{"Операция", "Контрагент"} << "Контрагент";
    QTest::newRow("detail relation") << QStringList{"Операция", "Товарные строки"} << "";
    QTest::newRow("property group") << QStringList{"Операция", "Документы"} << "";
}

// The task starts with one condition, so an accepted drop must append at index 1 and make it
// current, while a refused one leaves count and current index alone.
void tst_ShowFlt::treeDropAddsWhatAddingAllows() {
    QFETCH(QStringList, path);
    QFETCH(QString, added);
    TTaskMasterClass& task = *sourceTask();
    QVERIFY(AddCondition(task, Value(PComment), Value(), Value(RelOper), condcode::Contains, "x", {}));
    auto frame = frameOver(task);
    auto* view = child<QTreeWidget>(*frame, "ObjView");
    QTreeWidgetItem* node = treeNode(*view, path);
    QVERIFY(node);
    view->setCurrentItem(node);
    // mimeData() hands ownership to the caller, so the pointer is held here; it has to outlive
    // both events, which only refer to it.
    std::unique_ptr<QMimeData> data(view->model()->mimeData({view->currentIndex()}));
    QVERIFY(data);
    QWidget* target = child<QTableWidget>(*frame, "CondGrid")->viewport();
    const QPoint at = target->rect().center();
    // The events are made by hand and sent straight to the grid's viewport, since a real drag
    // would start a loop of its own. Acceptance of the enter event is what tells the user whether
    // a drop is possible.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    QCOMPARE(enter.isAccepted(), !added.isEmpty());
    // Sent even when the enter event was refused, so the drop itself must also turn the node away.
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(target, &drop);
    auto* grid = child<QTableWidget>(*frame, "CondGrid");
    if (added.isEmpty()) {
        QCOMPARE(frame->model().Count(), 1);
        QCOMPARE(frame->model().Current(), 0);
        return;
    }
    QCOMPARE(frame->model().Count(), 2);
    QCOMPARE(frame->model().Current(), 1);
    QCOMPARE(grid->currentRow(), 1);
    QCOMPARE(grid->item(1, 0)->text(), added);
    // Code 0 stands for no kind chosen yet, the same state as after the add command.
    QCOMPARE(int(frame->model().CurrentCondition()->CondCode), 0);
}

// The second and third conditions have no kind. OK must stop at the first of them, index 1, and
// make it current although index 0 was current before the click.
void tst_ShowFlt::okWithoutKindNamesTheCondition() {
    TTaskMasterClass& task = *sourceTask();
    QVERIFY(AddCondition(task, Value(PSumm), Value(), Value(RelOper), condcode::Greater, "1", {}));
    QVERIFY(AddCondition(task, Value(PComment), Value(), Value(RelOper), 0, {}, {}));
    QVERIFY(AddCondition(task, Value(PSumm), Value(), Value(RelOper), 0, {}, {}));
    TfShowFlt dialog;
    dialog.frame()->Init(*m_flt, Univ, DemoSeed::TradeBusinessId, task, {});
    dialog.show();
    QCOMPARE(dialog.frame()->model().Current(), 0);
    MessageScript messages;
    messages.answer(MessageButton::Ok);
    child<QPushButton>(dialog, "btnOk")->click();
    QCOMPARE(messages.log().size(), 1);
    QCOMPARE(messages.log().first().kind, MessageKind::Error);
    QCOMPARE(messages.log().first().text, QStringLiteral("Не задано условие фильтра."));
    // The dialog stays open on the first condition without a kind.
    QVERIFY(dialog.isVisible());
    // Rejected is also what a QDialog holds before it is finished; together with the visible
    // window it shows that OK did not accept.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(dialog.frame()->model().Current(), 1);
    QCOMPARE(child<QTableWidget>(dialog, "CondGrid")->currentRow(), 1);
}

// The column holds the object name of the button to click, or "Esc" for the key; both ways of
// leaving without OK must behave alike.
void tst_ShowFlt::okCopiesBackCloseLeavesTheTask_data() {
    QTest::addColumn<QString>("close"); // a button, or "Esc"
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << "btnOk" << true;
    QTest::newRow("Закрыть") << "btnClose" << false;
    QTest::newRow("Esc") << "Esc" << false;
}

// The same edits are made in each row and only the way of closing differs: one value changed, one
// condition deleted, one added. With OK the task must show all of them, otherwise none.
void tst_ShowFlt::okCopiesBackCloseLeavesTheTask() {
    QFETCH(QString, close);
    QFETCH(bool, ok);
    TTaskMasterClass& task = *sourceTask();
    QVERIFY(AddCondition(task, Value(PSumm), Value(), Value(RelOper), condcode::Greater, "1", {}));
    QVERIFY(AddCondition(task, Value(PComment), Value(), Value(RelOper), condcode::Contains, "x", {}));
    // Kept to prove identity later: after a cancel the task must hold the very same object and not
    // an equal copy.
    const TFilterData* second = task.GetFilter(1);
    ModalScript modal;
    modal.add([&](QDialog& d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("Условия поиска"));
        auto* frame = child<TUFFrame>(d, "UFFrame1");
        // The task itself is untouched while the dialog edits its copy.
        child<QLineEdit>(d, "edPar1")->setText("5");
        QCOMPARE(task.GetFilter(0)->Par1, QStringLiteral("1"));
        child<QTableWidget>(d, "CondGrid")->setCurrentCell(1, 0);
        // Lives only inside the handler, to confirm the deletion that follows.
        MessageScript yes;
        yes.answer(MessageButton::Yes);
        frame->actions().aDel->trigger();
        // One condition is left after the deletion, so the new one gets index 1. The count is 2
        // again, which is why the checks after the dialog look at targets and values, not just at
        // the number.
        QCOMPARE(addFromTree(*frame, {"Операция", "Дата"}), 1);
        chooseKind(*frame, condcode::Greater);
        QCOMPARE(task.FilterCount(), 2);
        if (close == "Esc")
            QTest::keyClick(&d, Qt::Key_Escape);
        else
            child<QPushButton>(d, qPrintable(close))->click();
    });
    // Returns only after the handler has closed the dialog, and its result tells whether the
    // conditions were taken over.
    QCOMPARE(ShowFilterConditions(*m_flt, Univ, DemoSeed::TradeBusinessId, {}, nullptr, task), ok);
    QCOMPARE(modal.pending(), 0);
    QCOMPARE(task.FilterCount(), 2);
    const TFilterData& first = *task.GetFilter(0);
    // The lookup's result is cast to the base pointer held in the condition, so both sides have
    // one type. Equality means that the target belongs to this task's model and not to the
    // dialog's copy.
    QCOMPARE(first.Target, static_cast<TUFDBObj*>(task.FindProp(PSumm, RelOper)));
    QCOMPARE(first.Par1, ok ? QStringLiteral("5") : QStringLiteral("1"));
    if (ok) {
        // The conditions are the task's own again, found in its model by their ids.
        const TFilterData& date = *task.GetFilter(1);
        QCOMPARE(date.Target, static_cast<TUFDBObj*>(task.FindProp(1, RelOper)));
        QCOMPARE(int(date.CondCode), int(condcode::Greater));
        QCOMPARE(date.Par1, DateValueText(QDate::currentDate(), false, QTime()));
    } else {
        // Comes first for a reason: the next line reads through the saved pointer, which is valid
        // only if the task still holds that object.
        QCOMPARE(task.GetFilter(1), second);
        QCOMPARE(second->Par1, QStringLiteral("x"));
    }
}

// The load error is not swallowed or shown by the call; it arrives as an exception, before any
// dialog opens, and the task keeps its condition.
void tst_ShowFlt::refusedUniverseReachesTheCaller() {
    // A connection that never logged in: the filter server refuses the universe.
    SocketConnection stranger{QString(names::FilterObject)};
    m_server->configure(stranger);
    stranger.open();
    // Loaded through the fixture's logged-in connection, so the refusal can only come from the
    // call under test.
    TTaskMasterClass& task = *sourceTask();
    QVERIFY(AddCondition(task, Value(PSumm), Value(), Value(RelOper), condcode::Greater, "1", {}));
    ModalScript modal; // the dialog is never shown
    QVERIFY_THROWS_EXCEPTION(
        Error, ShowFilterConditions(stranger, Univ, DemoSeed::TradeBusinessId, {}, nullptr, task));
    QVERIFY(modal.log().isEmpty());
    QCOMPARE(task.FilterCount(), 1);
}

// The dialog loads the universe for itself and works normally; the failure comes after OK, when
// the conditions are to be carried over to a task without a model.
void tst_ShowFlt::conditionTheTaskCannotHoldEndsTheCall() {
    // A task whose model was never loaded holds no target the dialog's conditions could name.
    TTaskMasterClass task(m_flt.get());
    ModalScript modal;
    modal.add([&](QDialog& d) {
        auto* frame = child<TUFFrame>(d, "UFFrame1");
        QCOMPARE(addFromTree(*frame, {"Операция", "Приход"}), 0);
        chooseKind(*frame, condcode::IsTrue);
        child<QPushButton>(d, "btnOk")->click();
    });
    // Written as try and catch because the text of the error is checked and not only its type.
    // QFAIL is reached when nothing was thrown.
    try {
        ShowFilterConditions(*m_flt, Univ, DemoSeed::TradeBusinessId, {}, nullptr, task);
        QFAIL("the conditions were taken by a task that cannot hold them");
    } catch (const Error& e) {
        QCOMPARE(e.message(), QStringLiteral("Ошибка при чтении условий фильтра"));
    }
    QCOMPARE(modal.pending(), 0);
    // The failed transfer leaves no condition behind in the task.
    QCOMPARE(task.FilterCount(), 0);
}

// Losing the server while editing must not lose the edit: one error is shown, and the kind, the id
// and the object editor are all in place afterwards.
void tst_ShowFlt::lostServerIsSaidAndTheKindTaken() {
    TTaskMasterClass& task = *sourceTask();
    QVERIFY(
        AddCondition(task, Value(), Value(ObjCA), Value(RelCA), condcode::Equal, QString::number(m_ca1), {}));
    auto frame = frameOver(task);
    QCOMPARE(child<QLineEdit>(*frame, "edObject")->text(), caName(m_ca1));
    // Only after the frame is up, because building it needed the server for the object's name.
    m_server->stopListening();
    MessageScript messages;
    messages.answer(MessageButton::Ok);
    // The description names the object through the filter server, which is gone.
    chooseKind(*frame, condcode::NotEqual);
    QCOMPARE(messages.log().size(), 1);
    QCOMPARE(messages.log().first().kind, MessageKind::Error);
    QVERIFY(!messages.log().first().text.isEmpty());
    const TFilterData& f = *frame->model().CurrentCondition();
    QCOMPARE(int(f.CondCode), int(condcode::NotEqual));
    QCOMPARE(f.Par1, QString::number(m_ca1));
    QVERIFY(frame->findChild<QLineEdit*>("edObject"));
    // The frame edits its copy, so the task still has the original kind.
    QCOMPARE(task.GetFilter(0)->CondCode, quint8(condcode::Equal));
}

void tst_ShowFlt::leftPanelAndPlacementAreKept() {
    TTaskMasterClass& task = *sourceTask();
    {
        // The inner scope matters: the dialog is destroyed at its end, before the stored settings
        // are read back.
        TfShowFlt dialog;
        dialog.frame()->Init(*m_flt, Univ, DemoSeed::TradeBusinessId, task, {});
        dialog.show();
        dialog.resize(700, 500);
        auto* split = child<QSplitter>(dialog, "Splitter1");
        // The two sizes and the handle add up to the splitter's full width. QSplitter stretches or
        // shrinks sizes that do not add up, and the left panel would then miss 310.
        split->setSizes({310, split->width() - 310 - split->handleWidth()});
        QCOMPARE(child<QWidget>(dialog, "panLeft")->width(), 310);
    }
    // The stored values are read directly, so a failure tells saving from restoring. The panel
    // width and the window placement lie under different keys.
    RegistryKey frameKey("\\SOFTWARE\\QD\\Krvx\\TUFFrame", false);
    QVERIFY(frameKey.isOpen());
    QCOMPARE(frameKey.readInteger("panLeftWidth"), qint64(310));
    RegistryKey placement("\\SOFTWARE\\QD\\Krvx2\\fShowFlt", false);
    QVERIFY(placement.isOpen());
    QCOMPARE(placement.readInteger("Width"), qint64(700));

    TfShowFlt again;
    again.frame()->Init(*m_flt, Univ, DemoSeed::TradeBusinessId, task, {});
    again.show();
    QCOMPARE(again.width(), 700);
    // Retried while events are processed, since the panel may reach its width only after the
    // layout has settled.
    QTRY_COMPARE(child<QWidget>(again, "panLeft")->width(), 310);
}

// A counterparty's condition opened the wares: the universe's outside kinds and the main window's choice
// read different tables. Every object of the universe, as "Равно" and as "Входит в список", must open the
// catalog of its kind through the main window, or the filter's own list where it has no catalog.
void tst_ShowFlt::everyObjectOpensTheCatalogOfItsKind() {
    // Marks objects without a catalog, for which the frame opens its own choice box.
    const QString own = QStringLiteral("own list");
    // Maps an object's relation name to what must open: the picker's name with its argument, or
    // the marker for the own list.
    const QHash<QString, QString> expected{
        {"Бизнес", own},
        {"Счет", "SelectUnivObject 4"},
        {"Второй счет", "SelectUnivObject 4"},
        {"Склад", "SelectUnivObject 8"},
        {"Второй склад", "SelectUnivObject 8"},
        {"Производство", "SelectUnivObject 16"},
        {"Второе производство", "SelectUnivObject 16"},
        {"Контрагент", "SelectUnivObject 32"},
        {"Группа контрагентов", "SelectCAGroup 0"},
        {"Представитель", "SelectUnivObject 128"},
        {"Товар", "SelectUnivObject 256"},
        {"Категория товара", "SelectWareCtg 0"},
        {"Валюта операции", own},
        {"Автор", own},
        {"Визировал", own},
        {"Формальное распределение", own},
        {"Функциональное распределение", own},
    };
    QStringList opened;
    // Every picker of the main window is replaced by a recorder that notes its name and argument
    // and reports 77 as chosen. Covering all of them makes a wrong picker show up as a wrong text
    // instead of opening a real window.
    for (int i = 0; i < MainPickerCount; ++i) {
        Opener<Openers::Picker>& opener = Openers::get().picker(MainPicker(i));
        const QString pickerName = QString::fromLatin1(opener.name());
        opener.set([&opened, pickerName](QWidget*, int arg, const Value&, int& id, QString& name) {
            opened << QStringLiteral("%1 %2").arg(pickerName).arg(arg);
            id = 77;
            name = QStringLiteral("Выбрано");
            return true;
        });
    }
    TMainForm main;
    // Forwards the frame's request to the main window's hook, so the real translation from object
    // kind to picker is what gets tested.
    TSelectObjectEvent onSelect = [&main](QWidget* owner, int& id, QString& name, bool& goOn, bool& selected,
                                          const Value& objType, const Value& business) {
        main.SelectObjectHook(owner, id, name, goOn, selected, objType, business);
    };
    // The universe's objects as the server keeps them: "id|name|parent", the root and details left out.
    const QStringList relations =
        m_server
            ->scalar("SELECT group_concat(ID_Rel || '|' || RelName || '|' || COALESCE(id_RelParent, 0), ';') "
                     "FROM FLT_Obj WHERE id_univ = 1 AND id_RelParent IS NOT NULL AND isDetail = 0 AND "
                     "isExtParam = 0")
            .toString()
            .split(';');
    QHash<QString, QStringList> byId;
    // Indexed by relation id, so that the climb over the parents below needs no further queries.
    for (const QString& r : relations) {
        const QStringList parts = r.split('|');
        byId.insert(parts[0], parts);
    }
    // Together with the lookup of each name below, this catches an object added to the universe
    // without an expectation here.
    QCOMPARE(relations.size(), expected.size());
    for (const QString& r : relations) {
        const QStringList parts = r.split('|');
        const QString relName = parts[1];
        QVERIFY2(expected.contains(relName), qPrintable(relName));
        // Built from the leaf upwards: each parent is put in front until an id is not in the map.
        // That id is the root, which the query leaves out, so its name is added by hand
        // afterwards.
        QStringList path{relName};
        for (QString parent = parts[2]; byId.contains(parent); parent = byId[parent][2])
            path.prepend(byId[parent][1]);
        path.prepend(QStringLiteral("Операция"));
        // A single value is chosen with the button beside the field, a list entry with the add
        // command; both must lead to the same catalog.
        for (const int code : {int(condcode::Equal), int(condcode::InList)}) {
            // A fresh task and frame for each pass, so the condition added is the only one. The
            // previous frame is already gone when its task is replaced.
            auto frame = frameOver(*sourceTask(), DemoSeed::TradeBusinessId, onSelect);
            QVERIFY2(addFromTree(*frame, path) >= 0, qPrintable(path.join(QLatin1Char('/'))));
            chooseKind(*frame, code);
            opened.clear();
            ModalScript box;
            // Available in every pass but needed only where the own list opens. It writes to the
            // same record as the pickers, so one comparison covers both ways and also shows if
            // both opened.
            box.add([&opened, own](QDialog& d) {
                opened << own + ": " + d.windowTitle();
                d.reject();
            });
            if (code == condcode::Equal)
                child<QToolButton>(*frame, "btnObject")->click();
            else
                frame->actions().aListAdd->trigger();
            // The own box is titled with the object's name, so the expected text is completed with
            // it.
            const QString want = expected[relName] == own ? own + ": " + relName : expected[relName];
            QCOMPARE(opened, QStringList{want});
            if (expected[relName] != own)
                QCOMPARE(frame->model().CurrentCondition()->Par1, QStringLiteral("77"));
        }
    }
    // The recorders hold a reference to the local list opened, and the openers outlive this test,
    // so they are taken off before the list goes away.
    Openers::get().clear();
}

RAVEL_TEST_MAIN(tst_ShowFlt)

} // namespace tst_showflt

#include "tst_showflt.moc"
