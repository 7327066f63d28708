/*
 * Converts between a moment and the ticked date and time pickers that show it, in both directions,
 * and shifts a moment by seconds.
 */
#include "balances/model/BalanceMoment.h"

using namespace ravel;

Value BalanceMoment::read(const MomentPickerState& s, bool end) {
    if (!s.dateTicked || !s.date.isValid())
        return Value();
    const DateTime day = DateTime::fromQDate(s.date);
    if (s.timeTicked && s.time.isValid())
        return Value(DateTime{day.ms + s.time.msecsSinceStartOfDay()});
    return Value(end ? day.dayEnd() : day);
}

std::optional<MomentPickerState> BalanceMoment::place(const Value& moment, const MomentPickerState& now,
                                                      bool end, bool endOfDayUnticked) {
    // Comparing what the pickers read as, not their fields, means a date alone already matches the
    // end of that day when end is true.
    const Value shown = read(now, end);
    if (shown.isNull() && moment.isNull())
        return std::nullopt;
    if (!shown.isNull() && !moment.isNull() && shown.toDateTime() == moment.toDateTime())
        return std::nullopt;
    MomentPickerState s = now;
    if (moment.isNull()) {
        s.dateTicked = false;
        s.timeTicked = false;
        return s;
    }
    const DateTime at = moment.toDateTime();
    const QTime time = at.time();
    s.dateTicked = true;
    s.date = at.date();
    // 23:59:59.997 therefore shows as the day alone, while 23:59:59.000 keeps its time ticked.
    if (endOfDayUnticked && time.hour() == 23 && time.minute() == 59 && time.second() == 59 &&
        time.msec() != 0) {
        s.timeTicked = false;
        return s;
    }
    s.time = time;
    s.timeTicked = time.msecsSinceStartOfDay() != 0;
    return s;
}

Value BalanceMoment::shifted(const Value& moment, int seconds) {
    if (moment.isNull())
        return moment;
    // Widening before the multiplication keeps a large count of seconds from overflowing int.
    return Value(DateTime{moment.toDateTime().ms + qint64(seconds) * 1000});
}
