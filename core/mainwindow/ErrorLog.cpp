#include "core/mainwindow/ErrorLog.h"

#include "platform/data/Cp1251.h"
#include "platform/data/Error.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/SilentAbort.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

const QString Eol = QStringLiteral("\r\n");

QString& folderOverride() {
    static QString folder;
    return folder;
}

QStringList splitLines(const QString& text) {
    QString normalized = text;
    normalized.replace(Eol, QStringLiteral("\n"));
    return normalized.split(u'\n');
}

} // namespace

QString ErrorLog::folder() {
    return folderOverride().isEmpty() ? QCoreApplication::applicationDirPath() : folderOverride();
}

void ErrorLog::setFolder(const QString& folder) {
    folderOverride() = folder;
}

QString ErrorLog::filePath() {
    return QDir(folder()).filePath(QStringLiteral("Error.log"));
}

QString ErrorLog::entry(const QString& className, const QString& message, const QString& fio,
                        const QDateTime& when) {
    // The short date and long time of the Russian locale the log has always been read in.
    const QString stamp = when.toString(QStringLiteral("dd.MM.yyyy H:mm:ss"));
    return className + u' ' + stamp + QStringLiteral(" - ") + fio + QStringLiteral(" - ") + message;
}

bool ErrorLog::append(const QString& entry) {
    const QString path = filePath();
    QStringList lines;
    {
        QFile file(path);
        if (file.exists()) {
            // Another copy of the program holding the file keeps us from rewriting it.
            if (!file.open(QIODevice::ReadWrite))
                return false;
            QString text = ravel::Cp1251::decode(file.readAll());
            if (text.endsWith(u'\n'))
                text.chop(text.endsWith(Eol) ? 2 : 1);
            if (!text.isEmpty())
                lines = splitLines(text);
        }
    }
    lines += splitLines(entry);
    if (lines.size() > MaxLines)
        lines.erase(lines.begin(), lines.end() - MaxLines);

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // The log stays in the code page it has always been read in. Refusing a character there would lose
    // the very error being reported, and a "?" would hide what the message said, so a character the code
    // page lacks is written as its code, "<U+1F600>", and the reader still sees what it was.
    out.write(ravel::Cp1251::encodeMarked(QString(lines.join(Eol) + Eol)));
    return out.commit();
}

QString ErrorLog::shownMessage(const QString& className, const QString& message) {
    if (className == QLatin1String("ESocketError") ||
        message.contains(QLatin1String("Windows socket error")) ||
        message.contains(QLatin1String("Variant does not reference an automation object")))
        return QStringLiteral("Ошибка связи с сервером") + Eol + message;
    if (message.contains(QLatin1String("Timeout expired")))
        return QStringLiteral("Превышено время выполнения запроса к базе.") + Eol + message;
    return message;
}

QString ErrorLog::className(const std::exception& error) {
    if (const auto* own = dynamic_cast<const ravel::Error*>(&error))
        return own->className();
    return QStringLiteral("Exception");
}

QString ErrorLog::message(const std::exception& error) {
    if (const auto* own = dynamic_cast<const ravel::Error*>(&error))
        return own->message();
    return QString::fromLocal8Bit(error.what());
}

void handleException(const std::exception& error, const QString& fio,
                     const ravel::GuardedApplication::Display& display) {
    if (dynamic_cast<const ravel::SilentAbort*>(&error))
        return;
    const QString cls = ErrorLog::className(error);
    const QString text = ErrorLog::message(error);
    try {
        ErrorLog::append(ErrorLog::entry(cls, text, fio, QDateTime::currentDateTime()));
    } catch (...) {
        // The error is shown whether or not the log could be written.
    }
    try {
        const QString shown = ErrorLog::shownMessage(cls, text);
        if (display)
            display(shown);
        else
            ravel::DialogService::showException(shown);
    } catch (...) {
    }
}
