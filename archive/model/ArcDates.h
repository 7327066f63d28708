#pragma once

#include <QDate>
#include <QPair>
#include <QString>
#include <QStringList>

/// The date menu of the archive frame: each item gives the period it puts into the two date edits.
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
    /// The items' captions, in the menu's order (the order of Item).
    static const QStringList& captions();
    /// The period of an item on the given day. "Все время" starts at the earliest day the archive keeps.
    static QPair<QDate, QDate> range(Item item, const QDate& today);
    static QDate earliest() { return QDate(1900, 1, 1); }
};
