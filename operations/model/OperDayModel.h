#pragma once

#include "core/model/DataModule.h"
#include "platform/data/Value.h"

#include <QDate>
#include <QString>

namespace ravel {
class ServerConnection;
}

/// The operating day of one business, without a window: what the server says of it and the three
/// transitions. The server decides every transition; a refusal changes nothing here.
class OperDayModel {
public:
    explicit OperDayModel(DataModule& session) : m_connection(*session.rsCA) {}

    /// What the dialog shows for the state last read.
    struct State {
        QString label;
        bool dateEnabled = false;
        QDate date;         // the date offered to open; invalid when none
        QDate earliestDate; // the first date the field accepts; invalid: any
        bool openEnabled = false;
        bool closeEnabled = false; // closing and cancelling alike
    };

    /// Reads the state of the business (-1 or Null: none chosen) from the server.
    State refresh(const ravel::Value& business);
    const State& state() const { return m_state; }
    ravel::Value business() const { return m_business; }
    /// The open day, Null when none is open.
    ravel::Value currentDay() const { return m_curDay; }
    /// The last closed day as last read while no day was open; Null when none is known.
    ravel::Value maxDay() const { return m_maxDay; }
    /// A date the field may take: never before the last closed day (that day itself is for the server).
    bool accepts(const QDate& date) const;

    /// Each answers true when the server made the transition; the state is then read again.
    bool open(const QDate& date);
    bool close();
    bool cancel();

private:
    bool transition(const QString& method, const QDate& date = {});

    ravel::ServerConnection& m_connection;
    ravel::Value m_business;
    ravel::Value m_curDay;
    ravel::Value m_maxDay;
    State m_state;
};
