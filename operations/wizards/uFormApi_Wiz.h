#pragma once

#include "platform/data/Value.h"

class QObject;

// The openers of the ware wizards. Each opening makes a window of its own; a failure while it is
// initialised raises the message and leaves no window behind.

/// The revaluation wizard with the warehouse (Null: none) and the ware (0 or less: none).
void ShowWizReVal(QObject* owner, const ravel::Value& warehouse, bool unused, qint64 ware);
/// Returning to the supplier the wares of a receipt from a counterparty.
void ShowWizBackToCA(QObject* owner, qint64 id_Oper);
/// Taking back the wares of a shipment to a counterparty.
void ShowWizBackFromCA(QObject* owner, qint64 id_Oper);

/// Sets the main window's "aWizReVal" and the ware catalog's revaluation opener; call once at start-up.
void RegisterWizardOpeners();
