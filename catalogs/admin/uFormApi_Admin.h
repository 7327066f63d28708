#pragma once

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

/// "Вы действительно хотите удалить запись?" answered Yes.
bool ConfirmDeleteRecord();

inline const QString TxtSaveFailed = QStringLiteral("Ошибка при сохранении");
