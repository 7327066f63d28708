#pragma once

#include "platform/data/Value.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <exception>
#include <functional>
#include <initializer_list>

namespace ravel {
class ClientDataSet;
class ServerConnection;
} // namespace ravel

/// The data side of the counterparty and representative property frames, shared by their models; no
/// widgets (the windows' side is in CaFormCommon.h).
namespace CaForm {

/// The datasets as they were before a save, put back when the save is rolled back, so that the user's
/// edits and current rows survive it.
struct Snapshot {
    explicit Snapshot(const QList<ravel::ClientDataSet*>& sets);
    void restore();
    QList<ravel::ClientDataSet*> sets;
    QList<QByteArray> bytes;
    QList<int> recNos;
};

ravel::Value trimmedOrNull(const ravel::Value& v);
/// The field of the current record; Null on a closed or empty dataset.
ravel::Value fieldValue(const ravel::ClientDataSet* ds, const QString& name);
/// Writes the field, appending the record to an empty dataset and editing a browsed one.
void setField(ravel::ClientDataSet* ds, const QString& name, const ravel::Value& v);
/// Writes only what differs (a blank over Null is no difference), so that an untouched field stays out
/// of the change list.
void putChanged(ravel::ClientDataSet* ds, const QString& name, const ravel::Value& v);
/// Reopens the comments and contacts of the owner sent in the parameter.
void reopenOwned(std::initializer_list<ravel::ClientDataSet*> sets, const QString& ownerParam, int id);
/// Adds the comment and contact lines of the change list.
void appendPageChanges(ravel::ClientDataSet* comments, ravel::ClientDataSet* contacts, QStringList& lines);
/// Calls the method with every id in turn.
void callForEach(ravel::ServerConnection& server, const QString& method, const QVector<ravel::Value>& ids);
/// Sends the comments and contacts stamped with the owner; throws on a refusal.
void applyOwned(ravel::ClientDataSet* comments, ravel::ClientDataSet* contacts, const QString& ownerColumn,
                int id);
/// The message of a kept error; empty when there is none.
QString errorText(const std::exception_ptr& failure);
/// Saves the record through saveRecord (it sets id and throws on a refusal), then the comments and
/// contacts stamped with the owner, in one server transaction. False after a rollback: the datasets and
/// id are as before the save and failure holds the error that stopped it, for the one error dispatch.
bool saveWithPages(ravel::ServerConnection& server, ravel::ClientDataSet* record,
                   ravel::ClientDataSet* comments, ravel::ClientDataSet* contacts, const QString& ownerColumn,
                   int& id, std::exception_ptr& failure, const std::function<void()>& saveRecord);

} // namespace CaForm
