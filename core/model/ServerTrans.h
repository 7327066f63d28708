#pragma once

#include "platform/data/Value.h"

#include <QString>
#include <QStringList>

namespace ravel {
class ClientDataSet;
class ServerConnection;
} // namespace ravel

// Server transactions and the sending of a dataset's changes.

/// The server object a connection speaks to: the main object begins a held transaction with "BeginTruns",
/// the filter object with "BeginTrans"; both end it with "CommitTrans" or "RollbackTrans".
enum class ServerTransObject { Main, Filter };

/// Begin, commit and roll back on the connection; the answer is not read and an error of the call reaches
/// the caller.
void BeginServerTrans(ravel::ServerConnection* connection, ServerTransObject object = ServerTransObject::Main);
void CommitServerTrans(ravel::ServerConnection* connection);
void RollbackServerTrans(ravel::ServerConnection* connection);

/// Begins a server transaction and rolls it back at the end of the scope unless Commit succeeded (a
/// refused commit leaves the level open on the server). A failing rollback during unwinding is swallowed:
/// the first error is the one to report. Every save in one server transaction goes through it.
class ServerTransGuard {
public:
    explicit ServerTransGuard(ravel::ServerConnection* connection,
                              ServerTransObject object = ServerTransObject::Main);
    ~ServerTransGuard();
    ServerTransGuard(const ServerTransGuard&) = delete;
    ServerTransGuard& operator=(const ServerTransGuard&) = delete;

    void Commit();
    void Rollback();

private:
    ravel::ServerConnection* m_connection;
    bool m_open = true;
};

/// Sets keyField (when given) to keyValue on every row of the dataset as it stands not holding it yet,
/// without telling the controls: the rows of a new parent take its id before they are sent.
void StampParentKey(ravel::ClientDataSet& ds, const QString& keyField, qint64 keyValue);

/// Posts a pending edit; without changes and without force answers true at once. Otherwise sets keyField
/// (when given) to keyValue on every row not holding it yet, hidden ones too, and sends the change log
/// allowing no error:
/// true when the provider stored it. A failing post and a lost connection raise; every other later error
/// (the provider's refusal) gives false, for the caller to say in its own words. The filter and the
/// current record are as before when it returns.
bool ApplyDataSet(ravel::ClientDataSet& ds, const QString& keyField, qint64 keyValue, bool force);

/// Closes and opens the dataset again and goes back to the row whose keyField equals id (id <= 0: the
/// current row's key), else to the same record number (or the last row).
void ReopenKeepRecord(ravel::ClientDataSet& ds, const QString& keyField, qint64 id);
/// Reopens the dataset with "@" + paramName = -888 (no parent) and appends its former rows as new ones,
/// leaving out skippedField and read-only fields.
void ReloadKeepingRows(ravel::ClientDataSet& ds, const QString& paramName, const QString& skippedField);
/// Turn the loaded rows of an operation's extra data, ware lines and budget lines into new rows (the copy
/// of an operation); only the fields the copy knows survive.
void CopyExtData(ravel::ClientDataSet& ds);
void CopyWareLines(ravel::ClientDataSet& ds);
void CopyBJLines(ravel::ClientDataSet& ds);

/// The text of a value in the change list: "не задано" for an empty value, "Да" / "Нет", numbers in the
/// number format without quotes, anything else trimmed; quoted puts the texts in double quotes.
QString ValueText(const ravel::Value& value, bool quoted, const QString& numberFormat);
/// Adds "изменено " + caption [+ ": " + old + " -> " + new] when the trimmed texts of the values differ. An
/// empty old value (Null) and a new one empty of its kind (0, No, a blank text) are no change: that is what
/// loading and the controls write into a field the server sent empty.
void ChangeLine(const ravel::Value& oldValue, const ravel::Value& newValue, const QString& caption,
                QStringList& list, bool showValues, const QString& numberFormat);
/// ChangeLine for the current row's field as the change log holds it; nothing without pending changes.
void LogFieldChange(ravel::ClientDataSet& ds, const QString& fieldName, const QString& caption,
                    QStringList& list, bool showValues, const QString& numberFormat);
