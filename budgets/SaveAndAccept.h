#pragma once

#include "budgets/model/BudgetTexts.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/WaitCursor.h"

#include <QDialog>
#include <exception>

/// The end of a budget dialog's OK: the model saves under a wait cursor; the dialog is accepted, or the
/// model's error is shown and the dialog stays open. An error that stopped the save goes through the
/// application's error handler (logged, a lost connection said as one), shown under the dialog's caption.
template <class Model> void SaveAndAccept(QDialog& dialog, Model& model) {
    bool saved = false;
    {
        ravel::WaitCursor wait;
        saved = model.save();
    }
    if (!saved) {
        const auto show = [&dialog](const QString& text) {
            ravel::DialogService::error(text, bjtext::CapSaveFailed, &dialog);
        };
        if (!model.failure()) {
            show(model.error());
            return;
        }
        ravel::GuardedApplication::reportException(model.failure(), show);
        return;
    }
    dialog.accept();
}
