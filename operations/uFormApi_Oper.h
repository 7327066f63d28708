#pragma once

#include "core/model/TOperParamz.h"

class IOper;
class QWidget;
namespace ravel {
class ClientDataSet;
}

// The operation openers: every window opens an operation only through these. owner receives the editor's
// messages (Null: nobody); a new, corrected or copied operation first needs the kind's right.

void ShowOperWare(QWidget* owner, const TOperParamz& params);
void ShowOperFin(QWidget* owner, const TOperParamz& params);
void ShowOperOffset(QWidget* owner, const TOperParamz& params);
void ShowOperEmpty(QWidget* owner, const TOperParamz& params);
void ShowOperCrnCh(QWidget* owner, const TOperParamz& params);
void ShowOperWare_FFF(QWidget* owner, const TOperParamz& params);
void ShowOperFin_FFF(QWidget* owner, const TOperParamz& params);
/// The editor of an operation kind (201 is the ware editor's reservation); false for a kind without one.
bool ShowOperOfKind(QWidget* owner, int kind, const TOperParamz& params);

/// The second half of every opener: initialises the editor, then shows it or visas it without showing.
/// With a successful automatic visa the editor is freed here.
void ShowOperEditor(QWidget* owner, const TOperParamz& params, IOper* editor);

/// A copy of the row's operation in the editor of its kind, owned by the open archive window (if any).
void CopyOperFromRow(const ravel::ClientDataSet& row);
/// The settlements with the row's counterparty and the card of its account, for the row's day.
void ShowCABalanceFromRow(const ravel::ClientDataSet& row);
void ShowAccCardFromRow(const ravel::ClientDataSet& row);
// The approval of new catalog objects, ShowNewObj, is the catalogs' own (catalogs/uFormApi_Obj.h).
