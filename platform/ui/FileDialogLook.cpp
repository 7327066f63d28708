#include "platform/ui/FileDialogLook.h"

#include "platform/ui/DialogService.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>

namespace ravel {

QVariant FileDialogLook::data(const QModelIndex& index, int role) const {
    if (role == Qt::DisplayRole && (index.column() == TypeColumn || index.column() == DateColumn)) {
        if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel())) {
            const QFileInfo info = files->fileInfo(mapToSource(index));
            if (index.column() == DateColumn)
                return info.lastModified().toString(QStringLiteral("dd.MM.yyyy hh:mm"));
            if (info.isDir())
                return QStringLiteral("Папка");
            return info.suffix().isEmpty() ? QStringLiteral("Файл") : QStringLiteral("Файл ") + info.suffix();
        }
    }
    return QIdentityProxyModel::data(index, role);
}

void FileDialogLook::apply(QFileDialog& dialog) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new FileDialogLook(&dialog));
}

QString FileDialogLook::askOpenFile(QWidget* owner, const QString& title, const QString& start,
                                    const QString& filter) {
    QFileDialog dialog(owner, title, start, filter);
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    apply(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

} // namespace ravel
