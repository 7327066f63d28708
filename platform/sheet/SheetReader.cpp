/*
 * Turns a worksheet into rows of values, choosing the way by the file's first bytes. An .xlsx book
 * is opened here through XlsxTemplate and its cells are copied one by one. An .xls book goes to a
 * child process, whose standard output is decoded into an answer holding names, rows or a refusal.
 * Failures noticed here are thrown as SheetError with the path in the message.
 */
#include "platform/sheet/SheetReader.h"

#include "platform/sheet/SheetError.h"
#include "platform/sheet/XlsxTemplate.h"
#include "platform/sheet/xlsread/XlsWire.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace ravel {

namespace {

enum class Kind { Xlsx, Xls };

// A large book takes seconds; a reader stuck far longer than that is stuck for good.
constexpr int ReadTimeoutMs = 300000;

Kind detect(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw SheetError(QStringLiteral("Не удалось открыть файл \"%1\"").arg(path));
    // Eight bytes hold the longer of the two signatures. A file shorter than a signature cannot
    // match it, so an empty one ends in the refusal below.
    const QByteArray head = f.read(8);
    if (head.startsWith("PK\x03\x04"))
        return Kind::Xlsx;
    if (head == QByteArray::fromHex("d0cf11e0a1b11ae1"))
        return Kind::Xls;
    throw SheetError(QStringLiteral("Файл \"%1\" не является книгой Excel").arg(path));
}

// The .xls library is not safe against crafted files, so .xls books are read by a process of their own
// beside this program; whatever that process does, the worst a file can cause is a refusal.
xlswire::Answer readXls(const QString& path, const QStringList& args) {
    const QString tool = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const QString exe = QFileInfo(tool).absolutePath() + QStringLiteral("/ravel-xlsread");
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(exe, args);
    if (!p.waitForStarted())
        throw SheetError(QStringLiteral("Не удалось запустить чтение книги \"%1\": %2").arg(path, exe));
    p.closeWriteChannel();
    if (!p.waitForFinished(ReadTimeoutMs)) {
        // kill does not wait, so the second wait collects the process before p goes out of scope.
        p.kill();
        p.waitForFinished();
        throw SheetError(QStringLiteral("Книга \"%1\" не прочитана за отведенное время").arg(path));
    }
    xlswire::Answer a;
    // The output is decoded only after a normal exit with code 0, so what a crashed child left
    // half written is not taken for an answer.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 ||
        !xlswire::decode(p.readAllStandardOutput(), a))
        throw SheetError(QStringLiteral("Книга \"%1\" повреждена или не читается").arg(path));
    if (a.refused)
        throw SheetError(a.message);
    return a;
}

} // namespace

QStringList SheetReader::sheetNames(const QString& path) {
    if (detect(path) == Kind::Xlsx)
        return XlsxTemplate(path).sheetNames();
    return readXls(path, {QStringLiteral("names"), path}).names;
}

QVector<Row> SheetReader::read(const QString& path, int sheet) {
    QVector<Row> rows;
    if (detect(path) == Kind::Xlsx) {
        XlsxTemplate book(path);
        book.selectSheet(sheet);
        const int lastRow = book.lastRow();
        const int lastCol = book.lastColumn();
        rows.reserve(lastRow);
        for (int r = 1; r <= lastRow; ++r) {
            Row row(lastCol);
            // Cells are asked for by numbers from 1 and stored from 0: column 3 lands in row[2].
            for (int c = 1; c <= lastCol; ++c)
                row[c - 1] = book.cellValue(r, c);
            rows.append(row);
        }
        return rows;
    }
    if (sheet < 0)
        throw SheetError(QStringLiteral("В книге \"%1\" нет листа номер %2").arg(path).arg(sheet + 1));
    return readXls(path, {QStringLiteral("read"), path, QString::number(sheet)}).rows;
}

} // namespace ravel
