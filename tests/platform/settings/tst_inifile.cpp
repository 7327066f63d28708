/*
 * Checks IniFile against real files and against text held in memory. Where bytes matter, write()
 * puts a file into a temporary directory shared by the tests, the IniFile is changed and saved,
 * and contents() reads the raw bytes back. The tests that just parse or list use setText() and do
 * not save, so the none.ini they name is not created. A slot ending in _data fills a table, and
 * its test slot runs once per row. The Q_OBJECT class is defined in a .cpp, so the moc output is
 * included at the end.
 */
#include "platform/settings/IniFile.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace tst_inifile {

using ravel::IniFile;

class TestIniFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Opens without the Text flag, so \r\n, \n and a byte order mark reach the disk exactly as
    // given on each platform. The QFile closes when the function returns, so the bytes are flushed
    // before the caller opens the path. A repeated name overwrites the earlier file.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }
    static QByteArray contents(const QString& path) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

private Q_SLOTS:
    // Rewriting a key must not lose the comments, blank lines, order or other sections an admin wrote.
    void writeKeepsEverythingElse() {
        const QString path = write("keep.ini", "; server of the office\r\n"
                                               "[AppServer]\r\n"
                                               "HostName = old-host\r\n"
                                               "; port below\r\n"
                                               "Port=211\r\n"
                                               "\r\n"
                                               "[Other]\r\n"
                                               "HostName=untouched\r\n");
        IniFile ini(path);
        // The names differ in case from the file's [AppServer] and HostName, yet the existing line
        // must be rewritten, under the file's own spelling. That line alone loses the blanks
        // around its equals sign.
        ini.writeString("appserver", "hostname", "new-host");
        // A new key joins the end of its section's entries: DBName lands right after Port=211,
        // before the blank line that sets off [Other].
        ini.writeString("AppServer", "DBName", "main");
        // An unknown section goes to the end of the file after one blank line, with the \r\n line
        // ends the file already uses.
        ini.writeString("Extra", "Key", "v");
        QVERIFY(ini.save());
        QCOMPARE(contents(path), QByteArray("; server of the office\r\n"
                                            "[AppServer]\r\n"
                                            "HostName=new-host\r\n"
                                            "; port below\r\n"
                                            "Port=211\r\n"
                                            "DBName=main\r\n"
                                            "\r\n"
                                            "[Other]\r\n"
                                            "HostName=untouched\r\n"
                                            "\r\n"
                                            "[Extra]\r\n"
                                            "Key=v\r\n"));
        IniFile again(path);
        QCOMPARE(again.readString("AppServer", "HostName"), QString("new-host"));
        QCOMPARE(again.readString("Other", "HostName"), QString("untouched"));
    }

    // An unchanged value keeps its original spelling (spaces, quotes), so a save changes no byte.
    void unchangedFileIsByteIdentical() {
        const QByteArray text = "[AppServer]\nCapt = \"Учет филиала\"  \n  Port=211\n";
        const QString path = write("same.ini", "\xEF\xBB\xBF" + text);
        IniFile ini(path);
        QCOMPARE(ini.readString("AppServer", "Capt"), QString("Учет филиала"));
        // Port already reads as 211, so this write must leave its line alone, indentation
        // included. The later 212 is a real change, and the line comes out as Port=212 without the
        // indent.
        ini.writeString("AppServer", "Port", "211");
        QVERIFY(ini.save());
        QCOMPARE(contents(path), "\xEF\xBB\xBF" + text);
        ini.writeString("AppServer", "Port", "212");
        QVERIFY(ini.save());
        QCOMPARE(contents(path), "\xEF\xBB\xBF[AppServer]\nCapt = \"Учет филиала\"  \nPort=212\n");
    }

    void lookups_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("exact") << "AppServer"
                               << "HostName"
                               << "first";
        QTest::newRow("case-insensitive") << "APPSERVER"
                                          << "hostname"
                                          << "first";
        QTest::newRow("first duplicate wins") << "AppServer"
                                              << "Dup"
                                              << "one";
        // Late stands under the second block, [appserver], so the search cannot stop at the end of
        // the first matching section.
        QTest::newRow("repeated section still searched") << "AppServer"
                                                         << "Late"
                                                         << "later";
        QTest::newRow("value trimmed, quotes dropped") << "AppServer"
                                                       << "Quoted"
                                                       << " a b ";
        QTest::newRow("empty value") << "AppServer"
                                     << "Empty"
                                     << "";
        QTest::newRow("comment is no key") << "AppServer"
                                           << ";Commented"
                                           << "<default>";
        QTest::newRow("other section") << "Other"
                                       << "HostName"
                                       << "second";
        QTest::newRow("missing key") << "AppServer"
                                     << "Nope"
                                     << "<default>";
        QTest::newRow("missing section") << "Nope"
                                         << "HostName"
                                         << "<default>";
        // The line splits at its first equals sign: Eq=a=b gives the key Eq and the value a=b.
        QTest::newRow("value with equals sign") << "AppServer"
                                                << "Eq"
                                                << "a=b";
    }
    void lookups() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        IniFile ini(m_dir.filePath("none.ini"));
        ini.setText("[AppServer]\nHostName=first\nDup=one\nDup=two\nQuoted=\" a b \"\nEmpty=\n"
                    ";Commented=x\nEq=a=b\n[Other]\nHostName=second\n[appserver]\nLate=later\n");
        QCOMPARE(ini.readString(section, key, "<default>"), expected);
    }

    void numbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("integer");
        QTest::addColumn<bool>("boolean");
        // default integer 7, default boolean true
        QTest::newRow("decimal") << "211" << qint64(211) << true;
        QTest::newRow("blanks around") << "  42 " << qint64(42) << true;
        QTest::newRow("negative") << "-1" << qint64(-1) << true;
        // The one row that expects false. As the default is true, it proves that a stored zero is
        // used and not mistaken for a missing value.
        QTest::newRow("zero is false") << "0" << qint64(0) << false;
        QTest::newRow("hex 0x") << "0x10" << qint64(16) << true;
        QTest::newRow("hex $") << "$1F" << qint64(31) << true;
        // Text that is not a whole number counts as absent, so the integer falls back to 7 and the
        // boolean to true.
        QTest::newRow("word is missing") << "yes" << qint64(7) << true;
        QTest::newRow("trailing junk is missing") << "12abc" << qint64(7) << true;
        QTest::newRow("empty is missing") << "" << qint64(7) << true;
        QTest::newRow("double sign is missing") << "--1" << qint64(7) << true;
    }
    void numbers() {
        QFETCH(QString, text);
        QFETCH(qint64, integer);
        QFETCH(bool, boolean);
        IniFile ini(m_dir.filePath("none.ini"));
        ini.setText("[S]\nK=" + text + "\n");
        QCOMPARE(ini.readInteger("S", "K", 7), integer);
        QCOMPARE(ini.readBool("S", "K", true), boolean);
    }

    void missingFileReadsDefaultsAndIsCreatedOnSave() {
        const QString path = m_dir.filePath("sub-less.ini");
        IniFile ini(path);
        QVERIFY(!ini.exists());
        QCOMPARE(ini.readString("AppServer", "Port", "211"), QString("211"));
        QVERIFY(!ini.sectionExists("AppServer"));
        ini.writeString("AppServer", "HostName", "srv");
        ini.writeInteger("AppServer", "Port", 2110);
        QVERIFY(ini.save());
        // The first section of a new file gets no blank line before it, and with no existing line
        // ends to follow the file is written with \r\n.
        QCOMPARE(contents(path), QByteArray("[AppServer]\r\nHostName=srv\r\nPort=2110\r\n"));
    }

    void saveToUnwritablePlaceFails() {
        // The parent folders do not exist; save() must report that by returning false, neither
        // creating them nor throwing.
        IniFile ini(m_dir.filePath("no/such/folder/x.ini"));
        ini.writeString("AppServer", "HostName", "srv");
        QVERIFY(!ini.save());
    }

    void listingAndDeleting() {
        IniFile ini(m_dir.filePath("none.ini"));
        ini.setText("[A]\nx=1\nX=2\ny=3\n[B]\nz=4\n[a]\nw=5\n");
        // [A] and [a] are one section, listed under its first spelling, and x and X are one key; w
        // from the later block joins the list.
        QCOMPARE(ini.sections(), QStringList({"A", "B"}));
        QCOMPARE(ini.keys("a"), QStringList({"x", "y", "w"}));
        // Must remove both x=1 and X=2: deleting just the first would let the duplicate show
        // through as the value. In the same way eraseSection() has to take both the [A] and the
        // [a] block.
        ini.deleteKey("A", "X");
        QVERIFY(!ini.valueExists("A", "x"));
        ini.eraseSection("A");
        QCOMPARE(ini.text(), QString("[B]\nz=4\n"));
    }
};

RAVEL_TEST_GUILESS_MAIN(TestIniFile)

} // namespace tst_inifile

#include "tst_inifile.moc"
