#pragma once

#include "platform/data/Value.h"

#include <QString>
#include <QVector>

class DataModule;

namespace ravel {
class ClientDataSet;
}

/// One internal message as its window shows and sends it.
struct MsgRecord {
    ravel::Value id = -1; // -1: a new one
    ravel::Value dateCreate;
    QString authorName;
    QString body;
    QString reply;
    ravel::Value closeDate; // Null: open
    ravel::Value state;     // Null: none
    ravel::Value author;
    bool read = false;
};

/// A status a message can take.
struct MsgState {
    qint64 id = 0;
    QString name;
};

/// The internal messages: the list of a period, one message read and saved, marking it read or closing
/// it. The server decides who may write what.
class MsgModel {
public:
    explicit MsgModel(DataModule& session) : m_session(session) {}

    /// Points the list at "dsMSG".
    void bindList(ravel::ClientDataSet& list) const;
    /// Opens the messages of a period; wasRead and closed Null for either, ownOnly for the user's own.
    void openList(ravel::ClientDataSet& list, const ravel::DateTime& from, const ravel::DateTime& to,
                  const ravel::Value& wasRead, const ravel::Value& closed, bool ownOnly) const;
    /// The statuses, in the server's order.
    QVector<MsgState> states() const;
    /// Reads the stored message of the record's id; false when none is stored, the record then the user's
    /// own, open and unread.
    bool load(MsgRecord& record) const;
    /// "MSG_Add" (a new one takes the id the server gives) or "MSG_Edit" in one server transaction; false,
    /// with nothing stored, when the server refused.
    bool save(MsgRecord& record) const;
    /// Marks a message read; whether the server did.
    bool markRead(const ravel::Value& id) const;
    /// Closes a message now; whether the server did.
    bool close(const ravel::Value& id) const;

private:
    DataModule& m_session;
};
