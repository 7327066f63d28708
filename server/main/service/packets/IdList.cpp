/*
 * Reads a comma-separated text into ids in one pass, all or nothing: the first item that is not a
 * whole number in range throws, so the caller gets no partial list. The Value form hands its text
 * to the other.
 */
#include "server/main/service/packets/IdList.h"

#include "server/main/service/ServerFault.h"
#include "server/main/service/packets/SentNumber.h"

#include <QSet>

namespace ravel::server {

QVector<qint64> IdList::parse(const QString& text) {
    QVector<qint64> ids;
    QSet<qint64> seen;
    for (const QStringView part : QStringView(text).split(QLatin1Char(','))) {
        const QString item = part.trimmed().toString();
        if (item.isEmpty())
            continue;
        qint64 id = 0;
        switch (SentNumber::readWhole(item, &id)) {
        case SentNumber::Status::Number:
            break;
        case SentNumber::Status::OutOfRange:
            throw ServerFault(
                QStringLiteral("Элемент списка идентификаторов \"%1\" вне допустимого диапазона")
                    .arg(SentNumber::shown(item)));
        default:
            throw ServerFault(
                QStringLiteral("Неверный элемент списка идентификаторов \"%1\": нужно целое число")
                    .arg(SentNumber::shown(item)));
        }
        // From ",3,7,3," the empty ends are skipped and the second 3 is dropped, giving 3, 7; the
        // set answers the test while the vector keeps the order.
        if (!seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    }
    return ids;
}

QVector<qint64> IdList::parse(const Value& list) {
    return parse(list.isNull() ? QString() : list.toString());
}

} // namespace ravel::server
