#include "common/OperKinds.h"
#include "core/TDM.h"
#include "core/mainwindow/TMainForm.h"
#include "core/model/OptionFlags.h"
#include "operations/TOperEditor.h"
#include "operations/finance/FinanceEditors.h"
#include "operations/model/OperTexts.h"
#include "operations/uFormApi_Oper.h"
#include "operations/ware/TOperWare.h"
#include "operations/ware/WareEditors.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DialogService.h"
#include "tests/operations/OperFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_programclose {

using namespace ravel;
using namespace ravel::test;

// Leaving the program with an operation editor open: the editor's own question comes first, then the
// program's; typed work is never dropped without the user's word.

TOperWare* openEditor() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<TOperWare*>(w); e && e->isVisible())
            return e;
    return nullptr;
}

const QString OldComment = QStringLiteral("Закупка сока");
const QString TypedComment = QStringLiteral("Закупка сока, партия 2");

class tst_ProgramClose : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        UserStore::setCurrentDirectory(m_store.path());
        RegisterWareEditors();
        RegisterFinanceEditors();
    }
    void init() {
        f.start();
        // The main window's reminder of days not opened is not what this test is about.
        Options().FOpenDay = false;
    }
    void cleanup() {
        QList<QPointer<QWidget>> open;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<IOper*>(w))
                open.append(w);
        qDeleteAll(open);
        f.stop();
    }

    void editorWithTypedWorkAsksBeforeTheProgram_data();
    void editorWithTypedWorkAsksBeforeTheProgram();
    void editorWithoutChangesIsNotAsked();
    void untouchedNewOperationClosesWithoutAQuestion_data();
    void untouchedNewOperationClosesWithoutAQuestion();
    void untouchedStoredOperationClosesWithoutAQuestion_data();
    void untouchedStoredOperationClosesWithoutAQuestion();
    void typedNewOperationAsks();

private:
    /// The purchase of juice opened in its editor, its comment retyped when typed is set.
    TOperWare* openPurchase(bool typed);
    QString storedComment() const {
        return f.server->scalar("SELECT OpComment FROM op_Oper2 WHERE id_Oper = 3").toString();
    }

    OperFixture f;
    QTemporaryDir m_store;
};

TOperWare* tst_ProgramClose::openPurchase(bool typed) {
    TOperParamz p;
    p.id_Oper = 3;
    ShowOperWare(nullptr, p);
    TOperWare* w = openEditor();
    if (w && typed)
        child<QPlainTextEdit>(w, "mmComment")->setPlainText(TypedComment);
    return w;
}

void tst_ProgramClose::editorWithTypedWorkAsksBeforeTheProgram_data() {
    QTest::addColumn<QList<MessageButton>>("answers");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<bool>("programEnds");
    QTest::addColumn<bool>("editorStays");
    QTest::addColumn<QString>("stored");
    const QString changes = QStringLiteral("Были изменены следующие данные:\r\nизменено Комментарии\r\n");
    QTest::newRow("Отмена keeps the program and the typed work")
        << QList<MessageButton>{MessageButton::Cancel} << QStringList{OperTexts::TxtAskSave} << false << true
        << OldComment;
    QTest::newRow("Нет drops the work, then the program asks")
        << QList<MessageButton>{MessageButton::No, MessageButton::Yes}
        << QStringList{OperTexts::TxtAskSave, TxtConfirmExit} << true << false << OldComment;
    QTest::newRow("Нет, then staying in the program")
        << QList<MessageButton>{MessageButton::No, MessageButton::No}
        << QStringList{OperTexts::TxtAskSave, TxtConfirmExit} << false << false << OldComment;
    // Да saves as OK does (the list of changes, the visa offer), before the program's question.
    QTest::newRow("Да saves, then the program asks")
        << QList<MessageButton>{MessageButton::Yes, MessageButton::Yes, MessageButton::No, MessageButton::Yes}
        << QStringList{OperTexts::TxtAskSave, changes, OperTexts::TxtAskVisa, TxtConfirmExit} << true << false
        << TypedComment;
    // The list of changes refused: nothing saved, the editor and the program stay.
    QTest::newRow("Да, then the changes refused")
        << QList<MessageButton>{MessageButton::Yes, MessageButton::No}
        << QStringList{OperTexts::TxtAskSave, changes} << false << true << OldComment;
}

void tst_ProgramClose::editorWithTypedWorkAsksBeforeTheProgram() {
    QFETCH(QList<MessageButton>, answers);
    QFETCH(QStringList, asked);
    QFETCH(bool, programEnds);
    QFETCH(bool, editorStays);
    QFETCH(QString, stored);
    TMainForm form;
    form.show();
    QPointer<TOperWare> editor = openPurchase(true);
    QVERIFY(editor);
    QSignalSpy ended(&form, &TMainForm::exitConfirmed);
    MessageScript boxes;
    for (MessageButton b : answers)
        boxes.answer(b);
    QCOMPARE(form.close(), programEnds);
    QCOMPARE(boxes.texts(), asked);
    QCOMPARE(boxes.pending(), 0);
    QCOMPARE(ended.size(), programEnds ? 1 : 0);
    QCOMPARE(form.isVisible(), !programEnds);
    QTRY_COMPARE(openEditor() != nullptr, editorStays);
    if (editorStays) {
        QCOMPARE(child<QPlainTextEdit>(editor.data(), "mmComment")->toPlainText(), TypedComment);
        QVERIFY(editor->holdsUnsavedWork());
    }
    QCOMPARE(storedComment(), stored);
}

// A window holding nothing unsaved is left to the program's question; No leaves it open as it was.
void tst_ProgramClose::editorWithoutChangesIsNotAsked() {
    TMainForm form;
    form.show();
    QPointer<TOperWare> editor = openPurchase(false);
    QVERIFY(editor);
    MessageScript boxes;
    boxes.answer(MessageButton::No);
    QVERIFY(!form.close());
    QCOMPARE(boxes.texts(), QStringList{TxtConfirmExit});
    QVERIFY(editor && editor->isVisible());
}

TOperEditor* shownEditor() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<TOperEditor*>(w); e && e->isVisible())
            return e;
    return nullptr;
}

void tst_ProgramClose::untouchedNewOperationClosesWithoutAQuestion_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("empty") << operkind::Empty;
    QTest::newRow("ware") << operkind::Ware;
    QTest::newRow("finance") << operkind::Finance;
    QTest::newRow("offset") << operkind::Offset;
    QTest::newRow("ware opening") << operkind::WareOpening;
    QTest::newRow("finance opening") << operkind::FinanceOpening;
}

// A new operation opened and left as it opened asked "Сохранить операцию?" on Отмена and at the program's
// exit (the rows made for it counted as typed work), and Escape did nothing.
void tst_ProgramClose::untouchedNewOperationClosesWithoutAQuestion() {
    QFETCH(int, kind);
    TMainForm form;
    form.show();
    MessageScript boxes;
    const auto open = [&form, kind]() -> QPointer<TOperEditor> {
        if (!ShowOperOfKind(&form, kind, TOperParamz()))
            return nullptr;
        return shownEditor();
    };
    QPointer<TOperEditor> editor = open();
    QVERIFY(editor);
    QVERIFY(!editor->holdsUnsavedWork());
    QTest::mouseClick(child<QPushButton>(editor.data(), "btnCancel"), Qt::LeftButton);
    QTRY_VERIFY(!editor || !editor->isVisible());

    editor = open();
    QVERIFY(editor);
    QTest::keyClick(editor.data(), Qt::Key_Escape);
    QTRY_VERIFY(!editor || !editor->isVisible());
    QCOMPARE(boxes.texts(), QStringList());

    // At the program's exit only the program asks.
    editor = open();
    QVERIFY(editor);
    boxes.answer(MessageButton::Yes);
    QVERIFY(form.close());
    QCOMPARE(boxes.texts(), QStringList{TxtConfirmExit});
    QCOMPARE(f.server->scalar("SELECT COUNT(*) FROM op_Oper2").toInt(), qint64(9));
}

void tst_ProgramClose::untouchedStoredOperationClosesWithoutAQuestion_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("ware") << operkind::Ware;
    QTest::newRow("finance") << operkind::Finance;
    QTest::newRow("ware opening") << operkind::WareOpening;
    QTest::newRow("finance opening") << operkind::FinanceOpening;
    QTest::newRow("offset") << operkind::Offset;
    QTest::newRow("empty") << operkind::Empty;
}

// A stored operation opened and left as it opened asked "Сохранить операцию?" on Отмена, on Escape and at
// the program's exit (what loading and the controls wrote into its rows counted as typed work; the demo's
// ware opening balance among them), and a generated one asked after its refused visa. Typed work is still
// asked about.
void tst_ProgramClose::untouchedStoredOperationClosesWithoutAQuestion() {
    QFETCH(int, kind);
    if (kind == operkind::Offset) {
        server::Database db;
        db.open(f.server->dbPath());
        server::DemoSeed::seedOffset(db);
    }
    if (kind == operkind::Empty)
        f.server->execute(
            "INSERT INTO op_Oper2 (id_business, OperVid, OperTypeIn, Correct, DateCreate, DateLocal, "
            "RealDataCreate, Koeff, id_UserCreator, OpComment) SELECT id_business, 0, 1, 0, "
            "DateCreate, DateLocal, RealDataCreate, 0, id_UserCreator, 'Пустая' FROM op_Oper2 "
            "WHERE id_Oper = 4");
    const qint64 id =
        f.server
            ->scalar("SELECT MIN(id_Oper) FROM op_Oper2 WHERE OperVid = ? AND CheckDate IS NULL "
                     "AND Deleted = 0",
                     {kind})
            .toInt();
    QVERIFY(id > 0);
    TMainForm form;
    form.show();
    MessageScript boxes;
    const auto open = [&form, kind, id]() -> QPointer<TOperEditor> {
        TOperParamz p;
        p.id_Oper = static_cast<int>(id);
        if (!ShowOperOfKind(&form, kind, p))
            return nullptr;
        return shownEditor();
    };
    QPointer<TOperEditor> editor = open();
    QVERIFY(editor);
    QVERIFY(!editor->holdsUnsavedWork());
    QTest::mouseClick(child<QPushButton>(editor.data(), "btnCancel"), Qt::LeftButton);
    QTRY_VERIFY(!editor || !editor->isVisible());

    editor = open();
    QVERIFY(editor);
    QTest::keyClick(editor.data(), Qt::Key_Escape);
    QTRY_VERIFY(!editor || !editor->isVisible());
    QCOMPARE(boxes.texts(), QStringList());

    // Typed work is asked about.
    editor = open();
    QVERIFY(editor);
    auto* comment = editor->findChild<QPlainTextEdit*>();
    QVERIFY(comment);
    comment->setPlainText(comment->toPlainText() + QStringLiteral(" (исправлено)"));
    QVERIFY(editor->holdsUnsavedWork());
    boxes.answer(MessageButton::No).answer(MessageButton::Yes);
    QVERIFY(form.close());
    QCOMPARE(boxes.texts(), (QStringList{OperTexts::TxtAskSave, TxtConfirmExit}));
}

// What was typed into a new operation is still asked about, by Escape as by Отмена.
void tst_ProgramClose::typedNewOperationAsks() {
    TOperParamz p;
    MessageScript boxes;
    boxes.answer(MessageButton::Cancel);
    ShowOperWare(nullptr, p);
    QPointer<TOperEditor> editor = shownEditor();
    QVERIFY(editor);
    child<QPlainTextEdit>(editor.data(), "mmComment")->setPlainText(TypedComment);
    QVERIFY(editor->holdsUnsavedWork());
    QTest::keyClick(editor.data(), Qt::Key_Escape);
    QCOMPARE(boxes.texts(), QStringList{OperTexts::TxtAskSave});
    QVERIFY(editor && editor->isVisible());
}

RAVEL_TEST_MAIN(tst_ProgramClose)

} // namespace tst_programclose

#include "tst_programclose.moc"
