#include "core/Openers.h"
#include "core/TDM.h"
#include "operations/OperKinds.h"
#include "operations/OperationOpeners.h"
#include "operations/uFormApi_Oper.h"
#include "platform/data/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/SilentAbort.h"
#include "tests/support/DmFixture.h"
#include "tests/operations/TestOperEditor.h"
#include "tests/support/TestMain.h"

#include <QApplication>
#include <QtTest>

namespace tst_operkinds {

using namespace ravel;

// The kind table through the openers against the stand-in server: which editor opens and which right is
// asked for a new, corrected or copied operation (user/user's group loses that right for the refusal).

using Show = void (*)(QWidget*, const TOperParamz&);

enum class Mode { New, Correct, Copy, Existing };

struct OpenerCase {
    Show show;
    bool isRez;
    OperEditorKind editor;
    int right;
};

class tst_OperKinds : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void openerChecksTheKindsRight_data();
    void openerChecksTheKindsRight();
    void copyFromRowOpensTheRowsEditor_data();
    void copyFromRowOpensTheRowsEditor();
    void mainWindowCommandsOpenTheirEditors_data();
    void mainWindowCommandsOpenTheirEditors();

private:
    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<TDM> m_dm;
};

void tst_OperKinds::init() {
    m_server = std::make_unique<test::TestServer>();
    test::seedOperations(*m_server);
    m_dm = std::make_unique<TDM>();
    QVERIFY(test::logIn(*m_dm, *m_server, "user", "user"));
    TestOperEditor::script() = {};
    TestOperEditor::registerForAllKinds();
}

void tst_OperKinds::cleanup() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TestOperEditor*>(w))
            delete w;
    Openers::get().clear();
    m_dm.reset();
    m_server.reset();
}

void tst_OperKinds::openerChecksTheKindsRight_data() {
    QTest::addColumn<int>("opener");
    QTest::addColumn<Mode>("mode");
    const char* names[] = {"empty",  "ware",         "reservation",     "finance",
                           "offset", "ware opening", "finance opening", "rate difference"};
    for (int i = 0; i < 8; ++i) {
        for (auto [mode, modeName] : {std::pair{Mode::New, "new"}, std::pair{Mode::Correct, "correction"},
                                      std::pair{Mode::Copy, "copy"}, std::pair{Mode::Existing, "existing"}})
            QTest::addRow("%s, %s", names[i], modeName) << i << mode;
    }
}

// Catches a kind opened in the wrong editor, a right not asked (or the wrong one) before a new, corrected
// or copied operation, an editor made although the right is missing, and a right asked for an existing one.
void tst_OperKinds::openerChecksTheKindsRight() {
    QFETCH(int, opener);
    QFETCH(Mode, mode);
    const OpenerCase cases[] = {
        {ShowOperEmpty, false, OperEditorKind::Empty, 1},
        {ShowOperWare, false, OperEditorKind::Ware, 1},
        {ShowOperWare, true, OperEditorKind::Ware, 25},
        {ShowOperFin, false, OperEditorKind::Fin, 2},
        {ShowOperOffset, false, OperEditorKind::Offset, 4},
        {ShowOperWare_FFF, false, OperEditorKind::WareFFF, 11},
        {ShowOperFin_FFF, false, OperEditorKind::FinFFF, 11},
        {ShowOperCrnCh, false, OperEditorKind::CrnCh, 1},
    };
    const OpenerCase& c = cases[opener];
    QCOMPARE(OperKinds::newRight(c.editor, c.isRez), c.right);
    TOperParamz p;
    p.IsRez = c.isRez;
    if (mode != Mode::New)
        p.id_Oper = 4;
    p.Correct = mode == Mode::Correct;
    p.IsCopy = mode == Mode::Copy;

    // Without the right: the data module's message, no editor.
    m_server->execute("DELETE FROM Usr_GroupRight WHERE id_Group = 2 AND id_Func = ?", {c.right});
    MessageScript boxes;
    if (mode == Mode::Existing) {
        c.show(nullptr, p);
        QVERIFY(boxes.log().isEmpty());
        QCOMPARE(TestOperEditor::script().made, QList<OperEditorKind>{c.editor});
        return;
    }
    boxes.answer(MessageButton::Ok);
    QVERIFY_THROWS_EXCEPTION(SilentAbort, c.show(nullptr, p));
    QCOMPARE(boxes.log().size(), 1);
    QCOMPARE(boxes.log()[0].caption, QStringLiteral("Нет прав!!!"));
    QVERIFY(TestOperEditor::script().made.isEmpty());

    // With it: the kind's editor, shown with the parameters (a copy remembers its source).
    m_server->execute("INSERT INTO Usr_GroupRight (id_Group, id_Business, id_Func) VALUES (2, 1, ?)",
                      {c.right});
    c.show(nullptr, p);
    QCOMPARE(TestOperEditor::script().made, QList<OperEditorKind>{c.editor});
    const TOperParamz& got = TestOperEditor::script().initialized.value(0);
    QCOMPARE(got.IsRez, c.isRez);
    QCOMPARE(got.id_OperSrc, mode == Mode::Copy ? 4 : -1);
}

void tst_OperKinds::copyFromRowOpensTheRowsEditor_data() {
    QTest::addColumn<int>("operVid");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<OperEditorKind>("editor");
    QTest::addColumn<int>("right");
    QTest::newRow("empty") << 0 << true << OperEditorKind::Empty << 1;
    QTest::newRow("ware") << 1 << true << OperEditorKind::Ware << 1;
    QTest::newRow("reservation: as a ware operation") << 201 << true << OperEditorKind::Ware << 1;
    QTest::newRow("finance") << 2 << true << OperEditorKind::Fin << 2;
    QTest::newRow("offset") << 4 << true << OperEditorKind::Offset << 4;
    QTest::newRow("ware opening") << 101 << true << OperEditorKind::WareFFF << 11;
    QTest::newRow("finance opening") << 102 << true << OperEditorKind::FinFFF << 11;
    QTest::newRow("rate difference") << -1 << true << OperEditorKind::CrnCh << 1;
    QTest::newRow("service") << 3 << false << OperEditorKind::Empty << 0;
    QTest::newRow("unknown") << 7 << false << OperEditorKind::Empty << 0;
}

// Catches a row kind dispatched to the wrong editor, a copied reservation opened as a reservation, and a
// service row opening anything.
void tst_OperKinds::copyFromRowOpensTheRowsEditor() {
    QFETCH(int, operVid);
    QFETCH(bool, opens);
    QFETCH(OperEditorKind, editor);
    QFETCH(int, right);
    ClientDataSet row;
    row.addField("id_Oper", FieldType::Integer);
    row.addField("is_Mirr", FieldType::Boolean);
    row.addField("OperVid", FieldType::Integer);
    row.createDataSet();
    row.append();
    row.fieldByName("id_Oper")->setValue(Value(8));
    row.fieldByName("is_Mirr")->setValue(Value(true));
    row.fieldByName("OperVid")->setValue(Value(operVid));
    row.post();
    // Reservation and ware rights apart: a copied reservation needs right 1, not 25.
    m_server->execute("DELETE FROM Usr_GroupRight WHERE id_Group = 2 AND id_Func = 25");
    CopyOperFromRow(row); // no archive window open: nobody to tell
    if (!opens) {
        QVERIFY(TestOperEditor::script().made.isEmpty());
        return;
    }
    QCOMPARE(TestOperEditor::script().made, QList<OperEditorKind>{editor});
    const TOperParamz& p = TestOperEditor::script().initialized.value(0);
    QVERIFY(p.IsCopy && p.is_Mirr && !p.IsRez);
    QCOMPARE(p.id_OperSrc, 8);
    QCOMPARE(OperKinds::newRight(editor, false), right);
}

void tst_OperKinds::mainWindowCommandsOpenTheirEditors_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<OperEditorKind>("editor");
    QTest::addColumn<bool>("correct");
    QTest::addColumn<bool>("isRez");
    QTest::newRow("aCreateWare") << int(MainCommand::aCreateWare) << OperEditorKind::Ware << false << false;
    QTest::newRow("aCreateReserve") << int(MainCommand::aCreateReserve) << OperEditorKind::Ware << false
                                    << true;
    QTest::newRow("aCreateFinCorr") << int(MainCommand::aCreateFinCorr) << OperEditorKind::Fin << true
                                    << false;
    QTest::newRow("aCreateOffsetCorr")
        << int(MainCommand::aCreateOffsetCorr) << OperEditorKind::Offset << true << false;
    QTest::newRow("aCreateEmpty") << int(MainCommand::aCreateEmpty) << OperEditorKind::Empty << false
                                  << false;
    QTest::newRow("aOperWareFFF") << int(MainCommand::aOperWareFFF) << OperEditorKind::WareFFF << false
                                  << false;
}

// Catches a command of the main window wired to the wrong opener or mode, and the operations' openers
// left out of the start-up check.
void tst_OperKinds::mainWindowCommandsOpenTheirEditors() {
    QFETCH(int, command);
    QFETCH(OperEditorKind, editor);
    QFETCH(bool, correct);
    QFETCH(bool, isRez);
    RegisterOperationOpeners();
    QVERIFY(Openers::get().isLinked(Subsystem::Operations));
    QVERIFY(!Openers::get().missing().contains(Openers::commandName(static_cast<MainCommand>(command))));
    Openers::get().command(static_cast<MainCommand>(command))(nullptr);
    QCOMPARE(TestOperEditor::script().made, QList<OperEditorKind>{editor});
    const TOperParamz& p = TestOperEditor::script().initialized.value(0);
    QCOMPARE(p.id_Oper, -1);
    QCOMPARE(p.Correct, correct);
    QCOMPARE(p.IsRez, isRez);
}

RAVEL_TEST_MAIN(tst_OperKinds)

} // namespace tst_operkinds

#include "tst_operkinds.moc"
