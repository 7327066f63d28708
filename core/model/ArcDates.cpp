/*
 * Turns a menu choice into a first and last day, both inclusive. The captions follow the order of
 * Item because caption() uses the enum value as an index. range() works from the day it is given
 * and reads no clock.
 */
#include "core/model/ArcDates.h"

const QStringList& ArcDates::captions() {
    static const QStringList items{
        QStringLiteral("Все время"),       QStringLiteral("Сегодня"),
        QStringLiteral("Вчера"),           QStringLiteral("С начала недели"),
        QStringLiteral("С начала месяца"), QStringLiteral("С начала квартала"),
        QStringLiteral("Прошлая неделя"),  QStringLiteral("Прошлый месяц"),
        QStringLiteral("За неделю"),       QStringLiteral("За месяц"),
        QStringLiteral("За полгода"),
    };
    return items;
}

const QVector<ArcDates::Item>& ArcDates::cardItems() {
    static const QVector<Item> items{Item::AllTime,    Item::Today,        Item::Yesterday, Item::WeekStart,
                                     Item::MonthStart, Item::QuarterStart, Item::LastWeek,  Item::LastMonth};
    return items;
}

QPair<QDate, QDate> ArcDates::range(Item item, const QDate& today, const QDate& firstDay) {
    // dayOfWeek is 1 for Monday, so a Wednesday (3) goes back 2 days and a Sunday (7) goes back 6.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    const QDate monthStart(today.year(), today.month(), 1);
    switch (item) {
    case Item::AllTime:
        return {firstDay.isValid() && firstDay <= today ? firstDay : earliest(), today};
    case Item::Today:
        return {today, today};
    case Item::Yesterday:
        return {today.addDays(-1), today.addDays(-1)};
    case Item::WeekStart:
        return {monday, today};
    case Item::MonthStart:
        return {monthStart, today};
    case Item::QuarterStart:
        // Integer division finds the quarter: August gives (8 - 1) / 3 * 3 + 1 = 7, so 1 July.
        return {QDate(today.year(), (today.month() - 1) / 3 * 3 + 1, 1), today};
    case Item::LastWeek:
        return {monday.addDays(-7), monday.addDays(-1)};
    case Item::LastMonth:
        // The day before this month's first is the last one of the previous month, whatever its
        // length.
        return {monthStart.addMonths(-1), monthStart.addDays(-1)};
    case Item::Week:
        return {today.addDays(-7), today};
    case Item::Month:
        // addMonths clamps to the month's end, so 31 March starts on the last day of February.
        return {today.addMonths(-1), today};
    case Item::HalfYear:
        return {today.addMonths(-6), today};
    }
    return {today, today};
}
