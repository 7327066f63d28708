#include "core/TDM.h"
#include "core/model/OptionFlags.h"
#include "operations/OperEditorFactory.h"
#include "operations/model/OperCloseModel.h"
#include "operations/model/OperTexts.h"
#include "operations/uFormApi_Oper.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/WindowMessage.h"
#include "tests/operations/TestOperEditor.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestMain.h"

#include <QApplication>
#include <QtTest>

namespace tst_closecycle {

using namespace ravel;

// The closing cycle end to end: an editor (the test's) closes with a result, the cycle saves and calls the
// stand-in server, the owner window hears of it. Demo operations of the trade business: 4 an unvisaed
// payment (visa right 16), 5 a visaed sale to a representative from the warehouse (18), 9 an empty
// operation (5). user/user holds every one of those rights there unless a row takes one away.

enum class Setup { None, Visaed, Blocked, Marked, NoRight };

// The owner: keeps every window message it receives.
class Owner : public WindowMessageTarget<QWidget> {
public:
    struct Heard {
        int message;
        qint64 wParam;
        qint64 lParam;
    };
    QList<Heard> heard;

protected:
    void windowMessage(WindowMessage& m) override { heard.append({m.message(), m.wParam(), m.lParam()}); }
};

TestOperEditor* openEditor() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<TestOperEditor*>(w))
            return e;
    return nullptr;
}

class tst_CloseCycle : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void closingActions_data();
    void closingActions();
    void ownerHearsTheRightId_data();
    void ownerHearsTheRightId();
    void neverCreatedOperationIsNotActedOn();
    void refusedSaveKeepsTheEditorOpen_data();
    void refusedSaveKeepsTheEditorOpen();
    void automaticVisaWithARefusedSaveKeepsTheEditor();
    void automaticVisa_data();
    void automaticVisa();
    void automaticVisaRefusedByTheEditorKeepsItOpen();
    void missingEditorIsSaidSo();

private:
    void apply(Setup setup, qint64 oper, int right);
    QString column(const QString& name, qint64 oper) {
        return m_server->scalar(QStringLiteral("SELECT %1 FROM op_Oper2 WHERE id_Oper = ?").arg(name), {oper})
            .toString();
    }

    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<TDM> m_dm;
    Owner* m_owner = nullptr;
};

void tst_CloseCycle::init() {
    m_server = std::make_unique<test::TestServer>();
    test::seedOperations(*m_server);
    m_dm = std::make_unique<TDM>();
    QVERIFY(test::logIn(*m_dm, *m_server, "user", "user"));
    TestOperEditor::script() = {};
    TestOperEditor::script().server = m_server.get();
    TestOperEditor::registerForAllKinds();
    m_owner = new Owner;
    Options() = OptionFlags{};
}

void tst_CloseCycle::cleanup() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TestOperEditor*>(w))
            delete w;
    delete m_owner;
    QCOMPARE(TestOperEditor::script().alive, 0); // every editor freed
    m_dm.reset();
    m_server.reset();
}

void tst_CloseCycle::apply(Setup setup, qint64 oper, int right) {
    switch (setup) {
    case Setup::None:
        break;
    case Setup::Visaed:
        m_server->execute("UPDATE op_Oper2 SET CheckDate = DateCreate, id_UserChecker = 1 WHERE id_Oper = ?",
                          {oper});
        break;
    case Setup::Blocked:
        m_server->execute("INSERT INTO DD_Day (id_business, DayDate, State) SELECT id_business, "
                          "(day_of(DateCreate) + 1) * 86400000, 2 FROM op_Oper2 WHERE id_Oper = ?",
                          {oper});
        break;
    case Setup::Marked:
        m_server->execute("UPDATE op_Oper2 SET OperState = -1 WHERE id_Oper = ?", {oper});
        break;
    case Setup::NoRight:
        m_server->execute("DELETE FROM Usr_GroupRight WHERE id_Group = 2 AND id_Func = ?", {right});
        break;
    }
}

void tst_CloseCycle::closingActions_data() {
    QTest::addColumn<qint64>("oper");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<int>("right"); // the right NoRight takes away
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("changed"); // "column=value"; empty: the operation stays as it was
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<int>("message"); // what the owner hears; 0: nothing

    using M = OperCloseModel;
    const int saved = WM_USER + 13;
    const int deleted = WM_USER + 17;
    const QStringList none;
    const QStringList ask{OperTexts::CapAskVisa};
    QTest::newRow("OK offers the visa, Yes visas")
        << 4ll << Setup::None << 0 << int(M::Ok) << "id_UserChecker=2" << ask << saved;
    QTest::newRow("OK without the visa right asks nothing")
        << 4ll << Setup::NoRight << 16 << int(M::Ok) << "" << none << saved;
    QTest::newRow("OK on a visaed operation asks nothing")
        << 5ll << Setup::None << 0 << int(M::Ok) << "" << none << saved;
    QTest::newRow("visa with the right")
        << 4ll << Setup::None << 0 << int(M::Visa) << "id_UserChecker=2" << none << saved;
    QTest::newRow("visa without the right")
        << 9ll << Setup::NoRight << 5 << int(M::Visa) << "" << QStringList{OperTexts::CapVisaFailed} << 0;
    QTest::newRow("visa in a closed day")
        << 4ll << Setup::Blocked << 0 << int(M::Visa) << "" << QStringList{OperTexts::CapVisaFailed} << 0;
    QTest::newRow("visa button on a visaed operation unvisas")
        << 5ll << Setup::None << 0 << int(M::Visa) << "CheckDate=" << none << saved;
    QTest::newRow("unvisa without the shipment right")
        << 5ll << Setup::NoRight << 18 << int(M::Visa) << "" << QStringList{OperTexts::CapUnvisaFailed} << 0;
    QTest::newRow("unvisa in a closed day")
        << 5ll << Setup::Blocked << 0 << int(M::Visa) << "" << QStringList{OperTexts::CapUnvisaFailed} << 0;
    QTest::newRow("mark") << 4ll << Setup::None << 0 << int(M::Mark) << "OperState=-1" << none << saved;
    QTest::newRow("unmark") << 4ll << Setup::Marked << 0 << int(M::Mark) << "OperState=0" << none << saved;
    QTest::newRow("mark without the visa right")
        << 9ll << Setup::NoRight << 5 << int(M::Mark) << "" << QStringList{OperTexts::TxtMarkFailed} << 0;
    QTest::newRow("mark in a closed day")
        << 4ll << Setup::Blocked << 0 << int(M::Mark) << "" << QStringList{OperTexts::TxtMarkFailed} << 0;
    QTest::newRow("delete") << 4ll << Setup::None << 0 << int(M::Delete) << "Deleted=1" << none << deleted;
    QTest::newRow("delete without the kind's right")
        << 4ll << Setup::NoRight << 2 << int(M::Delete) << "" << QStringList{OperTexts::CapDeleteFailed} << 0;
    QTest::newRow("delete a visaed operation")
        << 5ll << Setup::None << 0 << int(M::Delete) << "" << QStringList{OperTexts::CapDeleteFailed} << 0;
    QTest::newRow("delete in a closed day")
        << 4ll << Setup::Blocked << 0 << int(M::Delete) << "" << QStringList{OperTexts::CapDeleteFailed} << 0;
    QTest::newRow("cancel") << 4ll << Setup::None << 0 << int(M::Cancel) << "" << none << 0;
}

// Catches a server action missing or wrong for a result, a refusal shown as success (or told to the
// owner), a visa offered without the right, and a failure box with the wrong words.
void tst_CloseCycle::closingActions() {
    QFETCH(qint64, oper);
    QFETCH(Setup, setup);
    QFETCH(int, right);
    QFETCH(int, result);
    QFETCH(QString, changed);
    QFETCH(QStringList, boxes);
    QFETCH(int, message);
    apply(setup, oper, right);
    const QString before = m_server
                               ->scalar("SELECT COALESCE(CheckDate, '') || '|' || OperState || '|' || "
                                        "Deleted FROM op_Oper2 WHERE id_Oper = ?",
                                        {oper})
                               .toString();
    MessageScript boxesScript;
    for (const QString& caption : boxes)
        boxesScript.answer(caption == OperTexts::CapAskVisa || caption == OperTexts::TxtMarkFailed
                               ? MessageButton::Yes
                               : MessageButton::Ok);
    TOperParamz p;
    p.id_Oper = static_cast<int>(oper);
    ShowOperFin(m_owner, p);
    TestOperEditor* editor = openEditor();
    QVERIFY(editor && editor->isVisible());
    editor->closeWith(result);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QStringList captions;
    for (const MessageRecord& r : boxesScript.log())
        captions << r.caption;
    QCOMPARE(captions, boxes);
    QCOMPARE(TestOperEditor::script().saves,
             result == OperCloseModel::Cancel || result == OperCloseModel::Delete ? 0 : 1);
    if (changed.isEmpty()) {
        QCOMPARE(m_server
                     ->scalar("SELECT COALESCE(CheckDate, '') || '|' || OperState || '|' || Deleted "
                              "FROM op_Oper2 WHERE id_Oper = ?",
                              {oper})
                     .toString(),
                 before);
    } else {
        QCOMPARE(column(changed.section('=', 0, 0), oper), changed.section('=', 1));
    }
    if (message == 0) {
        QVERIFY(m_owner->heard.isEmpty());
        return;
    }
    QCOMPARE(m_owner->heard.size(), 1);
    QCOMPARE(m_owner->heard[0].message, message);
    QCOMPARE(m_owner->heard[0].wParam, oper);
    QCOMPARE(m_owner->heard[0].lParam, 0ll);
}

void tst_CloseCycle::ownerHearsTheRightId_data() {
    QTest::addColumn<int>("ownerTag");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<bool>("stayHere");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("message");
    QTest::addColumn<qint64>("wParam");
    using M = OperCloseModel;
    // Operation 6 is opened; a copy is saved as 77.
    QTest::newRow("plain save") << 0 << false << false << int(M::Ok) << WM_USER + 13 << 6ll;
    QTest::newRow("generated list: negated") << 3 << false << false << int(M::Ok) << WM_USER + 13 << -6ll;
    QTest::newRow("generated list, deletion: negated")
        << 3 << false << false << int(M::Delete) << WM_USER + 17 << -6ll;
    QTest::newRow("copy: the new operation") << 0 << true << false << int(M::Ok) << WM_USER + 13 << 77ll;
    QTest::newRow("copy staying on the source") << 0 << true << true << int(M::Ok) << WM_USER + 13 << 6ll;
    QTest::newRow("copy from a generated list") << 3 << true << true << int(M::Ok) << WM_USER + 13 << -77ll;
}

// Catches the owner told the wrong operation: the negation for generated lists and the source of a copy.
void tst_CloseCycle::ownerHearsTheRightId() {
    QFETCH(int, ownerTag);
    QFETCH(bool, copy);
    QFETCH(bool, stayHere);
    QFETCH(int, result);
    QFETCH(int, message);
    QFETCH(qint64, wParam);
    Options().FStayHere_Copy = stayHere;
    TestOperEditor::script().newId = 77;
    TestOperEditor::script().checkAmount = false; // no visa question
    TOperParamz p;
    p.id_Oper = 6;
    p.OwnerTag = ownerTag;
    p.IsCopy = copy;
    ShowOperFin(m_owner, p);
    openEditor()->closeWith(result);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(m_owner->heard.size(), 1);
    QCOMPARE(m_owner->heard[0].message, message);
    QCOMPARE(m_owner->heard[0].wParam, wParam);
}

// Catches a visa, mark or shipment attempted for an operation whose save failed before it existed.
void tst_CloseCycle::neverCreatedOperationIsNotActedOn() {
    TestOperEditor::script().saveResult = false;
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    TOperParamz p; // a new operation
    ShowOperFin(m_owner, p);
    const qint64 history = m_server->scalar("SELECT COUNT(*) FROM op_OperHist").toInt();
    openEditor()->closeWith(OperCloseModel::Visa);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(boxes.log().size(), 1);
    QCOMPARE(boxes.log()[0].caption, OperTexts::CapNotSaved);
    QVERIFY(m_owner->heard.isEmpty());
    QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM op_OperHist").toInt(), history);
}

void tst_CloseCycle::refusedSaveKeepsTheEditorOpen_data() {
    QTest::addColumn<int>("result");
    QTest::newRow("OK") << int(OperCloseModel::Ok);
    QTest::newRow("visa") << int(OperCloseModel::Visa);
    QTest::newRow("mark") << int(OperCloseModel::Mark);
    QTest::newRow("shipment") << int(OperCloseModel::Ship);
}

// Catches an editor freed (and what was typed in it lost) after the server refused its save, an action
// taken on the operation anyway, the owner told of a save that did not happen, and an editor that cannot
// close any more after a refusal.
void tst_CloseCycle::refusedSaveKeepsTheEditorOpen() {
    QFETCH(int, result);
    TestOperEditor::script().refusal =
        QStringLiteral("Недостаточно товара «Сахар» на складе «Основной склад»: не хватает 5");
    const QString before = m_server
                               ->scalar("SELECT COALESCE(CheckDate, '') || '|' || OperState FROM op_Oper2 "
                                        "WHERE id_Oper = 4")
                               .toString();
    TOperParamz p;
    p.id_Oper = 4;
    ShowOperFin(m_owner, p);
    TestOperEditor* editor = openEditor();
    QVERIFY(editor);
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    editor->closeWith(result);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral(
                                "Недостаточно товара «Сахар» на складе «Основной склад»: не хватает 5.")});
    QCOMPARE(openEditor(), editor);
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->ModalResult(), int(OperCloseModel::None));
    QVERIFY(m_owner->heard.isEmpty());
    QCOMPARE(
        m_server->scalar("SELECT COALESCE(CheckDate, '') || '|' || OperState FROM op_Oper2 WHERE id_Oper = 4")
            .toString(),
        before);
    // Corrected, the same editor saves and goes.
    TestOperEditor::script().refusal.clear();
    TestOperEditor::script().checkAmount = false; // no visa question
    editor->closeWith(OperCloseModel::Ok);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(TestOperEditor::script().saves, 2);
    QCOMPARE(TestOperEditor::script().alive, 0);
    QCOMPARE(m_owner->heard.size(), 1);
    QCOMPARE(m_owner->heard[0].message, WM_USER + 13);
}

// Catches the automatic visa freeing an editor whose save the server refused: the user gets it shown with
// the refusal instead, and nothing is visaed.
void tst_CloseCycle::automaticVisaWithARefusedSaveKeepsTheEditor() {
    TestOperEditor::script().refusal = QStringLiteral("День операции закрыт");
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    TOperParamz p;
    p.id_Oper = 4;
    p.AutoViza = true;
    ShowOperFin(m_owner, p);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("День операции закрыт.")});
    QVERIFY(openEditor() && openEditor()->isVisible());
    QVERIFY(m_owner->heard.isEmpty());
    QVERIFY(m_server->scalar("SELECT CheckDate FROM op_Oper2 WHERE id_Oper = 4").isNull());
}

void tst_CloseCycle::automaticVisa_data() {
    QTest::addColumn<qint64>("oper");
    QTest::addColumn<int>("revoked"); // 0: none
    QTest::addColumn<bool>("visaButton");
    QTest::addColumn<bool>("visaed");
    QTest::newRow("with the right") << 4ll << 0 << true << true;
    QTest::newRow("without the visa right, the button offered anyway") << 4ll << 16 << true << false;
    QTest::newRow("empty operation without right 5") << 9ll << 5 << true << false;
    QTest::newRow("visa button unavailable") << 4ll << 0 << false << false;
}

// Catches the automatic visa that trusts the editor's button alone: without the visa right it must end
// with "Невозможно завизировать операцию", free the editor and leave the operation unvisaed.
void tst_CloseCycle::automaticVisa() {
    QFETCH(qint64, oper);
    QFETCH(int, revoked);
    QFETCH(bool, visaButton);
    QFETCH(bool, visaed);
    if (revoked)
        apply(Setup::NoRight, oper, revoked);
    TestOperEditor::script().visaEnabled = visaButton;
    MessageScript boxes;
    TOperParamz p;
    p.id_Oper = static_cast<int>(oper);
    p.AutoViza = true;
    if (visaed) {
        ShowOperFin(m_owner, p);
        QVERIFY(boxes.log().isEmpty());
    } else {
        boxes.answer(MessageButton::Ok);
        QVERIFY_THROWS_EXCEPTION(SilentAbort, ShowOperFin(m_owner, p));
        QCOMPARE(boxes.log().size(), 1);
        QCOMPARE(boxes.log()[0].text, OperTexts::TxtCannotVisa);
        QCOMPARE(boxes.log()[0].caption, OperTexts::CapVisaImpossible);
    }
    QCoreApplication::sendPostedEvents();
    QCOMPARE(TestOperEditor::script().alive, 0); // never shown, freed either way
    QCOMPARE(!m_server->scalar("SELECT CheckDate FROM op_Oper2 WHERE id_Oper = ?", {oper}).isNull(), visaed);
    QCOMPARE(m_owner->heard.size(), visaed ? 1 : 0);
    if (visaed)
        QCOMPARE(m_owner->heard[0].message, WM_USER + 13);
}

// Catches an editor closed (losing the user's chance to correct) when its own check refuses the visa, and
// an owner not told to stop its batch.
void tst_CloseCycle::automaticVisaRefusedByTheEditorKeepsItOpen() {
    TestOperEditor::script().prevViza = false;
    TestOperEditor::script().prevText = QStringLiteral("Не выбрана валюта расчета\r\nВизирование невозможно");
    TestOperEditor::script().prevCaption = QStringLiteral("Визирование невозможно");
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    TOperParamz p;
    p.id_Oper = 8;
    p.is_Mirr = true;
    p.AutoViza = true;
    ShowOperFin(m_owner, p);
    QCoreApplication::sendPostedEvents();
    QVERIFY(openEditor() && openEditor()->isVisible());
    QCOMPARE(boxes.log().size(), 1);
    QCOMPARE(boxes.log()[0].caption, QStringLiteral("Визирование невозможно"));
    QCOMPARE(m_owner->heard.size(), 1);
    QCOMPARE(m_owner->heard[0].message, WM_USER + 14);
    QCOMPARE(m_owner->heard[0].wParam, 8ll);
    QCOMPARE(m_owner->heard[0].lParam, 1ll);
    QVERIFY(m_server->scalar("SELECT CheckDate FROM op_Oper2 WHERE id_Oper = 8").isNull());
}

// Catches an opener of a kind whose editor is not built crashing or doing nothing silently.
void tst_CloseCycle::missingEditorIsSaidSo() {
    OperEditorFactory::reset(OperEditorKind::Offset);
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    TOperParamz p;
    p.id_Oper = 4;
    ShowOperOffset(m_owner, p);
    QCOMPARE(boxes.log().size(), 1);
    QCOMPARE(boxes.log()[0].caption, OperTexts::CapEditorMissing);
    QVERIFY(boxes.log()[0].text.contains(QStringLiteral("Взаимозачет")));
    QVERIFY(TestOperEditor::script().made.isEmpty());
}

RAVEL_TEST_MAIN(tst_CloseCycle)

} // namespace tst_closecycle

#include "tst_closecycle.moc"
