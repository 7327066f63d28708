#include "platform/ui/FileDialogLook.h"

#include "platform/ui/DialogService.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QStyle>
#include <QTreeView>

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
    // The toolkit sizes the type and date columns for its own texts ("mp3Folder", "10/29/81 02:02PM") and
    // gives the date, its last, only the room the names leave: ours read "15.12.2…6 18:17". The type and
    // the date are as wide as their texts and the names take the room left.
    if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        const QFontMetrics fm(list->font());
        const int margins =
            2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1) +
            fm.averageCharWidth();
        QHeaderView* header = list->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
        for (const auto& [column, widest] : {std::pair{TypeColumn, QStringLiteral("Файл xlsx")},
                                             std::pair{DateColumn, QStringLiteral("00.00.0000 00:00")}})
            header->resizeSection(
                column, qMax(header->sectionSizeHint(column), fm.horizontalAdvance(widest) + margins));
        // Room for names of some thirty letters beside them, and for the places and the frames.
        const int wide = header->sectionSize(SizeColumn) + header->sectionSize(TypeColumn) +
                         header->sectionSize(DateColumn) + 50 * fm.averageCharWidth();
        dialog.resize(qMax(dialog.sizeHint().width(), wide), dialog.sizeHint().height());
    }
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
