#include "platform/ui/EscapeCloses.h"
#include "tests/support/TestMain.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

namespace tst_escapecloses {

using namespace ravel;

// A window with a line edit, a table whose cells are edited in place, and «Закрыть» at its foot, given
// Escape through the one helper; the button counts its clicks instead of closing the window.
struct EscWindow {
    QWidget window;
    QLineEdit* edit = new QLineEdit(&window);
    QTableWidget* table = new QTableWidget(2, 2, &window);
    QPushButton* close = new QPushButton(QStringLiteral("Закрыть"), &window);
    int clicks = 0;

    EscWindow() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(table);
        layout->addWidget(close);
        QObject::connect(close, &QPushButton::clicked, &window, [this] { ++clicks; });
        escapeClicks(&window, close);
        window.show();
        QApplication::setActiveWindow(&window);
    }
};

enum class Pressed { OnWindow, InLineEdit, InTable, InOpenCell, WithShift, ButtonDisabled, ButtonHidden };

class tst_EscapeCloses : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void escapeDoesWhatTheButtonDoes_data() {
        QTest::addColumn<int>("pressed");
        QTest::addColumn<int>("clicks");
        QTest::newRow("on the window") << int(Pressed::OnWindow) << 1;
        QTest::newRow("in a line edit") << int(Pressed::InLineEdit) << 1;
        QTest::newRow("in a table") << int(Pressed::InTable) << 1;
        QTest::newRow("in a cell being edited: the edit is cancelled") << int(Pressed::InOpenCell) << 0;
        QTest::newRow("with Shift") << int(Pressed::WithShift) << 0;
        QTest::newRow("the button disabled") << int(Pressed::ButtonDisabled) << 0;
        QTest::newRow("the button hidden") << int(Pressed::ButtonHidden) << 0;
    }

    // Catches Escape lost on its way up from a child (the card's grid kept it), Escape taken from a cell
    // editor that cancels its own edit, and a button a user cannot press pressed by Escape.
    void escapeDoesWhatTheButtonDoes() {
        QFETCH(int, pressed);
        QFETCH(int, clicks);
        EscWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QWidget* target = &w.window;
        Qt::KeyboardModifiers mods = Qt::NoModifier;
        switch (static_cast<Pressed>(pressed)) {
        case Pressed::OnWindow:
            break;
        case Pressed::InLineEdit:
            target = w.edit;
            break;
        case Pressed::InTable:
            target = w.table->viewport();
            break;
        case Pressed::InOpenCell: {
            w.table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("7")));
            w.table->setCurrentCell(0, 0);
            w.table->editItem(w.table->item(0, 0));
            target = QApplication::focusWidget();
            QVERIFY(qobject_cast<QLineEdit*>(target));
            QVERIFY(target != w.edit);
            break;
        }
        case Pressed::WithShift:
            mods = Qt::ShiftModifier;
            break;
        case Pressed::ButtonDisabled:
            w.close->setEnabled(false);
            break;
        case Pressed::ButtonHidden:
            w.close->hide();
            break;
        }
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape, mods);
        QCOMPARE(w.clicks, clicks);
        if (static_cast<Pressed>(pressed) == Pressed::InOpenCell) {
            const QPointer<QWidget> editor = target;
            QTRY_VERIFY(editor.isNull() || !editor->isVisible());
            QTest::keyClick(w.table->viewport(), Qt::Key_Escape); // the next Escape reaches the window
            QCOMPARE(w.clicks, 1);
        }
    }

    // Catches a dialog whose «Закрыть» gives a result of its own answering Escape as a plain reject: the
    // result is the button's.
    void dialogTakesTheButtonsResult() {
        QDialog d;
        auto* close = new QPushButton(QStringLiteral("Закрыть"), &d);
        QObject::connect(close, &QPushButton::clicked, &d, [&d] { d.done(7); });
        escapeClicks(&d, close);
        d.show();
        QApplication::setActiveWindow(&d);
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QTest::keyClick(&d, Qt::Key_Escape);
        QCOMPARE(d.result(), 7);
        QVERIFY(!d.isVisible());
    }

    // Catches «Выход» of a tool bar left deaf to Escape: the action is triggered, a disabled one is not.
    void toolBarsExitIsTriggered() {
        QPointer<QWidget> w = new QWidget;
        w->setAttribute(Qt::WA_DeleteOnClose);
        auto* bar = new QToolBar(w);
        QAction* exit = bar->addAction(QStringLiteral("Выход"), w.data(), &QWidget::close);
        auto* combo = new QComboBox(w);
        combo->addItems({QStringLiteral("а"), QStringLiteral("б")});
        auto* layout = new QVBoxLayout(w);
        layout->addWidget(bar);
        layout->addWidget(combo);
        escapeTriggers(w, exit);
        w->show();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        exit->setEnabled(false);
        QTest::keyClick(combo, Qt::Key_Escape);
        QVERIFY(!w.isNull() && w->isVisible());
        exit->setEnabled(true);
        QTest::keyClick(combo, Qt::Key_Escape);
        QTRY_VERIFY(w.isNull());
    }
};

RAVEL_TEST_MAIN(tst_EscapeCloses)

} // namespace tst_escapecloses

#include "tst_escapecloses.moc"
