#pragma once

#include "core/model/TOperParamz.h"

class IOper;
class QWidget;
namespace ravel {
class ClientDataSet;
}

// The end of every operation editor: save, then the chosen server action, then the owner is told.
// The decisions and server calls are OperCloseModel's; these routines show its boxes and post its messages.

/// Called from the editor's close handler once the editor has written its operation id into params. False
/// when the server refused the save: the refusal has been shown over the editor, nothing was acted on, and
/// the editor stays open with what the user typed. acted, when given, says whether the chosen action (the
/// visa, the deletion ...) was stored.
bool OperEditorClosed(QWidget* owner, TOperParamz params, IOper* editor, bool* acted = nullptr);
/// One action on the saved operation params.id_Oper; then WM_SAVED (WM_DELETED after a deletion) to the
/// owner, unless the server refused; the owner's window comes to the front. False when the server refused.
bool DoOperAction(QWidget* owner, ravel::ClientDataSet* header, const TOperParamz& params, int action,
                  bool mayVisa);
/// The visa question for the row: only with the visa right held and the row complete; true on Yes.
bool AskVisaOper(QWidget* owner, const ravel::ClientDataSet& row);
