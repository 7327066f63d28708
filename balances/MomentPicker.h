#pragma once

#include "balances/model/BalanceMoment.h"

#include <QWidget>

class QCheckBox;
class QDateEdit;
class QLabel;
class QTimeEdit;

/// A date and a time picker, each with a tick box (the date's may be left out), as the balance windows
/// ask for a moment. The time and its label are enabled only while the date is ticked. Its children are
/// named after `name`: "dt<name>" and "cb<name>" for the date and its tick box, "tm<name>" and
/// "cbTm<name>" for the time.
class MomentPicker : public QWidget {
    Q_OBJECT
public:
    MomentPicker(const QString& name, const QString& dateCaption, bool dateCheckable, QWidget* parent);

    MomentPickerState state() const;
    void setState(const MomentPickerState& s);
    /// The moment shown (BalanceMoment::read).
    ravel::Value moment(bool end) const { return BalanceMoment::read(state(), end); }
    /// Shows the moment unless it is shown already (BalanceMoment::place).
    void setMoment(const ravel::Value& moment, bool end, bool endOfDayUnticked);
    /// The date's label and picker, for a window that hides or moves them.
    QLabel* dateLabel() const { return m_dateLabel; }
    QLabel* timeLabel() const { return m_timeLabel; }
    void setDateEnabled(bool enabled);

Q_SIGNALS:
    void changed();

private:
    void follow();

    QLabel* m_dateLabel = nullptr;
    QCheckBox* m_dateTick = nullptr;
    QDateEdit* m_date = nullptr;
    QLabel* m_timeLabel = nullptr;
    QCheckBox* m_timeTick = nullptr;
    QTimeEdit* m_time = nullptr;
    bool m_dateCheckable = true;
    bool m_wasTimeTicked = false;
};
