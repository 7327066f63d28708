#pragma once

#include "core/model/TLBItem.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Value.h"

#include <QVector>

class DataModule;

/// The users without their windows: the list, the deletion, the record of the detail form with its
/// groups. A save writes the user and his groups in one server transaction, so a refused membership leaves
/// no half-saved user behind.
class UserModel {
public:
    explicit UserModel(DataModule& session);
    UserModel(const UserModel&) = delete;
    UserModel& operator=(const UserModel&) = delete;

    /// Gives the list the users of every group ("dsUsers", call type 1).
    void bindList(ravel::ClientDataSet& list) const;
    /// Deletes the user; false when the server kept him.
    bool remove(const ravel::Value& id) const;

    /// Reads the user's record ("dsGetUser"); nothing for a new user (-1).
    void load(const ravel::Value& id);
    /// The record read last: a field's text, or a flag; empty or false when absent.
    QString text(const QString& field) const;
    bool flag(const QString& field) const;
    ravel::Value value(const QString& field) const;
    /// The user's groups (call type 2) or every group (3).
    QVector<TLBItem> groups(const ravel::Value& id, int callType) const;

    /// Saves the user: shown holds the form's values in the order of "SetUserDetail_2"'s arguments after
    /// the id, without the password, then the id text of the chosen groups. The user's id, or Null
    /// (nothing stored) when the server refused the user or his groups.
    ravel::Value save(const ravel::Value& id, const QVector<ravel::Value>& shown, const QString& password);

private:
    DataModule& m_session;
    ravel::ClientDataSet m_record;
};
