#pragma once

#include "platform/ui/GuardedApplication.h"

#include <QDateTime>
#include <QString>
#include <exception>

/// "Error.log" beside the executable: one entry per error that reached the handler, the last 100 lines.
class ErrorLog {
public:
    static constexpr int MaxLines = 100;

    /// The folder of the executable unless set (tests).
    static QString folder();
    static void setFolder(const QString& folder);
    static QString filePath();

    /// Class name, blank, date and time, " - ", full name, " - ", message.
    static QString entry(const QString& className, const QString& message, const QString& fio,
                         const QDateTime& when);
    /// Appends the entry and keeps the last MaxLines lines; false when the file is held elsewhere or
    /// cannot be written.
    static bool append(const QString& entry);

    /// The text shown for an error: lost connections and query time-outs are reworded.
    static QString shownMessage(const QString& className, const QString& message);
    /// Class name for the log: ravel::Error's own, else "Exception".
    static QString className(const std::exception& error);
    static QString message(const std::exception& error);
};

/// The body of the application's error handler: a silent abort is swallowed; any other error is logged
/// with the user's full name, reworded (`shownMessage`) and handed to display, the standard error display
/// when empty. Never throws.
void handleException(const std::exception& error, const QString& fio,
                     const ravel::GuardedApplication::Display& display = {});
