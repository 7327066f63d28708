#pragma once

#include "budgets/model/BudgetTexts.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/WaitCursor.h"

#include <QDialog>

/// The end of a budget dialog's OK: the model saves under a wait cursor; the dialog is accepted, or the
/// model's error is shown and the dialog stays open.
template <class Model> void SaveAndAccept(QDialog& dialog, Model& model) {
    bool saved = false;
    {
        ravel::WaitCursor wait;
        saved = model.save();
    }
    if (!saved) {
        ravel::DialogService::error(model.error(), bjtext::CapSaveFailed, &dialog);
        return;
    }
    dialog.accept();
}
