/*
 * Drives the settings code through an ini file and a user registry store, both placed in a
 * temporary directory that init() replaces before each test. The first tests use AppSettings and
 * the global Options() directly, reading and writing both stores. The dialog tests queue a lambda
 * in a ModalScript and then call ShowSettings(), which blocks while the lambda plays the user;
 * afterwards they check the settings object, the flags, the ini bytes and the registry. Options()
 * and the registry key suffix outlive a test, so init() has to reset them too.
 */
#include "core/mainwindow/TSettings.h"
#include "core/model/OptionFlags.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/AppSettings.h"
#include "platform/net/ServerTrust.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/editors/DigitsOnly.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace tst_settings {

using ravel::ModalScript;
using ravel::RegistryKey;
using ravel::test::child;

// Compared as a whole list with the boxes found in pnlFlags, so the order matters as well as the
// text. The 15 captions match the 15 registry values counted after OK in
// fullDialogThroughItsWidgets().
const QStringList DialogCaptions = {
    "Показывать заставку при загрузке",
    "По возможности автоматически заполнять поля склад, счет, контрагент",
    "Скрыть счета",
    "Скрыть склады",
    "Скрыть производства",
    "Скрыть контрагентов",
    "Скрыть товары",
    "Скрыть категорию \"Все товары\"",
    "НДС включен в цену",
    "Напоминать о неоткрытом дне",
    "Генерировать операции по условиям",
    "Оптимизированное обновление архива",
    "Пункт \"Курсы валют\" в архиве",
    "При генерации не уходить с операции",
    "При копировании не уходить с операции",
};

// Opens without the Text flag, so CR LF pairs reach the comparison unchanged. A file that cannot
// be opened yields an empty array, not an error.
QByteArray contents(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Replaces any earlier content and writes the bytes as given, leaving the choice of line ending to
// the caller. The QFile destructor flushes and closes the file, so the code under test can read it
// as soon as this returns.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

class TestSettings : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Usable once init() has run, because m_dir is null before that. The path names no existing
    // file until a test writes one or the settings are saved.
    QString iniPath() const { return m_dir->filePath("ravel.ini"); }

private Q_SLOTS:
    // Runs before each test and each data row. Assigning m_dir deletes the previous directory, and
    // the store and ini path must then be pointed at the new one. Clearing the suffix undoes what
    // captAndSuffApplyToTheProcess() leaves behind.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        ravel::UserStore::setCurrentDirectory(m_dir->filePath("store"));
        AppSettings::setIniFilePath(iniPath());
        SetRegKeySuff({});
        Options() = OptionFlags{};
    }
    // Drops a failure handler installed during a test so that it does not stay in place for the
    // next one.
    void cleanup() { ravel::setScriptFailureHandler({}); }

    // Both lists are positional and must keep the order used in iniDefaults(). Boolean fields
    // travel as 0 or 1 in the numbers list.
    void iniDefaults_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QStringList>("texts");  // Capt Suff HostName Port DBName SVCName SAName SAP
        QTest::addColumn<QList<int>>("numbers"); // PIN ShowComm FFF201 DefB DefB_APN
        // Shows the defaults for absent keys: SAName becomes "SA", FFF201 is on, DefB and DefB_APN
        // are -1, the rest are empty or 0.
        QTest::newRow("host and port only")
            << QByteArray("[AppServer]\r\nHostName=srv\r\nPort=2110\r\n")
            << QStringList{"", "", "srv", "2110", "", "", "SA", ""} << QList<int>{0, 0, 1, -1, -1};
        // ShowComm=5 is expected back as 1, since a non-zero number counts as true. This row ends
        // its lines with LF and the first with CR LF, so both endings must be accepted.
        QTest::newRow("every key")
            << QByteArray("[AppServer]\nCapt=Филиал\nSuff=2\nHostName=h\nPort=1\nDBName=db\nSVCName=svc\n"
                          "SANkgg=zcbvd\nTUM=pnwnku\nMGW=1\nIpioLdug=9\nVPU068=6\nAfoP=64\nKzpY_AWF=2\n")
            << QStringList{"Филиал", "2", "h", "1", "db", "svc", "admin", "secret"}
            << QList<int>{1, 1, 0, 12, 3};
        // FFF201=no gives 1, not 0: the text does not parse as a number, so the default applies.
        // DefB=abc and the empty DefB_APN fall back to -1 in the same way.
        QTest::newRow("numbers that are not numbers count as missing")
            << QByteArray("[AppServer]\nPIN=yes\nFFF201=no\nDefB=abc\nDefB_APN=\n")
            << QStringList{"", "", DefaultHostName, "211", "", "", "SA", ""} << QList<int>{0, 0, 1, -1, -1};
        // read() must still return true here, so its result does not depend on finding the
        // [AppServer] section. Host and port take their defaults, just as when the section lacks
        // them.
        QTest::newRow("keys in another section are not read")
            << QByteArray("[Other]\nHostName=x\nPort=9\n")
            << QStringList{"", "", DefaultHostName, "211", "", "", "SA", ""} << QList<int>{0, 0, 1, -1, -1};
    }
    void iniDefaults() {
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, numbers);
        writeFile(iniPath(), ini);
        AppSettings s;
        QVERIFY(s.read());
        QCOMPARE((QStringList{s.Capt, s.Suff, s.HostName, s.Port, s.DBName, s.SVCName, s.SAName, s.SAP}),
                 texts);
        QCOMPARE((QList<int>{s.PIN, s.ShowComm, s.FFF201, s.DefB, s.DefB_APN}), numbers);
    }

    // Without a file, host and port come back empty, unlike a file that lacks those keys, which
    // gives DefaultHostName and 211. The stale host shows that read() overwrites old values even
    // when it returns false. The other fields still get their usual defaults.
    void missingIniLeavesServerEmpty() {
        AppSettings s;
        s.HostName = "stale";
        QVERIFY(!s.read());
        QVERIFY(s.HostName.isEmpty());
        QVERIFY(s.Port.isEmpty());
        QCOMPARE(s.SAName, QString("SA"));
        QCOMPARE(s.FFF201, true);
        QCOMPARE(s.DefB, -1);
    }

    void captAndSuffApplyToTheProcess() {
        writeFile(iniPath(), "[AppServer]\nCapt=Учет филиала\nSuff=2\n");
        ravel::setApplicationTitle("Ravel Управленческий учет");
        AppSettings s;
        s.read();
        // The title and the key path are checked after this call, which carries Capt and Suff from
        // the object to the process. Suffix 2 turns the path ending in Krvx into one ending in
        // Krvx2.
        s.applyToProcess();
        QCOMPARE(ravel::applicationTitle(), QString("Учет филиала"));
        QCOMPARE(RegKeyPath(), QString("\\SOFTWARE\\QD\\Krvx2"));
        Options().FStayHere = true;
        Options().write();
        RegistryKey key("\\SOFTWARE\\QD\\Krvx2", false);
        QVERIFY(key.readBool("FStayHere"));
        // The flags must land under the suffixed key alone; a write to the plain key would mix the
        // settings of two installations.
        QVERIFY(!key.keyExists("\\SOFTWARE\\QD\\Krvx"));
    }

    void portNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("port");
        QTest::newRow("211") << "211" << true << 211;
        QTest::newRow("blanks") << " 8080 " << true << 8080;
        QTest::newRow("word") << "port" << false << 0;
        // 70000 does not fit the 16 bits of a port, whose largest value is 65535, so it must be
        // refused rather than wrapped to 4464.
        QTest::newRow("too big") << "70000" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
    }
    void portNumber() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, port);
        AppSettings s;
        s.Port = text;
        // Starting from 0 lets the failing rows pass whether portNumber() stores 0 or leaves the
        // output untouched.
        quint16 value = 0;
        QCOMPARE(s.portNumber(&value), ok);
        QCOMPARE(int(value), port);
    }

    // First run: no registry key at all.
    void flagsOfAFirstRun() {
        // HideFin starts on so that read() has to switch it off; a read that skipped missing
        // values would leave it set.
        Options().HideFin = true;
        Options().read();
        const OptionFlags& f = Options();
        QVERIFY(f.ShowSplash && f.FVatIn && f.FOpenDay);
        QVERIFY(!f.ReadOneObj && !f.HideFin && !f.HideWH && !f.HideMnf && !f.HideCA && !f.HideWare &&
                !f.HideAllWares && !f.FAP && !f.FArcOptim && !f.CrnInArc && !f.FStayHere &&
                !f.FStayHere_Copy);
    }

    // "AReadOneObj" is written but never read: the option is off after every restart.
    void readOneObjNeverSurvivesARestart() {
        Options().ReadOneObj = true;
        // Both flags are set to the opposite of their first-run values, so finding them unchanged
        // after the restart proves they came from the registry and not from defaults.
        Options().FStayHere_Copy = true;
        Options().FVatIn = false;
        Options().write();
        {
            // The stored 1 shows that write() does its part and that the option is lost on
            // reading.
            RegistryKey key(RegKeyPath(), false);
            QCOMPARE(key.readInteger("AReadOneObj"), qint64(1));
            QCOMPARE(key.readInteger("FVatIn"), qint64(0));
        }
        // Stands in for a restart: the flags in memory are wiped, so what read() returns can only
        // come from the store or the defaults.
        Options() = OptionFlags{};
        Options().read();
        QVERIFY(!Options().ReadOneObj);
        QVERIFY(Options().FStayHere_Copy);
        QVERIFY(!Options().FVatIn);
    }

    void anyNonZeroNumberIsTrue() {
        {
            // The store is empty at this point, so the key has to be created here, hence true.
            // ShowSplash is written as 0 because its default is on, while 7 checks that HideCA is
            // not compared with 1.
            RegistryKey key(RegKeyPath(), true);
            key.writeInteger("HideCA", 7);
            key.writeInteger("ShowSplash", 0);
        }
        Options().read();
        QVERIFY(Options().HideCA);
        QVERIFY(!Options().ShowSplash);
    }

    // A flag stored as text is a value of an unexpected type: the reader raises.
    void flagOfAnotherTypeRaises() {
        {
            RegistryKey key(RegKeyPath(), true);
            key.writeString("HideWH", "1");
        }
        // The text "1" would convert cleanly to a number, yet it must raise instead of being
        // converted.
        QVERIFY_THROWS_EXCEPTION(ravel::RegistryError, Options().read());
    }

    // A fresh store gives an empty ID without raising. QCOMPARE treats null and empty strings as
    // equal, so the first check does not tell them apart.
    void userIdRoundTrip() {
        QCOMPARE(ReadUserID(), QString());
        WriteUserID("Петров");
        QCOMPARE(ReadUserID(), QString("Петров"));
    }

    // Passing false to ShowSettings() opens the full dialog with the flag panel. HideWare starts
    // on and ReadOneObj off, so the key presses test a box in each direction.
    void fullDialogThroughItsWidgets() {
        AppSettings settings;
        settings.HostName = "";
        settings.Port = "";
        Options().HideWare = true;
        // Must be filled before ShowSettings(), because that call does not return until the dialog
        // has closed.
        ModalScript script;
        script.add([](QDialog& d) {
            // The cast is unchecked and relies on ShowSettings() opening a TSettings.
            auto& dlg = static_cast<TSettings&>(d);
            QCOMPARE(dlg.windowTitle(), QString("Настройки"));
            QVERIFY(child<QWidget>(dlg, "pnlFlags")->isVisible());
            // The settings hold an empty host and port, and the dialog puts localhost and 211 in
            // the fields in their place.
            QCOMPARE(child<QLineEdit>(dlg, "edServer")->text(), QString("localhost"));
            QCOMPARE(child<QLineEdit>(dlg, "edPort")->text(), QString("211"));
            QStringList captions;
            for (QCheckBox* box : child<QWidget>(dlg, "pnlFlags")->findChildren<QCheckBox*>())
                captions << box->text();
            QCOMPARE(captions, DialogCaptions);
            QVERIFY(child<QCheckBox>(dlg, "cbShowSplash")->isChecked());
            QVERIFY(child<QCheckBox>(dlg, "cbHideWare")->isChecked());
            QVERIFY(!child<QCheckBox>(dlg, "cbHideFin")->isChecked());
            QTest::keyClick(child<QCheckBox>(dlg, "cbAReadOneObj"), Qt::Key_Space);
            QTest::keyClick(child<QCheckBox>(dlg, "cbHideWare"), Qt::Key_Space); // off
            QTest::keyClick(child<QCheckBox>(dlg, "cbFStayHere_Copy"), Qt::Key_Space);
            // Selecting the text first makes the typed name replace localhost instead of being
            // added to it.
            child<QLineEdit>(dlg, "edServer")->selectAll();
            QTest::keyClicks(child<QLineEdit>(dlg, "edServer"), "office-srv");
            child<QLineEdit>(dlg, "edPort")->clear();
            child<QLineEdit>(dlg, "edPort")->setFocus();
            // The field drops the point and the comma as they are typed, so the keys 2 . 1 , 1 0
            // leave 2110.
            QTest::keyClicks(child<QLineEdit>(dlg, "edPort"), "2.1,10");
            QCOMPARE(child<QLineEdit>(dlg, "edPort")->text(), QString("2110"));
            // Refused aloud, naming the field.
            QCOMPARE(ravel::DigitsOnly::note(child<QLineEdit>(dlg, "edPort"))->text(),
                     QString("В поле «Порт» допускаются только цифры"));
            auto* ok = dlg.findChild<QPushButton*>("btnOK");
            QVERIFY(ok->isDefault());
            QCOMPARE(dlg.findChild<QPushButton*>("btnCancel")->text(), QString("Отмена"));
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        QVERIFY(ShowSettings(false, settings));
        QCOMPARE(settings.HostName, QString("office-srv"));
        QCOMPARE(settings.Port, QString("2110"));
        QVERIFY(Options().ReadOneObj);
        QVERIFY(!Options().HideWare);
        // Saving creates the missing ini with CR LF line ends and writes the host and port alone,
        // not the other AppSettings fields.
        QCOMPARE(contents(iniPath()), QByteArray("[AppServer]\r\nHostName=office-srv\r\nPort=2110\r\n"));
        RegistryKey key(RegKeyPath(), false);
        QVERIFY(key.isOpen());
        QCOMPARE(key.valueNames().size(), 15);
        QVERIFY(key.readBool("AReadOneObj"));
        QVERIFY(key.readBool("FStayHere_Copy"));
        // The fallback of true separates a stored false from a value that is missing.
        QVERIFY(!key.readBool("HideWare", true));
    }

    // The hidden boxes still carry the flags, so OK in connection-only mode keeps them as they were.
    void connectionOnlyDialog() {
        writeFile(iniPath(),
                  "; shared by the office\r\n[AppServer]\r\nCapt=X\r\nHostName=old\r\nPort=211\r\n");
        AppSettings settings;
        settings.read();
        // Both flags are set against their defaults, on for FOpenDay and off for CrnInArc, so a
        // dialog that reset the hidden boxes would be caught.
        Options().FOpenDay = false;
        Options().CrnInArc = true;
        QSize fullSize;
        {
            // Shown so that its size is settled before it is measured. The block destroys this
            // dialog before the modal one opens.
            TSettings full(false);
            full.show();
            fullSize = full.size();
        }
        ModalScript script;
        script.add([&](QDialog& d) {
            auto& dlg = static_cast<TSettings&>(d);
            QVERIFY(!child<QWidget>(dlg, "pnlFlags")->isVisible());
            QVERIFY(dlg.height() < fullSize.height());
            QCOMPARE(child<QLineEdit>(dlg, "edServer")->text(), QString("old"));
            child<QLineEdit>(dlg, "edServer")->clear();
            QTest::keyClicks(child<QLineEdit>(dlg, "edServer"), "new-host");
            dlg.accept();
        });
        QVERIFY(ShowSettings(true, settings));
        QCOMPARE(settings.HostName, QString("new-host"));
        QVERIFY(!Options().FOpenDay);
        QVERIFY(Options().CrnInArc);
        // Byte for byte, just the HostName value may differ: the comment line, Capt and the line
        // ends belong to a file that others share.
        QCOMPARE(contents(iniPath()),
                 QByteArray(
                     "; shared by the office\r\n[AppServer]\r\nCapt=X\r\nHostName=new-host\r\nPort=211\r\n"));
    }

    // Edits a flag and the server before cancelling, so there is something to discard. Neither the
    // ini nor the registry key may come into being, even with default values.
    void cancelChangesNothing() {
        AppSettings settings;
        ModalScript script;
        script.add([](QDialog& d) {
            auto& dlg = static_cast<TSettings&>(d);
            QTest::keyClick(child<QCheckBox>(dlg, "cbHideFin"), Qt::Key_Space);
            QTest::keyClicks(child<QLineEdit>(dlg, "edServer"), "x");
            QTest::mouseClick(dlg.findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
        });
        QVERIFY(!ShowSettings(true, settings));
        QVERIFY(settings.HostName.isEmpty());
        QVERIFY(!Options().HideFin);
        QVERIFY(!QFile::exists(iniPath()));
        QVERIFY(!RegistryKey().keyExists(RegKeyPath()));
    }

    // The shared ini may be read-only for this user: the values stay in effect, nothing is raised.
    void unwritableIniIsIgnored() {
        // The parent folder does not exist, so opening the ini for writing fails without any need
        // to change permissions.
        AppSettings::setIniFilePath(m_dir->filePath("missing-folder/ravel.ini"));
        AppSettings settings;
        settings.HostName = "h";
        settings.Port = "211";
        SaveSettings(settings);
        QCOMPARE(settings.HostName, QString("h"));
        // The store was empty before the call, so the key proves that the flags are saved even
        // though the ini could not be.
        QVERIFY(RegistryKey().keyExists(RegKeyPath()));
    }

    void fingerprintFollowsTheServerInTheFields_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("shown");
        const QString print = QStringLiteral("AB:CD");
        // The fingerprint is kept for "office" and the field holds "Office", so the host must be
        // matched without regard to case.
        QTest::newRow("known") << "Office"
                               << "2110"
                               << QStringLiteral("Отпечаток сертификата сервера (SHA-256):\n") + print;
        QTest::newRow("other port")
            << "office"
            << "2111"
            << QStringLiteral("Отпечаток сертификата сервера будет показан при первом соединении с ним");
        QTest::newRow("other host")
            << "office2"
            << "2110"
            << QStringLiteral("Отпечаток сертификата сервера будет показан при первом соединении с ним");
    }

    // The fingerprint shown is the one kept for the host and port as typed, so a user who retypes the
    // server sees it is not the one he trusted.
    void fingerprintFollowsTheServerInTheFields() {
        QFETCH(QString, host);
        QFETCH(QString, port);
        QFETCH(QString, shown);
        ravel::ServerTrust trust;
        trust.known.insert(ravel::ServerTrust::knownKey("office", 2110), "AB:CD");
        TSettings dialog(true);
        AppSettings settings;
        dialog.setValues(settings, Options());
        dialog.setTrust(trust);
        // The trust data is already set, so the label has to follow the edits on its own. Each row
        // changes the fields after setTrust() and makes no further call before checking the text.
        child<QLineEdit>(&dialog, "edServer")->setText(host);
        child<QLineEdit>(&dialog, "edPort")->setText(port);
        QCOMPARE(child<QLabel>(&dialog, "lbFingerprint")->text(), shown);
        // A null certificate is enough, since what counts is that the list is not empty. The known
        // fingerprint is still present, so the first row also shows that an authority takes
        // precedence over it.
        trust.authorities = {QSslCertificate()};
        dialog.setTrust(trust);
        QCOMPARE(child<QLabel>(&dialog, "lbFingerprint")->text(),
                 QStringLiteral("Сертификат сервера проверяется центром сертификации"));
    }
};

RAVEL_TEST_MAIN(TestSettings)

} // namespace tst_settings

#include "tst_settings.moc"
