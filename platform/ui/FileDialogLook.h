#pragma once

#include <QIdentityProxyModel>

class QFileDialog;

namespace ravel {

/// The file list of the toolkit's file dialog in Russian: the toolkit's own translation leaves its file
/// types ("Folder", "ads File") in English and writes the dates in the system's format ("15 Dec 2026"
/// under the C locale). Folders read "Папка", files "Файл" and their suffix, dates "dd.MM.yyyy hh:mm".
class FileDialogLook : public QIdentityProxyModel {
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    /// The dialog as the client shows every file dialog: the toolkit's own (the same under any desktop, so
    /// that a script can answer it), its list in Russian.
    static void apply(QFileDialog& dialog);
    /// One existing file chosen in such a dialog, run through runModal; empty when none was.
    static QString askOpenFile(QWidget* owner, const QString& title, const QString& start,
                               const QString& filter);

    /// The list's columns, as the toolkit's file model numbers them.
    enum Column { NameColumn = 0, SizeColumn = 1, TypeColumn = 2, DateColumn = 3 };
};

} // namespace ravel
