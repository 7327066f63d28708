#include "archive/frame/TfArc.h"
#include "common/Names.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/input/TfBsnSelector.h"
#include "core/mainwindow/TMainForm.h"
#include "core/model/RegKeyPath.h"
#include "filter/FilterOpeners.h"
#include "filter/TFltList.h"
#include "filter/TUFForm.h"
#include "filter/TfFltList.h"
#include "filter/TfFltTree.h"
#include "filter/model/UFFilterList.h"
#include "filter/model/UFFormModel.h"
#include "platform/data/ClientDataSet.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/grid/TreeList.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/filter/FailAtCall.h"
#include "tests/filter/UFFormCase.h"
#include "tests/support/LoggedErrors.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"
#include "tests/support/Widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_ufformsave {

using namespace ravel;
using namespace filterwin;
using server::DemoSeed;
using test::child;
namespace method = names::method;

// The universal filter window's saving against the test server: a failure put in at each call of the
// save, a copy saved as new with the notice to the list that opened it, a filter that cannot be read, and
// the question when the window closes.

class tst_UFFormSave : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(c.start()); }
    void cleanup() { c.stop(); }
    void failedSaveLeavesServerAndWindowAsTheyWere_data();
    void failedSaveLeavesServerAndWindowAsTheyWere();
    void saveFailuresAreLoggedAndALostServerSaidAsOne();
    void copySavesAsNewAndOnlyItsListHears();
    void unreadableFilterOpensNoWindow();
    void closeAsksWhenSomethingChanged_data();
    void closeAsksWhenSomethingChanged();

private:
    UFFormCase c;
};

void tst_UFFormSave::failedSaveLeavesServerAndWindowAsTheyWere_data() {
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("failAt");
    QTest::addColumn<QString>("shown");
    // A method answering -1 is the save's own refusal; a transaction method the server fails is told in the
    // save's words around the server's.
    const QString refused = QStringLiteral("Ошибка при сохранении фильтра");
    const QString serverFailed = refused + QStringLiteral(": сбой транзакции");
    // Existing: BeginTrans, FilterClear, FLT_FilterEdit, FLT_GroupAdd, FLT_AggAdd, FLT_CondAdd2 (-1), (0),
    // CommitTrans. New: BeginTrans, FLT_FilterAdd, FLT_GroupAdd, FLT_AggAdd, FLT_CondAdd2 (-1), (0),
    // CommitTrans.
    const QStringList existing{"BeginTrans", "FilterClear",  "FLT_FilterEdit", "FLT_GroupAdd",
                               "FLT_AggAdd", "FLT_CondAdd2", "FLT_CondAdd2 0", "CommitTrans"};
    for (int i = 0; i < existing.size(); ++i)
        QTest::addRow("existing, %s", qPrintable(existing[i]))
            << true << i << (existing[i].endsWith("Trans") ? serverFailed : refused);
    const QStringList fresh{"BeginTrans",   "FLT_FilterAdd",  "FLT_GroupAdd", "FLT_AggAdd",
                            "FLT_CondAdd2", "FLT_CondAdd2 0", "CommitTrans"};
    for (int i = 0; i < fresh.size(); ++i)
        QTest::addRow("new, %s", qPrintable(fresh[i]))
            << false << i << (fresh[i].endsWith("Trans") ? serverFailed : refused);
}

void tst_UFFormSave::failedSaveLeavesServerAndWindowAsTheyWere() {
    QFETCH(bool, existing);
    QFETCH(int, failAt);
    QFETCH(QString, shown);
    qint64 id = -1;
    if (existing) {
        id = c.savedFilter("Первый");
        QVERIFY(id > 0);
    }
    const QStringList before = existing ? c.storedFilter(id) : QStringList();
    const qint64 filtersBefore = c.server().scalar("SELECT COUNT(*) FROM FLT_Filter").toInt();

    filterwin::FailAtCall failing(*c.dm().rsFlt);
    TUFForm* form = c.open(id, false, &failing);
    c.chooseBusiness(*form);
    c.setGeneral(*form, {{PathSumm, condcode::GreaterOrEqual, "100"}});
    c.newSet(*form, {{PathVisa, condcode::IsTrue, ""}});
    {
        ModalScript modal;
        pickProperty(modal, PathCA);
        pickProperty(modal, PathSumm);
        form->actions().aAddGrp->trigger();
        form->actions().aAddAgg->trigger();
    }
    child<QLineEdit>(*form, "edName")->setText("Второй");
    failing.methods.clear();
    failing.failAt = failAt;
    MessageScript messages;
    messages.answer(MessageButton::Ok);
    QVERIFY(!form->SaveFilter());
    QCOMPARE(messages.texts(), QStringList{shown});
    // A transaction begun is rolled back; one that never began leaves nothing to roll back.
    QCOMPARE(failing.methods.last(),
             failAt == 0 ? QStringLiteral("BeginTrans") : QStringLiteral("RollbackTrans"));
    QCOMPARE(c.dm().rsFlt->heldTransactions(), 0);

    // The server keeps the filter as it was, and no new one.
    QCOMPARE(c.server().scalar("SELECT COUNT(*) FROM FLT_Filter").toInt(), filtersBefore);
    if (existing)
        QCOMPARE(c.storedFilter(id), before);
    // The window keeps what the user composed, and a new filter stays new.
    const UFFilterState& state = form->model().filter();
    QCOMPARE(state.FilterID, id);
    QVERIFY(state.Modified);
    QCOMPARE(state.Groups.size(), 1);
    QCOMPARE(state.Aggs.size(), 1);
    QCOMPARE(state.Sets.size(), size_t(1));

    // The next save writes it whole.
    // The next save writes it whole, in order; a filter whose first save failed is still a new one.
    failing.failAt = -1;
    failing.methods.clear();
    QVERIFY(form->SaveFilter());
    const QStringList head = existing ? QStringList{method::FilterClear, method::FLT_FilterEdit}
                                      : QStringList{method::FLT_FilterAdd};
    const QStringList order = QStringList{method::BeginTrans} + head +
                              QStringList{method::FLT_GroupAdd, method::FLT_AggAdd, method::FLT_CondAdd2,
                                          method::FLT_CondAdd2, method::CommitTrans};
    QCOMPARE(failing.methods, order);
    const qint64 saved = state.FilterID;
    QVERIFY(saved > 0);
    if (existing)
        QCOMPARE(saved, id);
    QCOMPARE(c.storedFilter(saved),
             (QStringList{"F Второй 1 1", "G 1 9 5 ", "A 1 10 0", "C -1 1 100 10 6 100", "C 0 1 100 6 1 "}));
}

// Would catch a save's failure shown in the window's words but kept out of "Error.log", and a lost server
// said as the save's refusal instead of as the lost connection it is.
void tst_UFFormSave::saveFailuresAreLoggedAndALostServerSaidAsOne() {
    test::LoggedErrors errors(c.dm().FIO);
    QVERIFY(errors.installed());
    const qint64 id = c.savedFilter("Удалённый");
    QVERIFY(id > 0);
    TUFForm* form = c.open(id);
    child<QLineEdit>(*form, "edName")->setText("Новое имя");
    // Deleted elsewhere after the window read it: the server refuses to write it.
    QCOMPARE(c.dm().rsFlt->call(method::FilterDel, {Value(id)}).toInt(), qint64(1));
    MessageScript messages;
    messages.answer(MessageButton::Ok).answer(MessageButton::Ok);
    QVERIFY(!form->SaveFilter());
    c.server().stopListening();
    QVERIFY(!form->SaveFilter());
    const QString lost =
        QStringLiteral("Соединение с сервером приложений 127.0.0.1:%1 потеряно (сервер закрыл соединение)")
            .arg(c.server().port());
    QCOMPARE(messages.texts(),
             QStringList({"Ошибка при сохранении фильтра",
                          "Ошибка связи с сервером\r\nОшибка при сохранении фильтра: " + lost}));
    for (const MessageRecord& box : messages.log())
        QCOMPARE(box.kind, MessageKind::Error);
    QCOMPARE(errors.entries(),
             QStringList({"Exception - " + c.dm().FIO + " - Ошибка при сохранении фильтра",
                          "ESocketError - " + c.dm().FIO + " - Ошибка при сохранении фильтра: " + lost}));
    QCOMPARE(child<QLineEdit>(*form, "edName")->text(), QStringLiteral("Новое имя"));
    QCOMPARE(form->model().filter().FilterID, id);
}

void tst_UFFormSave::copySavesAsNewAndOnlyItsListHears() {
    const qint64 original = c.savedFilter("Оригинал");
    QVERIFY(original > 0);
    const QStringList stored = c.storedFilter(original);

    ShowFltList({});
    TfFltList* list = TFltList::Instance()->frame();
    list->Reload(original);
    // The list's commands open the window: new, the current filter, a copy of it.
    list->actions().aAdd->trigger();
    list->actions().aEdit->trigger();
    list->actions().aCopy->trigger();
    const QList<TUFForm*> opened = openForms();
    QCOMPARE(opened.size(), 3);
    QList<QStringList> shown;
    for (TUFForm* f : opened)
        shown << QStringList{f->windowTitle(), QString::number(f->model().filter().FilterID),
                             child<QLineEdit>(*f, "edName")->text()};
    std::sort(shown.begin(), shown.end());
    QCOMPARE(shown, (QList<QStringList>{{"Оригинал", "-1", "Оригинал"},
                                        {"Оригинал", QString::number(original), "Оригинал"},
                                        {"Создание фильтра", "-1", ""}}));

    TUFForm* copy = nullptr;
    for (TUFForm* f : opened)
        if (f->model().filter().FilterID == -1 && f->windowTitle() == "Оригинал")
            copy = f;
    QVERIFY(copy);
    child<QLineEdit>(*copy, "edName")->setText("Копия");
    child<QPushButton>(*copy, "btnSave")->click();
    const qint64 made = copy->model().filter().FilterID;
    QVERIFY(made > 0 && made != original);
    QCOMPARE(c.storedFilter(original), stored);
    QCoreApplication::sendPostedEvents(list);
    QCOMPARE(list->list()->DataSet().recordCount(), 2);
    QCOMPARE(list->list()->CurrentID(), made);

    // A window the main window opened tells no list.
    list->Reload(original);
    QVERIFY(c.savedFilter("Сам по себе", "7") > 0);
    QCoreApplication::sendPostedEvents(list);
    QCOMPARE(list->list()->DataSet().recordCount(), 2);
    QCOMPARE(list->list()->CurrentID(), original);
}

void tst_UFFormSave::unreadableFilterOpensNoWindow() {
    const qint64 id = c.savedFilter("Удаляемый");
    QVERIFY(id > 0);
    ShowFltList({});
    TfFltList* list = TFltList::Instance()->frame();
    list->Reload(id);
    // Deleted elsewhere after the list read it.
    QCOMPARE(c.dm().rsFlt->call(method::FilterDel, {Value(id)}).toInt(), qint64(1));
    MessageScript messages;
    messages.answer(MessageButton::Ok);
    list->actions().aEdit->trigger();
    QCOMPARE(messages.log().size(), 1);
    QVERIFY2(messages.texts().first().startsWith("Ошибка при чтении фильтра "),
             qPrintable(messages.texts().first()));
    QVERIFY(openForms().isEmpty());
}

void tst_UFFormSave::closeAsksWhenSomethingChanged_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("answer"); // MessageButton, or 0: no question expected
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("saved");
    QTest::newRow("unchanged") << "" << 0 << true << false;
    QTest::newRow("name only, cancel") << "name" << int(MessageButton::Cancel) << false << false;
    QTest::newRow("name only, no") << "name" << int(MessageButton::No) << true << false;
    QTest::newRow("grouping, yes") << "group" << int(MessageButton::Yes) << true << true;
    QTest::newRow("yes but the save is refused") << "unnamed" << int(MessageButton::Yes) << false << false;
}

void tst_UFFormSave::closeAsksWhenSomethingChanged() {
    QFETCH(QString, change);
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(bool, saved);
    const qint64 id = c.savedFilter("Фильтр");
    QVERIFY(id > 0);

    QPointer<TUFForm> form = c.open(id);
    auto* name = child<QLineEdit>(*form, "edName");
    if (change == "name")
        name->setText("Другое имя");
    if (change == "group" || change == "unnamed") {
        ModalScript modal;
        pickProperty(modal, PathDate);
        form->actions().aAddGrp->trigger();
    }
    if (change == "unnamed")
        name->setText("   ");
    MessageScript messages;
    if (answer)
        messages.answer(MessageButton(answer));
    if (change == "unnamed")
        messages.answer(MessageButton::Ok);
    // Esc in the name edit closes the window as "Закрыть" does.
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (answer) {
        const MessageRecord& box = messages.log().first();
        QCOMPARE(box.text, QStringLiteral("Сохранить фильтр?"));
        QCOMPARE(box.caption, QStringLiteral("Данные не были сохранены"));
        QCOMPARE(box.kind, MessageKind::Confirmation);
        QCOMPARE(box.buttons, MessageButton::Yes | MessageButton::No | MessageButton::Cancel);
        QCOMPARE(box.defaultButton, MessageButton::Cancel);
    } else {
        QVERIFY(messages.log().isEmpty());
    }
    if (change == "unnamed") {
        QCOMPARE(messages.texts().last(), QStringLiteral("Не введено название фильтра"));
        QCOMPARE(messages.log().last().caption, QStringLiteral("Введены не все данные"));
    }
    QCOMPARE(form.isNull(), closes);
    QCOMPARE(c.server().scalar("SELECT COUNT(*) FROM FLT_Grp WHERE id_Filter = ?", {Value(id)}).toInt(),
             qint64(saved ? 1 : 0));
}

RAVEL_TEST_RUN(tst_UFFormSave, ravel::GuardedApplication)

} // namespace tst_ufformsave

#include "tst_ufformsave.moc"
