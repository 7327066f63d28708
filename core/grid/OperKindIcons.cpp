/*
 * Paints a small badge for an icon index the first time it is asked for and hands back the stored
 * copy afterwards. badgeOf chooses colour and letter, and OperIconPixmap draws them and keeps the
 * result in a static hash shared by its callers. The hash has no lock and QPixmap belongs to the
 * GUI thread, so calls must come from there.
 */
#include "core/grid/OperKindIcons.h"

#include "core/grid/ArcRowLook.h"

#include <QColor>
#include <QHash>
#include <QPainter>

namespace {

struct Badge {
    QColor color;
    QString letter;
};

Badge badgeOf(int index) {
    switch (index) {
    case ArcRowLook::IconEmpty:
        return {QColor(150, 150, 150), QStringLiteral("П")};
    case ArcRowLook::IconFinance:
        return {QColor(40, 120, 200), QStringLiteral("Ф")};
    case ArcRowLook::IconWare:
        return {QColor(60, 150, 60), QStringLiteral("С")};
    case ArcRowLook::IconService:
        return {QColor(200, 140, 30), QStringLiteral("В")};
    case ArcRowLook::IconOffset:
        return {QColor(90, 110, 180), QStringLiteral("З")};
    case ArcRowLook::IconReservation:
        return {QColor(130, 80, 170), QStringLiteral("Р")};
    case ArcRowLook::IconVisa:
        return {QColor(30, 140, 60), QStringLiteral("✓")};
    case ArcRowLook::IconMarked:
        return {QColor(210, 40, 40), QStringLiteral("!")};
    case ArcRowLook::IconRateDifference:
        return {QColor(0, 140, 140), QStringLiteral("К")};
    case ArcRowLook::IconProfit:
        return {QColor(30, 150, 30), QStringLiteral("+")};
    case ArcRowLook::IconExpense:
        return {QColor(200, 50, 50), QStringLiteral("−")};
    // The empty letter is the sign for "no picture" that OperIconPixmap tests, so a new case must
    // supply a letter.
    default:
        return {};
    }
}

} // namespace

QPixmap OperIconPixmap(int index) {
    static QHash<int, QPixmap> cache;
    const Badge b = badgeOf(index);
    // Indexes without a badge leave before the cache and take no entry in it.
    if (b.letter.isEmpty())
        return {};
    auto it = cache.find(index);
    if (it != cache.end())
        return *it;
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(b.color);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, b.letter);
    // The painter must release the pixmap before it is copied into the cache.
    p.end();
    return *cache.insert(index, pm);
}
