/*
 * Turns a list of operation ids into one line of text and back, and moves that text to and from
 * disk. write puts the output of text into the file; read fetches a bounded piece of the file and
 * hands it to parse, which needs no disk and reports its reason as a string. read turns that
 * reason into an exception, so its callers get either a full list or an error.
 */
#include "operations/model/BuffFile.h"

#include "platform/data/Error.h"
#include "platform/data/NumberParser.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <limits>

namespace {

// A file larger than this holds more than MaxIds ids of any length: no need to read it whole.
constexpr qint64 MaxFileSize = qint64(BuffFile::MaxIds) * 13 + 2;

// Keeps messages short when the item is a long run of foreign text: 25 characters become the first
// 20 and an ellipsis.
QString shown(const QString& item) {
    return item.size() > 20 ? item.left(20) + QStringLiteral("…") : item;
}

// One leading minus is allowed, but a minus alone is refused.
bool digitsOnly(QStringView item) {
    const QStringView digits = item.startsWith(QLatin1Char('-')) ? item.mid(1) : item;
    if (digits.isEmpty())
        return false;
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

// Ids 5 and -7 give ",5,-7". An empty list gives empty content, which parse refuses.
QByteArray BuffFile::text(const QVector<qint64>& ids) {
    QByteArray out;
    for (qint64 id : ids)
        out += ',' + QByteArray::number(id);
    return out;
}

// When it returns false, ids may already hold the numbers read before the refused item.
bool BuffFile::parse(const QByteArray& content, const QString& fileName, QVector<qint64>* ids,
                     QString* error) {
    ids->clear();
    const auto fail = [error, &fileName](const QString& why) {
        *error = QStringLiteral("Файл «%1» не является файлом буфера операций: %2").arg(fileName, why);
        return false;
    };
    qsizetype end = content.size();
    for (qsizetype i = 0; i < content.size(); ++i) {
        if (content[i] == '\r' || content[i] == '\n') {
            end = i;
            break;
        }
    }
    const QByteArray line = content.left(end);
    // Without the cast, bytes from 0x80 up would be negative where char is signed and pass for
    // control characters.
    for (char c : line)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
            return fail(QStringLiteral("в нём есть двоичные данные."));
    if (line.trimmed().isEmpty())
        return fail(QStringLiteral("в нём нет номеров операций."));
    const QString text = QString::fromLatin1(line);
    const ravel::NumberParser parser;
    for (const QStringView part : QStringView(text).split(QLatin1Char(','))) {
        const QStringView item = part.trimmed();
        // The comma in front of the first id yields an empty first part; other empty parts are
        // skipped the same way.
        if (item.isEmpty())
            continue;
        if (!digitsOnly(item))
            return fail(QStringLiteral("«%1» не номер операции.").arg(shown(item.toString())));
        qint64 id = 0;
        // Ids have to fit 32 bits: 2147483647 is taken, 2147483648 is refused.
        if (parser.readInteger(item, &id) != ravel::NumberParser::Status::Number ||
            id > std::numeric_limits<qint32>::max() || id < std::numeric_limits<qint32>::min())
            return fail(QStringLiteral("номер «%1» вне допустимого диапазона.").arg(shown(item.toString())));
        // Tested before appending, so the 10000th id still fits and the next one is refused.
        if (ids->size() == MaxIds)
            return fail(QStringLiteral("в нём больше %1 операций.").arg(MaxIds));
        ids->append(id);
    }
    // A line of commas alone passes the blank-line test above and ends here.
    if (ids->isEmpty())
        return fail(QStringLiteral("в нём нет номеров операций."));
    return true;
}

void BuffFile::write(const QString& path, const QVector<qint64>& ids) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves the earlier file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text(ids)) < 0 || !file.commit())
        throw ravel::Error(QStringLiteral("Не удалось записать файл «%1»: %2").arg(path, file.errorString()));
}

QVector<qint64> BuffFile::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ravel::Error(QStringLiteral("Не удалось открыть файл «%1»: %2").arg(path, file.errorString()));
    // The one extra byte tells a file of exactly the allowed size from a larger one.
    const QByteArray content = file.read(MaxFileSize + 1);
    const QString name = QFileInfo(path).fileName();
    if (content.size() > MaxFileSize)
        throw ravel::Error(
            QStringLiteral("Файл «%1» не является файлом буфера операций: он слишком велик.").arg(name));
    QVector<qint64> ids;
    QString error;
    if (!parse(content, name, &ids, &error))
        throw ravel::Error(error);
    return ids;
}
