#pragma once

#include <QString>

class QPrinter;
class QWidget;

namespace ravel {

class SheetLayout;

/// A laid-out sheet on a printer: shown in Qt's print preview, from which the user prints it, or printed
/// straight on a printer already set up. No spreadsheet program is needed.
class SheetPrintPreview {
public:
    /// Shows the preview over parent with title as its caption; true when the user printed from it.
    static bool exec(QWidget* parent, const SheetLayout& layout, const QString& title = {});
    /// Prints the pages the printer's page ranges choose (all when none), the paper and orientation the
    /// sheet's; throws SheetError when there is nothing to print or the printer cannot start.
    static void print(QPrinter& printer, const SheetLayout& layout);
};

} // namespace ravel
