/*
 * Keeps a date, a time and their two ticks consistent and reports changes through changed(). The
 * enabled states are derived in follow(), which has to run after a tick changes; state() and
 * setState() carry the whole content in one struct, and moment() and setMoment() convert between
 * that struct and a Value through BalanceMoment. A picker whose date can't be unticked keeps its
 * hidden tick box checked, so most of the code can ask the box alone.
 */
#include "balances/MomentPicker.h"

#include "platform/ui/editors/DateEdit.h"
#include "platform/ui/GuardedSlot.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimeEdit>

using namespace ravel;

MomentPicker::MomentPicker(const QString& name, const QString& dateCaption, bool dateCheckable,
                           QWidget* parent)
    : QWidget(parent), m_dateCheckable(dateCheckable) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_dateLabel = new QLabel(dateCaption, this);
    m_dateTick = new QCheckBox(this);
    m_dateTick->setObjectName(QStringLiteral("cb") + name);
    m_dateTick->setVisible(dateCheckable);
    m_date = new ravel::DateEdit(QDate::currentDate(), this);
    m_date->setObjectName(QStringLiteral("dt") + name);
    m_date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_date->setCalendarPopup(true);
    m_timeLabel = new QLabel(QStringLiteral("Время"), this);
    m_timeTick = new QCheckBox(this);
    m_timeTick->setObjectName(QStringLiteral("cbTm") + name);
    m_time = new QTimeEdit(QTime::currentTime(), this);
    m_time->setObjectName(QStringLiteral("tm") + name);
    m_time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    row->addWidget(m_dateLabel);
    row->addWidget(m_dateTick);
    row->addWidget(m_date);
    row->addWidget(m_timeLabel);
    row->addWidget(m_timeTick);
    row->addWidget(m_time);
    m_dateTick->setChecked(!dateCheckable);
    follow();
    connectGuarded(m_dateTick, &QCheckBox::toggled, this, [this](bool on) {
        // The time keeps its tick across the date's only when it was ticked and could be used.
        const bool keep = m_wasTimeTicked;
        {
            // Without the blocker the time's own handler would run as well and emit a second
            // changed() for one click.
            const QSignalBlocker quiet(m_timeTick);
            m_timeTick->setChecked(on && keep);
        }
        follow();
        Q_EMIT changed();
    });
    connectGuarded(m_timeTick, &QCheckBox::toggled, this, [this] {
        follow();
        Q_EMIT changed();
    });
    connect(m_date, &QDateEdit::dateChanged, this, &MomentPicker::changed);
    connect(m_time, &QTimeEdit::timeChanged, this, &MomentPicker::changed);
}

void MomentPicker::follow() {
    const bool dateOn = m_dateTick->isChecked();
    m_date->setEnabled(isEnabled() && (dateOn || !m_dateCheckable));
    m_timeLabel->setEnabled(dateOn);
    m_timeTick->setEnabled(dateOn);
    m_time->setEnabled(dateOn && m_timeTick->isChecked());
    m_wasTimeTicked = dateOn && m_timeTick->isChecked();
}

void MomentPicker::setDateEnabled(bool enabled) {
    m_dateLabel->setEnabled(enabled);
    m_date->setEnabled(enabled);
    m_dateTick->setEnabled(enabled);
}

MomentPickerState MomentPicker::state() const {
    MomentPickerState s;
    s.dateTicked = m_dateTick->isChecked();
    s.date = m_date->date();
    // A disabled tick box counts as unticked. Qt also reports it disabled while the whole picker
    // is, so a disabled picker gives no time.
    s.timeTicked = m_timeTick->isChecked() && m_timeTick->isEnabled();
    s.time = m_time->time();
    return s;
}

void MomentPicker::setState(const MomentPickerState& s) {
    {
        // Both ticks and both editors are silenced so that listeners get one changed() with the
        // complete state, not up to four with half of it.
        const QSignalBlocker a(m_dateTick), b(m_date), c(m_timeTick), d(m_time);
        m_dateTick->setChecked(s.dateTicked || !m_dateCheckable);
        if (s.date.isValid())
            m_date->setDate(s.date);
        m_timeTick->setChecked(s.timeTicked);
        if (s.time.isValid())
            m_time->setTime(s.time);
    }
    // The blocked ticks did not reach their handlers, so the enabled states are brought up to date
    // here.
    follow();
    Q_EMIT changed();
}

void MomentPicker::setMoment(const Value& moment, bool end, bool endOfDayUnticked) {
    // An empty result leaves the picker alone, without a changed().
    if (const auto s = BalanceMoment::place(moment, state(), end, endOfDayUnticked))
        setState(*s);
}

#include "moc_MomentPicker.cpp"
