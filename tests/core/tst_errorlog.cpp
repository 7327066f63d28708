/*
 * Exercises the error log from end to end: formatting an entry, writing it in windows-1251,
 * trimming the file to a hundred lines, rewording messages for display, and handleException, which
 * joins the log to an error box. ErrorLog keeps its folder as shared static state, so init points
 * it at a new temporary folder before every test. Tests fill the file through writeLines or
 * append, then read it back as raw bytes or decoded lines. Tests that expect a box queue its
 * answer before calling handleException.
 */
#include "core/mainwindow/ErrorLog.h"
#include "platform/data/Error.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/SilentAbort.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

namespace tst_errorlog {

using ravel::MessageButton;
using ravel::MessageScript;

// Differs from ravel::Error in className() alone; handlerLogsAndShows expects that name at the
// start of the log line and the socket wording in the box.
class SocketError : public ravel::Error {
public:
    using Error::Error;
    QString className() const override { return QStringLiteral("ESocketError"); }
};

QByteArray contents(const QString& path) {
    QFile file(path);
    // Opened without the Text flag, so CR LF reaches the byte comparisons untranslated.
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

QStringList logLines(const QString& path) {
    QString text = QStringDecoder("windows-1251")(contents(path));
    // Drops the final terminator, else split would add an empty last line: "a\r\nb\r\n" gives two
    // lines, not three. A bare LF does not split.
    if (text.endsWith("\r\n"))
        text.chop(2);
    return text.split("\r\n");
}

class TestErrorLog : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Filled by the handler set in init; silentAbortIsSwallowed requires it to stay empty.
    QStringList m_failures;

    void writeLines(int count) {
        QByteArray bytes;
        for (int i = 1; i <= count; ++i)
            bytes += "line " + QByteArray::number(i) + "\r\n";
        QFile file(ErrorLog::filePath());
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }

private Q_SLOTS:
    // Qt Test runs this before each data row too, so every row starts without a log file.
    // Replacing m_dir also removes the previous folder.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        ErrorLog::setFolder(m_dir->path());
        ravel::setApplicationTitle("Ravel Управленческий учет");
        m_failures.clear();
        ravel::setScriptFailureHandler([this](const QString& what) { m_failures << what; });
    }
    // The handler captures this, so it must not stay installed once the test object is gone.
    void cleanup() { ravel::setScriptFailureHandler({}); }

    void entryFormat() {
        // Single-digit day and month are padded with a zero but the hour is not: 05.03.2024
        // 9:07:02.
        const QDateTime when(QDate(2024, 3, 5), QTime(9, 7, 2));
        QCOMPARE(ErrorLog::entry("EOleException", "Нет прав", "Иванов Иван", when),
                 QString("EOleException 05.03.2024 9:07:02 - Иванов Иван - Нет прав"));
        // An empty user name keeps both separators, which leaves two blanks between the dashes.
        QCOMPARE(ErrorLog::entry("Exception", "x", "", QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))),
                 QString("Exception 31.12.2024 23:59:59 -  - x"));
    }

    // Cyrillic in the single-byte code page, lines ended by CR LF.
    void missingFileIsCreatedWithTheEntry() {
        QVERIFY(ErrorLog::append("EAccessViolation 05.03.2024 9:07:02 - Иванов - Ошибка"));
        QCOMPARE(contents(ErrorLog::filePath()),
                 QByteArray("EAccessViolation 05.03.2024 9:07:02 - \xc8\xe2\xe0\xed\xee\xe2 - "
                            "\xce\xf8\xe8\xe1\xea\xe0\r\n"));
    }

    // Catches a character the code page lacks turned silently into "?": it is written as its code, and the
    // line read back says which character it was.
    void charactersTheCodePageLacksAreMarked() {
        QVERIFY(ErrorLog::append(QStringLiteral("Exception - Петров - \"Ёлка \U0001F384\" ≠ 中 № 5")));
        // Ё and № exist in the code page and stay single bytes, A8 and B9. The tree lies outside
        // the BMP, two UTF-16 units in a QString, yet must give one code, not two surrogate
        // halves.
        QCOMPARE(contents(ErrorLog::filePath()),
                 QByteArray("Exception - \xcf\xe5\xf2\xf0\xee\xe2 - \"\xa8\xeb\xea\xe0 <U+1F384>\" "
                            "<U+2260> <U+4E2D> \xb9 5\r\n"));
        QCOMPARE(logLines(ErrorLog::filePath()),
                 QStringList{"Exception - Петров - \"Ёлка <U+1F384>\" <U+2260> <U+4E2D> № 5"});
    }

    void keepsTheLastHundredLines_data() {
        QTest::addColumn<int>("existing");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("total");
        QTest::newRow("100 + one line") << 100 << "new"
                                        << "line 2" << 100;
        QTest::newRow("99 + one line") << 99 << "new"
                                       << "line 1" << 100;
        // The limit counts lines, not entries: 99 + 3 = 102, so two old lines go.
        QTest::newRow("99 + three-line message") << 99 << "a\r\nb\r\nnew"
                                                 << "line 3" << 100;
        // logLines splits at CR LF only, so finding "new" as the last line also proves that the
        // bare LF was written as CR LF.
        QTest::newRow("LF inside a message counts as a line") << 100 << "a\nnew"
                                                              << "line 3" << 100;
        QTest::newRow("short file") << 3 << "new"
                                    << "line 1" << 4;
    }
    void keepsTheLastHundredLines() {
        QFETCH(int, existing);
        QFETCH(QString, entry);
        QFETCH(QString, first);
        QFETCH(int, total);
        writeLines(existing);
        QVERIFY(ErrorLog::append(entry));
        const QStringList lines = logLines(ErrorLog::filePath());
        QCOMPARE(lines.size(), total);
        QCOMPARE(lines.first(), first);
        QCOMPARE(lines.last(), QString("new"));
    }

    // The original message always follows the added heading after a CR LF. The class name or the
    // message text can each trigger the socket wording.
    void rewording_data() {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("socket error class") << "ESocketError"
                                            << "Connection refused"
                                            << "Ошибка связи с сервером\r\nConnection refused";
        QTest::newRow("socket text in another error")
            << "EOleException"
            << "Windows socket error: (10054)"
            << "Ошибка связи с сервером\r\nWindows socket error: (10054)";
        QTest::newRow("lost automation object")
            << "EOleError"
            << "Variant does not reference an automation object"
            << "Ошибка связи с сервером\r\nVariant does not reference an automation object";
        QTest::newRow("time-out") << "EOleException"
                                  << "Query: Timeout expired"
                                  << "Превышено время выполнения запроса к базе.\r\nQuery: Timeout expired";
        // Both rules match here; the row fixes their precedence.
        QTest::newRow("socket wins over time-out") << "ESocketError"
                                                   << "Timeout expired"
                                                   << "Ошибка связи с сервером\r\nTimeout expired";
        // Matching is case-sensitive, for both phrases at once.
        QTest::newRow("lower case is not reworded") << "EOleException"
                                                    << "timeout expired; windows socket error"
                                                    << "timeout expired; windows socket error";
        QTest::newRow("anything else") << "EConvertError"
                                       << "'x' is not a valid integer value"
                                       << "'x' is not a valid integer value";
    }
    void rewording() {
        QFETCH(QString, className);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(ErrorLog::shownMessage(className, message), shown);
    }

    void handlerLogsAndShows() {
        MessageScript boxes;
        boxes.answer(MessageButton::Ok);
        handleException(SocketError("Connection refused"), "Иванов");
        QCOMPARE(boxes.log().size(), 1);
        QCOMPARE(boxes.log()[0].kind, ravel::MessageKind::Error);
        QCOMPARE(boxes.log()[0].caption, QString("Ravel Управленческий учет"));
        // The box gets the heading and a closing full stop; the log line checked below keeps the
        // raw message without either.
        QCOMPARE(boxes.log()[0].text, QString("Ошибка связи с сервером\r\nConnection refused."));
        const QStringList lines = logLines(ErrorLog::filePath());
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines[0].startsWith("ESocketError "));
        QVERIFY(lines[0].endsWith(" - Иванов - Connection refused"));
    }

    // A standard exception has no className(), so it is logged under the plain name "Exception".
    void foreignExceptionIsAnException() {
        MessageScript boxes;
        boxes.answer(MessageButton::Ok);
        handleException(std::runtime_error("bad thing"), "F");
        QCOMPARE(boxes.texts(), QStringList{"bad thing."});
        QVERIFY(logLines(ErrorLog::filePath())[0].startsWith("Exception "));
    }

    // A guard's silent abort: no box, nothing in the file.
    void silentAbortIsSwallowed() {
        MessageScript boxes;
        handleException(ravel::SilentAbort(), "F");
        QVERIFY(boxes.log().isEmpty());
        QVERIFY(m_failures.isEmpty());
        // Meaningful only because init supplied an empty folder.
        QVERIFY(!QFile::exists(ErrorLog::filePath()));
    }

    void unwritableFolderStillShows() {
        // The parent folders do not exist, so the log cannot be written; the user must still see
        // the message. The next init restores a usable folder.
        ErrorLog::setFolder(m_dir->filePath("no/such/folder"));
        MessageScript boxes;
        boxes.answer(MessageButton::Ok);
        handleException(ravel::Error("Ошибка при сохранении"), "F");
        QCOMPARE(boxes.texts(), QStringList{"Ошибка при сохранении."});
    }

    // A file another program holds (here: one we may not open for writing) is left as it was.
    void fileThatCannotBeOpenedIsLeftAlone() {
        writeLines(2);
        QFile::setPermissions(ErrorLog::filePath(), QFile::ReadOwner);
        // Some accounts, such as root, can write despite the permissions, and append would then
        // succeed. ReadWrite does not truncate, so the probe leaves the two lines intact.
        QFile probe(ErrorLog::filePath());
        if (probe.open(QIODevice::ReadWrite))
            QSKIP("running with rights that ignore file permissions");
        // Failure is reported through the return value, and the old content must survive it.
        QVERIFY(!ErrorLog::append("new"));
        QCOMPARE(logLines(ErrorLog::filePath()).size(), 2);
    }
};

RAVEL_TEST_MAIN(TestErrorLog)

} // namespace tst_errorlog

#include "tst_errorlog.moc"
