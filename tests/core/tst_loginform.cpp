#include "core/TLogInForm.h"
#include "platform/ui/DialogService.h"
#include "tests/support/Widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using ravel::ModalScript;
using ravel::test::child;

namespace {

void typeText(QWidget* widget, const QString& text) {
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

class TestLogInForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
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
        const QSize size = form.size();
        form.resize(size * 2);
        QCOMPARE(form.size(), size); // no resizing
    }

    // The caption is the title at the moment the dialog shows ("Capt" may change it after creation).
    void captionIsTheCurrentTitle() {
        TLogInForm form;
        ravel::setApplicationTitle("Учет филиала");
        ModalScript script;
        script.add([](QDialog& d) {
            QCOMPARE(d.windowTitle(), QString("Учет филиала"));
            d.reject();
        });
        QCOMPARE(ravel::runModal(form), int(QDialog::Rejected));
    }

    // Each showing: the name proposed when empty, the password always emptied and focused.
    void eachShowing_data() {
        QTest::addColumn<QString>("lastUser");
        QTest::addColumn<QString>("shownName");
        QTest::newRow("no last user: the logged-on user") << ""
                                                          << "winuser";
        QTest::newRow("last user kept") << "Петров"
                                        << "Петров";
    }
    void eachShowing() {
        QFETCH(QString, lastUser);
        QFETCH(QString, shownName);
        TLogInForm form;
        form.setUserName(lastUser);
        child<QLineEdit>(form, "edPassword")->setText("old secret");
        ModalScript script;
        script.add([&](QDialog&) {
            QCOMPARE(child<QLineEdit>(form, "edName")->text(), shownName);
            QVERIFY(child<QLineEdit>(form, "edPassword")->text().isEmpty());
            QCOMPARE(form.focusWidget(), child<QLineEdit>(form, "edPassword"));
            typeText(child<QLineEdit>(form, "edPassword"), "пароль1");
            QTest::mouseClick(child<QPushButton>(form, "btnOK"), Qt::LeftButton);
        });
        QCOMPARE(ravel::runModal(form), int(QDialog::Accepted));
        QCOMPARE(form.userName(), shownName);
        QCOMPARE(form.password(), QString("пароль1"));
    }

    void loggedOnUserNameIsCut() {
        qputenv("USER", QByteArray(300, 'u'));
        QCOMPARE(TLogInForm::loggedOnUserName().size(), 256);
    }

    // ">>" asks for the settings and leaves the dialog open.
    void settingsButtonKeepsDialogOpen() {
        TLogInForm form;
        QSignalSpy spy(&form, &TLogInForm::settingsRequested);
        ModalScript script;
        script.add([&](QDialog& d) {
            QTest::mouseClick(child<QPushButton>(form, "btnSettings"), Qt::LeftButton);
            QCOMPARE(spy.count(), 1);
            QVERIFY(d.isVisible());
            QTest::mouseClick(child<QPushButton>(form, "btnCancel"), Qt::LeftButton);
        });
        QCOMPARE(ravel::runModal(form), int(QDialog::Rejected));
    }
};

QTEST_MAIN(TestLogInForm)
#include "tst_loginform.moc"
