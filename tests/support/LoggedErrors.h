#pragma once

#include "core/mainwindow/ErrorLog.h"
#include "platform/ui/GuardedApplication.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <QTemporaryDir>

namespace ravel::test {

/// The client's error handler on the test's application while alive, as the main window sets it
/// (`handleException` for the user fio), its "Error.log" in a folder of its own: what a window hands to the
/// one dispatch is logged and worded as in the client. The test runs under
/// `RAVEL_TEST_RUN(Test, ravel::GuardedApplication)`; under a plain QApplication `installed()` is false.
class LoggedErrors {
public:
    explicit LoggedErrors(const QString& fio = QStringLiteral("Иванов Иван Иванович")) {
        ErrorLog::setFolder(m_dir.path());
        if (GuardedApplication* a = app())
            a->setExceptionHandler(
                [fio](const std::exception& e, const GuardedApplication::Display& display) {
                    handleException(e, fio, display);
                });
    }
    ~LoggedErrors() {
        if (GuardedApplication* a = app())
            a->setExceptionHandler({});
        ErrorLog::setFolder(QString());
    }
    LoggedErrors(const LoggedErrors&) = delete;
    LoggedErrors& operator=(const LoggedErrors&) = delete;

    bool installed() const { return app() != nullptr; }

    /// The log's entries without their time: "ESocketError - Иванов Иван Иванович - Соединение ...".
    QStringList entries() const {
        QFile file(ErrorLog::filePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QString text = QStringDecoder("windows-1251").decode(file.readAll());
        if (text.endsWith(QStringLiteral("\r\n")))
            text.chop(2);
        static const QRegularExpression stamp(
            QStringLiteral("^(\\S+) \\d\\d\\.\\d\\d\\.\\d{4} \\d{1,2}:\\d\\d:\\d\\d - "),
            QRegularExpression::MultilineOption);
        QStringList out;
        // An entry's message may hold line breaks: an entry starts at a line with a class and a time.
        qsizetype from = -1;
        for (auto it = stamp.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (from >= 0)
                out.last() += text.mid(from, m.capturedStart() - from - 2);
            out << m.captured(1) + QStringLiteral(" - ");
            from = m.capturedEnd();
        }
        if (from >= 0)
            out.last() += text.mid(from);
        return out;
    }

private:
    static GuardedApplication* app() {
        return qobject_cast<GuardedApplication*>(QCoreApplication::instance());
    }

    QTemporaryDir m_dir;
};

} // namespace ravel::test
