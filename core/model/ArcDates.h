#pragma once

#include <QDate>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

/// The date menus of the archive frame and of the account cards and settlements: each item gives the period
/// it puts into the two date edits.
class ArcDates {
public:
    enum class Item {
        AllTime,
        Today,
        Yesterday,
        WeekStart,
        MonthStart,
        QuarterStart,
        LastWeek,
        LastMonth,
        Week,
        Month,
        HalfYear,
    };
    /// The items' captions, in the archive menu's order (the order of Item).
    static const QStringList& captions();
    static QString caption(Item item) { return captions().at(static_cast<int>(item)); }
    /// The cards' shorter menu, "Все время" to "Прошлый месяц".
    static const QVector<Item>& cardItems();
    /// The period of an item on the given day. "Все время" starts at firstDay, the day of the business's
    /// first operation when known; an unknown (null) first day or one after today gives the earliest day.
    static QPair<QDate, QDate> range(Item item, const QDate& today, const QDate& firstDay = {});
    static QDate earliest() { return QDate(1900, 1, 1); }
};
