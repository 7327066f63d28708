#pragma once

#include "core/model/TParamBlnc.h"
#include "platform/data/Value.h"

// The archive's openers: the one archive window of the main window.

/// Opens the archive of a business the user chooses (right 7), or brings the open one to front.
void ShowArc(const ravel::Value& unused, const ravel::Value& visaState);
/// Opens the archive on the record's business and object (right 7 in that business), or brings the open one
/// to front and ignores the record.
void ShowArcWithParams(const TParamBlnc& params);
/// Reopens the open archive window's rows on the operation; nothing without one.
void RefreshArc(qint64 id_Oper, bool is_Mirr);

/// Sets the archive's openers (the main window's archive command, RefreshArc, the lists of related
/// operations of the editors) and marks it linked.
void RegisterArchiveOpeners();
