/*
 * Finds out whether a spreadsheet program is present, picks an unused path for a new workbook and
 * hands a finished file over for viewing. The calls share one static set of overrides. In open()
 * the hook comes first, then the capture directory, then the desktop. newWorkbookPath() creates
 * the folder but not the file, so the caller writes the workbook before calling open().
 */
#include "platform/sheet/SpreadsheetOpener.h"

#include "platform/sheet/SheetError.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace ravel {

namespace {

const char* const kCaptureEnv = "RAVEL_SHEET_CAPTURE_DIR";
const QString kXlsxMime = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");

struct Hooks {
    std::function<void(const QString&)> open;
    std::optional<bool> available;
    QString documents;
};

Hooks& hooks() {
    static Hooks h;
    return h;
}

QString captureDir() {
    return QString::fromLocal8Bit(qgetenv(kCaptureEnv));
}

} // namespace

bool SpreadsheetOpener::isAvailable() {
    // The override wins even when it is false, so a forced absence holds with a hook or a capture
    // directory set.
    if (hooks().available)
        return *hooks().available;
    if (!captureDir().isEmpty() || hooks().open)
        return true;
    static const char* const programs[] = {"libreoffice", "localc",        "soffice",
                                           "scalc",       "gnumeric",      "onlyoffice-desktopeditors",
                                           "et",          "calligrasheets"};
    for (const char* p : programs)
        if (!QStandardPaths::findExecutable(QString::fromLatin1(p)).isEmpty())
            return true;
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty())
        return false;
    QProcess q;
    q.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), kXlsxMime});
    // A false result also covers a process that did not start. After kill() the second wait lets
    // the child end before q is destroyed.
    if (!q.waitForFinished(3000)) {
        q.kill();
        q.waitForFinished(1000);
        return false;
    }
    // xdg-mime can succeed and print nothing when the type has no handler, so the output is
    // checked too.
    return q.exitCode() == 0 && !q.readAllStandardOutput().trimmed().isEmpty();
}

QString SpreadsheetOpener::newWorkbookPath(const QString& title, const QString& folder) {
    QString dir = folder;
    if (dir.isEmpty())
        dir = hooks().documents;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty())
        dir = QDir::homePath();
    QDir().mkpath(dir);
    static const QRegularExpression bad(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    // simplified() runs first, so tabs and line breaks become spaces rather than "_"; "a/b: c"
    // gives "a_b_ c".
    QString base = title.simplified();
    base.replace(bad, QStringLiteral("_"));
    if (base.isEmpty())
        base = QStringLiteral("Книга");
    // Only the title is cut to 100 characters, so the time stamp stays whole.
    base = base.left(100) + QLatin1Char(' ') +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh-mm-ss"));
    QString path = QDir(dir).filePath(base + QStringLiteral(".xlsx"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(dir).filePath(base + QStringLiteral(" (%1).xlsx").arg(n));
    return path;
}

void SpreadsheetOpener::open(const QString& path) {
    if (hooks().open) {
        hooks().open(path);
        return;
    }
    const QString capture = captureDir();
    if (!capture.isEmpty()) {
        QDir().mkpath(capture);
        const QString target = QDir(capture).filePath(QFileInfo(path).fileName());
        // QFile::copy() does not overwrite, so an earlier capture of the same name has to go
        // first.
        QFile::remove(target);
        if (!QFile::copy(path, target))
            throw SheetError(QStringLiteral("Не удалось скопировать \"%1\" в \"%2\"").arg(path, capture));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        throw SheetError(QStringLiteral("Не удалось открыть файл \"%1\"").arg(path));
}

void SpreadsheetOpener::setOpenHook(std::function<void(const QString&)> hook) {
    hooks().open = std::move(hook);
}

void SpreadsheetOpener::setAvailableOverride(std::optional<bool> available) {
    hooks().available = available;
}

void SpreadsheetOpener::setDocumentsFolder(const QString& folder) {
    hooks().documents = folder;
}

} // namespace ravel
