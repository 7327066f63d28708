#pragma once

#include "platform/data/ClientDataSet.h"
#include "platform/data/Value.h"

#include <QString>

namespace ravel {
class ServerConnection;
}

/// The saved-filter list's data: the user's filters ("dsFltList" with "@id_User") in a dataset, the name
/// filter over it, moving back to a filter after a save, and the delete. The frame shows the dataset.
class UFFilterList {
public:
    UFFilterList(ravel::ServerConnection& connection, const ravel::Value& userId);
    UFFilterList(const UFFilterList&) = delete;
    UFFilterList& operator=(const UFFilterList&) = delete;

    ravel::ClientDataSet& DataSet() { return m_ds; }
    ravel::ServerConnection& Connection() const { return m_connection; }
    const ravel::Value& UserID() const { return m_user; }

    /// Reads the list.
    void Load();
    /// Reads it again and moves to the filter id, or to the first row when it is not listed.
    void Reload(qint64 id);
    /// Keeps the rows whose name holds the text in any letter case; a blank text keeps all. Answers the text
    /// as the field shows it (upper case).
    QString SetNameFilter(const QString& text);
    /// Editing, copying and deleting need a row.
    bool HasRows() const;
    /// The current row's filter id; -1 without one.
    qint64 CurrentID() const;
    /// "FilterDel" of the current row: true when the server deleted it (the list is read again, at its first
    /// row); false when it refused, with the list as it was.
    bool DeleteCurrent();

private:
    ravel::ServerConnection& m_connection;
    ravel::Value m_user;
    ravel::ClientDataSet m_ds;
    QString m_nameFilter;
};
