/*
 * Turns the server's answers about a business's operating day into the label, offered dates and
 * enabled buttons of State. refresh comes first, because it stores the business that the
 * transitions later send. open, close and cancel all go through transition, which sends nothing
 * without a chosen business, takes -1 as a refusal and otherwise runs refresh again, so that State
 * follows the server.
 */
#include "operations/model/OperDayModel.h"

#include "common/Names.h"
#include "operations/model/OperDayTexts.h"
#include "platform/data/DisplayFormat.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;
namespace T = OperDayTexts;

namespace {

bool chosen(const Value& business) {
    return business.isNumeric() && business.toInt() > 0;
}

QString dayText(const Value& day) {
    return DisplayFormat::formatDateTime(day.toDateTime(), QString(DisplayFormat::DateShape));
}

} // namespace

OperDayModel::State OperDayModel::refresh(const Value& business) {
    m_business = business;
    m_state = State{};
    if (!chosen(business)) {
        m_curDay = Value();
        m_state.label = T::TxtChooseBusiness;
        return m_state;
    }
    m_curDay = m_connection.call(QString(names::method::DD_DayGetProp), {business});
    if (!m_curDay.isNull()) {
        m_state.label = T::TxtDayOpen + dayText(m_curDay);
    } else {
        m_state.dateEnabled = true;
        m_state.label = T::TxtDayClosed;
        m_maxDay = m_connection.call(QString(names::method::DD_MaxDay), {business});
        if (!m_maxDay.isNull()) {
            const QDate last = m_maxDay.toDateTime().date();
            // With 10 March as the last closed day, 11 March is offered but 10 March is the
            // earliest date accepted.
            m_state.date = last.addDays(1);
            m_state.earliestDate = last;
            m_state.label += T::TxtLastClosed + dayText(m_maxDay);
        } else {
            m_state.date = QDate::currentDate();
        }
    }
    m_state.openEnabled = m_curDay.isNull();
    m_state.closeEnabled = !m_curDay.isNull();
    return m_state;
}

bool OperDayModel::accepts(const QDate& date) const {
    return m_maxDay.isNull() || date >= m_maxDay.toDateTime().date();
}

bool OperDayModel::open(const QDate& date) {
    return date.isValid() && transition(QString(names::method::DD_DayOpen), date);
}

bool OperDayModel::close() {
    return transition(QString(names::method::DD_DayClose));
}

bool OperDayModel::cancel() {
    return transition(QString(names::method::DD_Cancel));
}

bool OperDayModel::transition(const QString& method, const QDate& date) {
    if (!chosen(m_business))
        return false;
    QVector<Value> args{m_business};
    // Only open passes a date; close and cancel leave the default invalid QDate, so their call
    // carries the business alone.
    if (date.isValid())
        args << Value(DateTime::fromQDate(date));
    if (m_connection.call(method, args).toInt() == -1)
        return false;
    refresh(m_business);
    return true;
}
