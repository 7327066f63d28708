/*
 * Asks the user for file names on behalf of the exchange windows. Both functions build a
 * QFileDialog, give it a fixed object name and the common look, and run it through runModal; a
 * cancelled dialog comes back as an empty result, which callers must check.
 */
#include "archive/exchange/ExchangeDialogs.h"

#include "platform/ui/DialogService.h"
#include "platform/ui/FileDialogLook.h"

#include <QFileDialog>

using namespace ravel;

QString ExchangeDialogs::askSaveFile(QWidget* owner, const QString& title, const QString& filter,
                                     const QString& suffix, const QString& proposed) {
    QFileDialog dialog(owner, title, QString(), filter);
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    FileDialogLook::apply(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt adds this suffix only when the typed name has none.
    dialog.setDefaultSuffix(suffix);
    dialog.selectFile(proposed);
    if (runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

QStringList ExchangeDialogs::askOpenFiles(QWidget* owner, const QString& title, const QString& filter,
                                          bool many) {
    QFileDialog dialog(owner, title, QString(), filter);
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    FileDialogLook::apply(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Either mode accepts existing files only, so a name that is not there cannot be returned.
    dialog.setFileMode(many ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (runModal(dialog) != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}
