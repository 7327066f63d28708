#pragma once

#include "core/model/TLBItem.h"
#include "platform/data/Value.h"

#include <QString>
#include <QVector>

class QWidget;

// Openers of the administration windows: businesses, replicators, users, user groups and their rights, table
// reindexing.

bool ShowBusinesses(ravel::Value& id, QString& name, bool readOnly, bool toolBar, bool modal);
bool EditBusinessDetails(ravel::Value& id, bool readOnly);
bool ShowReplicators(const ravel::Value& bsn, ravel::Value& id, QString& name, bool readOnly, bool toolBar,
                     bool modal);
bool EditReplicatorDetails(ravel::Value& id, bool readOnly, int unused = -1);
bool ShowUsers(ravel::Value& id, QString& name, bool readOnly, bool toolBar, bool modal,
               QWidget* handle = nullptr);
bool EditUserDetails(ravel::Value& id, bool readOnly);
bool ShowUserGroups(ravel::Value& id, QString& name, bool readOnly, bool toolBar, bool modal);
bool EditGroupDetails(ravel::Value& id, bool readOnly);
bool EditGroupRights(int group, int business);
void ShowTableReIndex();

/// Hands the main window its administration commands ("aBusinesses", "aUsers", "aUserGroups", "aReplicators",
/// "aTableReIndex"), the "ShowUsers" picker, the businesses picker of the detail forms and the explorer its
/// business editor.
void RegisterAdminCommands();

/// The membership rows of a detail provider ("Id", "CallType" 2 the record's, 3 every candidate) as items.
QVector<TLBItem> AdminMembers(const QString& provider, const ravel::Value& id, int callType,
                              const QString& idField);
/// "Вы действительно хотите удалить запись?" answered Yes.
bool ConfirmDeleteRecord();
/// A write method's answer: false (and failText shown) for Null or a negative answer.
bool AdminCallDone(const ravel::Value& answer, const QString& failText);


/// The text of a membership: a comma first and after every id (",3,7,"; "," for none).
inline const QString TxtSaveFailed = QStringLiteral("Ошибка при сохранении");

