#pragma once

#include "platform/data/Value.h"

#include <QDate>
#include <QTime>
#include <optional>

/// What a pair of date and time pickers with tick boxes shows. The time counts only while the date is
/// ticked (the time picker is disabled otherwise).
struct MomentPickerState {
    bool dateTicked = false;
    QDate date;
    bool timeTicked = false;
    QTime time;
};

/// The moment rules of the balance windows' pickers.
class BalanceMoment {
public:
    /// Null when the date is unticked; else its day plus the ticked time, or the day's end (end) or start.
    static ravel::Value read(const MomentPickerState& s, bool end);
    /// The pickers' state that shows the moment, or nothing when they show it already. Null unticks the
    /// date; the time is ticked only when the time of day is not 0. With endOfDayUnticked the end of a day
    /// (23:59:59 and a millisecond part) shows as the day alone.
    static std::optional<MomentPickerState> place(const ravel::Value& moment, const MomentPickerState& now,
                                                  bool end, bool endOfDayUnticked);
    /// A moment moved by whole seconds (the archive of closings opens the balance a second either side).
    static ravel::Value shifted(const ravel::Value& moment, int seconds);
};
