/*
 * Checks the login dialog on its own, without a server: its texts and fixed size, its caption, the
 * name it proposes, the place of the focus and the settings button. Checks that depend on the
 * dialog being shown run inside a ModalScript handler, which runModal calls while the dialog is
 * open and which has to close it again. The proposed name comes from the environment, so init and
 * eachShowing set the variables before they build the form.
 */
#include "core/mainwindow/TLogInForm.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ScreenFit.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

namespace tst_loginform {

using ravel::ModalScript;
using ravel::test::child;

// Sends one key click per character, carrying the character as text. Key_unknown is enough because
// the field takes the text of the event, and so Cyrillic letters can be typed too. Unlike setText
// this goes through the widget's own key handling.
void typeText(QWidget* widget, const QString& text) {
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

class TestLogInForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Title and environment belong to the whole process and are changed by several tests, so both
    // are put back before each of them.
    void init() {
        ravel::setApplicationTitle("Ravel Управленческий учет");
        qputenv("USER", "winuser");
    }

    void layoutAndTexts() {
        TLogInForm form;
        QVERIFY(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(child<QLineEdit>(form, "edName")->objectName(), QString("edName"));
        QCOMPARE(child<QLineEdit>(form, "edPassword")->objectName(), QString("edPassword"));
        QCOMPARE(child<QLineEdit>(form, "edPassword")->echoMode(), QLineEdit::Password);
        QCOMPARE(child<QPushButton>(form, "btnOK")->text(), QString("OK"));
        QVERIFY(child<QPushButton>(form, "btnOK")->isDefault());
        QCOMPARE(child<QPushButton>(form, "btnCancel")->text(), QString("Отмена"));
        QCOMPARE(child<QPushButton>(form, "btnSettings")->text(), QString(">>"));
        QStringList labels;
        for (QLabel* label : form.findChildren<QLabel*>())
            labels << label->text();
        QVERIFY(labels.contains("Имя"));
        QVERIFY(labels.contains("Пароль"));
        form.show();
        // Taken after show, when the layout has settled. Asking for twice the size must then leave
        // the dialog as it was.
        const QSize size = form.size();
        form.resize(size * 2);
        QCOMPARE(form.size(), size); // no resizing
    }

    // The caption is the title at the moment the dialog shows ("Capt" may change it after creation).
    void captionIsTheCurrentTitle() {
        TLogInForm form;
        // Set after the form has been built, so a caption taken over in the constructor alone
        // would fail the check below.
        ravel::setApplicationTitle("Учет филиала");
        ModalScript script;
        script.add([](QDialog& d) {
            QCOMPARE(d.windowTitle(), QString("Учет филиала"));
            d.reject();
        });
        QCOMPARE(ravel::runModal(form), int(QDialog::Rejected));
    }

    // As narrow as its two fields, the dialog had its caption cut ("Ravel Управ… еский учет").
    void wideEnoughForItsCaption() {
        const QString title = QStringLiteral("Ravel Управленческий учет филиала на Садовой улице");
        ravel::setApplicationTitle(title);
        TLogInForm form;
        form.show();
        // The needed width is measured from the title itself, so the check does not depend on the
        // font of the machine.
        QVERIFY2(
            form.width() >= ravel::ScreenFit::titleRoom(title),
            qPrintable(QStringLiteral("%1 < %2").arg(form.width()).arg(ravel::ScreenFit::titleRoom(title))));
    }

    // Each showing: the name proposed when empty, the password always emptied; the focus in the password
    // when a name stands, else in the name (the password field was focused under an empty name).
    void eachShowing_data() {
        QTest::addColumn<QString>("lastUser");
        QTest::addColumn<QByteArray>("userVariable");
        QTest::addColumn<QByteArray>("home");
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<QString>("focused");
        QTest::newRow("no last user: the logged-on user")
            << "" << QByteArray("winuser") << QByteArray("/home/x") << "winuser"
            << "edPassword";
        QTest::newRow("last user kept")
            << "Петров" << QByteArray("winuser") << QByteArray("/home/x") << "Петров"
            << "edPassword";
        QTest::newRow("no user variable: the home folder's name")
            << "" << QByteArray() << QByteArray("/home/ivanov") << "ivanov"
            << "edPassword";
        QTest::newRow("no name at all: the name is asked first")
            << "" << QByteArray() << QByteArray("/") << ""
            << "edName";
    }
    void eachShowing() {
        QFETCH(QString, lastUser);
        QFETCH(QByteArray, userVariable);
        QFETCH(QByteArray, home);
        QFETCH(QString, shownName);
        QFETCH(QString, focused);
        const QByteArray oldHome = qgetenv("HOME");
        // Puts HOME back at the end of the row, also when a failed check returns early.
        auto restore = qScopeGuard([&] { qputenv("HOME", oldHome); });
        qputenv("HOME", home);
        // Clears the names the test machine brings along, which would otherwise hide the fallback
        // to the home folder. An empty userVariable leaves USER unset rather than empty.
        for (const char* name : {"USER", "LOGNAME", "USERNAME"})
            qunsetenv(name);
        if (!userVariable.isEmpty())
            qputenv("USER", userVariable);
        TLogInForm form;
        form.setUserName(lastUser);
        // Plays the part of a password left from an earlier showing; it has to be gone once the
        // dialog is open.
        child<QLineEdit>(form, "edPassword")->setText("old secret");
        ModalScript script;
        script.add([&](QDialog&) {
            QCOMPARE(child<QLineEdit>(form, "edName")->text(), shownName);
            QVERIFY(child<QLineEdit>(form, "edPassword")->text().isEmpty());
            // The row holds the object name of the field that should have the focus, so the same
            // line serves both cases.
            QCOMPARE(form.focusWidget(), child<QLineEdit>(form, focused.toLatin1().constData()));
            // Needed for the last row alone: with HOME "/" and no variable there is no name to
            // propose, so one is typed, and userName must return that one afterwards.
            if (shownName.isEmpty())
                typeText(child<QLineEdit>(form, "edName"), "Сидоров");
            typeText(child<QLineEdit>(form, "edPassword"), "пароль1");
            QTest::mouseClick(child<QPushButton>(form, "btnOK"), Qt::LeftButton);
        });
        QCOMPARE(ravel::runModal(form), int(QDialog::Accepted));
        QCOMPARE(form.userName(), shownName.isEmpty() ? QString("Сидоров") : shownName);
        QCOMPARE(form.password(), QString("пароль1"));
    }

    void loggedOnUserNameIsCut() {
        // 300 letters go in and 256 must come out.
        qputenv("USER", QByteArray(300, 'u'));
        QCOMPARE(TLogInForm::loggedOnUserName().size(), 256);
    }

    // ">>" asks for the settings and leaves the dialog open.
    void settingsButtonKeepsDialogOpen() {
        TLogInForm form;
        QSignalSpy spy(&form, &TLogInForm::settingsRequested);
        ModalScript script;
        // The signal is counted while the dialog is still running. After the settings button the
        // dialog must be visible, and it takes the cancel button to end it.
        script.add([&](QDialog& d) {
            QTest::mouseClick(child<QPushButton>(form, "btnSettings"), Qt::LeftButton);
            QCOMPARE(spy.count(), 1);
            QVERIFY(d.isVisible());
            QTest::mouseClick(child<QPushButton>(form, "btnCancel"), Qt::LeftButton);
        });
        QCOMPARE(ravel::runModal(form), int(QDialog::Rejected));
    }
};

RAVEL_TEST_MAIN(TestLogInForm)

} // namespace tst_loginform

#include "tst_loginform.moc"
