#pragma once

#include "core/model/DataModule.h"
#include "platform/data/Value.h"
#include "tests/support/ScriptedConnection.h"

namespace ravel::test {

/// A logged-in session over a scripted connection, made fresh for each test: the model under test is given
/// `session`, the test scripts and reads `server`. The session goes before the connection it reaches.
struct ScriptedSession {
    explicit ScriptedSession(const Value& user = Value()) {
        session.rsCA = &server;
        session.id_User = user;
    }
    ScriptedSession(const ScriptedSession&) = delete;
    ScriptedSession& operator=(const ScriptedSession&) = delete;

    ScriptedConnection server;
    DataModule session;
};

} // namespace ravel::test
