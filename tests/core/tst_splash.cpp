/*
 * Covers the splash window, its timed release, the ShowSplash value it leaves in the registry, and
 * the about box, which is the same TSplashForm in another mode. ShowSplash() creates the current
 * splash, CurrentSplash() returns it, and CloseSplash() frees it at once for 0 or after the given
 * interval. That splash is shared by the whole process, so cleanup() closes it after each test,
 * while init() supplies an empty store.
 */
#include "core/mainwindow/TSplashForm.h"
#include "core/model/RegKeyPath.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DialogService.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace tst_splash {

using ravel::RegistryKey;
using ravel::test::child;

class TestSplash : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    // Reports presence apart from the value, so a missing entry is not mistaken for a stored
    // false. The value is read only once the key is open and the entry is known to exist.
    static bool storedShowSplash(bool* exists) {
        RegistryKey key;
        *exists = key.openKey(RegKeyPath(), false) && key.valueExists("ShowSplash");
        return *exists && key.readBool("ShowSplash");
    }

private Q_SLOTS:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        ravel::UserStore::setCurrentDirectory(m_dir->path());
        SetRegKeySuff({});
    }
    // Runs before the next init() changes the store, so the value written when a splash is freed
    // stays in this test's directory.
    void cleanup() { CloseSplash(0); }

    void splashWindow() {
        // Ten seconds keeps the timer from firing while the checks run.
        ShowSplash(10000);
        // QPointer turns null when the form is destroyed, which lets a test see the release
        // without touching a dead object.
        QPointer<TSplashForm> form = CurrentSplash();
        QVERIFY(form);
        QVERIFY(form->isVisible());
        QCOMPARE(form->windowTitle(), QString("Ravel Управленческий учет"));
        QVERIFY(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!form->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(child<QWidget>(form, "pnlSplash")->isVisible());
        QVERIFY(!child<QWidget>(form, "pnlAbout")->isVisible());
        QVERIFY(!child<QCheckBox>(form, "cbDontShow")->isVisible());
        QCOMPARE(child<QCheckBox>(form, "cbDontShow")->text(), QString("Не показывать заставку"));
        QVERIFY(!child<QLabel>(form, "lbVersion")->isVisible());
        QVERIFY(form->findChild<QLabel*>("lbProduct"));
        QVERIFY(form->timer()->isActive());
        QCOMPARE(form->timer()->interval(), 10000);
        // The second call keeps both the form and its 10000 ms; 500 is ignored.
        ShowSplash(500); // one splash at a time
        QCOMPARE(CurrentSplash(), form.data());
        QCOMPARE(form->timer()->interval(), 10000);
    }

    // Freeing the splash records "ShowSplash" as true, whatever the flag was.
    void closeAtOnceWritesShowSplash() {
        {
            // Storing false first means that a true found later was written by the splash.
            RegistryKey key(RegKeyPath(), true);
            key.writeBool("ShowSplash", false);
        }
        ShowSplash(10000);
        CloseSplash(0);
        // No event loop has run since the call, so an interval of 0 must free the form before
        // returning.
        QVERIFY(!CurrentSplash());
        bool exists = false;
        QVERIFY(storedShowSplash(&exists));
    }

    void releasesItselfAfterTheGivenTime_data() {
        QTest::addColumn<bool>("viaCloseSplash");
        QTest::newRow("own timer") << false;
        QTest::newRow("CloseSplash with an interval") << true;
    }
    void releasesItselfAfterTheGivenTime() {
        QFETCH(bool, viaCloseSplash);
        ShowSplash(viaCloseSplash ? 10000 : 50);
        QPointer<TSplashForm> form = CurrentSplash();
        if (viaCloseSplash) {
            // Shortens the wait on the form's own timer from 10000 to 50 ms.
            CloseSplash(50);
            QCOMPARE(form->timer()->interval(), 50);
            QVERIFY(form); // not freed inside the call
        }
        // Keeps the event loop turning so the timer can fire, and goes on as soon as the form is
        // gone; 5000 ms is just the upper limit.
        QTRY_VERIFY_WITH_TIMEOUT(!form, 5000);
        QVERIFY(!CurrentSplash());
        ShowSplash(10000); // a later attempt shows a new one
        QVERIFY(CurrentSplash());
    }

    void closeWithoutSplashDoesNothing() {
        CloseSplash(0);
        CloseSplash(1000);
        QVERIFY(!CurrentSplash());
    }

    // The about box waits for OK, is not the splash, and writes nothing.
    void aboutBox() {
        ravel::ModalScript script;
        script.add([](QDialog& d) {
            auto& about = static_cast<TSplashForm&>(d);
            QVERIFY(about.aboutMode());
            QVERIFY(child<QWidget>(about, "pnlAbout")->isVisible());
            QVERIFY(!child<QWidget>(about, "pnlSplash")->isVisible());
            // With the timer stopped, the box stays open until the user closes it.
            QVERIFY(!about.timer()->isActive());
            QVERIFY(!CurrentSplash());
            QCOMPARE(about.findChild<QLabel*>("lbProduct")->text(), QString("Ravel Управленческий учет"));
            // Would catch an about box that names no version.
            QVERIFY(child<QLabel>(about, "lbVersion")->isVisible());
            QCOMPARE(child<QLabel>(about, "lbVersion")->text(), QString("Версия от 2013-10-11"));
            QVERIFY(!about.findChild<QLabel*>("imgProduct")->pixmap().isNull());
            QCOMPARE(child<QPushButton>(about, "btnOK")->text(), QString("OK"));
            QTest::mouseClick(child<QPushButton>(about, "btnOK"), Qt::LeftButton);
        });
        QWidget owner;
        ShowAbout(&owner);
        // The checks live in the lambda, so an about box that never opened would skip them
        // silently; nothing pending proves that they ran.
        QCOMPARE(script.pending(), 0);
        // Starts as true so that the final check depends on the helper having set it to false.
        bool exists = true;
        storedShowSplash(&exists);
        QVERIFY(!exists);
    }
};

RAVEL_TEST_MAIN(TestSplash)

} // namespace tst_splash

#include "tst_splash.moc"
