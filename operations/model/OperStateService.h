#pragma once

#include "platform/data/Value.h"

#include <QString>

namespace ravel {
class ClientDataSet;
class ServerConnection;
} // namespace ravel

/// The state of one stored operation on the server: its visa, the removal of the visa and the error mark,
/// for the editors, their closing cycle and the archive alike. The server answers 1 when it did what was
/// asked; any other answer, Null included, is its refusal. When each action is offered is one table of
/// rules (judge), the state of the operation and the user's right against the action.
class OperStateService {
public:
    enum class Action { Visa, Unvisa, Mark, Unmark };

    /// What the rules look at.
    struct Facts {
        bool visaed = false;
        bool blocked = false;     ///< its day is closed
        bool marked = false;      ///< OperState -1
        bool reservation = false; ///< kind 201: shipped, never visaed
        /// The user holds the visa right of its kind in its business; a caller that does not ask leaves it
        /// to the server, which checks it again anyway.
        bool visaRight = true;
    };
    /// Offered or not; a refusal the user is told of carries its message.
    struct Verdict {
        bool allowed = false;
        QString caption;
        QString text;
    };
    static Verdict judge(Action action, const Facts& facts);
    /// The facts of an operation row ("CheckDate", "Blocked", "OperState", "OperVid"); the right is left to
    /// the server.
    static Facts factsOf(const ravel::ClientDataSet& row);

    explicit OperStateService(ravel::ServerConnection& connection) : m_connection(connection) {}

    /// "OP_OperSetCheckDate_v2" with the user who visas.
    bool visa(qint64 id_Oper, const ravel::Value& user);
    /// "OP_OperDelCheckDate_v2".
    bool unvisa(qint64 id_Oper);
    /// "OP_OperSetOperState_v2": -1 marks the operation as an error, 0 clears the mark.
    bool mark(qint64 id_Oper, bool marked);
    /// The one test of an answer of the three.
    static bool succeeded(const ravel::Value& answer);

private:
    ravel::ServerConnection& m_connection;
};
