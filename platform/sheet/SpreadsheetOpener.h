#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace ravel {

/// Where a finished workbook goes to be seen: a file with a clear unique name in the user's documents
/// folder, opened with the desktop's spreadsheet program.
class SpreadsheetOpener {
public:
    /// Whether a program that opens .xlsx files is present: the desktop's handler for the type, or one of the
    /// known spreadsheet programs on PATH. RAVEL_SHEET_CAPTURE_DIR or a test override make it true.
    static bool isAvailable();
    /// A path that does not exist yet: "<documents>/<title> <yyyy-MM-dd hh-mm-ss>[ (n)].xlsx"; characters
    /// that file names cannot hold become "_"; an empty title gives "Книга".
    static QString newWorkbookPath(const QString& title, const QString& folder = QString());
    /// Opens the file with the desktop; throws SheetError when nothing opens it. When the environment names
    /// RAVEL_SHEET_CAPTURE_DIR, the file is copied there instead; when an open hook is set, it gets the path.
    static void open(const QString& path);

    /// Test hooks: capture the opened path, force availability; pass {} / nullopt to restore.
    static void setOpenHook(std::function<void(const QString&)> hook);
    static void setAvailableOverride(std::optional<bool> available);
    /// The documents folder used by newWorkbookPath(); settable for tests.
    static void setDocumentsFolder(const QString& folder);
};

} // namespace ravel
